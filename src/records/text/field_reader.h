// Card decode: fills integers, reals and text items from the columns of a
// card image by a format list, the way the deck's fields are punched.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <utility>

#include "records/base/text.h"
#include "records/text/edit_fields.h"
#include "records/text/format_list.h"

namespace takeoff::records {

// A numeric field holds a character that cannot be part of a number.
struct ConversionError {};

namespace detail {

// Where a data descriptor's value goes: one field's, or for a run the
// values of `fields` A fields side by side on the card, each word as wide as
// its field, `len` characters in all. Made only by the checked decode below,
// so that a target's kind is always its field's.
struct Target {
  enum class Kind : std::uint8_t { Int, Real, Text, Run };
  // No default values: a card's list of targets is filled in full before
  // the decode, and zeroing it first would cost as much as the decode.
  Kind kind;
  std::uint8_t fields;
  void* p;
  std::size_t len;  // length of a text item or a run
};

}  // namespace detail

// Targets of a decode beside the plain ones (std::int32_t& for an I field,
// float& for an F field, char& or std::array<char, N>& for an A field):
// N characters at p for one A field, right-justified or cut as the field
// is narrower or wider...
template <std::size_t N>
struct Chars {
  explicit constexpr Chars(char* at) : p(at) {}
  char* p;
};
// ...and Fields A fields side by side on the card, Len columns in all, as
// one copy of their columns to p.
template <std::size_t Fields, std::size_t Len>
struct TextRun {
  explicit constexpr TextRun(char* at) : p(at) {}
  char* p;
};

// One placed field the whole way: fields past the card's end, holders of
// another width. Throws ConversionError for a malformed I or F field.
void decodeField(const Field& f, std::string_view card, std::size_t limit,
                 const detail::Target& target);
// A run of text fields from card column `from` (0-based) that ends past
// the card's end: the columns the card has, then blanks.
void decodeRunPastEnd(std::size_t from, std::string_view card, std::size_t limit,
                      const detail::Target& target);

namespace detail {

// The full reading of a numeric field, for what the plain forms below do
// not take. False for a malformed field.
bool readIntegerInFull(std::string_view field, std::int32_t& out);
bool readRealInFull(std::string_view field, unsigned decimals, float& out);

// A numeric field of blanks and digits only, as most are punched: its digits
// as an integer. False for anything else, which takes the full reading.
inline bool plainDigits(const char* p, std::size_t w, std::uint32_t& m) {
  if (w > 9) return false;  // nine digits always fit
  m = 0;
  for (std::size_t k = 0; k < w; ++k) {
    const char c = p[k];
    if (c == ' ') continue;
    if (!isDigit(c)) return false;
    m = m * 10 + static_cast<std::uint32_t>(c - '0');
  }
  return true;
}

// Fw.d from blanks, digits and at most one point, exactly as the full
// reading rounds them: up to seven significant digits over the power of ten
// that the point or d gives is one correctly rounded division. False for
// anything else (signs, exponents), which takes the full reading.
inline bool plainReal(const char* p, std::size_t w, unsigned d, float& out) {
  if (w > 9 || d > 10) return false;  // nine digits always fit
  std::uint32_t m = 0;
  unsigned significant = 0;
  int afterPoint = -1;  // digits after the point, -1 without one
  for (std::size_t k = 0; k < w; ++k) {
    const char c = p[k];
    if (c == ' ') continue;
    if (c == '.') {
      if (afterPoint >= 0) return false;
      afterPoint = 0;
      continue;
    }
    if (!isDigit(c)) return false;
    m = m * 10 + static_cast<std::uint32_t>(c - '0');
    if (m != 0) ++significant;
    if (afterPoint >= 0) ++afterPoint;
  }
  if (significant > 7) return false;
  const unsigned scale = afterPoint >= 0 ? static_cast<unsigned>(afterPoint) : d;
  out = m == 0 ? 0.0f : static_cast<float>(m) / edit::kPowersOfTen<float>[scale];
  return true;
}

}  // namespace detail

// The number reader: one field, as the descriptors Iw and Fw.d read it (blanks
// ignored, a sign, a point, an exponent). False for a malformed field. The
// plain field, blanks and digits (and a point), is read inline; anything
// else by the full reading.
inline bool readInteger(std::string_view field, std::int32_t& out) {
  std::uint32_t m;
  if (detail::plainDigits(field.data(), field.size(), m)) {
    out = static_cast<std::int32_t>(m);
    return true;
  }
  return detail::readIntegerInFull(field, out);
}
inline bool readReal(std::string_view field, unsigned decimals, float& out) {
  if (detail::plainReal(field.data(), field.size(), decimals, out)) return true;
  return detail::readRealInFull(field, decimals, out);
}

// A malformed I or F field: throws ConversionError.
[[noreturn]] void throwConversionError();

namespace detail {

// One target from field f: a run or a text as one copy of its columns, a
// number by the number reader, and a field past the card's end or a holder
// of another width by decodeField.
// Inline: where the field and the target are constants, so is every
// column and branch.
[[gnu::always_inline]] inline void readField(const Field& f, std::string_view card,
                                             std::size_t limit, const Target& target) {
  if (target.kind == Target::Kind::Run) {
    if (f.inColumn + target.len <= limit) {
      std::memcpy(target.p, card.data() + f.inColumn, target.len);
      return;
    }
    // Out of line: inlined here with its columns constant, that path's
    // length (a difference) reads to GCC at -Og as an impossible size.
    return decodeRunPastEnd(f.inColumn, card, limit, target);
  }
  if (f.inColumn + f.w <= limit) {
    const char* p = card.data() + f.inColumn;
    if (f.op == Op::A) {
      if (target.len == f.w) {
        // A copy of a constant size: a move or two.
        std::memcpy(target.p, p, f.w);
        return;
      }
    } else if (f.op == Op::F) {
      if (!readReal(std::string_view(p, f.w), f.d, *static_cast<float*>(target.p)))
        throwConversionError();
      return;
    } else {
      if (!readInteger(std::string_view(p, f.w), *static_cast<std::int32_t*>(target.p)))
        throwConversionError();
      return;
    }
  }
  decodeField(f, card, limit, target);
}

// The decode with its list, columns and targets known only at run time:
// the tests hold readField to the rules with holders of every width. The
// binding is the caller's to check.
inline void decodeTargets(const FormatList& format, std::string_view card, std::size_t n,
                          const Target* targets, std::size_t count, std::size_t first) {
  const std::size_t limit = n < card.size() ? n : card.size();
  std::size_t k = first;
  for (std::size_t t = 0; t < count; ++t) {
    readField(format.field(k), card, limit, targets[t]);
    k += targets[t].fields;
  }
}

// How a target binds: how many data descriptors it takes, of which kind.
template <typename T>
struct Reads {
  static constexpr bool known = false;
};
template <>
struct Reads<std::int32_t> {
  static constexpr bool known = true;
  static constexpr std::size_t fields = 1, len = 0;
  static constexpr Op op = Op::I;
  static Target of(std::int32_t& v) { return {Target::Kind::Int, 1, &v, 0}; }
};
template <>
struct Reads<float> {
  static constexpr bool known = true;
  static constexpr std::size_t fields = 1, len = 0;
  static constexpr Op op = Op::F;
  static Target of(float& v) { return {Target::Kind::Real, 1, &v, 0}; }
};
template <>
struct Reads<char> {
  static constexpr bool known = true;
  static constexpr std::size_t fields = 1, len = 1;
  static constexpr Op op = Op::A;
  static Target of(char& c) { return {Target::Kind::Text, 1, &c, 1}; }
};
template <std::size_t N>
struct Reads<std::array<char, N>> {
  static constexpr bool known = true;
  static constexpr std::size_t fields = 1, len = N;
  static constexpr Op op = Op::A;
  static Target of(std::array<char, N>& a) { return {Target::Kind::Text, 1, a.data(), N}; }
};
template <std::size_t N>
struct Reads<Chars<N>> {
  static constexpr bool known = true;
  static constexpr std::size_t fields = 1, len = N;
  static constexpr Op op = Op::A;
  static Target of(const Chars<N>& c) { return {Target::Kind::Text, 1, c.p, N}; }
};
template <std::size_t Fields, std::size_t Len>
struct Reads<TextRun<Fields, Len>> {
  static constexpr bool known = true, run = true;
  static constexpr std::size_t fields = Fields, len = Len;
  static constexpr Op op = Op::A;
  static Target of(const TextRun<Fields, Len>& r) {
    return {Target::Kind::Run, static_cast<std::uint8_t>(Fields), r.p, Len};
  }
};

// A value target must be writable: a const one binds nothing.
template <typename T>
using ReadsOf =
    std::conditional_t<std::is_const_v<std::remove_reference_t<T>> && std::is_lvalue_reference_v<T>,
                       Reads<void>, Reads<std::remove_cvref_t<T>>>;

template <typename R>
constexpr bool take(const FormatList& f, std::size_t& k) {
  if constexpr (!R::known) {
    return false;
  } else {
    if (R::fields == 0 || k + R::fields > f.fieldCount()) return false;
    if constexpr (requires { R::run; }) {
      if (!textRun(f, k, R::fields, R::len, RunSide::Card)) return false;
    } else if (f.field(k).op != R::op) {
      return false;
    }
    k += R::fields;
    return true;
  }
}

}  // namespace detail

// True when targets of types T... bind to the data descriptors of `f` from
// field `first` on, one for one in count and kind, and every field that
// stands within the first `columns` columns has one: a decode cannot leave
// a field it reads unread, nor read a text into a number.
template <typename... T>
constexpr bool readsInto(const FormatList& f, std::size_t columns, std::size_t first) {
  if (!f.placed() || first > f.fieldCount()) return false;
  std::size_t k = first;
  const bool fit = (detail::take<detail::ReadsOf<T>>(f, k) && ...);
  if (!fit) return false;
  return k == f.fieldCount() || f.field(k).inColumn >= columns;
}

namespace detail {

// The field each target starts at, from field `first` on.
template <std::size_t First, typename... R>
constexpr std::array<std::size_t, sizeof...(R)> fieldsOf() {
  std::array<std::size_t, sizeof...(R)> at{};
  std::size_t k = First, i = 0;
  ((at[i++] = k, k += R::fields), ...);
  return at;
}

// One target from field K of F.
template <const FormatList& F, std::size_t K, typename T>
[[gnu::always_inline]] inline void readOne(std::string_view card, std::size_t limit, T&& target) {
  static constexpr Field f = F.field(K);
  readField(f, card, limit, ReadsOf<T>::of(target));
}

template <const FormatList& F, std::size_t Columns, std::size_t First, std::size_t... I,
          typename... T>
[[gnu::always_inline]] inline void readAll(std::string_view card, std::index_sequence<I...>,
                                           T&&... targets) {
  static constexpr std::array<std::size_t, sizeof...(T)> at = fieldsOf<First, ReadsOf<T>...>();
  const std::size_t limit = Columns < card.size() ? Columns : card.size();
  (readOne<F, at[I]>(card, limit, std::forward<T>(targets)), ...);
}

}  // namespace detail

// The card decode, its binding checked at compile time: the first
// `Columns` columns of `card` (those past its end read as blanks) by the
// list F from field First on, into the targets in field order. Throws
// ConversionError for a malformed I or F field, and for nothing else.
// Every column and width is a constant.
template <const FormatList& F, std::size_t Columns, std::size_t First = 0, typename... T>
[[gnu::always_inline]] inline void decode(std::string_view card, T&&... targets) {
  static_assert(readsInto<T...>(F, Columns, First),
                "the targets do not bind to the card's format list");
  detail::readAll<F, Columns, First>(card, std::index_sequence_for<T...>{},
                                     std::forward<T>(targets)...);
}

}  // namespace takeoff::records
