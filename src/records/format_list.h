// Format lists: the textual layout notation of every record the program reads
// or writes, e.g. ('0', 27X, 'GRAND TOTAL =', I9, ' LBS.', 13X, '$', F10.2).
//
// A list is parsed once, at compile time where it is a constexpr constant,
// into a flat sequence of items with every repeat count and group expanded.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

namespace takeoff::records {

enum class Op : std::uint8_t {
  Literal,  // text between quotes; `quoted` tells whether it holds doubled quotes
  Skip,     // nX
  A,        // Aw
  I,        // Iw
  F,        // Fw.d
  Slash,    // end of record
  Dollar,   // final $: the record is a prompt
};

struct Item {
  Op op = Op::Skip;
  std::uint16_t w = 0;  // width, or skip count for nX
  std::uint8_t d = 0;   // decimals of Fw.d
  bool quoted = false;  // literal contains '' pairs to collapse
  std::string_view text{};
};

class FormatList {
 public:
  static constexpr std::size_t kMaxItems = 128;

  // Parses `text`; a malformed list is a compile error in a constant
  // expression and throws std::invalid_argument at run time.
  constexpr explicit FormatList(std::string_view text) : source_(text) {
    std::size_t pos = 0;
    skipSpaces(text, pos);
    expect(text, pos, '(');
    parseElements(text, pos, 1, true);
    expect(text, pos, ')');
    skipSpaces(text, pos);
    if (pos != text.size()) fail("text after the closing parenthesis");
  }

  constexpr std::size_t size() const { return size_; }
  constexpr const Item& operator[](std::size_t i) const { return items_[i]; }
  constexpr const Item* begin() const { return items_.data(); }
  constexpr const Item* end() const { return items_.data() + size_; }
  constexpr std::string_view source() const { return source_; }

  // Total width of the columns the list covers when read (literals excluded).
  constexpr std::size_t inputWidth() const {
    std::size_t n = 0;
    for (std::size_t i = 0; i < size_; ++i) {
      if (items_[i].op != Op::Literal && items_[i].op != Op::Slash && items_[i].op != Op::Dollar)
        n += items_[i].w;
    }
    return n;
  }

 private:
  [[noreturn]] static void fail(const char* why) { throw std::invalid_argument(why); }

  static constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }
  static constexpr bool isSpace(char c) { return c == ' ' || c == '\t'; }

  static constexpr void skipSpaces(std::string_view t, std::size_t& pos) {
    while (pos < t.size() && isSpace(t[pos])) ++pos;
  }
  static constexpr void expect(std::string_view t, std::size_t& pos, char c) {
    skipSpaces(t, pos);
    if (pos >= t.size() || t[pos] != c) fail("unexpected character in format list");
    ++pos;
  }
  static constexpr unsigned number(std::string_view t, std::size_t& pos) {
    if (pos >= t.size() || !isDigit(t[pos])) fail("number expected in format list");
    unsigned n = 0;
    while (pos < t.size() && isDigit(t[pos])) {
      n = n * 10 + static_cast<unsigned>(t[pos] - '0');
      if (n > 1000) fail("number too large in format list");
      ++pos;
    }
    return n;
  }

  constexpr void push(const Item& item) {
    if (size_ >= kMaxItems) fail("format list too long");
    if (dollar_) fail("$ must be the last element");
    items_[size_++] = item;
  }

  // Parses elements up to the closing parenthesis of the current level,
  // pushing them `repeat` times.
  constexpr void parseElements(std::string_view t, std::size_t& pos, unsigned repeat, bool top) {
    const std::size_t first = size_;
    skipSpaces(t, pos);
    if (pos < t.size() && t[pos] == ')') {
      if (!top) fail("empty group");
      return;
    }
    for (;;) {
      parseElement(t, pos, top);
      skipSpaces(t, pos);
      if (pos < t.size() && t[pos] == ',') {
        ++pos;
        continue;
      }
      break;
    }
    const std::size_t last = size_;
    for (unsigned r = 1; r < repeat; ++r)
      for (std::size_t i = first; i < last; ++i) push(items_[i]);
  }

  constexpr void parseElement(std::string_view t, std::size_t& pos, bool top) {
    skipSpaces(t, pos);
    if (pos >= t.size()) fail("format list ends early");
    const char c = t[pos];
    if (c == '\'') {
      ++pos;
      const std::size_t start = pos;
      bool quoted = false;
      for (;;) {
        if (pos >= t.size()) fail("unterminated literal");
        if (t[pos] == '\'') {
          if (pos + 1 < t.size() && t[pos + 1] == '\'') {
            quoted = true;
            pos += 2;
            continue;
          }
          break;
        }
        ++pos;
      }
      push(Item{Op::Literal, 0, 0, quoted, t.substr(start, pos - start)});
      ++pos;
      return;
    }
    if (c == '/') {
      ++pos;
      push(Item{Op::Slash});
      return;
    }
    if (c == '$') {
      ++pos;
      push(Item{Op::Dollar});
      dollar_ = true;
      return;
    }
    unsigned repeat = 1;
    bool counted = false;
    if (isDigit(c)) {
      repeat = number(t, pos);
      counted = true;
      if (repeat == 0) fail("repeat count of zero");
    }
    skipSpaces(t, pos);
    if (pos >= t.size()) fail("format list ends early");
    const char d = t[pos];
    if (d == '(') {
      if (!top) fail("nested groups are not supported");
      ++pos;
      parseElements(t, pos, repeat, false);
      expect(t, pos, ')');
      return;
    }
    ++pos;
    Item item;
    switch (d) {
      case 'X':
      case 'x':
        if (!counted) fail("X needs a count");
        push(Item{Op::Skip, static_cast<std::uint16_t>(repeat)});
        return;
      case 'A':
      case 'a':
        item.op = Op::A;
        item.w = static_cast<std::uint16_t>(number(t, pos));
        break;
      case 'I':
      case 'i':
        item.op = Op::I;
        item.w = static_cast<std::uint16_t>(number(t, pos));
        break;
      case 'F':
      case 'f':
        item.op = Op::F;
        item.w = static_cast<std::uint16_t>(number(t, pos));
        if (pos >= t.size() || t[pos] != '.') fail("F needs w.d");
        ++pos;
        item.d = static_cast<std::uint8_t>(number(t, pos));
        break;
      default:
        fail("unknown descriptor in format list");
    }
    if (item.w == 0) fail("field width of zero");
    for (unsigned r = 0; r < repeat; ++r) push(item);
  }

  std::array<Item, kMaxItems> items_{};
  std::size_t size_ = 0;
  bool dollar_ = false;
  std::string_view source_{};
};

}  // namespace takeoff::records
