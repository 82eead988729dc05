/*
 * Positioned reads and writes on an unnamed temporary file, and the append that moves text from
 * memory into it. The caller keeps the offsets, so the descriptor's own file position plays no
 * part. A failed write is returned and the bytes stay in memory; a failed read throws.
 */
#include "records/files/spool.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "records/ends/run_end.h"

namespace takeoff::records {

namespace spool {

int makeFile() {
  const char* dir = std::getenv("TMPDIR");
  if (dir == nullptr || *dir == '\0') dir = "/tmp";
#if defined(O_TMPFILE)
  const int fd = ::open(dir, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
#endif
  // A file system without anonymous files: a named one, gone at once.
  std::string path = std::string(dir) + "/takeoff-held-XXXXXX";
  // Fills in the X's of path itself, so the unlink removes the name really made; the open
  // descriptor keeps the file alive.
  const int named = ::mkostemp(path.data(), O_CLOEXEC);
  if (named >= 0) ::unlink(path.c_str());
  return named;
}

bool writeAt(int fd, const void* data, std::size_t size, std::uint64_t offset) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::pwrite(fd, p, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
    offset += static_cast<std::uint64_t>(n);
  }
  return true;
}

void readAt(int fd, void* data, std::size_t size, std::uint64_t offset) {
  char* p = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = ::pread(fd, p, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // End of file sets no errno, so EIO stands for it.
      const int err = n == 0 ? EIO : errno;
      throw RunEnd::failure(Failure::ReadError, "export", "its temporary file", err);
    }
    p += n;
    size -= static_cast<std::size_t>(n);
    offset += static_cast<std::uint64_t>(n);
  }
}

void closeFile(int fd) {
  if (fd >= 0) ::close(fd);
}

}  // namespace spool

void HeldBytes::append(std::string_view bytes) {
  // What would fill the memory's share goes to the file with the bytes
  // before it, not through memory.
  if (tail_.size() + bytes.size() >= kHeld && !stuck_) {
    if (fd_ < 0) fd_ = spool::makeFile();
    // With 200000 bytes in the tail and 70000 new, the sum passes 262144: the new ones land 200000
    // after spilled_, which moves only once both writes succeed.
    if (fd_ >= 0 && spool::writeAt(fd_, tail_.data(), tail_.size(), spilled_) &&
        spool::writeAt(fd_, bytes.data(), bytes.size(), spilled_ + tail_.size())) {
      spilled_ += tail_.size() + bytes.size();
      tail_.clear();
      return;
    }
    // The tail is still whole here, so appending keeps the order.
    stuck_ = true;
  }
  tail_.append(bytes);
}

}  // namespace takeoff::records
