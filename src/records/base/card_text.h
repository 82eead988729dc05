#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace takeoff::records {

// One character of card text as the outputs beside the reports show it: a
// well-formed UTF-8 sequence (shortest form, a code point up to U+10FFFF
// that is no surrogate) is its code point; any other byte is taken alone as
// its Latin-1 character, so that every byte of a card stands for something
// and a deck typed in either encoding reads right.
struct CardCharacter {
  char32_t code;
  std::uint8_t length;  // bytes taken
  bool utf8;            // false: a lone byte, its Latin-1 character
};

constexpr CardCharacter cardCharacterAt(std::string_view s, std::size_t at) {
  const auto byte = [&](std::size_t k) -> unsigned {
    return at + k < s.size() ? static_cast<unsigned char>(s[at + k]) : 0u;
  };
  const auto follows = [&](std::size_t k, unsigned lo, unsigned hi) {
    return byte(k) >= lo && byte(k) <= hi && at + k < s.size();
  };
  const unsigned lead = byte(0);
  const CardCharacter alone{lead, 1, lead < 0x80};
  if (lead < 0xC2 || lead > 0xF4) return alone;
  if (lead <= 0xDF)
    return follows(1, 0x80, 0xBF)
               ? CardCharacter{((lead & 0x1Fu) << 6) | (byte(1) & 0x3Fu), 2, true}
               : alone;
  if (lead <= 0xEF) {
    const unsigned lo = lead == 0xE0 ? 0xA0 : 0x80;  // overlong below
    const unsigned hi = lead == 0xED ? 0x9F : 0xBF;  // surrogates above
    if (!follows(1, lo, hi) || !follows(2, 0x80, 0xBF)) return alone;
    return {((lead & 0x0Fu) << 12) | ((byte(1) & 0x3Fu) << 6) | (byte(2) & 0x3Fu), 3, true};
  }
  const unsigned lo = lead == 0xF0 ? 0x90 : 0x80;  // overlong below
  const unsigned hi = lead == 0xF4 ? 0x8F : 0xBF;  // beyond U+10FFFF above
  if (!follows(1, lo, hi) || !follows(2, 0x80, 0xBF) || !follows(3, 0x80, 0xBF)) return alone;
  return {((lead & 0x07u) << 18) | ((byte(1) & 0x3Fu) << 12) | ((byte(2) & 0x3Fu) << 6) |
              (byte(3) & 0x3Fu),
          4, true};
}

// A control character: C0, DEL or C1. It is shown as nothing, or quoted.
constexpr bool controlCharacter(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

// Writes `c` as UTF-8 at `out` (room for four bytes); returns the end.
constexpr char* putUtf8(char* out, char32_t c) {
  if (c < 0x80) {
    *out++ = static_cast<char>(c);
  } else if (c < 0x800) {
    *out++ = static_cast<char>(0xC0 | (c >> 6));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (c >> 12));
    *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (c >> 18));
    *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// Text that a spreadsheet would take as the start of a formula (=, +, -, @)
// or a hidden one (a tab, a carriage return) when it opens a CSV field: the
// export writes such a field with an apostrophe before it, as text, and the
// import of the program's own CSV takes the apostrophe off again.
constexpr bool opensFormula(std::string_view text) {
  if (text.empty()) return false;
  const char c = text.front();
  return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r';
}
inline constexpr char kTextMark = '\'';

}  // namespace takeoff::records
