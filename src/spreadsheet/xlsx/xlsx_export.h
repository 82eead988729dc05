// The takeoff as an XLSX workbook (libxlsxwriter): the sheets Bars, Units
// and Problems with the columns and the rows of the CSV export, numbers as
// numbers, a bold header row frozen above the rows, an autofilter over each
// sheet, columns as wide as their contents and the document titled after
// the deck.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "reports/side_output.h"

namespace takeoff::spreadsheet {

// Makes the temporary file beside FILE; a bad name or a folder that cannot
// take it ends the run before anything is written.
// A sheet holds `rowsPerSheet` rows, its header and totals rows among them
// (a sheet's most unless a test asks for fewer); a table longer than that
// is continued on the next sheet, "Bars (2)".
std::unique_ptr<reports::SideOutput> makeXlsxExport(const std::string& name,
                                                    std::uint32_t rowsPerSheet = 1u << 20);

}  // namespace takeoff::spreadsheet
