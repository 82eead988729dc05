/*
 * Turns the bytes of a CSV file into a Table in one pass over the characters, and names a cell's
 * place for messages. Each record keeps the line it began on, and place() joins such a line with a
 * column that counts from 0 inside the program but is shown from 1 or as letters. The first record
 * that is not blank becomes the header, the later ones the rows.
 */
#include "import/table.h"

#include "records/base/card_text.h"

namespace takeoff::import {

std::string columnLetters(std::size_t column) {
  std::string s;
  // Letters have no zero, so the count runs from 1 and one is taken off before each division:
  // column 27 gives n = 28, hence B, then n = 1, hence A, and the result is AB.
  for (std::size_t n = column + 1; n > 0; n = (n - 1) / 26)
    s.insert(s.begin(), static_cast<char>('A' + (n - 1) % 26));
  return s;
}

std::string Table::place(std::int64_t line, std::size_t column) const {
  if (sheet.empty()) return file + ':' + std::to_string(line) + ':' + std::to_string(column + 1);
  return file + ':' + sheet + '!' + columnLetters(column) + std::to_string(line);
}

Table readCsvTable(std::string file, std::string_view bytes) {
  Table t;
  t.file = std::move(file);
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  std::int64_t line = 1;
  std::size_t i = 0;
  bool headerRead = false;
  while (i < bytes.size()) {
    TableRow row;
    // Taken before the fields are read, since a line end inside quotes moves the counter on.
    row.line = line;
    std::string field;
    bool quoted = false;
    bool quotedOnce = false;  // the field so far was quoted
    bool anything = false;
    for (;;) {
      // The end of the input closes the last record, so a final line end is not needed.
      if (i >= bytes.size()) {
        row.cells.push_back({std::move(field), false});
        break;
      }
      const char c = bytes[i];
      if (quoted) {
        if (c == '"') {
          if (i + 1 < bytes.size() && bytes[i + 1] == '"') {
            field += '"';
            i += 2;
          } else {
            quoted = false;
            ++i;
          }
        } else {
          if (c == '\n') ++line;
          field += c;
          ++i;
        }
        continue;
      }
      if (c == '"' && field.empty() && !quotedOnce) {
        // A quote opens a quoted field only at its start; elsewhere it is
        // a character (5'-6").
        quoted = true;
        quotedOnce = true;
        anything = true;
        ++i;
      } else if (c == ',') {
        row.cells.push_back({std::move(field), false});
        field.clear();
        quotedOnce = false;
        anything = true;
        ++i;
      } else if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
        i += 2;
        ++line;
        row.cells.push_back({std::move(field), false});
        break;
      } else if (c == '\n') {
        ++i;
        ++line;
        row.cells.push_back({std::move(field), false});
        break;
      } else {
        field += c;
        anything = true;
        ++i;
      }
    }
    // A lone comma or a pair of quotes sets `anything`, so such a record is kept.
    if (!anything && row.cells.size() == 1 && row.cells[0].text.empty()) continue;
    // Text the export marked, so that no spreadsheet takes it as a formula.
    for (TableCell& c : row.cells)
      if (c.text.size() > 1 && c.text[0] == records::kTextMark &&
          records::opensFormula(std::string_view(c.text).substr(1)))
        c.text.erase(0, 1);
    if (!headerRead) {
      for (TableCell& c : row.cells) t.header.push_back(std::move(c.text));
      t.headerLine = row.line;
      headerRead = true;
    } else {
      t.rows.push_back(std::move(row));
    }
  }
  return t;
}

}  // namespace takeoff::import
