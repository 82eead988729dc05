#include "records/record_writer.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "records/run_end.h"
#include "records/short_copy.h"

namespace takeoff::records {

namespace {

constexpr std::size_t kRecordSlack = 1024;

constexpr char LF = '\n';
constexpr char CR = '\r';
constexpr char FF = '\f';

void stars(char* field, unsigned w) { std::memset(field, '*', w); }

// The digits of 0 to 99 by twos: each step of the right-to-left laying
// takes two digits for one division.
constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Blanks over [field, q): the few columns left of a number, without a call.
inline void blanksBefore(char* field, char* q) {
  std::size_t n = static_cast<std::size_t>(q - field);
  while (n >= 8) {
    n -= 8;
    std::memcpy(field + n, "        ", 8);
  }
  if (n >= 4) {
    n -= 4;
    std::memcpy(field + n, "    ", 4);
  }
  if (n >= 2) {
    n -= 2;
    std::memcpy(field + n, "  ", 2);
  }
  if (n != 0) field[0] = ' ';
}

// The digits of mag laid leftwards from q; null when they run into the
// field's start (the field then turns to stars).
inline char* digitsBefore(char* field, char* q, std::uint64_t mag) {
  while (mag >= 100) {
    if (q - field < 2) return nullptr;
    q -= 2;
    std::memcpy(q, kPairs + 2 * (mag % 100), 2);
    mag /= 100;
  }
  if (mag >= 10) {
    if (q - field < 2) return nullptr;
    q -= 2;
    std::memcpy(q, kPairs + 2 * mag, 2);
  } else {
    if (q == field) return nullptr;
    *--q = static_cast<char>('0' + mag);
  }
  return q;
}

// Iw into exactly w characters, laid from the right end straight into the
// field; stars over it when the digits and the sign do not fit.
inline void integerField(char* field, unsigned w, std::int32_t v) {
  const bool negative = v < 0;
  std::uint32_t mag = negative ? 0U - static_cast<std::uint32_t>(v) : static_cast<std::uint32_t>(v);
  char* q = digitsBefore(field, field + w, mag);
  if (q == nullptr) return stars(field, w);
  if (negative) {
    if (q == field) return stars(field, w);
    *--q = '-';
  }
  blanksBefore(field, q);
}

// F editing of a product past 64-bit digits, by the C library; apart, so
// that the usual field pays for none of its stack.
[[gnu::noinline]] void longReal(char* field, unsigned w, unsigned d, float v) {
  char buf[400];
  // "#" keeps the point of Fw.0.
  const int n =
      std::snprintf(buf, sizeof buf, "%#.*f", static_cast<int>(d), static_cast<double>(v));
  std::string_view s(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
  bool negative = !s.empty() && s[0] == '-';
  if (negative) s.remove_prefix(1);
  if (s.find_first_not_of("0.") == std::string_view::npos) negative = false;
  if (s.size() > 1 && s[0] == '0' && s[1] == '.' && s.size() + negative > w) s.remove_prefix(1);
  const std::size_t len = s.size() + (negative ? 1 : 0);
  if (len > w) return stars(field, w);
  std::memset(field, ' ', w - len);
  char* p = field + (w - len);
  if (negative) *p++ = '-';
  std::memcpy(p, s.data(), s.size());
}

}  // namespace

void editInteger(char* field, unsigned w, std::int32_t v) { integerField(field, w, v); }

void editReal(char* field, unsigned w, unsigned d, float v) {
  if (!std::isfinite(v)) return stars(field, w);
  static constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3,  1e4,  1e5, 1e6,
                                      1e7, 1e8, 1e9, 1e10, 1e11, 1e12};
  // v times 10^d is exact in a double for the decimals used here, so the
  // rounding below decides on the exact binary value, ties to even. Its
  // digits are taken from a 64-bit integer: larger products go the long way.
  if (d > 12 || !(std::fabs(static_cast<double>(v)) * kPow10[d] < 1e18))
    return longReal(field, w, d, v);
  // Half to even on the magnitude, which is the same as on the signed value:
  // below 2^52, adding 2^52 leaves a sum whose unit is 1, so the addition
  // itself rounds; from 2^52 up every double is whole already.
  const double scaled = std::fabs(static_cast<double>(v)) * kPow10[d];
  const double rounded = scaled < 0x1p52 ? (scaled + 0x1p52) - 0x1p52 : scaled;
  const bool negative = v < 0 && rounded != 0;
  std::uint64_t mag = static_cast<std::uint64_t>(rounded);
  // From the right end: the decimals, the point, the whole digits (or the
  // zero before the point where there is room for it), the sign. Whatever
  // does not fit turns the field to stars.
  if (d + 1 + (negative ? 1 : 0) > w) return stars(field, w);
  char* q = field + w;
  unsigned k = 0;
  for (; k + 2 <= d; k += 2) {
    q -= 2;
    std::memcpy(q, kPairs + 2 * (mag % 100), 2);
    mag /= 100;
  }
  if (k < d) {
    *--q = static_cast<char>('0' + mag % 10);
    mag /= 10;
  }
  *--q = '.';
  if (mag == 0) {
    if (q - field > (negative ? 1 : 0)) *--q = '0';
  } else {
    q = digitsBefore(field, q, mag);
    if (q == nullptr || (negative && q == field)) return stars(field, w);
  }
  if (negative) *--q = '-';
  blanksBefore(field, q);
}

void editText(char* field, unsigned w, std::string_view v) {
  if (w > v.size()) {
    const std::size_t pad = w - v.size();
    std::memset(field, ' ', pad);
    std::memcpy(field + pad, v.data(), v.size());
  } else {
    std::memcpy(field, v.data(), w);
  }
}

OutputChannel::OutputChannel(int unit, std::string name, Carriage carriage,
                             std::unique_ptr<ByteSink> sink, std::size_t flushAt)
    : unit_(unit),
      name_(std::move(name)),
      carriage_(carriage),
      sink_(std::move(sink)),
      flushAt_(flushAt) {
  buffer_.resize(flushAt_ + kRecordSlack);
  scratch_.reserve(512);
}

// Room for n more bytes. The buffer is flushed at flushAt_, so the slack
// behind it holds any record but one longer than the slack, for which the
// buffer grows.
char* OutputChannel::reserve(std::size_t n) {
  if (used_ + n > buffer_.size()) buffer_.resize(used_ + n);
  return buffer_.data() + used_;
}

void OutputChannel::emitAny(std::string_view record, bool prompt) {
  char* const start = reserve(record.size() + 3);
  char* out = start;
  if (carriage_ == Carriage::Plain) {
    if (!record.empty())
      std::memcpy(out, record.data(), record.size());  // an empty one may be null
    out += record.size();
    if (prompt) {
      used_ += static_cast<std::size_t>(out - start);
      flush();
      return;
    }
    *out++ = CR;
    *out++ = LF;
    used_ += static_cast<std::size_t>(out - start);
    if (used_ >= flushAt_) flush();
    return;
  }
  const char control = record.empty() ? ' ' : record[0];
  const std::string_view rest = record.empty() ? std::string_view{} : record.substr(1);
  const bool pending = linePending_;
  bool suffix = true;
  switch (control) {
    case '0':
      *out++ = LF;
      if (pending) *out++ = LF;
      break;
    case '1':
      *out++ = FF;
      break;
    case '+':
      break;
    case '$':
      if (pending) *out++ = LF;
      suffix = false;
      break;
    case '\0':
      suffix = false;
      break;
    default:
      if (pending) *out++ = LF;
      break;
  }
  if (!rest.empty()) std::memcpy(out, rest.data(), rest.size());
  out += rest.size();
  if (suffix) *out++ = CR;
  used_ += static_cast<std::size_t>(out - start);
  linePending_ = true;
  if (used_ >= flushAt_) flush();
  if (prompt) flush();
}

void OutputChannel::flush() {
  if (used_ == 0) return;
  if (failed_) {
    used_ = 0;
    return;
  }
  const bool ok = sink_->handOver(buffer_, used_, !closed_);
  used_ = 0;
  // A closed channel builds no more records: it needs no buffer back.
  if (!closed_ && buffer_.size() < flushAt_ + kRecordSlack) buffer_.resize(flushAt_ + kRecordSlack);
  if (!ok) {
    failed_ = true;
    throw RunEnd::failure(Failure::WriteError, unit_, name_);
  }
}

void OutputChannel::settle() {
  if (failed_) return;
  if (!sink_->settle()) {
    failed_ = true;
    used_ = 0;
    throw RunEnd::failure(Failure::WriteError, unit_, name_);
  }
}

void OutputChannel::close() {
  if (closed_) return;
  closed_ = true;
  if (carriage_ == Carriage::PrinterControl && linePending_) {
    *reserve(1) = LF;
    ++used_;
  }
  flush();
  settle();
}

namespace {

// Aw into a field that already holds blanks.
inline void putText(char* field, unsigned w, const char* data, std::size_t size) {
  if (w > size) {
    copySmall(field + (w - size), data, size);
  } else {
    copySmall(field, data, w);
  }
}

// Iw into a field that already holds blanks.
inline void putInteger(char* field, unsigned w, std::int32_t v) { integerField(field, w, v); }

constexpr std::size_t kRecordRoom = 512;  // the longest record is 130 characters

}  // namespace

void write(OutputChannel& channel, const FormatList& format, const Value* values,
           std::size_t count) {
  if (!format.placed() || count < format.fieldCount()) {
    writeItemByItem(channel, format, values, count);
    return;
  }
  // Every data descriptor has its value: each record is its template with
  // the values edited straight into their columns.
  char buf[FormatList::kMaxRecordLength];
  const Field* f = &format.field(0);
  const Field* const fend = f + format.fieldCount();
  const Value* v = values;
  const std::size_t records = format.recordCount();
  for (std::size_t r = 0; r < records; ++r) {
    const Shape shape = format.shape(r);
    std::memcpy(buf, format.layout() + shape.start, shape.length);
    for (; f != fend && f->record == r; ++f, ++v) {
      char* p = buf + f->column;
      const unsigned w = f->w;
      switch (f->op) {
        case Op::A:
          if (v->kind == Value::Kind::Text) putText(p, w, v->data, v->size);
          break;
        case Op::I:
          putInteger(p, w, v->i);
          break;
        default:
          editReal(p, w, f->d, v->f);
          break;
      }
    }
    channel.emit(std::string_view(buf, shape.length), r + 1 == records && format.prompt());
  }
}

void writeItemByItem(OutputChannel& channel, const FormatList& format, const Value* values,
                     std::size_t count) {
  // The record is built over blanks, so skipped and padded columns need no
  // writing; `len` is the furthest column a literal or a field reached. The
  // buffer is left all blanks again however the statement ends.
  std::string& rec = channel.scratch();
  if (rec.size() < kRecordRoom) rec.assign(kRecordRoom, ' ');
  // Held in locals: every character stored could otherwise alias them.
  char* buf = rec.data();
  std::size_t room = rec.size();
  std::size_t pos = 0;  // current position, 0-based
  std::size_t len = 0;
  struct Reblank {
    char*& buf;
    std::size_t& len;
    ~Reblank() { std::memset(buf, ' ', len); }
  } reblank{buf, len};
  std::size_t next = 0;
  bool prompt = false;
  auto field = [&](std::size_t w) -> char* {
    if (pos + w > room) {
      rec.resize(pos + w + kRecordRoom, ' ');
      buf = rec.data();
      room = rec.size();
    }
    char* p = buf + pos;
    pos += w;
    if (pos > len) len = pos;
    return p;
  };
  for (const Item *item = format.begin(), *end = format.end(); item != end; ++item) {
    switch (item->op) {
      case Op::Literal:
        if (!item->quoted) {
          copySmall(field(item->text.size()), item->text.data(), item->text.size());
        } else {
          for (std::size_t k = 0; k < item->text.size(); ++k) {
            *field(1) = item->text[k];
            if (item->text[k] == '\'') ++k;  // a doubled quote stands for one
          }
        }
        break;
      case Op::Skip:
        pos += item->w;
        break;
      case Op::Slash:
        channel.emit(std::string_view(buf, len), false);
        std::memset(buf, ' ', len);
        pos = len = 0;
        break;
      case Op::Dollar:
        prompt = true;
        break;
      case Op::A:
      case Op::I:
      case Op::F: {
        if (next >= count) {  // values ran out: the statement ends here
          channel.emit(std::string_view(buf, len), false);
          return;
        }
        const Value& v = values[next++];
        const unsigned w = item->w;
        // A run of A fields given consecutive words of their own width, as a
        // name or a title held in words, is one copy.
        if (item->op == Op::A && v.kind == Value::Kind::Text && v.size == w) {
          std::size_t run = w;
          while (item + 1 != end && item[1].op == Op::A && item[1].w == w && next < count &&
                 values[next].kind == Value::Kind::Text && values[next].size == w &&
                 values[next].data == v.data + run) {
            ++item;
            ++next;
            run += w;
          }
          copySmall(field(run), v.data, run);
          break;
        }
        char* p = field(w);
        if (item->op == Op::A) {
          if (v.kind == Value::Kind::Text) putText(p, w, v.data, v.size);
        } else if (item->op == Op::I) {
          putInteger(p, w, v.i);
        } else {
          editReal(p, w, item->d, v.f);
        }
        break;
      }
    }
  }
  channel.emit(std::string_view(buf, len), prompt);
}

void consoleLine(OutputChannel& channel, std::initializer_list<std::string_view> texts) {
  std::string rec(1, ' ');
  for (std::string_view t : texts) rec.append(t);
  channel.emit(rec, false);
}

}  // namespace takeoff::records
