// libFuzzer target: the workbook's cells. A deck's run with the XLSX export
// beside it, written whole and put in place in a folder of its own (on
// tmpfs where there is one, its temporary files too), then removed. Besides
// crashes, hangs and undefined behaviour (the library's own C code
// included) it fails on a run that ends 0 without its workbook, and on a
// temporary file left.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driver/run.h"
#include "records/clock/clock.h"
#include "records/ends/run_end.h"
#include "records/files/replace_file.h"
#include "spreadsheet/xlsx/xlsx_export.h"

namespace {

std::string folder;

[[noreturn]] void fail(const char* why) {
  std::fprintf(stderr, "workbook_fuzzer: %s (in %s)\n", why, folder.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string t = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  t += "/workbook-fuzzer-XXXXXX";
  if (::mkdtemp(t.data()) == nullptr) std::abort();
  folder = t;
  // The library's and the spools' temporary files too: on tmpfs, and
  // looked for with the rest.
  ::setenv("TMPDIR", folder.c_str(), 1);
  std::atexit([] { ::rmdir(folder.c_str()); });  // empty after every run
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace records = takeoff::records;
  const std::string name = folder + "/x.xlsx";
  const std::string deck(reinterpret_cast<const char*>(data), size);
  auto clock = records::FixedClock(records::formatDate(5, 3, 26), records::formatTime(14, 7, 31));
  int status = 0;
  try {
    auto workbook = takeoff::spreadsheet::makeXlsxExport(name);
    const takeoff::driver::MemoryRun run =
        takeoff::driver::runDeckInMemory(deck, clock, {workbook.get()}, "fuzz.deck");
    status = run.outcome.status;
    if (status == 0) {
      // The workbook takes no report bytes, only where the listing's pages begin.
      workbook->finish({"fuzz.deck", nullptr, nullptr, run.tablePages});
      std::vector<records::ReplacementFile*> files;
      workbook->filesToPlace(files);
      records::commitAll(files);
    }
  } catch (const records::RunEnd& end) {
    status = end.status;
  }
  struct stat st {};
  if (status == 0 && (::stat(name.c_str(), &st) != 0 || st.st_size == 0))
    fail("a run that ended 0 without its workbook");
  ::unlink(name.c_str());
  DIR* dir = ::opendir(folder.c_str());
  for (dirent* e; (e = ::readdir(dir)) != nullptr;)
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
      fail("a temporary file left behind");
  ::closedir(dir);
  return 0;
}
