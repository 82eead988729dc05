// An output channel: a report file, the console, or memory in tests. It
// takes finished records and emits them plain (CR LF after each) or with
// printer control (the first character of each record chooses the LF, FF and
// CR bytes around it), buffered, to its sink.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace takeoff::records {

// A channel's buffer. Its bytes are not set when it is made or grown, so
// the pages of a buffer that a small report never reaches are never
// touched.
class ByteBuffer {
 public:
  ByteBuffer() = default;
  explicit ByteBuffer(std::size_t size) : data_(new char[size]), size_(size) {}
  char* data() { return data_.get(); }
  std::size_t size() const { return size_; }
  // At least `size` bytes, the first `keep` of them kept.
  void grow(std::size_t size, std::size_t keep) {
    if (size <= size_) return;
    std::unique_ptr<char[]> bigger(new char[size]);
    if (keep > 0) std::memcpy(bigger.get(), data_.get(), keep);
    data_ = std::move(bigger);
    size_ = size;
  }

 private:
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
};

// Where a channel's bytes end up: a file, the console, or memory in tests.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Writes all bytes; false when the system fails the write. Writing no
  // bytes touches nothing.
  virtual bool write(const char* data, std::size_t size) = 0;
  // Lets the file go once its bytes are written; false when the system
  // reports at the close that they did not all reach the file (a full quota,
  // a network file system).
  virtual bool close() { return true; }
  // Takes the first `size` bytes of `buffer` to be written and, with `last`,
  // the file's close after them. The sink may keep the buffer and give back
  // another, of any size, or none after the last. False when this or an
  // earlier write failed, or the close.
  virtual bool handOver(ByteBuffer& buffer, std::size_t size, bool last) {
    const bool ok = write(buffer.data(), size);
    return last ? close() && ok : ok;
  }
  // Waits until every byte taken is written, and the file closed after the
  // last; false when a write or the close failed.
  virtual bool settle() { return true; }
  // Bytes of a former file that the first write cuts off, which costs the
  // system time of its own.
  virtual std::uint64_t formerBytes() const { return 0; }
  // Writes the next bytes handed over only once `before` has settled, and
  // none from then on if it failed, the waiting done on a thread of the
  // sink's own; false when the sink cannot, and the caller must wait.
  virtual bool writeAfter([[maybe_unused]] ByteSink& before) { return false; }
};

// A sink that collects the bytes, for tests and in-memory runs.
class MemorySink : public ByteSink {
 public:
  bool write(const char* data, std::size_t size) override {
    bytes.append(data, size);
    return true;
  }
  std::string bytes;
};

enum class Carriage : std::uint8_t { Plain, PrinterControl };

class OutputChannel;

// The output channels of one run. Their bytes reach the files in the order
// the run makes them: before a channel hands bytes to its sink, the bytes
// every other channel has handed over are written and checked, so that a
// failed write ends the run before any later output reaches a file (a
// report's failure is met before a console line, and the quantities
// report's before the listing is touched); and once a write of the run has
// failed, no channel writes another byte, so every file keeps what it held
// at that moment.
class WriteOrder {
 public:
  WriteOrder() = default;
  WriteOrder(const WriteOrder&) = delete;
  WriteOrder& operator=(const WriteOrder&) = delete;

 private:
  friend class OutputChannel;
  static constexpr std::size_t kMaxChannels = 8;
  void join(OutputChannel* channel);
  void leave(OutputChannel* channel);
  // False when a write of the run has failed: the channel writes nothing.
  // A failure of another channel met here ends the run.
  bool clearFor(OutputChannel* channel);

  std::array<OutputChannel*, kMaxChannels> channels_{};
  bool failed_ = false;
};

// An open output channel with its buffer. Records are emitted whole; bytes
// reach the sink when the buffer fills, at a prompt and at close.
class OutputChannel {
 public:
  // Bytes reach the sink once the buffer holds `flushAt` of them: a report
  // file is given a large buffer, as each system write costs the more the
  // fewer bytes it carries.
  static constexpr std::size_t kDefaultFlushAt = 1 << 16;
  // A channel of a run joins the run's `order`, which must outlive it.
  OutputChannel(int unit, std::string name, Carriage carriage, std::unique_ptr<ByteSink> sink,
                std::size_t flushAt = kDefaultFlushAt, WriteOrder* order = nullptr);
  OutputChannel(const OutputChannel&) = delete;
  OutputChannel& operator=(const OutputChannel&) = delete;
  ~OutputChannel();

