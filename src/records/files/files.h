// Files of the run: opening by status, the existence test, line reads into
// fixed cells, rewinding the deck, and report files that keep their former
// contents until this run writes its first record to them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "records/ends/run_end.h"
#include "records/files/file_identity.h"
#include "records/files/output_channel.h"

namespace takeoff::records {

enum class OpenStatus { Old, New };

// A source of bytes for line reads: a file descriptor, or memory in tests.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to `size` bytes; 0 at end of file, -1 when the system fails
  // or a signal asked the run to stop while it waited.
  virtual long read(char* data, std::size_t size) = 0;
  // Back to the first byte; false when the system cannot reposition.
  virtual bool rewind() = 0;
};

class FdSource : public ByteSource {
 public:
  FdSource(int fd, bool owned) : fd_(fd), owned_(owned) {}
  ~FdSource() override;
  long read(char* data, std::size_t size) override;
  bool rewind() override;

 private:
  int fd_;
  bool owned_;
};

class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string bytes) : owned_(std::move(bytes)), bytes_(owned_) {}
  // Bytes that the caller keeps, unchanged, while the source is read: a
  // deck held whole is read where it stands.
  struct Borrowed {};
  MemorySource(std::string_view bytes, Borrowed) : bytes_(bytes) {}
  MemorySource(const MemorySource&) = delete;
  MemorySource& operator=(const MemorySource&) = delete;
  long read(char* data, std::size_t size) override;
  bool rewind() override {
    pos_ = 0;
    return true;
  }

 private:
  std::string owned_;
  std::string_view bytes_;
  std::size_t pos_ = 0;
};

// How the deck's lines are split, for every reader of them: LF ends a
// line, and a CR directly before the LF belongs to the line end; a last
// line without its LF is still a line, all of its bytes. The length of the
// line of `lf` bytes at `start` before its LF:
inline std::size_t lineLength(const char* start, std::size_t lf) {
  return lf > 0 && start[lf - 1] == '\r' ? lf - 1 : lf;
}
// The line of text held whole that starts at `pos`, without its line end;
// `pos` moves past the line end.
inline std::string_view nextLine(std::string_view text, std::size_t& pos) {
  const std::string_view rest = text.substr(pos);
  const void* lf = std::memchr(rest.data(), '\n', rest.size());
  if (lf == nullptr) {
    pos = text.size();
    return rest;
  }
  const auto at = static_cast<std::size_t>(static_cast<const char*>(lf) - rest.data());
  pos += at + 1;
  return rest.substr(0, lineLength(rest.data(), at));
}

// Reads lines into cells, split as above; a short line is padded with
// blanks and a long one cut.
class LineReader {
 public:
  LineReader(int unit, std::string name, std::unique_ptr<ByteSource> source);

  // Fills `n` cells from the next line; false at the end of the file. A
  // failed system read ends the run (status 39). Inline: a card's line is
  // found and laid into its cells where it stands in the buffer; a prompt to
  // flush, a line the buffer does not hold whole or the end of the buffer is
  // the branch that reads more.
  bool read(char* cells, std::size_t n) {
    if (tie_ == nullptr) {
      const char* start = buf_.get() + begin_;
      std::size_t len = lineEnd(start);
      if (len != kNoLineEnd) {
        begin_ += len + 1;
        lay(cells, n, start, lineLength(start, len));
        ++lines_;
        return true;
      }
    }
    return readMore(cells, n);
  }
  // The next line whole, whatever its length, without its line end (a name
  // typed at a prompt); false at the end of the file.
  bool readLine(std::string& line);
  // Like read, but the end of the file ends the run (status 24). Inline, as
  // the listing reads every card of a problem this way.
  void readOrFail(char* cells, std::size_t n) {
    if (!read(cells, n)) endOfFile();
  }
  // The next line read is the first line again; a failure ends the run (20).
  void rewind();
  // Output flushed before every read, so a prompt shows before its answer.
  void tie(OutputChannel* out) { tie_ = out; }

  int unit() const { return unit_; }
  const std::string& name() const { return name_; }
  // Number of lines read since the start or the last rewind.
  std::int64_t linesRead() const { return lines_; }

 private:
  // The offset of the LF that ends the line at `start` (the next unread
  // byte), or kNoLineEnd when the buffer holds none. A card's line ends
  // within the first kSlack bytes, which are looked at sixteen at a time;
  // bytes past the buffer's end are stale, and an LF there is no line end.
  static constexpr std::size_t kNoLineEnd = ~std::size_t{0};
  std::size_t lineEnd(const char* start) const {
    const std::size_t avail = end_ - begin_;
#if defined(__SSE2__)
    for (std::size_t k = 0; k < kSlack; k += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(start + k));
      const int lf = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')));
      if (lf != 0) {
        const std::size_t at =
            k + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(lf)));
        return at < avail ? at : kNoLineEnd;
      }
    }
    if (avail <= kSlack) return kNoLineEnd;
    const void* lf = std::memchr(start + kSlack, '\n', avail - kSlack);
