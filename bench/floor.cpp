// The floor of the machine for a run's bytes: reads the deck twice, as the
// two passes do, and writes the bytes of both reports, as the run does.
//
//   floor DECK OUT REPORT...
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

namespace {

bool readAll(const char* name, int copyTo, std::vector<char>& buf) {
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

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: floor DECK OUT REPORT...\n");
    return 2;
  }
  std::vector<char> buf(1 << 20);
  if (!readAll(argv[1], -1, buf) || !readAll(argv[1], -1, buf)) return 1;
  const int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0) return 1;
  for (int k = 3; k < argc; ++k)
    if (!readAll(argv[k], out, buf)) return 1;
  return close(out) == 0 ? 0 : 1;
}
