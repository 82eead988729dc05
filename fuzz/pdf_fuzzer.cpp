// libFuzzer target: the PDF drawn. A deck's run with the PDF beside it (the
// reports as printed, the schedule with its sketches, the summaries), drawn
// through cairo, written whole and put in place in a folder of its own (on
// tmpfs where there is one, its temporary files too), then removed. Besides
// crashes, hangs and undefined behaviour it fails on a run that ends 0
// without its PDF, on a PDF that does not start as one, and on a temporary
// file left.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "pdf/pdf_output.h"
#include "side_output_run.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  takeoff::fuzz::makeOutputFolder("pdf-fuzzer");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace fuzz = takeoff::fuzz;
  const std::string name = fuzz::outputFolder() + "/x.pdf";
  const std::string deck(reinterpret_cast<const char*>(data), size);
  if (fuzz::runBeside([&] { return takeoff::pdf::makePdfOutput(name); }, deck) == 0) {
    char head[5] = {};
    const int fd = ::open(name.c_str(), O_RDONLY);
    if (fd < 0) fuzz::fail("pdf_fuzzer", "a run that ended 0 without its PDF");
    const bool pdfHead = ::read(fd, head, 5) == 5 && std::memcmp(head, "%PDF-", 5) == 0;
    ::close(fd);
    if (!pdfHead) fuzz::fail("pdf_fuzzer", "a PDF that does not begin as one");
  }
  ::unlink(name.c_str());
  fuzz::nothingLeft("pdf_fuzzer");
  return 0;
}
