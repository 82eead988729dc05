// libFuzzer target: the PDF drawn. A deck's run with the PDF beside it (the
// reports as printed, the schedule with its sketches, the summaries), drawn
// through cairo, written whole and put in place in a folder of its own (on
// tmpfs where there is one, its temporary files too), then removed. Besides
// crashes, hangs and undefined behaviour it fails on a run that ends 0
// without its PDF, on a PDF that does not start as one, and on a temporary
// file left.
#include <dirent.h>
#include <fcntl.h>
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
#include "pdf/pdf_output.h"
#include "records/clock/clock.h"
#include "records/ends/run_end.h"
#include "records/files/replace_file.h"
#include "records/files/spool.h"

namespace {

std::string folder;

[[noreturn]] void fail(const char* why) {
  std::fprintf(stderr, "pdf_fuzzer: %s (in %s)\n", why, folder.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string t = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  t += "/pdf-fuzzer-XXXXXX";
  if (::mkdtemp(t.data()) == nullptr) std::abort();
  folder = t;
  // The spools' temporary files too: on tmpfs, and looked for with the rest.
  ::setenv("TMPDIR", folder.c_str(), 1);
  std::atexit([] { ::rmdir(folder.c_str()); });  // empty after every run
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace records = takeoff::records;
  const std::string name = folder + "/x.pdf";
  const std::string deck(reinterpret_cast<const char*>(data), size);
  auto clock = records::FixedClock(records::formatDate(5, 3, 26), records::formatTime(14, 7, 31));
  int status = 0;
  try {
    auto pdf = takeoff::pdf::makePdfOutput(name);
    const takeoff::driver::MemoryRun run =
        takeoff::driver::runDeckInMemory(deck, clock, {pdf.get()}, "fuzz.deck");
    status = run.outcome.status;
    if (status == 0) {
      records::HeldBytes qty;
      records::HeldBytes table;
      qty.append(run.qty);
      table.append(run.table);
      pdf->finish({"fuzz.deck", &qty, &table, run.tablePages});
      pdf->putInPlace();
    }
  } catch (const records::RunEnd& end) {
    status = end.status;
  }
  if (status == 0) {
    char head[5] = {};
    const int fd = ::open(name.c_str(), O_RDONLY);
    if (fd < 0) fail("a run that ended 0 without its PDF");
    const bool pdfHead = ::read(fd, head, 5) == 5 && std::memcmp(head, "%PDF-", 5) == 0;
    ::close(fd);
    if (!pdfHead) fail("a PDF that does not begin as one");
  }
  ::unlink(name.c_str());
  DIR* dir = ::opendir(folder.c_str());
  for (dirent* e; (e = ::readdir(dir)) != nullptr;)
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
      fail("a temporary file left behind");
  ::closedir(dir);
  return 0;
}