#else
    const void* lf = std::memchr(start, '\n', avail);
#endif
    return lf == nullptr ? kNoLineEnd
                         : static_cast<std::size_t>(static_cast<const char*>(lf) - start);
  }

  // The branch of read for a prompt to flush first, a line the buffer does
  // not hold whole, or the end of the buffer: reads more.
  [[gnu::noinline]] bool readMore(char* cells, std::size_t n) {
    if (tie_ != nullptr) tie_->flush();  // a prompt shows before its answer
    std::size_t filled = 0;              // characters of a long line taken so far
    bool started = false;
    for (;;) {
      const char* start = buf_.get() + begin_;
      std::size_t len = lineEnd(start);
      if (len != kNoLineEnd) {
        begin_ += len + 1;
        len = lineLength(start, len);
        if (started)
          take(cells, n, filled, start, len);
        else
          lay(cells, n, start, len);
        break;
      }
      const std::size_t avail = end_ - begin_;
      if (avail == capacity_) {
        // A line longer than the buffer: keep its last byte back, a CR may
        // belong to the CR LF that ends it.
        started = true;
        take(cells, n, filled, start, avail - 1);
        begin_ += avail - 1;
        continue;
      }
      if (!fill()) {
        if (avail == 0 && !started) return false;
        // The last line, without its LF.
        if (started)
          take(cells, n, filled, buf_.get() + begin_, end_ - begin_);
        else
          lay(cells, n, buf_.get() + begin_, end_ - begin_);
        begin_ = end_ = 0;
        break;
      }
    }
    ++lines_;
    return true;
  }

  // The cells of a line of `len` bytes at `start`: its bytes, then blanks.
  static void lay(char* cells, std::size_t n, const char* start, std::size_t len) {
#if defined(__SSE2__)
    if (n <= kSlack) {
      // Sixteen cells at a time, each its byte of the line or a blank past
      // the line's end: no copy of a varying length, which would cost a
      // string instruction's start for every card. The bytes past the line
      // are in the buffer's slack.
      alignas(16) char line[kSlack];
      const __m128i end = _mm_set1_epi8(static_cast<char>(len < 127 ? len : 127));
      for (std::size_t k = 0; k < n; k += 16) {
        const __m128i column =
            _mm_add_epi8(_mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                         _mm_set1_epi8(static_cast<char>(k)));
        const __m128i inside = _mm_cmplt_epi8(column, end);
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(start + k));
        const __m128i cellsOf = _mm_or_si128(_mm_and_si128(inside, bytes),
                                             _mm_andnot_si128(inside, _mm_set1_epi8(' ')));
        // Whole steps of sixteen go straight to the cells.
        if (n % 16 == 0)
          _mm_storeu_si128(reinterpret_cast<__m128i*>(cells + k), cellsOf);
        else
          _mm_store_si128(reinterpret_cast<__m128i*>(line + k), cellsOf);
      }
      if (n % 16 != 0) std::memcpy(cells, line, n);
      return;
    }
#endif
    std::size_t filled = 0;
    take(cells, n, filled, start, len);
    if (filled < n) std::memset(cells + filled, ' ', n - filled);
  }
  // More of a long line: the bytes that still have a cell.
  static void take(char* cells, std::size_t n, std::size_t& filled, const char* p,
                   std::size_t len) {
    if (filled < n) std::memcpy(cells + filled, p, len < n - filled ? len : n - filled);
    filled += len;
    if (filled < n) std::memset(cells + filled, ' ', n - filled);
  }
  [[noreturn]] void endOfFile();
  bool fill();

  // The buffer's capacity for the file's bytes, and room behind it that a
  // read of up to kSlack cells may load from, past the line, without
  // leaving the buffer. A reader starts with a kibibyte and doubles it
  // while its reads come back full, up to kCapacity: the answers to a
  // dialogue or a deck of a few cards never touch the pages of a large read.
  static constexpr std::size_t kCapacity = std::size_t{1} << 16;
  static constexpr std::size_t kSlack = 96;
  static constexpr std::size_t kFirstCapacity = 1024 - kSlack;

  int unit_;
  std::string name_;
  std::unique_ptr<ByteSource> source_;
  // Not cleared when made: the kSlack bytes behind the file's bytes are
  // cleared at every fill, so a look past the line's end reads no stale or
  // unset byte, and the rest is never read before it is filled.
  std::unique_ptr<char[]> buf_;
  std::size_t capacity_ = kFirstCapacity;
  bool grow_ = false;  // the last read filled the room it was given
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool eof_ = false;
  std::int64_t lines_ = 0;
  OutputChannel* tie_ = nullptr;
};

