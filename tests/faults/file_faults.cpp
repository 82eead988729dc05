// Faults of the file system that a test cannot make with real files, linked
// into a test build of the program (takeoff_with_faults) in place of the
// system's calls (the linker's --wrap), each asked for by the environment:
//   TAKEOFF_FAIL_CLOSE=NAME   closing the file whose last path part is NAME
//                             releases it but reports EIO, as a network file
//                             system or a full quota does;
//   TAKEOFF_CUT_DECK=NAME:N   repositioning NAME at its first byte (the
//                             rewind between the passes) first cuts the file
//                             to its first N bytes.
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int __real_close(int fd);
extern "C" off_t __real_lseek(int fd, off_t offset, int whence);

namespace {

// The path of an open descriptor.
std::string pathOf(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char path[4096];
  const ssize_t n = ::readlink(link, path, sizeof path);
  return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
}

bool named(const std::string& path, const std::string& leaf) {
  return path.size() >= leaf.size() + 1 &&
         path.compare(path.size() - leaf.size(), leaf.size(), leaf) == 0 &&
         path[path.size() - leaf.size() - 1] == '/';
}

}  // namespace

extern "C" int __wrap_close(int fd) {
  const char* name = std::getenv("TAKEOFF_FAIL_CLOSE");
  const bool fail = name != nullptr && named(pathOf(fd), name);
  const int r = __real_close(fd);
  if (!fail || r != 0) return r;
  errno = EIO;
  return -1;
}

extern "C" off_t __wrap_lseek(int fd, off_t offset, int whence) {
  const char* cut = std::getenv("TAKEOFF_CUT_DECK");
  if (cut != nullptr && offset == 0 && whence == SEEK_SET) {
    const char* colon = std::strrchr(cut, ':');
    const std::string path = pathOf(fd);
    if (colon != nullptr && named(path, std::string(cut, colon)) &&
        ::truncate(path.c_str(), std::atol(colon + 1)) != 0)
      return -1;
  }
  return __real_lseek(fd, offset, whence);
}
