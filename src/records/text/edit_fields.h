// I and F editing laid straight into a field, inline: where the field's
// width and decimals are constants, as in a record built in place from its
// format list, every step below folds to the few digits that field needs.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace takeoff::records {

// A real converted to an integer by dropping its fraction; a value that is
// not finite or lies outside the 32-bit range gives -2147483648, as the
// processor's truncating conversion does.
inline std::int32_t truncateToInt(float v) {
  // Every single in [-2^31, 2^31) truncates into the range, and the cast
  // truncates; NaN fails the test.
  if (!(v >= -2147483648.0f && v < 2147483648.0f)) return INT32_MIN;
  return static_cast<std::int32_t>(v);
}

}  // namespace takeoff::records

namespace takeoff::records::edit {

inline void stars(char* field, unsigned w) { std::memset(field, '*', w); }

// The digits of 0 to 99 by twos: each step of the right-to-left laying
// takes two digits for one division.
inline constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Blanks over [field, q): the few columns left of a number, without a call.
inline void blanksBefore(char* field, const char* q) {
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
// field's start (the field then turns to stars). In the width of mag's
// type: the divisions of 32-bit digits are the cheaper.
template <typename Unsigned>
inline char* digitsBefore(const char* field, char* q, Unsigned mag) {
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
// field; stars over it when the digits and the sign do not fit. Blanks
// left of the number are laid too unless the field holds blanks already
// (`blank` false), as a field of a record's template does.
template <bool blank = true>
inline void integerField(char* field, unsigned w, std::int32_t v) {
  const bool negative = v < 0;
  std::uint32_t mag = negative ? 0U - static_cast<std::uint32_t>(v) : static_cast<std::uint32_t>(v);
  char* q = digitsBefore(field, field + w, mag);
  if (q == nullptr) return stars(field, w);
  if (negative) {
    if (q == field) return stars(field, w);
    *--q = '-';
  }
  if constexpr (blank) blanksBefore(field, q);
}

// The digits of a real's scaled magnitude into its Fw.d field, laid from
// the right end: the decimals, the point, the whole digits (or the zero
// before the point where there is room for it), the sign. Whatever does not
// fit turns the field to stars.
template <bool blank, typename Unsigned>
inline void realDigits(char* field, unsigned w, unsigned d, Unsigned mag, bool negative) {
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
  if constexpr (blank) blanksBefore(field, q);
}

// 10^0 to 10^12, each exact in a double, and to 10^10 in a single: the one
// table of powers of ten for reading and editing numbers.
template <typename T>
inline constexpr std::array<T, 13> kPowersOfTen = [] {
  std::array<T, 13> p{};
  T v = 1;
  for (T& x : p) {
    x = v;
    v *= 10;
  }
  return p;
}();
static_assert(kPowersOfTen<float>[10] == 1e10f && kPowersOfTen<double>[12] == 1e12);

// Fw.d of a finite value whose digits do not fit 64 bits, or with more than
// 12 decimals: its exact decimal digits. Apart, so that the usual field pays
// for none of it.
[[gnu::cold, gnu::noinline]] void longRealField(char* field, unsigned w, unsigned d, float v);

// Fw.d into exactly w characters: the value rounded half to even on its
// exact binary value to d decimals, right-justified; stars when it does not
// fit and for an infinity or a NaN. Where v times 10^d lies below 10^18 its
// digits come from a 64-bit integer, laid from the right; past that the
// long branch. Blanks as for integerField.
template <bool blank = true>
inline void realField(char* field, unsigned w, unsigned d, float v) {
  if (!std::isfinite(v)) return stars(field, w);
  // v times 10^d is exact in a double for the decimals used here, so the
  // rounding below decides on the exact binary value, ties to even.
  const double scaled =
      d <= 12 ? std::fabs(static_cast<double>(v)) * kPowersOfTen<double>[d] : 1e18;
  if (!(scaled < 1e18)) return longRealField(field, w, d, v);
  // Half to even on the magnitude, which is the same as on the signed value:
  // below 2^52, adding 2^52 leaves a sum whose unit is 1, so the addition
  // itself rounds; from 2^52 up every double is whole already.
  const double rounded = scaled < 0x1p52 ? (scaled + 0x1p52) - 0x1p52 : scaled;
  const bool negative = v < 0 && rounded != 0;
  std::uint64_t mag = static_cast<std::uint64_t>(static_cast<std::int64_t>(rounded));
  if (d + 1 + (negative ? 1 : 0) > w) return stars(field, w);
  if (mag <= 0xFFFFFFFFU)
    realDigits<blank>(field, w, d, static_cast<std::uint32_t>(mag), negative);
  else
    realDigits<blank>(field, w, d, mag, negative);
}

}  // namespace takeoff::records::edit

namespace takeoff::records {

// The I and F editing of a whole field (blanks laid left of the number), for
// what edits a field outside a record.
void editInteger(char* field, unsigned w, std::int32_t v);
void editReal(char* field, unsigned w, unsigned d, float v);

}  // namespace takeoff::records
