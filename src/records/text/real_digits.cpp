#include "records/text/real_digits.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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

// Whether m x 10^e (m of `count` digits) reads back as v.
bool readsBack(std::uint64_t m, int e, float v) {
  char text[40];
  std::snprintf(text, sizeof text, "%llue%d", static_cast<unsigned long long>(m), e);
  return std::strtof(text, nullptr) == std::fabs(v);
}

std::uint64_t power10(int n) {
  std::uint64_t p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

}  // namespace

ShortestDigits shortestDigits(float v) {
  ShortestDigits out{};
  out.negative = std::signbit(v);
  const float a = std::fabs(v);
  for (int precision = 0; precision <= 8; ++precision) {
    // The nearest digit string of this length, exact and rounded to even.
    char sci[32];
    std::snprintf(sci, sizeof sci, "%.*e", precision, static_cast<double>(a));
    std::uint64_t m = 0;
    const char* p = sci;
    for (; *p != 'e'; ++p)
      if (*p >= '0' && *p <= '9') m = m * 10 + static_cast<std::uint64_t>(*p - '0');
    const int exponent = std::atoi(p + 1);
    const int scale = exponent - precision;  // v is about m x 10^scale
    std::uint64_t found = 0;
    if (readsBack(m, scale, a)) {
      found = m;
    } else {
      // Just above a power of two the singles below lie twice as close as
      // those above: a string one step away may read back where the
      // nearest does not.
      const std::uint64_t low = power10(precision);
      if (m + 1 < 10 * low && readsBack(m + 1, scale, a)) found = m + 1;
      else if (m > low && readsBack(m - 1, scale, a)) found = m - 1;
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

ShortestDigits shortestDigits(float v) {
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
