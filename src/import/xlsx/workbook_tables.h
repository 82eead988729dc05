// The sheets of an XLSX workbook as tables: shared and inline strings,
// numbers, booleans, dates (as the date's text) and the cached values of
// formulas, each cell at its row and column.
#pragma once

#include <string>
#include <vector>

#include "import/table.h"

namespace takeoff::import {

// Every sheet of the workbook, in the workbook's order, its first row that
// holds anything the header. A file that is not a workbook leaves `error`
// saying why and returns no sheet.
std::vector<Table> readWorkbook(const std::string& file, std::string& error);

}  // namespace takeoff::import
