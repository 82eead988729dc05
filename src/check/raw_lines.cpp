#include "check/raw_lines.h"

#include <cstring>

namespace takeoff::check {

std::string_view RawLines::next() {
  const std::string_view rest = std::string_view(buf_).substr(pos_);
  const void* lf = std::memchr(rest.data(), '\n', rest.size());
  if (lf == nullptr) {
    pos_ = buf_.size();
    return rest;
  }
  std::size_t length = static_cast<std::size_t>(static_cast<const char*>(lf) - rest.data());
  pos_ += length + 1;
  if (length > 0 && rest[length - 1] == '\r') --length;
  return rest.substr(0, length);
}

}  // namespace takeoff::check
