/*
 * Cuts a byte stream into messages, each a header part ended by a blank line and then a body of
 * Content-Length bytes. next() gives one body or one fault per call, or Nothing when the bytes
 * held do not suffice. Its progress lives in the members, so a message may arrive in pieces of
 * whatever size and the next call resumes where the last one stopped. After a fault the reader
 * stays usable, since the bytes at fault are already consumed or marked to be skipped.
 */
#include "lsp/message_reader.h"

#include <algorithm>
#include <cstring>

#include "records/base/text.h"

namespace takeoff::lsp {

namespace {

// Folds only ASCII letters, so the match does not depend on the locale.
bool sameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string_view trimmed(std::string_view s) { return records::trimmed(s, " \t"); }

}  // namespace

void MessageReader::compact() {
  if (pos_ == buf_.size()) {
    buf_.clear();
    // Erasing moves the unread rest to the front. Waiting until more than half is consumed means
    // fewer bytes are moved than dropped.
    pos_ = 0;
  } else if (pos_ > 65536 && pos_ > buf_.size() / 2) {
    buf_.erase(0, pos_);
    pos_ = 0;
  }
}

// One header line, when a whole one is held; false for none yet. A blank
// line ends the header part.
bool MessageReader::header(std::string& fault) {
  const char* from = buf_.data() + pos_;
  const std::size_t n = buf_.size() - pos_;
  const void* lf = std::memchr(from, '\n', n);
  if (lf == nullptr) {
    if (n > kMaxHeaderLine) {  // drop it, and go on at the next line
      pos_ = buf_.size();
      fault = "a header line longer than " + std::to_string(kMaxHeaderLine) + " bytes";
    }
    return false;
  }
  std::size_t len = static_cast<std::size_t>(static_cast<const char*>(lf) - from);
  pos_ += len + 1;
  // A line may end in LF alone as well as CR LF.
  if (len > 0 && from[len - 1] == '\r') --len;
  const std::string_view line(from, len);
  if (line.empty()) {
    inHeader_ = false;
    return true;
  }
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) {
    fault = "a header line without a colon";
    // Remembered so that next() does not report the missing length as a second fault when this
    // header part ends.
    badLength_ = true;
    return true;
  }
  const std::string_view name = trimmed(line.substr(0, colon));
  const std::string_view value = trimmed(line.substr(colon + 1));
  if (!sameLetters(name, "Content-Length")) return true;  // Content-Type and others
  std::size_t v = 0;
  bool ok = !value.empty();
  for (char c : value) {
    if (c < '0' || c > '9') {
      ok = false;
      break;
    }
    // Tested before multiplying, so v cannot overflow. Once at the cap it stays there, while the
    // loop goes on checking that the rest are digits.
    if (v > (std::size_t{1} << 62) / 10) {
      v = std::size_t{1} << 62;  // huge: it is skipped
      continue;
    }
    v = v * 10 + static_cast<std::size_t>(c - '0');
  }
  if (!ok) {
    fault = "a Content-Length that is not a number";
    badLength_ = true;
    return true;
  }
  haveLength_ = true;
  length_ = v;
  return true;
}

MessageReader::Got MessageReader::next(std::string& out) {
  out.clear();
  for (;;) {
    if (skipping_ > 0) {
      // An oversized body is dropped as it arrives, without being gathered first.
      const std::size_t drop = std::min(skipping_, buf_.size() - pos_);
      pos_ += drop;
      skipping_ -= drop;
      compact();
      if (skipping_ > 0) return Got::Nothing;
    }
    if (inHeader_) {
      std::string fault;
      const bool line = header(fault);
      if (!fault.empty()) {
        compact();
        out = fault;
        return Got::Fault;
      }
      if (!line) {
        compact();
        return Got::Nothing;
      }
      if (inHeader_) continue;
      // The header part has ended.
      const bool had = haveLength_, bad = badLength_;
      const std::size_t length = length_;
      // Reset here, so that one message's length cannot carry over to the next.
      haveLength_ = badLength_ = false;
      length_ = 0;
      if (!had) {
        inHeader_ = true;
        if (bad) continue;  // its fault is answered already
        out = "a message without a Content-Length";
        return Got::Fault;
      }
      if (length > maxBody_) {
        inHeader_ = true;
        skipping_ = length;
        out = "a message of " + std::to_string(length) + " bytes, more than the " +
              std::to_string(maxBody_) + " taken";
        return Got::Fault;
      }
      // Kept while the body is incomplete; with inHeader_ false, the next call comes straight back
      // to the test below.
      length_ = length;
    }
    if (buf_.size() - pos_ < length_) {
      // The buffer would have to grow for this body, so the consumed front goes first.
      if (pos_ > 0 && buf_.capacity() < length_) {
        buf_.erase(0, pos_);
        pos_ = 0;
      }
      return Got::Nothing;
    }
    out.assign(buf_, pos_, length_);
    pos_ += length_;
    length_ = 0;
    inHeader_ = true;
    compact();
    return Got::Body;
  }
}

// Finds the deepest nesting by counting brackets, without recursion and without checking that the
// text is valid JSON. Brackets inside strings do not count: [{"a":"]"}] gives 2.
std::size_t jsonDepth(std::string_view text) {
  std::size_t depth = 0, deepest = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

}  // namespace takeoff::lsp
