#include "records/text/record_writer.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "records/ends/run_end.h"
#include "records/text/edit_fields.h"
#include "records/text/short_copy.h"

namespace takeoff::records {

namespace {

using edit::integerField;
using edit::realField;
using edit::stars;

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
  if (!realField(field, w, d, v)) longReal(field, w, d, v);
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
inline void putInteger(char* field, unsigned w, std::int32_t v) {
  integerField<false>(field, w, v);
}

constexpr std::size_t kRecordRoom = 512;  // the longest record is 130 characters

}  // namespace

void write(OutputChannel& channel, const FormatList& format, const Value* values,
           std::size_t count) {
  // No values for a list that opens with a data descriptor: the statement
  // ends there, with an empty record.
  if (count == 0 && format.begin() != format.end() &&
      (format.begin()->op == Op::A || format.begin()->op == Op::I || format.begin()->op == Op::F)) {
    channel.emit({}, false);
    return;
  }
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
