// A deck made from a table: the program's own export edited in a
// spreadsheet (the bars table with the units and problems tables beside
// it), or a plain bar list a person makes. Every card is laid out by its
// card kind's format list, each number right-justified in its field with
// the field's implied decimals, as the guide shows them.
#pragma once

#include <string>
#include <vector>

#include "import/table.h"

namespace takeoff::import {

struct ImportDiagnostic {
  std::string place;  // "bars.csv:12:6", "bars.xlsx:Bars!F12"
  bool error = true;  // else a warning
  std::string message;
};

struct ImportedDeck {
  std::string deck;  // the cards, each ended by LF; empty when an error was found
  std::vector<ImportDiagnostic> diagnostics;
  bool failed() const {
    for (const ImportDiagnostic& d : diagnostics)
      if (d.error) return true;
    return false;
  }
};

// The tables of one import: the bars (every row a bar, vary bar, lump
// weight or recall card), and where the table is the program's own export
// the units (`kind` unit rows, or a Units sheet) and the problems (`kind`
// total rows, or a Problems sheet). The units and problems may be one table.
// The card text no other table carries (the program's own export: `code`,
// `line`, `first_column` and `text` rows by problem): comment and skip
// cards are put back among their problem's cards by their lines, a vary
// bar card's columns after its length and the identification card's
// default cost onto their cards.
struct ImportTables {
  Table bars;
  const Table* units = nullptr;
  const Table* problems = nullptr;
  const Table* cards = nullptr;
};

// The deck the tables describe, or the diagnostics of every value that
// cannot be put on a card (each at its place in the table; then no deck).
ImportedDeck importDeck(const ImportTables& tables);

// A header as it is matched: lower case, without blanks and underscores
// ("Bar Type", "bar_type" and "BARTYPE" are one).
std::string headerKey(std::string_view header);

}  // namespace takeoff::import
