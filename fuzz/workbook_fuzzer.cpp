// libFuzzer target: the workbook's cells. A deck's run with the XLSX export
// beside it, written whole and put in place in a folder of its own (on
// tmpfs where there is one, its temporary files too), then removed. Besides
// crashes, hangs and undefined behaviour (the library's own C code
// included) it fails on a run that ends 0 without its workbook, and on a
// temporary file left.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "side_output_run.h"
#include "spreadsheet/xlsx/xlsx_export.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  takeoff::fuzz::makeOutputFolder("workbook-fuzzer");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace fuzz = takeoff::fuzz;
  const std::string name = fuzz::outputFolder() + "/x.xlsx";
  const std::string deck(reinterpret_cast<const char*>(data), size);
  const int status =
      fuzz::runBeside([&] { return takeoff::spreadsheet::makeXlsxExport(name); }, deck);
  struct stat st {};
  if (status == 0 && (::stat(name.c_str(), &st) != 0 || st.st_size == 0))
    fuzz::fail("workbook_fuzzer", "a run that ended 0 without its workbook");
  ::unlink(name.c_str());
  fuzz::nothingLeft("workbook_fuzzer");
  return 0;
}
