// The record writer: lays values out by a format list into records and
// hands each finished record to an output channel.
//
// A statement binds its values to the list's data descriptors in order, and
// the binding is checked at compile time, in count and in kind:
//
//   write<kUnitLine>(qty, Joined<4>(UNITNM), UNITLB, units, weight, COSTLB, TOTCST);
//
// A std::string_view takes one A field, Joined<N> the N A fields that stand side
// by side in one record (a name held in words, a card's columns), Words<N>
// N A fields each from a four-character holder, each<N>(fn) N A fields from
// the holders fn(0) to fn(N - 1), a std::int32_t an I field and a float an
// F field. Every data descriptor takes exactly one value; a
// statement with no values at all for a list that opens with a data
// descriptor writes one empty record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "records/files/output_channel.h"
#include "records/text/edit_fields.h"
#include "records/text/format_list.h"
#include "records/text/short_copy.h"

namespace takeoff::records {

// A text holder of four characters.
using Word = std::array<char, 4>;

// N A fields side by side in one record, given the text of all of them: it
// must hold at least as many characters as the fields are wide.
template <std::size_t N>
struct Joined {
  explicit constexpr Joined(std::string_view t) : text(t) {}
  std::string_view text;
};

// N A fields, each the first characters of its own holder.
template <std::size_t N>
struct Words {
  explicit constexpr Words(const Word* w) : words(w) {}
  const Word* words;
};

// N A fields, field i taking the first characters of the holder fn(i):
// where the calls are unrolled, every i is a constant.
template <std::size_t N, typename Fn>
struct Each {
  Fn fn;
};
template <std::size_t N, typename Fn>
constexpr Each<N, Fn> each(Fn fn) {
  return {fn};
}

namespace binding {

// How a value binds: how many data descriptors it takes, of which kind.
template <typename V>
struct Of {
  static constexpr bool known = false;
};
template <>
struct Of<std::string_view> {
  static constexpr bool known = true, run = false, holders = false;
  static constexpr std::size_t fields = 1;
  static constexpr Op op = Op::A;
};
template <std::size_t N>
struct Of<Joined<N>> {
  static constexpr bool known = true, run = true, holders = false;
  static constexpr std::size_t fields = N;
  static constexpr Op op = Op::A;
};
template <std::size_t N>
struct Of<Words<N>> {
  static constexpr bool known = true, run = false, holders = true;
  static constexpr std::size_t fields = N;
  static constexpr Op op = Op::A;
};
template <std::size_t N, typename Fn>
struct Of<Each<N, Fn>> {
  static constexpr bool known = true, run = false, holders = true;
  static constexpr std::size_t fields = N;
  static constexpr Op op = Op::A;
};
template <>
struct Of<std::int32_t> {
  static constexpr bool known = true, run = false, holders = false;
  static constexpr std::size_t fields = 1;
  static constexpr Op op = Op::I;
};
template <>
struct Of<float> {
  static constexpr bool known = true, run = false, holders = false;
  static constexpr std::size_t fields = 1;
  static constexpr Op op = Op::F;
};

// Takes the value's fields from field k on; false when they do not fit.
template <typename V>
constexpr bool take(const FormatList& f, std::size_t& k) {
  using B = Of<V>;
  if constexpr (!B::known) {
    return false;
  } else {
    if (k + B::fields > f.fieldCount()) return false;
    for (std::size_t i = 0; i < B::fields; ++i) {
      const Field& field = f.field(k + i);
      if (field.op != B::op) return false;
      if (B::holders && field.w > 4) return false;
      if (B::run && i > 0 && field.at != f.field(k + i - 1).at + f.field(k + i - 1).w) return false;
    }
    k += B::fields;
    return true;
  }
}

}  // namespace binding

// True when values of types V... bind to the data descriptors of `f`, one
// for one in count and kind, and `f` can be written.
template <typename... V>
constexpr bool binds(const FormatList& f) {
  if (!f.placed()) return false;
  if constexpr (sizeof...(V) == 0) {
    return f.fieldCount() == 0 || f.opensWithField();
  } else {
    std::size_t k = 0;
    const bool fit = (binding::take<V>(f, k) && ...);
    return fit && k == f.fieldCount();
  }
}

// True when values of types V... bind to the data descriptors of `f` from
// field `first` on, one for one, and all of those fields stand in one record.
template <typename... V>
constexpr bool bindsFrom(const FormatList& f, std::size_t first) {
  if (!f.placed() || sizeof...(V) == 0) return false;
  std::size_t k = first;
  const bool fit = (binding::take<V>(f, k) && ...);
  return fit && f.field(first).record == f.field(k - 1).record;
}

// The columns of fields First to the last the values take, in their record,
// with the literals between them.
template <const FormatList& F, std::size_t First, std::size_t Last>
constexpr std::size_t spanWidth() {
  return std::size_t{F.field(Last).at} + F.field(Last).w - F.field(First).at;
}

namespace detail {

// Each value into its fields' columns; the layout's blanks are under every
// field already.
[[gnu::always_inline]] inline void place(char* buf, const FormatList& f, std::size_t& k,
                                         std::string_view v) {
  const Field& field = f.field(k++);
  char* p = buf + field.at;
  // A text as wide as its field, as most are: one move of a constant size.
  if (v.size() == field.w) return copySmall(p, v.data(), field.w);
  // Fields are one to four characters mostly: a byte loop beats a call.
  if (field.w > v.size()) {
    p += field.w - v.size();
    for (std::size_t c = 0; c < v.size(); ++c) p[c] = v[c];
  } else {
    for (std::size_t c = 0; c < field.w; ++c) p[c] = v[c];
  }
}
template <std::size_t N>
[[gnu::always_inline]] inline void place(char* buf, const FormatList& f, std::size_t& k,
                                         const Joined<N>& v) {
  const Field& first = f.field(k);
  const Field& last = f.field(k + N - 1);
  k += N;
  const std::size_t width = std::size_t{last.at} + last.w - first.at;
  // One copy of a constant size: the text must be as wide as the fields.
  std::memcpy(buf + first.at, v.text.data(), width);
}
template <std::size_t N>
[[gnu::always_inline]] inline void place(char* buf, const FormatList& f, std::size_t& k,
                                         const Words<N>& v) {
#pragma GCC unroll 64
  for (std::size_t i = 0; i < N; ++i) {
    const Field& field = f.field(k + i);
    // A holder's field is at most its four characters (the binding's
    // check); said again here so the copy's bound is plain where the
    // width is not folded to a constant.
    copySmall(buf + field.at, v.words[i].data(), field.w < 4 ? field.w : 4);
  }
  k += N;
}
template <std::size_t N, typename Fn>
[[gnu::always_inline]] inline void place(char* buf, const FormatList& f, std::size_t& k,
                                         const Each<N, Fn>& v) {
#pragma GCC unroll 64
  for (std::size_t i = 0; i < N; ++i) {
    const Field& field = f.field(k + i);
    const Word w = v.fn(i);
    copySmall(buf + field.at, w.data(), field.w < 4 ? field.w : 4);  // as for Words
  }
  k += N;
}
[[gnu::always_inline]] inline void place(char* buf, const FormatList& f, std::size_t& k,
                                         std::int32_t v) {
  const Field& field = f.field(k++);
  edit::integerField<false>(buf + field.at, field.w, v);
}
[[gnu::always_inline]] inline void place(char* buf, const FormatList& f, std::size_t& k, float v) {
  const Field& field = f.field(k++);
  edit::realField<false>(buf + field.at, field.w, field.d, v);
}

// The statement: the records' layout, each value edited into its columns,
// then every record emitted. Inline, so that where the list is a constant
// every column and width is one too. The binding is the caller's to check.
template <typename... V>
[[gnu::always_inline]] inline void writeList(OutputChannel& channel, const FormatList& f,
                                             const V&... values) {
  if constexpr (sizeof...(V) == 0) {
    if (f.fieldCount() != 0) {  // values ran out at the first descriptor
      channel.emit({}, false);
      return;
    }
  }
  char buf[FormatList::kMaxLayout];
  std::memcpy(buf, f.layout(), f.layoutSize());
  [[maybe_unused]] std::size_t k = 0;
  (place(buf, f, k, values), ...);
  const std::size_t records = f.recordCount();
  for (std::size_t r = 0; r < records; ++r) {
    const Shape shape = f.shape(r);
    channel.emit(std::string_view(buf + shape.start, shape.length), r + 1 == records && f.prompt());
  }
}

}  // namespace detail

// The write statement, its binding checked at compile time.
template <const FormatList& F, typename... V>
[[gnu::always_inline]] inline void write(OutputChannel& channel, const V&... values) {
  static_assert(binds<V...>(F), "the values do not bind to the format list's data descriptors");
  detail::writeList(channel, F, values...);
}

// A part of a record as the write statement lays it, for an output that
// shows it beside the report: fields First on of F, edited from the values,
// and the literals between them. Checked at compile time as write is.
template <const FormatList& F, std::size_t First, typename... V>
auto fieldsText(const V&... values) {
  static_assert(bindsFrom<V...>(F, First),
                "the values do not bind to the format list's data descriptors");
  constexpr std::size_t last = [] {
    std::size_t k = First;
    (binding::take<V>(F, k), ...);
    return k - 1;
  }();
  constexpr std::size_t from = F.field(First).at;
  constexpr std::size_t width = spanWidth<F, First, last>();
  char buf[FormatList::kMaxLayout];
  std::memcpy(buf + from, F.layout() + from, width);
  std::size_t k = First;
  (detail::place(buf, F, k, values), ...);
  std::array<char, width> text;
  std::memcpy(text.data(), buf + from, width);
  return text;
}

// The console line statement: a blank, the texts, the line terminator.
void consoleLine(OutputChannel& channel, std::initializer_list<std::string_view> texts);

}  // namespace takeoff::records
