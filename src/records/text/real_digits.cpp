#include "records/text/real_digits.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
#define TAKEOFF_FLOAT_TO_CHARS 1
#endif

namespace takeoff::records {

namespace portable {

char* fixedDigits(char* first, char* last, double v, int decimals) {
  // printf's %f is exact and rounds by the current mode, to nearest even.
  const int n = std::snprintf(first, static_cast<std::size_t>(last - first), "%.*f", decimals, v);
  if (n < 0 || n >= last - first) return nullptr;
  return first + n;
}

namespace {

// An unsigned integer of up to 640 bits, enough for a single's exact value
// times any power of ten its digits need: the shortest digits worked out
// exactly in integers, with no printf or strtof in the loop (the WebAssembly
// build's C library works those in software quadruple precision).
struct Big {
  std::uint32_t limb[20] = {};
  int n = 0;  // limbs in use; the top one is not zero

  static Big of(std::uint64_t v) {
    Big b;
    while (v != 0) {
      b.limb[b.n++] = static_cast<std::uint32_t>(v);
      v >>= 32;
    }
    return b;
  }
  void times(std::uint32_t k) {
    std::uint64_t carry = 0;
    for (int i = 0; i < n; ++i) {
      const std::uint64_t t = static_cast<std::uint64_t>(limb[i]) * k + carry;
      limb[i] = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    if (carry != 0) limb[n++] = static_cast<std::uint32_t>(carry);
  }
  void timesPow10(int e) {
    for (; e >= 9; e -= 9) times(1000000000u);
    for (; e > 0; --e) times(10);
  }
  void shiftLeft(int bits) {
    if (n == 0) return;
    const int whole = bits / 32, part = bits % 32;
    if (part != 0) {
      std::uint32_t carry = 0;
      for (int i = 0; i < n; ++i) {
        const std::uint32_t v = limb[i];
        limb[i] = (v << part) | carry;
        carry = v >> (32 - part);
      }
      if (carry != 0) limb[n++] = carry;
    }
    if (whole != 0) {
      for (int i = n - 1; i >= 0; --i) limb[i + whole] = limb[i];
      for (int i = 0; i < whole; ++i) limb[i] = 0;
      n += whole;
    }
  }
  // *this -= b, b <= *this.
  void minus(const Big& b) {
    std::int64_t borrow = 0;
    for (int i = 0; i < n; ++i) {
      std::int64_t t = static_cast<std::int64_t>(limb[i]) - borrow - (i < b.n ? b.limb[i] : 0);
      borrow = t < 0 ? 1 : 0;
      if (t < 0) t += std::int64_t{1} << 32;
      limb[i] = static_cast<std::uint32_t>(t);
    }
    while (n > 0 && limb[n - 1] == 0) --n;
  }
  bool zero() const { return n == 0; }
};

int compare(const Big& a, const Big& b) {
  if (a.n != b.n) return a.n < b.n ? -1 : 1;
  for (int i = a.n - 1; i >= 0; --i)
    if (a.limb[i] != b.limb[i]) return a.limb[i] < b.limb[i] ? -1 : 1;
  return 0;
}

// A positive finite single as mantissa x 2^exponent, the mantissa of a
// normal single from 2^23 up.
struct Binary {
  std::uint32_t mantissa;
  int exponent;
};
Binary binaryOf(float v) {
  const std::uint32_t bits = bitsOf(v) & 0x7fffffffu;
  const auto biased = static_cast<int>(bits >> 23);
  const std::uint32_t fraction = bits & 0x7fffffu;
  if (biased == 0) return {fraction, -149};
  return {fraction | 0x800000u, biased - 150};
}

// c x 2^twos against m x 10^tens, exactly: by doubles where they are far
// enough apart that the doubles' rounding cannot matter, else in integers.
int compareScaled(std::uint64_t c, int twos, std::uint64_t m, int tens) {
  const double left = std::ldexp(static_cast<double>(c), twos);
  double right = static_cast<double>(m);
  for (int k = tens; k > 0; --k) right *= 10;
  for (int k = tens; k < 0; ++k) right /= 10;
  if (left > right * (1 + 1e-9)) return 1;
  if (left < right * (1 - 1e-9)) return -1;
  Big a = Big::of(c), b = Big::of(m);
  if (twos >= 0)
    a.shiftLeft(twos);
  else
    b.shiftLeft(-twos);
  if (tens >= 0)
    b.timesPow10(tens);
  else
    a.timesPow10(-tens);
  return compare(a, b);
}

// Whether m x 10^e reads back as v: it lies inside v's rounding interval,
// or on its edge when v's mantissa is even (a tie rounds to even).
bool readsBack(std::uint64_t m, int e, float v) {
  const Binary b = binaryOf(std::fabs(v));
  const bool evenMantissa = b.mantissa % 2 == 0;
  // The interval's ends, as (2M +- 1) x 2^(E-1); below a power of two the
  // singles lie half as far apart.
  const int low = b.mantissa == 0x800000u && b.exponent > -149
                      ? compareScaled(4 * std::uint64_t{b.mantissa} - 1, b.exponent - 2, m, e)
                      : compareScaled(2 * std::uint64_t{b.mantissa} - 1, b.exponent - 1, m, e);
  const int high = compareScaled(2 * std::uint64_t{b.mantissa} + 1, b.exponent - 1, m, e);
  const bool aboveLow = low < 0 || (low == 0 && evenMantissa);
  const bool belowHigh = high > 0 || (high == 0 && evenMantissa);
  return aboveLow && belowHigh;
}

std::uint64_t power10(int n) {
  std::uint64_t p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

// The first ten significant digits of v's exact value, the power of ten of
// the first, and whether anything is left after them.
struct Expansion {
  int digits[10];
  int exponent;
  bool rest;
};
Expansion expand(float v) {
  const Binary b = binaryOf(std::fabs(v));
  Big num = Big::of(b.mantissa), den = Big::of(1);
  if (b.exponent >= 0)
    num.shiftLeft(b.exponent);
  else
    den.shiftLeft(-b.exponent);
  // A first guess of the exponent, then made exact: den x 10^k <= num <
  // den x 10^(k+1).
  int k = static_cast<int>(std::floor(std::log10(static_cast<double>(std::fabs(v)))));
  if (k >= 0)
    den.timesPow10(k);
  else
    num.timesPow10(-k);
  while (compare(num, den) < 0) {
    num.times(10);
    --k;
  }
  for (;;) {
    Big ten = den;
    ten.times(10);
    if (compare(num, ten) < 0) break;
    den = ten;
    ++k;
  }
  Expansion out{};
  out.exponent = k;
  for (int i = 0; i < 10; ++i) {
    int d = 0;
    while (compare(num, den) >= 0) {
      num.minus(den);
      ++d;
    }
    out.digits[i] = d;
    num.times(10);
  }
  out.rest = !num.zero();
  return out;
}

}  // namespace

// The fewest digits that read back, as to_chars finds them: for each
// length the nearest digit string (rounded half to even on the exact
// value, as printf's %e rounds), or one step from it.
ShortestDigits shortestDigits(float v) {
  ShortestDigits out{};
  out.negative = std::signbit(v);
  const float a = std::fabs(v);
  if (a == 0 || !std::isfinite(a)) {
    out.digits[0] = '0';
    out.count = 1;
    return out;
  }
  const Expansion x = expand(a);
  for (int precision = 0; precision <= 8; ++precision) {
    // The nearest digit string of this length, exact and rounded to even.
    std::uint64_t m = 0;
    for (int i = 0; i <= precision; ++i) m = m * 10 + static_cast<std::uint64_t>(x.digits[i]);
    const int next = x.digits[precision + 1];
    bool rest = x.rest;
    for (int i = precision + 2; i < 10; ++i) rest = rest || x.digits[i] != 0;
    int exponent = x.exponent;
    if (next > 5 || (next == 5 && (rest || m % 2 == 1))) ++m;
    if (m == power10(precision + 1)) {
      m = power10(precision);
      ++exponent;
    }
    const int scale = exponent - precision;  // v is about m x 10^scale
    std::uint64_t found = 0;
    if (readsBack(m, scale, a)) {
      found = m;
    } else {
      // Just above a power of two the singles below lie twice as close as
      // those above: a string one step away may read back where the
      // nearest does not.
      const std::uint64_t low = power10(precision);
      if (m + 1 < 10 * low && readsBack(m + 1, scale, a))
        found = m + 1;
      else if (m > low && readsBack(m - 1, scale, a))
        found = m - 1;
    }
    if (found == 0) continue;
    // Trailing zeros are no digits of the shortest form.
    int count = precision + 1;
    while (count > 1 && found % 10 == 0) {
      found /= 10;
      --count;
    }
    for (int k = count - 1; k >= 0; --k) {
      out.digits[k] = static_cast<char>('0' + found % 10);
      found /= 10;
    }
    out.count = count;
    out.exponent = exponent;
    return out;
  }
  // Nine digits always read back; not reached.
  out.digits[0] = '0';
  out.count = 1;
  return out;
}

}  // namespace portable

char* fixedDigits(char* first, char* last, double v, int decimals) {
#ifdef TAKEOFF_FLOAT_TO_CHARS
  const auto [end, ec] = std::to_chars(first, last, v, std::chars_format::fixed, decimals);
  return ec == std::errc{} ? end : nullptr;
#else
  return portable::fixedDigits(first, last, v, decimals);
#endif
}

namespace {

// 10^k for k from -3 to 12, at [k + 3]; those below 1 are the nearest
// doubles, which no single equals.
constexpr double kTens[] = {1e-3, 1e-2, 1e-1, 1e0, 1e1, 1e2,  1e3,  1e4,
                            1e5,  1e6,  1e7,  1e8, 1e9, 1e10, 1e11, 1e12};
constexpr double ten(int k) { return kTens[k + 3]; }

// The shortest digits of a single of magnitude from 10^-3 to 2^24, the
// run of every length and weight a deck gives. Scaled by 10^d, v's
// rounding interval holds a whole number for every d from the fewest
// decimals that have one up; at d decimals for nine significant digits it
// always does. The interval's ends are midpoints of two singles (25 bits),
// so with 5^d (at most 28 bits for d up to 12) they and v x 10^d are exact
// in a double. From nine significant digits each step drops a decimal
// while a whole number is left in the interval; at the fewest, the whole
// number nearest v x 10^d is the shortest digit string. False outside that
// range, where the general path decides.
bool shortestByDecimals(float v, ShortestDigits& out) {
  const float a = std::fabs(v);
  if (!(a >= 1e-3f && a < 0x1p24f)) return false;
  const std::uint32_t bits = bitsOf(a);
  float below, above;
  const std::uint32_t down = bits - 1, up = bits + 1;
  std::memcpy(&below, &down, sizeof below);
  std::memcpy(&above, &up, sizeof above);
  const double x = a;
  // The power of ten of the first digit, from -3 to 7: the binary
  // exponent times log10(2), rounded down (1233 / 4096 is close enough
  // over this range), or one more.
  const int binary = static_cast<int>(bits >> 23) - 127;
  int lead = (binary * 1233) >> 12;
  if (x >= ten(lead + 1)) ++lead;
  int d = 8 - lead;  // decimals for nine significant digits: 1 to 11
  const double low = (x + static_cast<double>(below)) / 2 * ten(d);
  const double high = (x + static_cast<double>(above)) / 2 * ten(d);
  // The whole numbers in the interval, below 10^9 + 1, its ends among them
  // where v's mantissa is even (ties to even read back as v).
  const bool ends = (bits & 1) == 0;
  const auto lowFloor = static_cast<std::uint32_t>(low);
  const auto highFloor = static_cast<std::uint32_t>(high);
  std::uint32_t first = lowFloor + (ends && static_cast<double>(lowFloor) == low ? 0 : 1);
  std::uint32_t last = highFloor - (!ends && static_cast<double>(highFloor) == high ? 1 : 0);
  if (first > last) return false;
  for (; d > 0; --d) {
    const std::uint32_t f = (first + 9) / 10, l = last / 10;
    if (f > l) break;
    first = f;
    last = l;
  }
  // The whole number nearest v x 10^d, half to even, by the double's own
  // rounding (below 2^52 adding 2^52 leaves no fraction bits), kept in the
  // interval; at d = 0 it may end in zeros, which are no digits of the
  // shortest form.
  const double nearest = (x * ten(d) + 0x1p52) - 0x1p52;
  std::uint32_t n = std::clamp(static_cast<std::uint32_t>(nearest), first, last);
  if (n == 0) return false;
  static constexpr std::uint32_t kWhole[] = {1,      10,      100,      1000,      10000,
                                             100000, 1000000, 10000000, 100000000, 1000000000};
  int count = 1;
  while (count < 10 && n >= kWhole[count]) ++count;
  out.negative = std::signbit(v);
  out.exponent = count - 1 - d;
  while (n % 10 == 0) {
    n /= 10;
    --count;
  }
  if (count > static_cast<int>(sizeof out.digits)) return false;
  out.count = count;
  for (int k = count; k-- > 0; n /= 10) out.digits[k] = static_cast<char>('0' + n % 10);
  return true;
}

}  // namespace

ShortestDigits shortestDigits(float v) {
  if (ShortestDigits fast{}; shortestByDecimals(v, fast)) return fast;
#ifdef TAKEOFF_FLOAT_TO_CHARS
  char sci[32];
  const auto r = std::to_chars(sci, sci + sizeof sci, v, std::chars_format::scientific);
  const std::string_view s(sci, static_cast<std::size_t>(r.ptr - sci));
  ShortestDigits out{};
  out.negative = s[0] == '-';
  const std::size_t e = s.find('e');
  for (char c : s.substr(0, e))
    if (c >= '0' && c <= '9') out.digits[out.count++] = c;
  std::string_view ex = s.substr(e + 1);
  if (ex[0] == '+') ex.remove_prefix(1);
  std::from_chars(ex.data(), ex.data() + ex.size(), out.exponent);
  return out;
#else
  return portable::shortestDigits(v);
#endif
}

}  // namespace takeoff::records
