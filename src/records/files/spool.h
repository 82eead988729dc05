// What an export holds of a problem until its rows are made, and the
// tables that wait for their place in a file, kept in bounded memory: the
// latest entries in memory, the earlier ones in an anonymous temporary file
// (in TMPDIR, or /tmp). A deck of any length, or one problem of millions of
// cards, then holds no more than a few thousand entries of each kind.
// Where no temporary file can be made or written, the entries stay in
// memory, as they always did.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace takeoff::records {

namespace spool {

// An anonymous file for the entries, or -1.
int makeFile();
// The bytes written at `offset`; false when they were not, every one.
bool writeAt(int fd, const void* data, std::size_t size, std::uint64_t offset);
// The bytes read from `offset`; a file that gives fewer ends the run as a
// failed read (records::RunEnd).
void readAt(int fd, void* data, std::size_t size, std::uint64_t offset);
void closeFile(int fd);

}  // namespace spool

// Text held by value in an entry: at most N bytes.
template <std::size_t N>
struct HeldText {
  std::array<char, N> text{};
  std::uint8_t size = 0;
  HeldText() = default;
  HeldText(std::string_view s)  // NOLINT(google-explicit-constructor)
      : size(static_cast<std::uint8_t>(std::min(s.size(), N))) {
    std::copy_n(s.data(), size, text.begin());
  }
  std::string_view view() const { return {text.data(), size}; }
  bool empty() const { return size == 0; }
};

// Entries appended in order and read back in order, by any number of
// readers at once (each with its own place); the last one is always at
// hand, to be changed.
template <class T>
class HeldList {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  static constexpr std::size_t kInMemory = 4096;

  HeldList() = default;
  HeldList(HeldList&& o) noexcept
      : tail_(std::move(o.tail_)),
        fd_(std::exchange(o.fd_, -1)),
        spilled_(std::exchange(o.spilled_, 0)),
        stuck_(o.stuck_) {}
  HeldList& operator=(HeldList&& o) noexcept {
    if (this != &o) {
      spool::closeFile(fd_);
      tail_ = std::move(o.tail_);
      fd_ = std::exchange(o.fd_, -1);
      spilled_ = std::exchange(o.spilled_, 0);
      stuck_ = o.stuck_;
    }
    return *this;
  }
  HeldList(const HeldList&) = delete;
  HeldList& operator=(const HeldList&) = delete;
  ~HeldList() { spool::closeFile(fd_); }

  // A full tail goes to the file before the entry is added, so that the
  // tail never grows past its kInMemory entries.
  void push_back(const T& v) {
    if (tail_.size() >= kInMemory && !stuck_) spill();
    tail_.push_back(v);
  }
  std::size_t size() const { return spilled_ + tail_.size(); }
  bool empty() const { return size() == 0; }
  T& back() { return tail_.back(); }
  const T& back() const { return tail_.back(); }
  // Room for `n` entries, as many as memory holds of them.
  void reserve(std::size_t n) { tail_.reserve(std::min(n, kInMemory + 1)); }

  class Reader {
   public:
    explicit Reader(const HeldList& list) : list_(list) {}
    // Entry k: valid until the next call; k is never less than the one
    // read before.
    const T& operator[](std::size_t k) {
      if (k >= list_.spilled_) return list_.tail_[k - list_.spilled_];
      if (k < from_ || k >= from_ + buf_.size()) {
        buf_.resize(std::min(kRead, list_.spilled_ - k));
        spool::readAt(list_.fd_, buf_.data(), buf_.size() * sizeof(T), k * sizeof(T));
        from_ = k;
      }
      return buf_[k - from_];
    }

   private:
    static constexpr std::size_t kRead = 1024;
    const HeldList& list_;
    std::vector<T> buf_;
    std::size_t from_ = 0;
  };

 private:
  // All but the last entry to the file.
  void spill() {
    if (fd_ < 0) fd_ = spool::makeFile();
    const std::size_t n = tail_.size() - 1;
    if (fd_ < 0 || !spool::writeAt(fd_, tail_.data(), n * sizeof(T), spilled_ * sizeof(T))) {
      stuck_ = true;
      return;
    }
    spilled_ += n;
    tail_.erase(tail_.begin(), tail_.begin() + static_cast<std::ptrdiff_t>(n));
  }

  std::vector<T> tail_;
  int fd_ = -1;
  std::size_t spilled_ = 0;
  bool stuck_ = false;  // no file: the entries stay in memory
};

// Bytes appended and then read back, whole, in pieces, as often as wanted:
// the latest bytes in memory (less than kHeld), the rest in an anonymous
// temporary file.
class HeldBytes {
 public:
  HeldBytes() = default;
  HeldBytes(const HeldBytes&) = delete;
  HeldBytes& operator=(const HeldBytes&) = delete;
  ~HeldBytes() { spool::closeFile(fd_); }

  void append(std::string_view bytes);
  bool empty() const { return spilled_ == 0 && tail_.empty(); }
  std::uint64_t size() const { return spilled_ + tail_.size(); }
  // Every byte, in order, in pieces of at most a mebibyte, to `take`.
  template <class Take>
  void read(Take&& take) const {
    std::string piece;
    for (std::uint64_t at = 0; at < spilled_;) {
      const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, spilled_ - at));
      piece.resize(n);
      spool::readAt(fd_, piece.data(), n, at);
      take(std::string_view(piece));
      at += n;
    }
    if (!tail_.empty()) take(std::string_view(tail_));
  }
  // The same, and the bytes are gone after.
  template <class Take>
  void drain(Take&& take) {
    read(take);
    tail_.clear();
    spilled_ = 0;
  }

 private:
  static constexpr std::size_t kPiece = std::size_t{1} << 20;
  static constexpr std::size_t kHeld = std::size_t{256} << 10;
  std::string tail_;
  int fd_ = -1;
  std::uint64_t spilled_ = 0;
  bool stuck_ = false;
};

}  // namespace takeoff::records
