#include "check/raw_lines.h"

#include <cstring>

namespace takeoff::check {

std::string_view RawLines::next() { return lineAt(buf_, pos_); }

std::string_view RawLines::lineAt(std::string_view text, std::size_t& pos) {
  const std::string_view rest = text.substr(pos);
  const void* lf = std::memchr(rest.data(), '\n', rest.size());
  if (lf == nullptr) {
    pos = text.size();
    return rest;
  }
  std::size_t length = static_cast<std::size_t>(static_cast<const char*>(lf) - rest.data());
  pos += length + 1;
  if (length > 0 && rest[length - 1] == '\r') --length;
  return rest.substr(0, length);
}

}  // namespace takeoff::check
