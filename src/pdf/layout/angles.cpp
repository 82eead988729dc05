#include "pdf/layout/angles.h"

#include <cmath>
#include <limits>

namespace takeoff::pdf {

namespace {

// A value as the sum of two doubles, the second below the first's last
// bit: about 106 bits.
struct Wide {
  double hi = 0;
  double lo = 0;
};

Wide sumOf(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

Wide quickSum(double a, double b) {  // |a| >= |b|
  const double s = a + b;
  return {s, b - (s - a)};
}

// a * b exactly, by Dekker's halves.
Wide productOf(double a, double b) {
  constexpr double kSplit = 134217729.0;  // 2^27 + 1
  const double p = a * b;
  const double ca = kSplit * a, cb = kSplit * b;
  const double ah = ca - (ca - a), al = a - ah;
  const double bh = cb - (cb - b), bl = b - bh;
  return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

Wide operator+(Wide a, Wide b) {
  const Wide s = sumOf(a.hi, b.hi);
  return quickSum(s.hi, s.lo + a.lo + b.lo);
}

Wide operator-(Wide a) { return {-a.hi, -a.lo}; }

Wide operator*(Wide a, Wide b) {
  const Wide p = productOf(a.hi, b.hi);
  return quickSum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

Wide operator/(Wide a, Wide b) {
  const double q = a.hi / b.hi;
  // The remainder a - q b, then its quotient.
  const Wide r = a + -(Wide{q, 0} * b);
  return quickSum(q, r.hi / b.hi);
}

double rounded(Wide a) { return a.hi + a.lo; }

constexpr Wide kHalfPi{1.5707963267948966, 6.123233995736766e-17};
constexpr Wide kQuarterPi{0.7853981633974483, 3.061616997868383e-17};
constexpr Wide kPi{3.141592653589793, 1.2246467991473532e-16};
// pi/2 in parts of 33 bits, whose multiples by a quadrant count are exact.
constexpr double kHalfPiParts[] = {1.5707963267341256, 6.077100506303966e-11,
                                   2.0222662487111665e-21, 8.4784276603689e-32};

// The series' first terms in full, the rest as doubles: (-1)^k / (2k+1)!
// and (-1)^k / (2k)!.
constexpr Wide kSinTerms[] = {{1.0, 0.0},
                              {-0.16666666666666666, -9.25185853854297e-18},
                              {0.008333333333333333, 1.1564823173178714e-19},
                              {-0.0001984126984126984, -1.7209558293420705e-22}};
constexpr double kSinRest[] = {2.7557319223985893e-06, -2.505210838544172e-08,
                               1.6059043836821613e-10, -7.647163731819816e-13,
                               2.8114572543455206e-15, -8.22063524662433e-18};
constexpr Wide kCosTerms[] = {{1.0, 0.0},
                              {-0.5, 0.0},
                              {0.041666666666666664, 2.3129646346357427e-18},
                              {-0.001388888888888889, 5.300543954373577e-20}};
constexpr double kCosRest[] = {2.48015873015873e-05,  -2.755731922398589e-07,
                               2.08767569878681e-09,  -1.1470745597729725e-11,
                               4.779477332387385e-14, -1.5619206968586225e-16};

// sum of terms[k] z^k, the first four in full.
template <std::size_t N>
Wide series(const Wide (&terms)[4], const double (&rest)[N], Wide z) {
  double tail = 0;
  for (std::size_t k = N; k-- > 0;) tail = rest[k] + z.hi * tail;
  Wide acc{tail, 0};
  for (std::size_t k = 4; k-- > 0;) acc = acc * z + terms[k];
  return acc;
}

// x less the nearest multiple of pi/2, and which multiple (mod 4).
struct Reduced {
  Wide r;
  int quadrant;
};
Reduced reduce(double x) {
  if (std::fabs(x) <= kQuarterPi.hi) return {{x, 0}, 0};
  const double k = std::floor(x * 0.6366197723675814 + 0.5);
  // Exact while k stays below 2^20 (a turn of a million quarter turns).
  Wide r = sumOf(x - k * kHalfPiParts[0], -(k * kHalfPiParts[1]));
  r = r + Wide{-(k * kHalfPiParts[2]), 0};
  r = r + Wide{-(k * kHalfPiParts[3]), 0};
  const int q = static_cast<int>(std::fmod(k, 4.0));
  return {r, (q + 4) % 4};
}

Wide sinOf(Wide r) { return r * series(kSinTerms, kSinRest, r * r); }
Wide cosOf(Wide r) { return series(kCosTerms, kCosRest, r * r); }

// The sine and cosine of x, in full.
struct Both {
  Wide sin, cos;
};
Both both(double x) {
  const Reduced d = reduce(x);
  const Wide s = sinOf(d.r), c = cosOf(d.r);
  switch (d.quadrant) {
    case 0:
      return {s, c};
    case 1:
      return {c, -s};
    case 2:
      return {-s, -c};
    default:
      return {-c, s};
  }
}

constexpr Wide kAtanTerms[] = {{1.0, 0.0},
                               {-0.3333333333333333, -1.850371707708594e-17},
                               {0.2, -1.1102230246251566e-17},
                               {-0.14285714285714285, -7.93016446160826e-18}};
constexpr double kTanEighthPi = 0.41421356237309503;

// The arctangent of 0 <= t <= 1: above tan(pi/8) as pi/4 + atan((t-1)/(t+1)).
Wide atanUnit(Wide t) {
  Wide base{0, 0};
  if (t.hi > kTanEighthPi) {
    base = kQuarterPi;
    t = (t + Wide{-1, 0}) / (t + Wide{1, 0});
  }
  // (-1)^k / (2k+1) for k from 4, enough terms for |t| <= tan(pi/8).
  double rest[20];
  for (int k = 0; k < 20; ++k) rest[k] = ((k % 2 == 0) ? 1.0 : -1.0) / (2 * (k + 4) + 1);
  const Wide z = t * t;
  double tail = 0;
  for (int k = 20; k-- > 0;) tail = rest[k] + z.hi * tail;
  Wide acc{tail, 0};
  for (std::size_t k = 4; k-- > 0;) acc = acc * z + kAtanTerms[k];
  return base + t * acc;
}

// atan2 of two wide values (neither NaN, not both zero).
double atan2Of(Wide y, Wide x, bool yNegative, bool xNegative) {
  const Wide ay = y.hi < 0 ? -y : y, ax = x.hi < 0 ? -x : x;
  Wide a;
  if (ay.hi == 0) {
    a = {0, 0};
  } else if (ax.hi == 0) {
    a = kHalfPi;
  } else if (ay.hi <= ax.hi) {
    a = atanUnit(ay / ax);
  } else {
    a = kHalfPi + -atanUnit(ax / ay);
  }
  if (xNegative) a = kPi + -a;
  const double v = rounded(a);
  return yNegative ? -v : v;
}

}  // namespace

double sine(double x) {
  if (!std::isfinite(x)) return x - x;
  if (x == 0) return x;
  return rounded(both(x).sin);
}

double cosine(double x) {
  if (!std::isfinite(x)) return x - x;
  return rounded(both(x).cos);
}

double tangent(double x) {
  if (!std::isfinite(x)) return x - x;
  if (x == 0) return x;
  const Both b = both(x);
  return rounded(b.sin / b.cos);
}

double arcTangent2(double y, double x) {
  if (std::isnan(x) || std::isnan(y)) return x + y;
  if (std::isinf(x) || std::isinf(y)) {
    // The limits, as atan2 has them.
    const double ax = std::isinf(x) ? (x > 0 ? 1 : -1) : 0,
                 ay = std::isinf(y) ? (y > 0 ? 1 : -1) : 0;
    return arcTangent2(std::isinf(y) ? ay : std::copysign(0.0, y),
                       std::isinf(x) ? ax : std::copysign(0.0, x));
  }
  if (x == 0 && y == 0) return std::signbit(x) ? std::copysign(kPi.hi, y) : y;
  return atan2Of({y, 0}, {x, 0}, std::signbit(y), std::signbit(x));
}

// sqrt(1 - a^2) in full, 0 <= a <= 1: 1 - a^2 exactly enough, its root
// and the root's remainder.
Wide coSide(double a) {
  const Wide w = Wide{1, 0} + -productOf(a, a);
  const double root = std::sqrt(w.hi);
  if (root == 0) return {0, 0};
  return quickSum(root, rounded(w + -productOf(root, root)) / (2 * root));
}

double arcSine(double s) {
  if (!(std::fabs(s) <= 1)) return std::numeric_limits<double>::quiet_NaN();
  if (s == 0) return s;
  const double a = std::fabs(s);
  return atan2Of({a, 0}, coSide(a), std::signbit(s), false);
}

double arcCosine(double c) {
  if (!(std::fabs(c) <= 1)) return std::numeric_limits<double>::quiet_NaN();
  if (c == 1) return 0;
  return atan2Of(coSide(std::fabs(c)), {std::fabs(c), 0}, false, c < 0);
}

double hypotenuse(double x, double y) {
  double a = std::fabs(x), b = std::fabs(y);
  if (std::isinf(a) || std::isinf(b)) return std::numeric_limits<double>::infinity();
  if (std::isnan(a) || std::isnan(b)) return x + y;
  if (a < b) std::swap(a, b);
  if (a == 0) return 0;
  // Scaled by a power of two (exact) where the squares would leave the
  // doubles' range.
  double scale = 1;
  if (a > 0x1p500)
    scale = 0x1p-600;
  else if (b < 0x1p-500)
    scale = 0x1p600;
  if (b * scale == 0) return a;
  a *= scale;
  b *= scale;
  const Wide s = productOf(a, a) + productOf(b, b);
  const double r = std::sqrt(s.hi);
  const Wide rest = s + -productOf(r, r);
  return (r + rounded(rest) / (2 * r)) / scale;
}

}  // namespace takeoff::pdf
