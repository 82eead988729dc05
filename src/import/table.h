// A table read from a spreadsheet file, cell by cell, with where each cell
// stood, so that a value that cannot be put on a card is reported at its
// place in the table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace takeoff::import {

struct TableCell {
  std::string text;     // as the file holds it: a CSV field, a cell's value
  bool number = false;  // a number cell of a workbook (CSV fields are all text)
};

struct TableRow {
  std::int64_t line = 0;  // the CSV record's first line, or the sheet's row number
  std::vector<TableCell> cells;
};

struct Table {
  std::string file;   // as named on the command line
  std::string sheet;  // the workbook's sheet; empty for a CSV file
  std::vector<std::string> header;
  std::int64_t headerLine = 0;
  std::vector<TableRow> rows;

  // Where a cell stands, as diagnostics name it: "bars.csv:12:6" for a CSV
  // file (line and field, from 1), "bars.xlsx:Bars!F12" for a workbook.
  std::string place(std::int64_t line, std::size_t column) const;
};

// The letters of a workbook's column, from 0: A, ..., Z, AA, ...
std::string columnLetters(std::size_t column);

// A CSV file's records (RFC 4180: commas, fields in double quotes where they
// hold a comma, a quote or a line end, CR LF or LF between records), the
// first record its header. A byte order mark before it is dropped. Records
// that are empty are skipped.
Table readCsvTable(std::string file, std::string_view bytes);

}  // namespace takeoff::import
