#include "spreadsheet/xlsx/temporary_files.h"

#include <fcntl.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "records/files/write_all.h"

namespace takeoff::spreadsheet {

namespace {

// One workbook is made per run; its rows are written on the export's thread
// and its parts at the close, so the record is shared by both.
std::atomic<int> firstFailure{0};

void noteFailure(int err) {
  int none = 0;
  firstFailure.compare_exchange_strong(none, err != 0 ? err : EIO);
}

// The cookie is the file's descriptor itself: nothing to allocate, nothing
// left over when the library frees a workbook without closing its files.
int descriptorOf(void* cookie) { return static_cast<int>(reinterpret_cast<std::intptr_t>(cookie)); }

ssize_t readBytes(void* cookie, char* buf, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(descriptorOf(cookie), buf, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}

// Every byte, or 0 (the stream's error) with the failure noted.
ssize_t writeBytes(void* cookie, const char* buf, std::size_t size) {
  if (const int err = records::writeAll(descriptorOf(cookie), buf, size); err != 0) {
    noteFailure(err);
    return 0;
  }
  return static_cast<ssize_t>(size);
}

int seekTo(void* cookie, off64_t* offset, int whence) {
  const off64_t at = ::lseek64(descriptorOf(cookie), *offset, whence);
  if (at < 0) return -1;
  *offset = at;
  return 0;
}

int closeFile(void* cookie) { return ::close(descriptorOf(cookie)); }

}  // namespace

int takeTemporaryFileError() { return firstFailure.exchange(0); }

}  // namespace takeoff::spreadsheet

// The library's own: an anonymous file in `tmpdir` (the system's folder for
// temporary files when none is given), read and written through the checked
// functions above.
// NOLINTNEXTLINE(readability-non-const-parameter): the library declares it so.
extern "C" FILE* lxw_tmpfile(char* tmpdir) {
  using namespace takeoff::spreadsheet;
  std::string path = tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : P_tmpdir;
  path += "/takeoff-xlsx-XXXXXX";
  const int fd = ::mkostemp(path.data(), O_CLOEXEC);
  if (fd < 0) return nullptr;
  ::unlink(path.c_str());
  const cookie_io_functions_t io{readBytes, writeBytes, seekTo, closeFile};
  FILE* file = ::fopencookie(reinterpret_cast<void*>(static_cast<std::intptr_t>(fd)), "w+", io);
  if (file == nullptr) {
    const int err = errno;
    ::close(fd);
    errno = err;
  }
  return file;
}
