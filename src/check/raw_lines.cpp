#include "check/raw_lines.h"

#include <algorithm>
#include <cstring>

namespace takeoff::check {

void RawLines::clear() {
  heads_.clear();
  base_ = 0;
  lines_.clear();
  first_ = 0;
  open_ = {};
  carriage_ = false;
}

// Bytes of the open line: its head kept, past it only where its text ends.
void RawLines::take(const char* data, std::size_t n) {
  if (n == 0) return;
  const std::size_t keep = std::min(n, kHeld - open_.held);
  heads_.append(data, keep);
  open_.held += keep;
  for (std::size_t k = n; k > keep; --k) {
    if (data[k - 1] != ' ') {
      open_.lastBeyond = open_.length + k;
      break;
    }
  }
  open_.length += n;
}

void RawLines::endLine() {
  lines_.push_back(open_);
  open_ = {base_ + heads_.size(), 0, 0, 0};
}

void RawLines::append(std::string_view bytes) {
  if (first_ > 0) {  // the lines looked at are done with
    const std::uint64_t keepFrom = first_ < lines_.size() ? lines_[first_].at : open_.at;
    heads_.erase(0, static_cast<std::size_t>(keepFrom - base_));
    base_ = keepFrom;
    lines_.erase(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(first_));
    first_ = 0;
  }
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  if (carriage_ && p < end) {
    carriage_ = false;
    if (*p != '\n') take("\r", 1);
  }
  while (p < end) {
    const auto* lf =
        static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    if (lf == nullptr) {
      // The line goes on in the next bytes; a CR last may be the CR of a CR LF.
      std::size_t n = static_cast<std::size_t>(end - p);
      if (p[n - 1] == '\r') {
        carriage_ = true;
        --n;
      }
      take(p, n);
      return;
    }
    take(p, records::lineLength(p, static_cast<std::size_t>(lf - p)));
    endLine();
    p = lf + 1;
  }
}

LineSeen RawLines::next() {
  if (first_ == lines_.size()) {
    // The last line, with no line end: the file ends there.
    if (carriage_) {
      carriage_ = false;
      take("\r", 1);
    }
    if (open_.length == 0) return {};
    endLine();
  }
  const Line& l = lines_[first_++];
  const std::string_view head(heads_.data() + (l.at - base_), l.held);
  std::size_t lastText = l.lastBeyond;
  if (lastText == 0) {
    const std::size_t k = head.find_last_not_of(' ');
    lastText = k == std::string_view::npos ? 0 : k + 1;
  }
  return {head, l.length, lastText};
}

}  // namespace takeoff::check
