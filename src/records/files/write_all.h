#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace takeoff::records {

// Hands every byte to `put(data, size)`, a call with write(2)'s contract: an
// interrupted call is made again, a short one goes on where it stopped.
// Returns 0, or the error that stopped it. A call that takes no byte at all
// is a file that takes no more (ENOSPC, as a full disk): retried, the run
// would wait for ever.
template <class Put>
int writeAll(Put&& put, const char* data, std::size_t size) {
  while (size > 0) {
    const auto n = put(data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno != 0 ? errno : EIO;
    }
    if (n == 0) return ENOSPC;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

inline int writeAll(int fd, const char* data, std::size_t size) {
  return writeAll([fd](const char* p, std::size_t n) { return ::write(fd, p, n); }, data, size);
}

}  // namespace takeoff::records
