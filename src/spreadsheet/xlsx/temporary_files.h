// The temporary files of libxlsxwriter, made here so that a failed write to
// one is seen. The library keeps the rows of a sheet and every part of the
// workbook in temporary files before it zips them, and it does not check
// those writes: a full disk or a file-size limit there would leave a workbook
// with sheets cut short, and a run that says it succeeded. The library makes
// each of them through its own lxw_tmpfile(), which this module provides in
// its place (the program's definition comes first in the dynamic linker's
// search, as for any symbol a shared library exports).
#pragma once

namespace takeoff::spreadsheet {

// The error of the first write to one of the library's temporary files that
// failed since the last call, or 0; the record is cleared.
int takeTemporaryFileError();

}  // namespace takeoff::spreadsheet
