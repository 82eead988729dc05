// Card decode: fills integers, reals and text items from the columns of a
// card image by a format list, the way the deck's fields are punched.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "records/text/format_list.h"

namespace takeoff::records {

// A numeric field holds a character that cannot be part of a number.
struct ConversionError {};

// Where a data descriptor's value goes: one field's, or for a run the
// values of `fields` A fields side by side on the card, each word as wide as
// its field, `len` characters in all (the last target of its decode).
struct Target {
  enum class Kind : std::uint8_t { Int, Real, Text, Run };
  // No default values: a card's list of targets is filled in full before
  // the decode, and zeroing it first would cost as much as the decode.
  Kind kind;
  std::uint8_t fields;
  void* p;
  std::size_t len;  // length of a text item or a run

  static Target of(std::int32_t& v) { return {Kind::Int, 1, &v, 0}; }
  static Target of(float& v) { return {Kind::Real, 1, &v, 0}; }
  static Target text(char* p, std::size_t len) { return {Kind::Text, 1, p, len}; }
  template <std::size_t N>
  static Target text(std::array<char, N>& a) {
    return {Kind::Text, 1, a.data(), N};
  }
  static Target cell(char& c) { return {Kind::Text, 1, &c, 1}; }
  // The caller checks at compile time that the fields are a run of `len`
  // columns on the card (textRun).
  static Target run(char* p, std::size_t len, std::size_t fields) {
    return {Kind::Run, static_cast<std::uint8_t>(fields), p, len};
  }
};

// One placed field the whole way: numbers with signs, points or exponents,
// fields past the card's end, holders of another width. Throws
// ConversionError for a malformed I or F field.
void decodeField(const Field& f, std::string_view card, std::size_t limit, const Target& target);

// A numeric field of blanks and digits only, as most are punched: its digits
// as an integer and the count of them from the first nonzero one. False for
// anything else, which takes the full reading.
inline bool plainDigits(const char* p, std::size_t w, std::uint32_t& m, unsigned& significant) {
  if (w > 9) return false;  // nine digits always fit
  m = 0;
  significant = 0;
  for (std::size_t k = 0; k < w; ++k) {
    const char c = p[k];
    if (c == ' ') continue;
    if (c < '0' || c > '9') return false;
    m = m * 10 + static_cast<std::uint32_t>(c - '0');
    if (m != 0) ++significant;
  }
  return true;
}

// Fw.d from blanks, digits and at most one point, exactly as readReal
// rounds them: up to seven significant digits over the power of ten that the
// point or d gives is one correctly rounded division. False for anything
// else (signs, exponents), which takes the full reading.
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
    if (c < '0' || c > '9') return false;
    m = m * 10 + static_cast<std::uint32_t>(c - '0');
    if (m != 0) ++significant;
    if (afterPoint >= 0) ++afterPoint;
  }
  if (significant > 7) return false;
  static constexpr float kPow10[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                     1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
  const unsigned scale = afterPoint >= 0 ? static_cast<unsigned>(afterPoint) : d;
  out = m == 0 ? 0.0f : static_cast<float>(m) / kPow10[scale];
  return true;
}

// Decodes from the first `n` columns of `card` (columns past `n` or past the
// card's end read as blanks), one target a data descriptor from field
// `first` on; a run target takes its fields and ends the call. Decoding
// stops at the first data descriptor left without a target. Throws
// ConversionError for a malformed I or F field. Each field is read straight
// from its placed columns; a field of blanks, digits and a point is read at
// once, anything else (signs, exponents, fields past the card's end,
// holders of another width) by decodeField. Inline and unrolled: where the
// list, `first` and the targets are constants, so is every column. The list
// must be placed.
inline void decode(const FormatList& format, std::string_view card, std::size_t n,
                   const Target* targets, std::size_t count, std::size_t first = 0) {
  const std::size_t limit = n < card.size() ? n : card.size();
#pragma GCC unroll 64
  for (std::size_t t = 0; t < count; ++t) {
    const std::size_t k = first + t;
    const Target& target = targets[t];
    if (k + target.fields > format.fieldCount()) return;
    const Field& f = format.field(k);
    if (target.kind == Target::Kind::Run) {
      const std::size_t from = f.inColumn;
      char* to = static_cast<char*>(target.p);
      if (from + target.len <= limit) {
        std::memcpy(to, card.data() + from, target.len);
      } else {
        const std::size_t have = limit > from ? limit - from : 0;
        std::memcpy(to, card.data() + from, have);
        std::memset(to + have, ' ', target.len - have);
      }
      return;
    }
    if (f.inColumn + f.w <= limit) {
      const char* p = card.data() + f.inColumn;
      if (f.op == Op::A) {
        if (target.len == f.w) {
          // A copy of a constant size: a move or two once unrolled.
          std::memcpy(target.p, p, f.w);
          continue;
        }
      } else if (f.op == Op::F) {
        if (target.kind == Target::Kind::Real &&
            plainReal(p, f.w, f.d, *static_cast<float*>(target.p)))
          continue;
      } else if (target.kind == Target::Kind::Int) {
        std::uint32_t m;
        unsigned significant;
        if (plainDigits(p, f.w, m, significant)) {
          *static_cast<std::int32_t*>(target.p) = static_cast<std::int32_t>(m);
          continue;
        }
      }
    }
    decodeField(f, card, limit, target);
  }
}

inline void decode(const FormatList& format, std::string_view card, std::size_t n,
                   std::initializer_list<Target> targets, std::size_t first = 0) {
  decode(format, card, n, targets.begin(), targets.size(), first);
}

// Single fields, as the descriptors Iw and Fw.d read them. Return false for a
// malformed field.
bool readInteger(std::string_view field, std::int32_t& out);
bool readReal(std::string_view field, unsigned decimals, float& out);

}  // namespace takeoff::records
