// The record writer: lays values out by a format list into records and emits
// them on a channel, plain (CR LF after each record) or printer-control (the
// first character of each record chooses the LF, FF and CR bytes around it).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "records/edit_fields.h"
#include "records/format_list.h"

namespace takeoff::records {

// One value of a write statement.
// Trivially constructible, so that a statement's value list costs nothing
// until it is filled.
struct Value {
  enum class Kind : std::uint8_t { Int, Real, Text };
  Kind kind;
  std::int32_t i;
  float f;
  const char* data;  // text item
  std::size_t size;
  std::string_view text() const { return {data, size}; }
};

constexpr Value Int(std::int32_t v) { return Value{Value::Kind::Int, v, 0, nullptr, 0}; }
constexpr Value Real(float v) { return Value{Value::Kind::Real, 0, v, nullptr, 0}; }
constexpr Value Text(std::string_view v) {
  return Value{Value::Kind::Text, 0, 0, v.data(), v.size()};
}

// The values of one write statement, gathered without allocation.
class Values {
 public:
  static constexpr std::size_t kCapacity = 160;
  // User-provided, so that `Values()` does not zero the whole array first.
  Values() {}  // NOLINT(modernize-use-equals-default)
  Values(std::initializer_list<Value> init) {
    for (const Value& v : init) add(v);
  }
  Values& add(const Value& v) {
    if (n_ < kCapacity) items_[n_++] = v;
    return *this;
  }
  Values& i(std::int32_t v) { return add(Int(v)); }
  Values& r(float v) { return add(Real(v)); }
  Values& t(std::string_view v) { return add(Text(v)); }
  // A run of text items of `width` characters each (an array of words).
  Values& words(std::string_view v, std::size_t width) {
    for (std::size_t p = 0; p < v.size(); p += width) add(Text(v.substr(p, width)));
    return *this;
  }
  Values& cells(std::string_view v) { return words(v, 1); }
  const Value* data() const { return items_.data(); }
  std::size_t size() const { return n_; }

 private:
  std::array<Value, kCapacity> items_;  // filled up to n_ only
  std::size_t n_ = 0;
};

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
  // Writes all bytes; false when the system fails the write.
  virtual bool write(const char* data, std::size_t size) = 0;
  // Takes the first `size` bytes of `buffer` to be written. The sink may keep
  // the buffer and give back another, of any size; `more` is false when no
  // more bytes will follow. False when this or an earlier write failed.
  virtual bool handOver(ByteBuffer& buffer, std::size_t size, [[maybe_unused]] bool more) {
    return write(buffer.data(), size);
  }
  // Waits until every byte taken is written; false when a write failed.
  virtual bool settle() { return true; }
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

// An open output channel with its buffer. Records are emitted whole; bytes
// reach the sink when the buffer fills, at a prompt and at close.
class OutputChannel {
 public:
  // Bytes reach the sink once the buffer holds `flushAt` of them: a report
  // file is given a large buffer, as each system write costs the more the
  // fewer bytes it carries.
  static constexpr std::size_t kDefaultFlushAt = 1 << 16;
  OutputChannel(int unit, std::string name, Carriage carriage, std::unique_ptr<ByteSink> sink,
                std::size_t flushAt = kDefaultFlushAt);
  OutputChannel(const OutputChannel&) = delete;
  OutputChannel& operator=(const OutputChannel&) = delete;

  // Emits one finished record; a prompt gets no line terminator and is flushed.
  // Inline for the usual plain or printer-control record that fits the buffer's slack.
  void emit(std::string_view record, bool prompt) {
    if (carriage_ == Carriage::Plain && !prompt && used_ + record.size() + 2 <= buffer_.size()) {
      char* out = buffer_.data() + used_;
      if (!record.empty())
        std::memcpy(out, record.data(), record.size());  // an empty one may be null
      out[record.size()] = '\r';
      out[record.size() + 1] = '\n';
      used_ += record.size() + 2;
      if (used_ >= flushAt_) flush();
      return;
    }
    // The report's usual records: a blank line before ('0') or none (' ').
    if (carriage_ == Carriage::PrinterControl && !prompt && !record.empty() &&
        (record[0] == '0' || record[0] == ' ') && used_ + record.size() + 3 <= buffer_.size()) {
      char* out = buffer_.data() + used_;
      if (record[0] == '0') *out++ = '\n';
      if (linePending_) *out++ = '\n';
      std::memcpy(out, record.data() + 1, record.size() - 1);
      out += record.size() - 1;
      *out++ = '\r';
      used_ = static_cast<std::size_t>(out - buffer_.data());
      linePending_ = true;
      if (used_ >= flushAt_) flush();
      return;
    }
    emitAny(record, prompt);
  }
  // Hands the buffered bytes to the sink; a failed write ends the run
  // (status 38), here or, for a sink that writes behind, at a later flush
  // or settle.
  void flush();
  // Waits until the bytes handed to the sink are written; a failed write
  // ends the run (status 38).
  void settle();
  // Final LF of a printer-control file that received a record, then flush
  // and settle.
  void close();

