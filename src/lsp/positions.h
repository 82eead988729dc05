// Where a protocol position falls in a document's bytes: lines split at
// LF (a CR before it is not part of the line), characters counted in
// UTF-16 code units or in UTF-8 bytes as the client and server agreed. A
// byte that is not part of a well-formed UTF-8 sequence counts as one unit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace takeoff::lsp {

enum class Encoding { Utf16, Utf8 };

class Lines {
 public:
  void reset(std::string_view text);
  std::int64_t count() const { return static_cast<std::int64_t>(start_.size()); }
  // Line k (0-based) without its line end; empty past the last.
  std::string_view line(std::string_view text, std::int64_t k) const;
  // The byte offset of a position; a line past the last is the end of the
  // text and a character past its line's end is that end, as the protocol
  // says.
  std::size_t offset(std::string_view text, std::int64_t line, std::int64_t character,
                     Encoding e) const;

 private:
  std::vector<std::size_t> start_;
};

// Units from the start of `line` to byte `byte` of it, and back.
std::int64_t unitsTo(std::string_view line, std::size_t byte, Encoding e);
std::size_t byteAt(std::string_view line, std::int64_t units, Encoding e);

}  // namespace takeoff::lsp
