// Where a protocol position falls in a document's bytes. The protocol
// breaks lines at CR, LF and CR LF; the deck's cards are broken at LF alone
// (a CR before it is not part of the card), so a lone CR is inside a card
// but ends a line for the client. Characters are counted in UTF-16 code
// units or in UTF-8 bytes as the client and server agreed. A byte that is
// not part of a well-formed UTF-8 sequence counts as one unit.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace takeoff::lsp {

enum class Encoding { Utf16, Utf8 };

struct ProtocolPosition {
  std::int64_t line = 0;  // 0-based
  std::int64_t character = 0;
};

class Lines {
 public:
  void reset(std::string_view text);

  // ---- the client's lines
  std::int64_t count() const { return static_cast<std::int64_t>(start_.size()); }
  // Line k (0-based) without its line end; empty past the last.
  std::string_view line(std::string_view text, std::int64_t k) const;
  // The byte offset of a position; a line past the last is the end of the
  // text and a character past its line's end is that end, as the protocol
  // says.
  std::size_t offset(std::string_view text, std::int64_t line, std::int64_t character,
                     Encoding e) const;
  // The position of a byte offset; `past` bytes beyond it count a unit
  // each (a card column past its line's end).
  ProtocolPosition at(std::string_view text, std::size_t offset, Encoding e,
                      std::int64_t past = 0) const;

  // ---- the deck's lines
  // The position of byte `byte` of deck line `line` (0-based); a byte past
  // the line's end is past the end of the client's line that ends it.
  ProtocolPosition atCard(std::string_view text, std::int64_t line, std::size_t byte,
                          Encoding e) const;
  // The deck line (0-based) and byte within it of a byte offset.
  std::pair<std::int64_t, std::size_t> cardOf(std::size_t offset) const;
  // Deck line k (0-based) without its line end.
  std::string_view card(std::string_view text, std::int64_t k) const;
  // Calls put(line, character, length) for each piece of the bytes
  // [from, to) of deck line `line` that stands on one client line, in order;
  // a lone CR among them is no piece.
  template <class Put>
  void pieces(std::string_view text, std::int64_t line, std::size_t from, std::size_t to,
              Encoding e, Put&& put) const;

  // Whether every deck line is one client line (no lone CR).
  bool same() const { return card_.empty(); }
  // Where the deck's lines start (one past the last LF too).
  const std::vector<std::size_t>& cards() const { return card_.empty() ? start_ : card_; }

  // The bytes [from, to) were replaced by `length` bytes. True when that
  // changed no line end, and the lines have been moved along with it;
  // false when they must be made again.
  bool replaced(std::string_view before, std::size_t from, std::size_t to, std::string_view text);

 private:
  std::int64_t clientLineOf(std::size_t offset) const;

  std::vector<std::size_t> start_;  // the client's lines
  std::vector<std::size_t> card_;   // the deck's, where they differ
};

// Units from the start of `line` to byte `byte` of it, and back.
std::int64_t unitsTo(std::string_view line, std::size_t byte, Encoding e);
std::size_t byteAt(std::string_view line, std::int64_t units, Encoding e);

template <class Put>
void Lines::pieces(std::string_view text, std::int64_t line, std::size_t from, std::size_t to,
                   Encoding e, Put&& put) const {
  const std::string_view c = card(text, line);
  if (to > c.size()) to = c.size();
  if (from >= to) return;
  const std::size_t base = static_cast<std::size_t>(c.data() - text.data());
  std::size_t a = base + from;
  const std::size_t b = base + to;
  std::int64_t k = same() ? line : clientLineOf(a);
  while (a < b && k < count()) {
    const std::size_t ls = start_[static_cast<std::size_t>(k)];
    const std::string_view l = this->line(text, k);
    const std::size_t le = ls + l.size();
    if (a < le) {
      const std::int64_t ua = unitsTo(l, a - ls, e);
      const std::int64_t ub = unitsTo(l, std::min(b, le) - ls, e);
      if (ub > ua) put(k, ua, ub - ua);
    }
    ++k;
    if (k < count()) a = std::max(a, start_[static_cast<std::size_t>(k)]);
  }
}

}  // namespace takeoff::lsp
