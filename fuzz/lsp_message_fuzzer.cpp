// The language server's reading of its input: any bytes, cut into pieces at
// the fuzzer's choice, go through the message framing and every whole body
// through the server's handling, which must answer or ignore each without a
// crash, a hang or memory that grows past what it holds.
//
//   the first byte: where the input is cut (each piece as long as it says)
//   the rest: what the client sends
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "lsp/message_reader.h"
#include "lsp/server.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = 1 + data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  std::size_t sent = 0;
  // A small limit, so that a long message is skipped here as a huge one is.
  takeoff::lsp::MessageReader reader(1 << 16);
  takeoff::lsp::Server server([&sent](const std::string& body) {
    sent += body.size();
    return true;
  });
  std::string body;
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    reader.feed(bytes.substr(at, piece));
    for (;;) {
      const auto got = reader.next(body);
      if (got == takeoff::lsp::MessageReader::Got::Nothing) break;
      if (got == takeoff::lsp::MessageReader::Got::Body) server.handle(body);
      if (server.exited()) return 0;
    }
    // Never more held than one message's worth.
    if (reader.held() > (1 << 16) + 2 * takeoff::lsp::MessageReader::kMaxHeaderLine + piece)
      __builtin_trap();
    server.publishChanged();
  }
  return 0;
}
