// The framing of the Language Server Protocol: messages of a header part
// ("Content-Length: N", lines ended by CR LF) and a body of N bytes. Fed the
// bytes as they come, it hands out whole bodies, and what cannot be a
// message as a fault to answer, never holding more than one body's bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace takeoff::lsp {

class MessageReader {
 public:
  // A body longer than this is skipped, its bytes read and dropped.
  static constexpr std::size_t kMaxBody = std::size_t{1} << 30;
  // A header line longer than this is a fault; the reader looks for the
  // next line.
  static constexpr std::size_t kMaxHeaderLine = 4096;

  enum class Got { Nothing, Body, Fault };

  explicit MessageReader(std::size_t maxBody = kMaxBody) : maxBody_(maxBody) {}

  void feed(std::string_view bytes) { buf_.append(bytes); }
  // The next body (`out`), or a fault (`out` says what), or nothing until
  // more bytes are fed.
  Got next(std::string& out);
  // Bytes held that no message has taken yet.
  std::size_t held() const { return buf_.size() - pos_; }

 private:
  bool header(std::string& fault);
  void compact();

  std::string buf_;
  std::size_t pos_ = 0;
  std::size_t maxBody_;
  // The message being read: its length once its header part has ended.
  bool inHeader_ = true;
  bool haveLength_ = false;
  bool badLength_ = false;  // a fault of this header part was handed out
  std::size_t length_ = 0;
  std::size_t skipping_ = 0;  // bytes of a too-long body still to drop
};

// The depth of nesting of a JSON text's arrays and objects, strings aside:
// a parse of a deeper text is refused before it starts.
std::size_t jsonDepth(std::string_view text);

}  // namespace takeoff::lsp
