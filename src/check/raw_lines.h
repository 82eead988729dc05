// The deck's lines as the file holds them, for what the card's 80 columns
// do not show: how long a line is and the text past column 80. They are fed
// with the bytes the pass reads, as it reads them. Of each line only its
// first columns are kept, with its length and where its text ends, so that
// a line of any length costs a few hundred bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "check/card_lint.h"
#include "records/files/files.h"

namespace takeoff::check {

class RawLines {
 public:
  // The columns of a line kept: the echo of a long line and more.
  static constexpr std::size_t kHeld = 256;

  void append(std::string_view bytes);
  void clear();

  // The next line, as the line read takes it (records::nextLine): the line
  // end and the CR of a CR LF are not its bytes. Its head is valid until
  // the next call or append.
  LineSeen next();

 private:
  struct Line {
    std::uint64_t at;  // of its head, counted in all the heads kept
    std::size_t held;
    std::size_t length;
    std::size_t lastBeyond;  // the last column past those kept that is not a blank; 0: none
  };
  void take(const char* data, std::size_t n);
  void endLine();

  std::string heads_;        // the heads of the lines not yet looked at
  std::uint64_t base_ = 0;   // where heads_ begins
  std::vector<Line> lines_;  // ended, not yet looked at, from `first_`
  std::size_t first_ = 0;
  Line open_{};            // the line being read
  bool carriage_ = false;  // its last byte was a CR, held back: a LF may follow
};

// A source that hands every byte it reads to the raw lines as well.
class TeeSource : public records::ByteSource {
 public:
  TeeSource(std::unique_ptr<records::ByteSource> source, RawLines& lines)
      : source_(std::move(source)), lines_(lines) {}
  long read(char* data, std::size_t size) override {
    const long n = source_->read(data, size);
    if (n > 0) lines_.append(std::string_view(data, static_cast<std::size_t>(n)));
    return n;
  }
  bool rewind() override {
    lines_.clear();
    return source_->rewind();
  }

 private:
  std::unique_ptr<records::ByteSource> source_;
  RawLines& lines_;
};

}  // namespace takeoff::check
