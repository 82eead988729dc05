// The takeoff as an XLSX workbook (libxlsxwriter): the sheets Bars, Units
// and Problems with the columns and the rows of the CSV export, numbers as
// numbers, a bold header row frozen above the rows, an autofilter over each
// sheet, columns as wide as their contents and the document titled after
// the deck.
#pragma once

#include <memory>
#include <string>

#include "reports/side_output.h"

namespace takeoff::spreadsheet {

// Makes the temporary file beside FILE; a bad name or a folder that cannot
// take it ends the run before anything is written.
std::unique_ptr<reports::SideOutput> makeXlsxExport(const std::string& name);

}  // namespace takeoff::spreadsheet