  // Emits one finished record; a prompt gets no line terminator and is
  // flushed. Inline: a plain record is its bytes and CR LF; on the
  // printer-control file the record's first character chooses the bytes
  // before and after the rest of it.
  void emit(std::string_view record, bool prompt) {
    char* const start = reserve(record.size() + 3);
    char* out = start;
    if (carriage_ == Carriage::Plain) {
      if (!record.empty()) std::memcpy(out, record.data(), record.size());  // {} may be null
      out += record.size();
      if (!prompt) {
        out[0] = '\r';
        out[1] = '\n';
        out += 2;
      }
    } else {
      out = printerControl(out, record);
    }
    used_ += static_cast<std::size_t>(out - start);
    if (used_ >= flushAt_ || prompt) flush();
  }
  // Hands the buffered bytes to the sink; a failed write ends the run
  // (status 38), here or, for a sink that writes behind, when the run next
  // writes to another channel or closes this one.
  void flush();
  // The final LF of a printer-control file that received a record, then
  // the last bytes and the file's close, handed to the sink: the run's next
  // write to another channel, or this channel's close(), waits for them and
  // meets their failure.
  void finish();
  // finish(), waited for: when it returns, the file is complete. A failed
  // write or close ends the run (status 38).
  void close();

  int unit() const { return unit_; }
  const std::string& name() const { return name_; }
  ByteSink& sink() { return *sink_; }

 private:
  friend class WriteOrder;
  int unit_;
  std::string name_;
  Carriage carriage_;
  std::unique_ptr<ByteSink> sink_;
  std::size_t flushAt_;  // flushed when it holds this much
  // False when the bytes are not to be written: this channel or another of
  // the run failed.
  bool clear();
  // Waits for the bytes handed over; false, once, when their write failed.
  bool settled();
  // The same before `next` writes; a closed channel may leave the wait to
  // `next`'s own thread (ByteSink::writeAfter), its failure then met at its
  // close.
  bool settledFor(OutputChannel* next);
  [[noreturn]] void fail();
  // Room for n more bytes. The buffer is flushed at flushAt_, so the slack
  // behind it holds any record but one longer than the slack, for which it
  // grows.
  // A channel starts with a buffer of kFirstBuffer bytes and doubles it as
  // the bytes come, up to kDoubledUpTo; then it takes its full buffer,
  // flushAt_ and its slack, at once. The console and a small report share
  // their pages and never touch a page they do not fill; a large report
  // makes and fills no buffers of the sizes between.
  char* reserve(std::size_t n) {
    if (used_ + n > buffer_.size()) {
      const std::size_t size = buffer_.size();
      const std::size_t next =
          size >= kDoubledUpTo || 2 * size >= flushAt_ ? flushAt_ + kRecordSlack : 2 * size;
      buffer_.grow(std::max(used_ + n, next), used_);
    }
    return buffer_.data() + used_;
  }
  static constexpr std::size_t kRecordSlack = 1024;
  static constexpr std::size_t kFirstBuffer = 1024;
  static constexpr std::size_t kDoubledUpTo = std::size_t{1} << 16;
  // A record's bytes on the printer-control file, from `out`: the prefix its
  // control character and the pending line call for, the rest of the
  // record, the suffix. An empty record counts as a blank one.
  char* printerControl(char* out, std::string_view record) {
    const char control = record.empty() ? ' ' : record[0];
    // The report's usual records first: a blank line before ("0"), or none.
    if (control == '0' || control == ' ') {
      if (control == '0') *out++ = '\n';
      if (linePending_) *out++ = '\n';
      if (record.size() > 1) std::memcpy(out, record.data() + 1, record.size() - 1);
      if (!record.empty()) out += record.size() - 1;
      *out++ = '\r';
      linePending_ = true;
      return out;
    }
    bool suffix = true;
    switch (control) {
      case '1':
        *out++ = '\f';
        break;
      case '+':
        break;
      case '$':
        if (linePending_) *out++ = '\n';
        suffix = false;
        break;
      case '\0':
        suffix = false;
        break;
      default:
        if (linePending_) *out++ = '\n';
        break;
    }
    if (record.size() > 1) std::memcpy(out, record.data() + 1, record.size() - 1);
    if (!record.empty()) out += record.size() - 1;
    if (suffix) *out++ = '\r';
    linePending_ = true;
    return out;
  }

  ByteBuffer buffer_;  // bytes [0, used_) wait for the sink, which may swap it for another
  std::size_t used_ = 0;
  bool linePending_ = false;
  bool failed_ = false;
  bool closed_ = false;
  bool settledClosed_ = false;  // closed, and the close waited for
  WriteOrder* order_;
};

}  // namespace takeoff::records
