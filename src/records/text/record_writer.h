// The record writer: lays values out by a format list into records and
// hands each finished record to an output channel.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "records/files/output_channel.h"
#include "records/text/edit_fields.h"
#include "records/text/format_list.h"

namespace takeoff::records {

// A channel's record room holds the longest record a list places.
static_assert(FormatList::kMaxRecordLength <= kMaxRecordLength);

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
