// The C library's digits, which the WebAssembly build writes with, are the
// digits std::to_chars gives: fixed decimals and the shortest form alike.

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "records/text/real_digits.h"

namespace takeoff {
namespace {

float fromBits(std::uint32_t b) {
  float f;
  std::memcpy(&f, &b, sizeof f);
  return f;
}

std::string shortestText(const records::ShortestDigits& s) {
  std::string t = s.negative ? "-" : "";
  t += s.digits[0];
  if (s.count > 1) t += '.' + std::string(s.digits + 1, s.digits + s.count);
  char e[8];
  std::snprintf(e, sizeof e, "e%+03d", s.exponent);
  return t + e;
}

std::string toCharsShortest(float v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  return std::string(buf, r.ptr);
}

std::string toCharsFixed(double v, int d) {
  char buf[512];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, d);
  return r.ec == std::errc{} ? std::string(buf, r.ptr) : "<too long>";
}

std::string portableFixed(double v, int d) {
  char buf[512];
  const char* end = records::portable::fixedDigits(buf, buf + sizeof buf, v, d);
  return end ? std::string(buf, static_cast<std::size_t>(end - buf)) : "<too long>";
}

// Singles where the shortest form is easy to get wrong: powers of two (the
// singles below lie closer than those above), the ends of the range,
// subnormals, and values a takeoff prints.
std::vector<float> hardSingles() {
  std::vector<float> v = {0.1f,
                          0.2f,
                          0.3f,
                          1.0f / 3,
                          2.0f / 3,
                          451.8f,
                          12.5f,
                          1e-10f,
                          9.999999e9f,
                          16777216.0f,
                          16777217.0f,
                          3.4028235e38f,
                          std::numeric_limits<float>::min(),
                          std::numeric_limits<float>::denorm_min(),
                          1.17549421e-38f,
                          7.038531e-26f,
                          2.3509887e-38f};
  for (int e = -149; e <= 127; ++e) {
    const float p = std::ldexp(1.0f, e);
    v.push_back(p);
    v.push_back(std::nextafter(p, 0.0f));
    v.push_back(std::nextafter(p, std::numeric_limits<float>::infinity()));
  }
  return v;
}

TEST(RealDigits, PortableShortestIsToCharsShortest) {
  std::vector<float> values = hardSingles();
  std::mt19937 random(20261220);
  for (int k = 0; k < 50000; ++k) {
    const float f = fromBits(static_cast<std::uint32_t>(random()));
    if (std::isfinite(f) && f != 0) values.push_back(f);
  }
  // Decimals as cards carry them: hundredths and sixteenths of an inch.
  for (int k = 1; k < 20000; ++k) {
    values.push_back(static_cast<float>(k) / 100);
    values.push_back(static_cast<float>(k) / 16 + 0.01f);
  }
  int wrong = 0;
  for (const float f : values) {
    for (const float g : {f, -f}) {
      const std::string want = toCharsShortest(g);
      const std::string got = shortestText(records::portable::shortestDigits(g));
      if (got != want && ++wrong <= 10) ADD_FAILURE() << want << " written as " << got;
      EXPECT_EQ(shortestText(records::shortestDigits(g)), want);
    }
  }
  EXPECT_EQ(wrong, 0);
}

// The lengths and weights of a deck, from a thousandth to 2^24, take a
// path of their own; every single there was checked once against
// std::to_chars, and here one in 97 of them, and every single near the
// ends of that range and near each power of two and of ten in it.
TEST(RealDigits, ShortestOfADecksValuesIsToCharsShortest) {
  std::vector<float> values;
  const std::uint32_t first = records::bitsOf(0.0009f);
  const std::uint32_t last = records::bitsOf(0x1p24f) + 64;
  for (std::uint32_t b = first; b < last; b += 97) values.push_back(fromBits(b));
  std::vector<float> edges = {1e-3f, 0x1p24f};
  for (int e = -10; e <= 24; ++e) edges.push_back(std::ldexp(1.0f, e));
  for (float p = 1e-3f; p < 2e7f; p *= 10) edges.push_back(p);
  for (const float edge : edges) {
    const std::uint32_t b = records::bitsOf(edge);
    for (std::uint32_t k = b - 300; k <= b + 300; ++k) values.push_back(fromBits(k));
  }
  int wrong = 0;
  for (const float f : values)
    for (const float g : {f, -f}) {
      const std::string want = toCharsShortest(g);
      const std::string got = shortestText(records::shortestDigits(g));
      if (got != want && ++wrong <= 10) ADD_FAILURE() << want << " written as " << got;
    }
  EXPECT_EQ(wrong, 0);
}

TEST(RealDigits, PortableFixedIsToCharsFixed) {
  std::vector<float> values = hardSingles();
  // Exact ties of the last decimal kept: halves, quarters, eighths.
  for (int k = -40; k <= 40; ++k) values.push_back(static_cast<float>(k) / 8);
  std::mt19937 random(1977);
  for (int k = 0; k < 20000; ++k) {
    const float f = fromBits(static_cast<std::uint32_t>(random()));
    if (std::isfinite(f)) values.push_back(f);
  }
  for (const float f : values)
    for (const int d : {0, 1, 2, 3, 5, 9}) {
      const double v = static_cast<double>(f);
      ASSERT_EQ(portableFixed(v, d), toCharsFixed(v, d)) << v << " to " << d << " decimals";
    }
  // 0.125 to two decimals is a tie: to even.
  EXPECT_EQ(portableFixed(0.125, 2), "0.12");
  EXPECT_EQ(portableFixed(0.375, 2), "0.38");
  EXPECT_EQ(portableFixed(-2.5, 0), "-2");
  // A text that does not fit is refused.
  char small[4];
  EXPECT_EQ(records::portable::fixedDigits(small, small + sizeof small, 1234.5, 1), nullptr);
}

}  // namespace
}  // namespace takeoff
