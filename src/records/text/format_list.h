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

#include "records/base/text.h"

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

// A data descriptor placed once: where its value goes in the written
// records, and where it is read from on a card.
struct Field {
  Op op = Op::A;
  std::uint8_t d = 0;
  std::uint16_t w = 0;
  std::uint16_t record = 0;    // record of the statement, from 0
  std::uint16_t column = 0;    // 0-based column in that record
  std::uint16_t at = 0;        // offset in the layout of all the records
  std::uint16_t inColumn = 0;  // 0-based card column when read
};

// A record as it stands before any value is written: its literals at their
// columns over blanks, and its exact length.
struct Shape {
  std::uint16_t start = 0;  // offset of its template
  std::uint16_t length = 0;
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
    place();
  }

  constexpr std::size_t size() const { return size_; }
  constexpr const Item& operator[](std::size_t i) const { return items_[i]; }
  constexpr const Item* begin() const { return items_.data(); }
  constexpr const Item* end() const { return items_.data() + size_; }
  constexpr std::string_view source() const { return source_; }

  // The layout, placed once. A statement that has a value for every data
  // descriptor writes exactly these records; `placed()` is false for a list
  // too long to be placed, which can be neither written nor read.
  constexpr bool placed() const { return placed_; }
  constexpr std::size_t fieldCount() const { return fieldCount_; }
  constexpr const Field& field(std::size_t i) const { return fields_[i]; }
  constexpr std::size_t recordCount() const { return recordCount_; }
  constexpr const Shape& shape(std::size_t r) const { return shapes_[r]; }
  constexpr const char* layout() const { return layout_.data(); }
  // Bytes of the layout of all the records, one after the other.
  constexpr std::size_t layoutSize() const {
    return recordCount_ == 0 ? 0
                             : shapes_[recordCount_ - 1].start + shapes_[recordCount_ - 1].length;
  }
  constexpr bool prompt() const { return dollar_; }
  // True when the first data descriptor comes before any literal or slash:
  // a statement that gives it no value writes one empty record.
  constexpr bool opensWithField() const {
    for (std::size_t i = 0; i < size_; ++i) {
      const Op op = items_[i].op;
      if (op == Op::A || op == Op::I || op == Op::F) return true;
      if (op == Op::Literal || op == Op::Slash) return false;
    }
    return false;
  }

  static constexpr std::size_t kMaxRecords = 8;
  static constexpr std::size_t kMaxLayout = 1024;  // template bytes of all records
  static constexpr std::size_t kMaxRecordLength = 512;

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

  // Lays the literals out and places every data descriptor, by the same
  // walk the writer and the reader make: literals and fields extend a
  // record, nX only moves the position, a slash starts the next record.
  constexpr void place() {
    for (char& c : layout_) c = ' ';
    std::size_t start = 0, pos = 0, len = 0, record = 0, inColumn = 0;
    auto room = [&](std::size_t end) {
      if (start + end > kMaxLayout || end > kMaxRecordLength) placed_ = false;
    };
    placed_ = true;
    for (std::size_t i = 0; i < size_ && placed_; ++i) {
      const Item& item = items_[i];
      switch (item.op) {
        case Op::Literal:
          for (std::size_t k = 0; k < item.text.size() && placed_; ++k) {
            room(pos + 1);
            if (placed_) layout_[start + pos] = item.text[k];
            ++pos;
            if (item.text[k] == '\'') ++k;  // a doubled quote stands for one
          }
          if (pos > len) len = pos;
          break;
        case Op::Skip:
          pos += item.w;
          inColumn += item.w;
          break;
        case Op::Slash:
          shapes_[record] =
              Shape{static_cast<std::uint16_t>(start), static_cast<std::uint16_t>(len)};
          start += len;
          pos = len = 0;
          if (++record >= kMaxRecords) placed_ = false;
          break;
        case Op::Dollar:
          break;
        case Op::A:
        case Op::I:
        case Op::F:
          room(pos + item.w);
          if (inColumn + item.w > 0xFFFF) placed_ = false;
          if (!placed_) break;
          fields_[fieldCount_++] = Field{item.op,
                                         item.d,
                                         item.w,
                                         static_cast<std::uint16_t>(record),
                                         static_cast<std::uint16_t>(pos),
                                         static_cast<std::uint16_t>(start + pos),
                                         static_cast<std::uint16_t>(inColumn)};
          pos += item.w;
          inColumn += item.w;
          if (pos > len) len = pos;
          break;
      }
    }
    if (!placed_) return;
    room(len);
    shapes_[record] = Shape{static_cast<std::uint16_t>(start), static_cast<std::uint16_t>(len)};
    recordCount_ = record + 1;
  }

  std::array<Item, kMaxItems> items_{};
  std::size_t size_ = 0;
  bool dollar_ = false;
  std::string_view source_{};
  std::array<Field, kMaxItems> fields_{};
  std::size_t fieldCount_ = 0;
  std::array<Shape, kMaxRecords> shapes_{};
  std::size_t recordCount_ = 0;
  bool placed_ = false;
  std::array<char, kMaxLayout> layout_{};
};

// Card columns, 1-based and inclusive; first == 0 when no column is meant.
struct Columns {
  std::uint8_t first = 0;
  std::uint8_t last = 0;
  friend constexpr bool operator==(const Columns&, const Columns&) = default;
};

// The one column c.
constexpr Columns column(std::size_t c) {
  return {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c)};
}

// The card columns of fields `first` to `last` of `format`, as read.
constexpr Columns cardColumns(const FormatList& format, std::size_t first, std::size_t last) {
  const Field& a = format.field(first);
  const Field& b = format.field(last);
  return {static_cast<std::uint8_t>(a.inColumn + 1), static_cast<std::uint8_t>(b.inColumn + b.w)};
}
constexpr Columns cardColumns(const FormatList& format, std::size_t k) {
  return cardColumns(format, k, k);
}

// Where a run of fields lies side by side: on the card it is read from, or
// in the record it is written to.
enum class RunSide { Card, Record };

// True when fields first to first + n - 1 of `format` are A fields side by
// side on `side` (in one record, for a record), `size` columns in all: a
// read or a write may take them as one copy.
constexpr bool textRun(const FormatList& format, std::size_t first, std::size_t n, std::size_t size,
                       RunSide side) {
  std::size_t total = 0;
  for (std::size_t k = first; k < first + n; ++k) {
    const Field& f = format.field(k);
    if (f.op != Op::A) return false;
    if (k > first) {
      const Field& before = format.field(k - 1);
      const bool adjacent = side == RunSide::Card
                                ? f.inColumn == before.inColumn + before.w
                                : f.record == before.record && f.column == before.column + before.w;
      if (!adjacent) return false;
    }
    total += f.w;
  }
  return total == size;
}

}  // namespace takeoff::records
