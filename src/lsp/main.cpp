// takeoff --lsp: the language server over standard input and output. It
// never writes a file and never reads the console.
#include <malloc.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>

#include "lsp/server.h"
#include "records/files/write_all.h"

int main() {
  // A client gone is the end, not a signal.
  std::signal(SIGPIPE, SIG_IGN);
  // Each change makes a document's model again: its blocks stay in the
  // heap for the next one rather than going back to the system and coming
  // again as fresh pages.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  bool writable = true;
  takeoff::lsp::Server server([&writable](const std::string& body) {
    if (!writable) return false;
    std::string message = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    message += body;
    writable = takeoff::records::writeAll(STDOUT_FILENO, message.data(), message.size()) == 0;
    return writable;
  });
  static char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (!server.feed(std::string_view(buffer, static_cast<std::size_t>(n))) || !writable) break;
  }
  return server.exitStatus();
}
