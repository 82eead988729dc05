// The floor of the machine for a run's bytes: reads the deck twice, as the
// two passes do, and writes the bytes of both reports, as the run does.
//
//   floor DECK OUT REPORT...        the reports' bytes written to OUT, made anew
//   floor --in-place DECK REPORT... each existing report cut and its own bytes
//                                   written back, as a run that replaces it does
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// A buffer on a page boundary, as cat takes its own: the kernel copies
// into and out of a buffer off a cache line's boundary markedly slower
// (malloc's 1 MiB lies 16 bytes past a page), which made the floor slower
// than the machine is.
struct Buffer {
  explicit Buffer(std::size_t n)
      : bytes(static_cast<char*>(std::aligned_alloc(4096, n)), &std::free), length(n) {}
  char* data() const { return bytes.get(); }
  std::size_t size() const { return length; }
  std::unique_ptr<char, decltype(&std::free)> bytes;
  std::size_t length;
};

bool readAll(const char* name, int copyTo, const Buffer& buf) {
  const int fd = open(name, O_RDONLY);
  if (fd < 0) return false;
  for (;;) {
    const ssize_t n = read(fd, buf.data(), buf.size());
    if (n < 0) return false;
    if (n == 0) break;
    for (ssize_t done = 0; copyTo >= 0 && done < n;) {
      const ssize_t w = write(copyTo, buf.data() + done, static_cast<size_t>(n - done));
      if (w < 0) return false;
      done += w;
    }
  }
  return close(fd) == 0;
}

}  // namespace

// The folder's entries on the disk, as the run makes them after each report.
bool syncFolderOf(const char* name) {
  const char* slash = std::strrchr(name, '/');
  const std::string folder = slash == nullptr ? "." : std::string(name, slash - name + 1);
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return false;
  const bool ok = fsync(fd) == 0;
  return close(fd) == 0 && ok;
}

// Cuts the existing file `name`, of at most 64 KiB (a small deck's
// report), and writes its former bytes back; then the file and its folder
// on the disk, as the run makes each report durable before it goes on.
bool replaceInPlace(const char* name) {
  alignas(4096) char bytes[1 << 16];
  const int fd = open(name, O_RDWR);
  if (fd < 0) return false;
  const ssize_t n = pread(fd, bytes, sizeof bytes, 0);
  if (n < 0 || n == static_cast<ssize_t>(sizeof bytes)) return false;
  if (ftruncate(fd, 0) != 0) return false;
  for (ssize_t done = 0; done < n;) {
    const ssize_t w = pwrite(fd, bytes + done, static_cast<size_t>(n - done), done);
    if (w < 0) return false;
    done += w;
  }
  return fsync(fd) == 0 && close(fd) == 0 && syncFolderOf(name);
}

int main(int argc, char** argv) {
  if (argc >= 4 && std::strcmp(argv[1], "--in-place") == 0) {
    const Buffer buf(1 << 12);
    if (!readAll(argv[2], -1, buf) || !readAll(argv[2], -1, buf)) return 1;
    for (int k = 3; k < argc; ++k)
      if (!replaceInPlace(argv[k])) return 1;
    return 0;
  }
  const Buffer buf(1 << 20);
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: floor DECK OUT REPORT...\n       floor --in-place DECK REPORT...\n");
    return 2;
  }
  if (!readAll(argv[1], -1, buf) || !readAll(argv[1], -1, buf)) return 1;
  const int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0) return 1;
  for (int k = 3; k < argc; ++k)
    if (!readAll(argv[k], out, buf)) return 1;
  return fsync(out) == 0 && close(out) == 0 && syncFolderOf(argv[2]) ? 0 : 1;
}
