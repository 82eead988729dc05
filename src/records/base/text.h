// Small operations on text that every layer uses, once each: digits, the
// trimming of blanks (or other bytes) at the ends of a field, and JSON
// strings.
#pragma once

#include <string>
#include <string_view>

#include "records/base/card_text.h"

namespace takeoff::records {

constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }

// `s` without the bytes of `bytes` at its end.
constexpr std::string_view withoutTrailing(std::string_view s, std::string_view bytes = " ") {
  const std::size_t last = s.find_last_not_of(bytes);
  return last == std::string_view::npos ? std::string_view() : s.substr(0, last + 1);
}

// `s` without the bytes of `bytes` at either end.
constexpr std::string_view trimmed(std::string_view s, std::string_view bytes = " ") {
  const std::size_t first = s.find_first_not_of(bytes);
  if (first == std::string_view::npos) return {};
  return withoutTrailing(s, bytes).substr(first);
}

// How a JSON string is escaped beyond what JSON requires (a quote, a
// backslash and the control characters below 0x20 and DEL as \u00XX).
enum class JsonEscapes : unsigned char {
  // LF and tab as \n and \t, and the control characters U+0080 to U+009F as
  // \u00XX too (the check's diagnostics and what is written beside them).
  Readable,
  // Nothing more: the comparison's changes.
  Required,
};

// `s` as a JSON string, quotes and all, appended to `out`. Valid UTF-8 is
// the text itself; a byte that is no UTF-8 is its Latin-1 character,
// escaped.
inline void appendJsonString(std::string& out, std::string_view s,
                             JsonEscapes escapes = JsonEscapes::Readable) {
  static constexpr char kHex[] = "0123456789abcdef";
  const bool readable = escapes == JsonEscapes::Readable;
  out += '"';
  for (std::size_t at = 0; at < s.size();) {
    // A run of printable ASCII but the quote and the backslash is itself,
    // appended at once (most of a diagnostic's text).
    const char* const from = s.data() + at;
    const char* plain = from;
    for (const char* const end = s.data() + s.size();
         plain != end && *plain >= 0x20 && *plain < 0x7f && *plain != '"' && *plain != '\\';)
      ++plain;
    if (plain != from) {
      out.append(from, plain);
      at += static_cast<std::size_t>(plain - from);
      continue;
    }
    const CardCharacter ch = cardCharacterAt(s, at);
    const char32_t c = ch.code;
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (readable && c == '\n') {
      out += "\\n";
    } else if (readable && c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7f || (readable && c >= 0x80 && c < 0xa0) || !ch.utf8) {
      out += "\\u00";
      out += kHex[(c >> 4) & 15];
      out += kHex[c & 15];
    } else {
      out.append(s.substr(at, ch.length));
    }
    at += ch.length;
  }
  out += '"';
}

}  // namespace takeoff::records
