/*
 * Converts between byte offsets in a document and line and character pairs, using sorted tables of
 * line starts. One table holds the client's lines; a second holds the deck's and is filled only
 * when a lone CR makes the two differ. `reset` builds them from a text, and `replaced` shifts them
 * for an edit that touches no line end or reports that `reset` is needed. The tables keep no copy
 * of the text, so each lookup must be given the text they were last brought up to date with.
 */
#include "lsp/positions.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "records/files/files.h"

namespace takeoff::lsp {

namespace {

// The length of the well-formed UTF-8 sequence at p, 0 when there is none.
std::size_t sequence(const unsigned char* p, std::size_t n) {
  // The bound is tested before the byte is read, so a sequence cut off by the end of the line is
  // malformed, not an overrun.
  auto cont = [&](std::size_t k) { return k < n && (p[k] & 0xC0) == 0x80; };
  // Callers keep n at least 1, so there is a first byte to read.
  const unsigned char b = p[0];
  if (b < 0x80) return 1;
  // C0 and C1 are left out: they could only start overlong forms of ASCII.
  if (b >= 0xC2 && b <= 0xDF) return cont(1) ? 2 : 0;
  if (b >= 0xE0 && b <= 0xEF) {
    if (!cont(1) || !cont(2)) return 0;
    // E0 below A0 would be an overlong form; ED above 9F would encode a UTF-16 surrogate.
    if ((b == 0xE0 && p[1] < 0xA0) || (b == 0xED && p[1] > 0x9F)) return 0;
    return 3;
  }
  if (b >= 0xF0 && b <= 0xF4) {
    if (!cont(1) || !cont(2) || !cont(3)) return 0;
    // F0 below 90 would be overlong; F4 above 8F would lie beyond U+10FFFF.
    if ((b == 0xF0 && p[1] < 0x90) || (b == 0xF4 && p[1] > 0x8F)) return 0;
    return 4;
  }
  return 0;
}

}  // namespace

void Lines::reset(std::string_view text) {
  // The first line starts at 0 even in an empty text, so there is at least one line.
  start_.assign(1, 0);
  card_.clear();
  const char* p = text.data();
  const char* end = p + text.size();
  auto byLf = [&](std::vector<std::size_t>& out) {
    for (const char* q = p;;) {
      const void* lf = std::memchr(q, '\n', static_cast<std::size_t>(end - q));
      if (lf == nullptr) break;
      q = static_cast<const char*>(lf) + 1;
      out.push_back(static_cast<std::size_t>(q - p));
    }
  };
  if (std::memchr(p, '\r', text.size()) == nullptr) {
    byLf(start_);
    return;
  }
  bool lone = false;
  // For "a\rb\r\nc" this gives starts 0, 2 and 5: the CR at 1 stands alone, the one at 3 belongs
  // to the LF after it. The deck's starts are then 0 and 5.
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (text[k] == '\n') {
      start_.push_back(k + 1);
    } else if (text[k] == '\r' && (k + 1 == text.size() || text[k + 1] != '\n')) {
      start_.push_back(k + 1);
      lone = true;
    }
  }
  if (lone) {
    card_.assign(1, 0);
    byLf(card_);
  }
}

bool Lines::replaced(std::string_view before, std::size_t from, std::size_t to,
                     std::string_view text) {
  auto breaks = [](std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
  };
  // Bytes taken from between a CR and what follows change whether that CR
  // ends a line.
  if (breaks(before.substr(from, to - from)) || breaks(text) ||
      (from > 0 && before[from - 1] == '\r'))
    return false;
  const auto delta =
      static_cast<std::ptrdiff_t>(text.size()) - static_cast<std::ptrdiff_t>(to - from);
  if (delta == 0) return true;
  // A start equal to `from` is that of the edited line itself and stays. Inserting 2 bytes at 5
  // moves a start at 9 to 11.
  for (std::vector<std::size_t>* v : {&start_, &card_})
    for (auto it = std::upper_bound(v->begin(), v->end(), from); it != v->end(); ++it)
      *it = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(*it) + delta);
  return true;
}

std::string_view Lines::line(std::string_view text, std::int64_t k) const {
  if (k < 0 || k >= count()) return {};
  const std::size_t from = start_[static_cast<std::size_t>(k)];
  if (k + 1 == count()) return text.substr(from);
  // The last byte of this line's end: an LF or a lone CR. In the text "\n" both `to` and `from`
  // are 0, and the test below keeps `text[to - 1]` from reading before the text.
  std::size_t to = start_[static_cast<std::size_t>(k + 1)] - 1;
  if (text[to] == '\n' && to > from && text[to - 1] == '\r') --to;
  return text.substr(from, to - from);
}

