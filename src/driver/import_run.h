// --import=TABLE [-o DECK]: a deck written from a table, nothing asked.
#pragma once

#include <string>
#include <vector>

#include "driver/options.h"
#include "import/table.h"

namespace takeoff::driver {

// True when TABLE is read as a workbook (by its name: .xlsx, any case).
bool importIsWorkbook(const std::string& table);

// Reads the sheets of a workbook, or says in `error` why it cannot: the
// reader is built into the sibling executable only (side_outputs.h).
using WorkbookReader = std::vector<import::Table> (*)(const std::string& file, std::string& error);

// Reads the table (and, for the program's own CSV export, its units file),
// writes the deck to `options.output` or standard output, and returns 0, 1
// when the table had errors (each on standard error at its place, nothing
// written), or a failure's status.
int importRun(const Options& options, WorkbookReader readWorkbook);

}  // namespace takeoff::driver