// The system's calls on a file that a sink writes: the real ones, or a
// stand-in that fails, writes short or is interrupted (tests, the fuzzer).
class FileCalls {
 public:
  virtual ~FileCalls() = default;
  virtual long write(int fd, const char* data, std::size_t size) const;
  virtual int close(int fd) const;
  // Cuts a regular file to no bytes; anything else, or an empty file, is left
  // as it is.
  virtual int truncate(int fd) const;
  // The bytes of a regular file; 0 for anything else.
  virtual std::uint64_t size(int fd) const;
  // The file's bytes, or a folder's entries, on the disk (fsync).
  virtual int sync(int fd) const;
  // Opens a folder to sync it; -1 where it cannot be read.
  virtual int openFolder(const std::string& folder) const;
  static const FileCalls& system();
};

// Makes the file open on `fd` durable: 0, or the error that says its bytes
// may not have reached the disk. A file that cannot be synchronised (a
// device, a file system without it) has nothing to wait for.
int syncFile(const FileCalls& calls, int fd);
// Makes a folder's entries durable, the names made or replaced in it; 0, or
// the error. A folder that cannot be opened to be read is left as it is.
int syncFolder(const FileCalls& calls, std::string_view folder);
inline int syncFolder(std::string_view folder) { return syncFolder(FileCalls::system(), folder); }

// Writes to a file descriptor; a report opened OLD is cut off at its first
// write, so until then it keeps its former contents.
class FdSink : public ByteSink {
 public:
  FdSink(int fd, bool owned, bool truncateAtFirstWrite,
         const FileCalls& calls = FileCalls::system())
      : fd_(fd), owned_(owned), truncate_(truncateAtFirstWrite), calls_(calls) {}
  // A file not closed by close() is let go unchecked: a run's end that
  // writes nothing more to it.
  ~FdSink() override;
  bool write(const char* data, std::size_t size) override;
  bool close() override;
  std::uint64_t formerBytes() const override;
  // A regular file: close() makes its bytes durable, then its entry in
  // `folder` (empty: the working folder), before it says the file is
  // complete.
  void syncAtClose(std::string folder) {
    sync_ = true;
    folder_ = std::move(folder);
  }

 private:
  int fd_;
  bool owned_;
  bool truncate_;
  bool sync_ = false;
  std::string folder_;
  const FileCalls& calls_;
};

// The failure an open meets for the system's error `err`.
Failure openFailureOf(int err);

// Opens the deck for reading with status OLD; failures end the run. The
// file opened is known by `identity` where one is given. It is held shared
// for the run (HeldFile); where it is held for writing already, the open is
// refused, or, given `inUse`, that is set for the caller to refuse it once
// it has told whether the run itself writes it.
std::unique_ptr<ByteSource> openForReading(int unit, const std::string& name,
                                           FileIdentity* identity = nullptr, bool* inUse = nullptr);

// Opens a report for writing with the given status; failures end the run.
// Its bytes are written behind the run where that gains (WriteBehindSink).
// `regular`: the name stood for a regular file, or for none, when it was
// looked up.
std::unique_ptr<ByteSink> openForWriting(int unit, const std::string& name, OpenStatus status,
                                         bool regular = true);

// A regular file held for the run by a lock of its own descriptor, so that
// two runs never write one file: an output exclusively, the deck shared
// (another run may read it, none write it). A file system without locks
// holds nothing and refuses nothing.
class HeldFile {
 public:
  enum class Result { Held, InUse };
  HeldFile() = default;
  HeldFile(HeldFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  HeldFile& operator=(HeldFile&& other) noexcept;
  ~HeldFile();
  // Holds the file `name` (opened for nothing but the lock).
  Result hold(const std::string& name, bool exclusive);
  // Holds the file open on `fd` (not taken over).
  static Result holdOpen(int fd, bool exclusive);

 private:
  int fd_ = -1;
};

// The refusal of a file that another run holds: "cannot overwrite existing
// file" (10), for an output and for the deck alike, with the reason.
[[noreturn]] void refuseInUse(int unit, const std::string& name);

// Descriptors 0, 1 and 2 the process was started without are opened on
// /dev/null, so that no file the run opens takes their place and the
// dialogue's prompts never reach a report or an export.
void ensureStandardDescriptors();

}  // namespace takeoff::records
