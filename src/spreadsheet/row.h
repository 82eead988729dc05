// One row of an exported table as the spreadsheet files hold it: each cell
// empty, a text or a number, and every cell already in its final characters,
// so that the CSV and the XLSX workbook write the same thing by construction.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace takeoff::spreadsheet {

enum class CellKind : std::uint8_t { Empty, Text, Number };

// Card text as a spreadsheet shows it: blanks trimmed at both ends and the
// zero bytes of a holder that no card has filled dropped; valid UTF-8 is
// kept as it is, and every other byte outside 7-bit ASCII is read as the
// Latin-1 character of that value, so that the text is always valid UTF-8
// and XML can hold it.
void appendCardText(std::string& out, std::string_view bytes);
// The same into `out`, which has room for twice the bytes; returns the
// number of characters written.
std::size_t showCardText(char* out, std::string_view bytes);
// Every byte of `bytes` as it is, but those outside 7-bit ASCII read as
// above: the program's words with card text among them (an error line),
// into `out`, which has room for twice the bytes; returns the number of
// characters written.
std::size_t showWords(char* out, std::string_view bytes);

// The fewest significant digits that read back as the same single-precision
// value, in plain decimal notation (no exponent): 133.6, 100000, -0.25.
// Not a number: "inf", "-inf", "nan". Returns the number of characters.
inline constexpr std::size_t kRealTextMax = 64;
std::size_t realText(char* out, float v);

// The digits that F editing with `decimals` places prints for v (rounded
// half to even on its exact binary value), as wide as they need: 0.450,
// 451.80. Not finite: as realText.
std::size_t printedText(char* out, float v, unsigned decimals);

class Row {
 public:
  static constexpr std::size_t kMaxCells = 64;
  // Room for the characters of every cell: card text of at most 80
  // columns, each at most two bytes of UTF-8, or a number.
  static constexpr std::size_t kMaxCellChars = 2 * 80;
  static_assert(kMaxCellChars >= kRealTextMax);

  void clear() {
    size_ = 0;
    total_ = 0;
    for (std::uint64_t left = filled_; left != 0; left &= left - 1)
      cells_[static_cast<std::size_t>(std::countr_zero(left))] = Cell{};
    filled_ = 0;
  }
  // Card bytes, as appendCardText shows them; empty text is an empty cell.
  void text(std::size_t column, std::string_view cardBytes);
  // Text as it is: the program's own words (yes, a date), or card text
  // already shown by appendCardText. Not copied: it must stay as it is
  // until the row has been handed on.
  void plain(std::size_t column, std::string_view text);
  void integer(std::size_t column, std::int64_t v);
  // realText; a value that is not a number is a text cell.
  void real(std::size_t column, float v);
  // printedText; a value that is not finite is a text cell.
  void printed(std::size_t column, float v, unsigned decimals);
  // A number already as realText or printedText gives it (the same for
  // many rows); a value that is not a number is a text cell. Not copied,
  // as plain().
  void numberText(std::size_t column, std::string_view chars) {
    const bool digit = !chars.empty() && chars.back() >= '0' && chars.back() <= '9';
    asHanded(column, digit ? CellKind::Number : CellKind::Text, chars);
  }
  // A cell as a row handed on held it (a row read back from where it was
  // spooled). Not copied, as plain().
  void asHanded(std::size_t column, CellKind kind, std::string_view chars) {
    put(column, Cell{chars.empty() ? CellKind::Empty : kind,
                     static_cast<std::uint32_t>(chars.size()), chars.data()});
    total_ += chars.size();
  }
  // The same cell as the one at `from`, set before.
  void same(std::size_t column, std::size_t from) { put(column, cells_[from]); }

  // Bit k for each column k whose cell is not empty.
  std::uint64_t filled() const { return filled_; }

  // The characters of all its cells together.
  std::size_t chars() const { return total_; }
  CellKind kind(std::size_t column) const { return cells_[column].kind; }
  std::string_view value(std::size_t column) const {
    return std::string_view(cells_[column].data, cells_[column].size);
  }

 private:
  struct Cell {
    CellKind kind = CellKind::Empty;
    std::uint32_t size = 0;
    const char* data = nullptr;
  };
  void put(std::size_t column, const Cell& c) {
    cells_[column] = c;
    if (c.kind != CellKind::Empty) filled_ |= std::uint64_t{1} << column;
  }
  // The cell of the `size` characters just laid at end().
  void set(std::size_t column, CellKind kind, std::size_t size);
  void number(std::size_t column, std::size_t size);
  char* end() { return chars_.data() + size_; }

  std::array<char, kMaxCells * kMaxCellChars> chars_;
  std::size_t size_ = 0;   // of chars_
  std::size_t total_ = 0;  // of all cells
  std::array<Cell, kMaxCells> cells_{};
  std::uint64_t filled_ = 0;
  static_assert(kMaxCells <= 64, "a bit of filled_ for each cell");
};

}  // namespace takeoff::spreadsheet
