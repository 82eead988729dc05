// The deck's lines as the file holds them, for what the card's 80 columns
// do not show: how long a line is and the text past column 80. They are fed
// with the bytes the pass reads, as it reads them, so that no more of the
// deck is held than the lines not yet looked at.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "records/files/files.h"

namespace takeoff::check {

class RawLines {
 public:
  void append(std::string_view bytes) {
    if (pos_ > 0) {  // the lines looked at are done with
      buf_.erase(0, pos_);
      pos_ = 0;
    }
    buf_.append(bytes);
  }
  void clear() {
    buf_.clear();
    pos_ = 0;
  }

  // The next line, as the line read takes it (records::nextLine). Valid
  // until the next call or append.
  std::string_view next();

 private:
  std::string buf_;
  std::size_t pos_ = 0;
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
