// Sets of card columns 1 to 80 as bits, and the masks of one card image:
// which columns hold a blank, a zero, or a byte that is not a printable
// 7-bit character. A card's columns are tested against a layout's fields
// in a few word operations, so that a card with nothing to say costs little.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace takeoff::check {

// Column c (1 to 80) is bit c - 1.
struct Cols {
  std::uint64_t lo = 0;  // columns 1-64
  std::uint64_t hi = 0;  // columns 65-80

  static constexpr Cols range(int first, int last) {
    Cols s;
    for (int c = first; c <= last; ++c) s.add(c);
    return s;
  }
  constexpr void add(int c) {
    if (c <= 64)
      lo |= std::uint64_t{1} << (c - 1);
    else
      hi |= std::uint64_t{1} << (c - 65);
  }
  constexpr bool has(int c) const {
    return c <= 64 ? ((lo >> (c - 1)) & 1) != 0 : ((hi >> (c - 65)) & 1) != 0;
  }
  constexpr bool any() const { return (lo | hi) != 0; }
  // The lowest and highest column in the set; 0 when empty.
  constexpr int first() const {
    if (lo != 0) return __builtin_ctzll(lo) + 1;
    if (hi != 0) return __builtin_ctzll(hi) + 65;
    return 0;
  }
  constexpr int last() const {
    if (hi != 0) return 128 - __builtin_clzll(hi);
    if (lo != 0) return 64 - __builtin_clzll(lo);
    return 0;
  }
  // Column c + 1's bit at column c's place.
  constexpr Cols nextColumn() const { return {(lo >> 1) | (hi << 63), hi >> 1}; }
  constexpr Cols operator&(Cols o) const { return {lo & o.lo, hi & o.hi}; }
  constexpr Cols operator|(Cols o) const { return {lo | o.lo, hi | o.hi}; }
  constexpr Cols operator~() const { return {~lo, ~hi & 0xffff}; }
};

// The masks of an 80-column card image.
struct CardMasks {
  Cols blank;    // ' '
  Cols zero;     // '0'
  Cols digit;    // '0' to '9'
  Cols special;  // a control character, DEL, or a byte outside 7 bits

  explicit CardMasks(std::string_view card) {
#if defined(__SSE2__)
    std::uint64_t b[5], z[5], d[5], s[5];
    for (int k = 0; k < 5; ++k) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(card.data() + 16 * k));
      b[k] = static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(' '))));
      z[k] = static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('0'))));
      const __m128i digits = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('0' - 1)),
                                           _mm_cmplt_epi8(v, _mm_set1_epi8('9' + 1)));
      d[k] = static_cast<std::uint16_t>(_mm_movemask_epi8(digits));
      // Signed bytes: below 0x20 is a control character or, negative, a
      // byte outside 7 bits.
      const __m128i low = _mm_cmplt_epi8(v, _mm_set1_epi8(0x20));
      const __m128i del = _mm_cmpeq_epi8(v, _mm_set1_epi8(0x7f));
      s[k] = static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_or_si128(low, del)));
    }
    blank = {b[0] | b[1] << 16 | b[2] << 32 | b[3] << 48, b[4]};
    zero = {z[0] | z[1] << 16 | z[2] << 32 | z[3] << 48, z[4]};
    digit = {d[0] | d[1] << 16 | d[2] << 32 | d[3] << 48, d[4]};
    special = {s[0] | s[1] << 16 | s[2] << 32 | s[3] << 48, s[4]};
#else
    for (int c = 1; c <= 80; ++c) {
      const auto ch = static_cast<unsigned char>(card[static_cast<std::size_t>(c - 1)]);
      if (ch == ' ') blank.add(c);
      if (ch == '0') zero.add(c);
      if (ch >= '0' && ch <= '9') digit.add(c);
      if (ch < 0x20 || ch >= 0x7f) special.add(c);
    }
#endif
  }

  Cols nonblank() const { return ~blank; }
  // Neither a blank nor a zero: a column that gives a field a value.
  Cols valued() const { return ~(blank | zero); }
};

}  // namespace takeoff::check
