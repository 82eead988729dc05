/*
 * Turns lengths and angles into printed text, and measures or shortens UTF-8 text by characters,
 * not bytes. A length in plain inches is rounded first and then goes through the feet-and-inches
 * overload, so both print alike. keepEnd relies on glyphCount for the measure and on cat for the
 * joining.
 */
#include "pdf/layout/feet_inches.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numeric>

namespace takeoff::pdf {

std::string feetInches(long feet, long inches, long num, long den) {
  if (den <= 0) {
    num = 0;
    den = 1;
  }
  // The whole length in units of 1/den inch, then split again.
  long long total = (12LL * feet + inches) * den + num;
  const bool negative = total < 0;
  // The sign comes off before the split, or every part would carry a minus. 4 feet 18 1/2 inches
  // is 133 halves: 5 feet, 13 halves over, so 6 inches and 1/2.
  total = std::llabs(total);
  const long long perFoot = 12LL * den;
  const long long ft = total / perFoot;
  const long long rest = total % perFoot;
  const long long in = rest / den;
  long long n = rest % den, d = den;
  const long long g = std::gcd(n, d);
  if (g > 1) {
    n /= g;
    d /= g;
  }
  std::string s = negative ? "-" : "";
  s.append(std::to_string(ft)).append("'-").append(std::to_string(in));
  if (n != 0) s.append(" ").append(std::to_string(n)).append("/").append(std::to_string(d));
  s.append("\"");
  return s;
}

std::string feetInches(double inches) {
  if (!std::isfinite(inches)) return "?";
  const long long sixteenths = std::llround(inches * 16);
  // Division and remainder keep the count's sign, so the three parts add up to it again: 66.5
  // gives 1064 sixteenths, passed on as 5, 6 and 8/16.
  return feetInches(static_cast<long>(sixteenths / (16 * 12)),
                    static_cast<long>((sixteenths % (16 * 12)) / 16),
                    static_cast<long>(sixteenths % 16), 16);
}

std::string degrees(double d) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", d);
  std::string s = text;
  if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
  return s + "\u00b0";
}

std::string cat(std::initializer_list<std::string_view> parts) {
  std::string s;
  for (std::string_view p : parts) s.append(p);
  return s;
}

std::size_t glyphCount(std::string_view utf8) {
  std::size_t n = 0;
  for (unsigned char c : utf8)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

std::string keepEnd(std::string_view utf8, std::size_t glyphs) {
  const std::size_t n = glyphCount(utf8);
  if (n <= glyphs) return std::string(utf8);
  const std::string_view dots = "...";
  if (glyphs <= dots.size()) return std::string(dots.substr(0, glyphs));
  // Past the first n - (glyphs - 3) characters, at a character's start.
  std::size_t drop = n - (glyphs - dots.size());
  std::size_t at = 0;
  while (at < utf8.size()) {
    // Only a byte that starts a character uses up `drop`: 10 characters into 8 skip 5 and keep 5.
    if ((static_cast<unsigned char>(utf8[at]) & 0xC0) != 0x80 && drop-- == 0) break;
    ++at;
  }
  return cat({dots, utf8.substr(at)});
}

}  // namespace takeoff::pdf
