// The sketches' own sine, cosine, tangent, arctangent and vector length:
// correctly rounded, judged against the true value worked out in long
// double, over the angles a sketch turns by and values between; the axes,
// the signs of zeros and the values out of range as the C library has them.

#include "pdf/layout/angles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace takeoff {
namespace {

constexpr long double kPiL = 3.141592653589793238462643383279502884L;
constexpr double kPi = 3.14159265358979323846;

// How far `got` is from the true value `want`, in units of the last place
// of the double nearest it.
long double ulps(double got, long double want) {
  const double w = static_cast<double>(want);
  const double step =
      std::nextafter(std::fabs(w), std::numeric_limits<double>::infinity()) - std::fabs(w);
  return std::fabs(static_cast<long double>(got) - want) / step;
}

// The arguments a sketch takes: whole, half and quarter degrees as the
// code turns them into radians, headings measured back, and odd values.
std::vector<double> angles() {
  std::vector<double> v;
  for (int q = -2880; q <= 2880; ++q) v.push_back(q / 4.0 * kPi / 180);
  for (int k = 1; k < 4000; ++k) v.push_back(k * 0.001237 - 2.4);
  return v;
}

void expectCorrectlyRounded(const char* what, const std::function<double(double)>& f,
                            const std::function<long double(long double)>& truth,
                            const std::vector<double>& xs) {
  int wrong = 0;
  for (const double x : xs) {
    const long double want = truth(x);
    if (want == 0) continue;
    // Correctly rounded: within half an ulp, but for a true value too near
    // a midpoint for long double to tell.
    const long double off = ulps(f(x), want);
    if (off > 0.5L + 1e-3L && ++wrong <= 5)
      ADD_FAILURE() << what << "(" << x << ") is " << off << " ulp off";
  }
  EXPECT_EQ(wrong, 0) << what;
}

TEST(SketchAngles, CorrectlyRoundedOverTheAnglesSketchesTurnBy) {
  const std::vector<double> xs = angles();
  expectCorrectlyRounded(
      "sine", pdf::sine, [](long double x) { return std::sin(x); }, xs);
  expectCorrectlyRounded(
      "cosine", pdf::cosine, [](long double x) { return std::cos(x); }, xs);
  std::vector<double> tans;
  for (const double x : xs)
    if (std::fabs(std::cos(static_cast<long double>(x))) > 1e-3L) tans.push_back(x);
  expectCorrectlyRounded(
      "tangent", pdf::tangent, [](long double x) { return std::tan(x); }, tans);
  std::vector<double> sines;
  for (int k = -1000; k <= 1000; ++k) sines.push_back(k / 1000.0);
  expectCorrectlyRounded(
      "arcSine", pdf::arcSine, [](long double s) { return std::asin(s); }, sines);
  expectCorrectlyRounded(
      "arcCosine", pdf::arcCosine, [](long double c) { return std::acos(c); }, sines);
  EXPECT_EQ(pdf::arcCosine(-1), kPi);
  EXPECT_EQ(pdf::arcCosine(0), kPi / 2);
  // A right angle's cosine is not zero: pi/2 as a double is short of it.
  EXPECT_EQ(pdf::cosine(90 * kPi / 180), 6.123233995736766e-17);
  EXPECT_EQ(pdf::sine(0.0), 0.0);
  EXPECT_TRUE(std::signbit(pdf::sine(-0.0)));
  EXPECT_TRUE(std::isnan(pdf::sine(std::numeric_limits<double>::infinity())));
  EXPECT_TRUE(std::isnan(pdf::arcSine(1.5)));
}

TEST(SketchAngles, ArcTangentInEveryQuadrant) {
  int wrong = 0;
  for (int i = -60; i <= 60; ++i)
    for (int j = -60; j <= 60; ++j) {
      const double y = i * 0.37, x = j * 0.53 - (j % 7 == 0 ? 0.0 : 0.02);
      if (x == 0 && y == 0) continue;
      const long double want = std::atan2(static_cast<long double>(y), static_cast<long double>(x));
      if (ulps(pdf::arcTangent2(y, x), want) > 0.5L + 1e-3L && ++wrong <= 5)
        ADD_FAILURE() << "arcTangent2(" << y << ", " << x << ")";
    }
  EXPECT_EQ(wrong, 0);
  // The axes and the diagonals, and zeros' signs as atan2 gives them.
  struct Case {
    double y, x, want;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {0.0, 1, 0.0},
      {-0.0, 1, -0.0},
      {0.0, -1, kPi},
      {-0.0, -1, -kPi},
      {2, 0.0, kPi / 2},
      {-2, -0.0, -kPi / 2},
      {1, 1, kPi / 4},
      {-3, -3, -3 * kPi / 4},
      {0.0, -0.0, kPi},
      {-0.0, 0.0, -0.0},
      {1, inf, 0.0},
      {inf, inf, kPi / 4},
      {-inf, -inf, -3 * kPi / 4},
  };
  for (const Case& c : cases) {
    const double got = pdf::arcTangent2(c.y, c.x);
    EXPECT_EQ(got, c.want) << c.y << ' ' << c.x;
    EXPECT_EQ(std::signbit(got), std::signbit(c.want)) << c.y << ' ' << c.x;
  }
}

TEST(SketchAngles, HypotenuseRoundedOnceAndNeverOverflowing) {
  EXPECT_EQ(pdf::hypotenuse(3, 4), 5);
  EXPECT_EQ(pdf::hypotenuse(-5, 12), 13);
  EXPECT_EQ(pdf::hypotenuse(0, -7), 7);
  EXPECT_EQ(pdf::hypotenuse(0, 0), 0);
  EXPECT_EQ(pdf::hypotenuse(3e300, 4e300), 5e300);
  EXPECT_EQ(pdf::hypotenuse(3e-310, 4e-310), 5e-310);
  EXPECT_TRUE(std::isinf(pdf::hypotenuse(-std::numeric_limits<double>::infinity(), std::nan(""))));
  int wrong = 0;
  for (int i = 1; i < 300; ++i) {
    const double x = i * 0.731, y = 1.0 / i;
    const long double want =
        std::sqrt(static_cast<long double>(x) * x + static_cast<long double>(y) * y);
    if (ulps(pdf::hypotenuse(x, y), want) > 0.5L + 1e-3L) ++wrong;
  }
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace takeoff