  int unit() const { return unit_; }
  const std::string& name() const { return name_; }
  bool wroteRecord() const { return linePending_; }
  bool closed() const { return closed_; }
  ByteSink& sink() { return *sink_; }
  std::string& scratch() { return scratch_; }
  // Room for one record built in place, as long as the longest placed record.
  char* recordRoom() { return room_.data(); }

 private:
  int unit_;
  std::string name_;
  Carriage carriage_;
  std::unique_ptr<ByteSink> sink_;
  std::size_t flushAt_;  // flushed when it holds this much
  void emitAny(std::string_view record, bool prompt);
  char* reserve(std::size_t n);

  ByteBuffer buffer_;  // bytes [0, used_) wait for the sink, which may swap it for another
  std::size_t used_ = 0;
  std::string scratch_;  // the record being built, reused across statements
  std::array<char, FormatList::kMaxRecordLength> room_{};
  bool linePending_ = false;
  bool failed_ = false;
  bool closed_ = false;
};

// The write statement: the values fill the data descriptors in order; a
// descriptor reached with no value left ends the statement there.
void write(OutputChannel& channel, const FormatList& format, const Value* values,
           std::size_t count);
inline void write(OutputChannel& channel, const FormatList& format, const Values& values) {
  write(channel, format, values.data(), values.size());
}
inline void write(OutputChannel& channel, const FormatList& format,
                  std::initializer_list<Value> values = {}) {
  write(channel, format, values.begin(), values.size());
}

// The same statement interpreted item by item, whatever the list's layout;
// `write` takes this way only where values run out.
void writeItemByItem(OutputChannel& channel, const FormatList& format, const Value* values,
                     std::size_t count);

// Field editing into exactly `w` characters.
void editInteger(char* field, unsigned w, std::int32_t v);
void editReal(char* field, unsigned w, unsigned d, float v);
void editText(char* field, unsigned w, std::string_view v);

// One record of a one-record list, built in place in the channel's record
// room: each value goes straight into its field's columns over the list's
// template, in the list's order, as `write` lays a statement that has a
// value for every field. A text goes to an A field, an integer to an I
// field, a real to an F field. All of it is inline and the record holds no pointer to itself, so
// where the list is a constant and the calls are unrolled, every column and
// width is a constant too.
class PlacedRecord {
 public:
  PlacedRecord(OutputChannel& channel, const FormatList& format)
      : channel_(channel), format_(format), buf_(channel.recordRoom()) {
    const Shape shape = format.shape(0);
    std::memcpy(buf_, format.layout() + shape.start, shape.length);
  }
  PlacedRecord& t(std::string_view v) {
    const Field& f = format_.field(next_++);
    char* p = buf_ + f.column;
    // Fields here are one to four characters: a byte loop beats a call.
    if (f.w > v.size()) {
      p += f.w - v.size();
      for (std::size_t k = 0; k < v.size(); ++k) p[k] = v[k];
    } else {
      for (std::size_t k = 0; k < f.w; ++k) p[k] = v[k];
    }
    return *this;
  }
  // The next n fields take the characters of v in turn, each as many as its
  // width, as n calls of t would: one copy, for fields that textRun finds to
  // be a run of v's size in the record (the caller checks that at compile
  // time).
  PlacedRecord& run(std::string_view v, std::size_t n) {
    std::memcpy(buf_ + format_.field(next_).column, v.data(), v.size());
    next_ += n;
    return *this;
  }
  PlacedRecord& i(std::int32_t v) {
    const Field& f = format_.field(next_++);
    edit::integerField<false>(buf_ + f.column, f.w, v);  // over the template's blanks
    return *this;
  }
  PlacedRecord& r(float v) {
    const Field& f = format_.field(next_++);
    if (!edit::realField<false>(buf_ + f.column, f.w, f.d, v))
      editReal(buf_ + f.column, f.w, f.d, v);
    return *this;
  }
  std::size_t filled() const { return next_; }
  std::string_view record() const { return {buf_, format_.shape(0).length}; }
  void emit() { channel_.emit(record(), false); }

 private:
  OutputChannel& channel_;
  const FormatList& format_;
  char* buf_;
  std::size_t next_ = 0;
};

// The console line statement: a blank, the texts, the line terminator.
void consoleLine(OutputChannel& channel, std::initializer_list<std::string_view> texts);

}  // namespace takeoff::records