std::string_view Lines::card(std::string_view text, std::int64_t k) const {
  const std::vector<std::size_t>& cs = cards();
  const auto n = static_cast<std::int64_t>(cs.size());
  if (k < 0 || k >= n) return {};
  const std::size_t from = cs[static_cast<std::size_t>(k)];
  if (k + 1 == n) return text.substr(from);
  return text.substr(from, records::lineLength(text.data() + from,
                                               cs[static_cast<std::size_t>(k + 1)] - 1 - from));
}

std::size_t Lines::offset(std::string_view text, std::int64_t line, std::int64_t character,
                          Encoding e) const {
  if (line < 0) return 0;
  if (line >= count()) return text.size();
  const std::string_view l = this->line(text, line);
  // `byteAt` stops at the line's end, so the result never reaches into the next line.
  return start_[static_cast<std::size_t>(line)] + byteAt(l, character < 0 ? 0 : character, e);
}

std::int64_t Lines::clientLineOf(std::size_t offset) const {
  return static_cast<std::int64_t>(std::upper_bound(start_.begin(), start_.end(), offset) -
                                   start_.begin()) -
         1;
}

ProtocolPosition Lines::at(std::string_view text, std::size_t offset, Encoding e,
                           std::int64_t past) const {
  if (offset > text.size()) offset = text.size();
  const std::int64_t k = clientLineOf(offset);
  const std::string_view l = line(text, k);
  // An offset within the line end stands for the line's end.
  const std::size_t byte = std::min(offset - start_[static_cast<std::size_t>(k)], l.size());
  return {k, unitsTo(l, byte, e) + past};
}

ProtocolPosition Lines::atCard(std::string_view text, std::int64_t line, std::size_t byte,
                               Encoding e) const {
  const std::vector<std::size_t>& cs = cards();
  const auto n = static_cast<std::int64_t>(cs.size());
  if (line < 0 || line >= n)
    return {same() ? line : line - n + count(), static_cast<std::int64_t>(byte)};
  const std::string_view c = card(text, line);
  // In a card of 5 bytes, byte 7 is measured as byte 5 and 2 units past it.
  const std::int64_t past = byte > c.size() ? static_cast<std::int64_t>(byte - c.size()) : 0;
  const std::size_t b = std::min(byte, c.size());
  if (same()) return {line, unitsTo(c, b, e) + past};
  // With a lone CR in the text the deck's line number is not the client's, so the way leads
  // through the byte offset.
  return at(text, cs[static_cast<std::size_t>(line)] + b, e, past);
}

std::pair<std::int64_t, std::size_t> Lines::cardOf(std::size_t offset) const {
  const std::vector<std::size_t>& cs = cards();
  const auto k =
      static_cast<std::size_t>(std::upper_bound(cs.begin(), cs.end(), offset) - cs.begin()) - 1;
  // The byte can exceed the card's length when the offset lies in its line end.
  return {static_cast<std::int64_t>(k), offset - cs[k]};
}

std::int64_t unitsTo(std::string_view line, std::size_t byte, Encoding e) {
  if (byte > line.size()) byte = line.size();
  if (e == Encoding::Utf8) return static_cast<std::int64_t>(byte);
  const auto* p = reinterpret_cast<const unsigned char*>(line.data());
  std::int64_t units = 0;
  for (std::size_t k = 0; k < byte;) {
    const std::size_t n = sequence(p + k, line.size() - k);
    // A character that `byte` cuts through counts a unit for each byte before the cut: 2 for a
    // three-byte one cut after its second.
    if (n == 0 || k + n > byte) {
      ++units;
      ++k;
      continue;
    }
    // Four-byte sequences are surrogate pairs in UTF-16.
    units += n == 4 ? 2 : 1;
    k += n;
  }
  return units;
}

std::size_t byteAt(std::string_view line, std::int64_t units, Encoding e) {
  if (units <= 0) return 0;
  if (e == Encoding::Utf8)
    return static_cast<std::size_t>(units) < line.size() ? static_cast<std::size_t>(units)
                                                         : line.size();
  const auto* p = reinterpret_cast<const unsigned char*>(line.data());
  std::int64_t u = 0;
  std::size_t k = 0;
  while (k < line.size() && u < units) {
    const std::size_t n = sequence(p + k, line.size() - k);
    if (n == 0) {
      ++u;
      ++k;
      continue;
    }
    // A position inside a surrogate pair falls before the character.
    if (n == 4 && u + 2 > units) break;
    u += n == 4 ? 2 : 1;
    k += n;
  }
  return k;
}

}  // namespace takeoff::lsp
