#include "bars/bar_types.h"

#include <cassert>
#include <cmath>

#include "bars/bar_tables.h"
#include "bars/cards.h"
#include "bars/chkdim.h"
#include "bars/par.h"

namespace takeoff::bars {
namespace {

// Every value of a formula is a single. A formula is evaluated in double and
// rounded once, when its result is stored; square roots, arctangents and PAR
// values are singles of single arguments before they enter a sum.

// Rounds to single precision; the value is carried on in a double.
double single(double x) { return static_cast<float>(x); }

// The correctly rounded single results of single arguments (the C library's
// atanf is one unit off for some).
double ssqrt(double x) { return single(std::sqrt(single(x))); }
double satan(double x) { return single(std::atan(single(x))); }

// sqrt(a² + b²), the root of the single sum of squares.
double root(double a, double b) { return ssqrt(a * a + b * b); }

double par(double S, double H) { return PAR(static_cast<float>(S), static_cast<float>(H)); }

// The record's values under the names the formulas give them.
struct Terms {
  double D1, D2, D3, D4, D5, D6, D7, D8;
  double H1, H2;
  double N, ANGLE, COSANG;

  explicit Terms(const BarRecord& b)
      : D1(b.DIM[0]),
        D2(b.DIM[1]),
        D3(b.DIM[2]),
        D4(b.DIM[3]),
        D5(b.DIM[4]),
        D6(b.DIM[5]),
        D7(b.DIM7),
        D8(b.DIM8),
        H1(b.HKEXT1),
        H2(b.HKEXT2),
        N(b.N),
        ANGLE(b.ANGLE),
        COSANG(b.COSANG) {}
};

// Stores L as BARLEN, its one rounding to single precision.
BarFault store(BarRecord& b, double L) {
  b.BARLEN = static_cast<float>(L);
  return BarFault::None;
}

// Measures into BARLEN after the type's checks passed; types 1 and 12 have
// no formula, and a check total not met refuses the card.
using Length = BarFault (*)(BarRecord&);

// Indexed by the first type number of each formula; the rows of kBarTypes
// give the formulas as text.
constexpr std::array<Length, 60> kLengths = [] {
  std::array<Length, 60> L{};
  L[1] = [](BarRecord&) { return BarFault::LengthNotGiven; };
  L[2] = [](BarRecord& b) {
    const Terms t(b);
    return store(b, t.D1 + t.D2 + t.D3);
  };
  L[3] = [](BarRecord& b) {
    const Terms t(b);
    return store(b, t.D1 + t.D2);
  };
  L[6] = [](BarRecord& b) {
    const Terms t(b);
    return store(b, t.D1 + t.D2 + t.D3 + t.D4);
  };
  L[9] = [](BarRecord& b) {
    const Terms t(b);
    return store(b, t.D1 + t.H1);
  };
  L[10] = [](BarRecord& b) {
    const Terms t(b);
    return store(b, t.D1 + t.H1 + t.H2);
  };
  L[11] = [](BarRecord& b) {
    const Terms t(b);
    return store(b, t.D1 + t.D3 + DEGRAD * t.D2 * (180 - t.ANGLE));
  };
  L[13] = [](BarRecord& b) {
    // A chord longer than the diameter has no root, and a blank chord and
    // radius make 0 / 0; the length is then not a number and rejected when
    // rounded. A chord equal to the diameter takes arctan(+inf), a half circle.
    const Terms t(b);
    const double HC = single(0.5 * t.D1);
    const double DC = ssqrt(t.D2 * t.D2 - HC * HC);
    return store(b, 2 * t.D2 * satan(HC / DC));
  };
  L[14] = [](BarRecord& b) {
    const Terms t(b);
    return store(b, t.D1 + t.D2 + t.D3 + t.D4 + t.D5);
  };
  L[15] = [](BarRecord& b) {
    const Terms t(b);
    return store(b, t.D1 + t.D3 + t.D5 + t.D6 + 2 * root(t.D2, t.D4) + t.H1);
  };
  L[16] = [](BarRecord& b) {
    const Terms t(b);
    return store(b, t.D1 + t.D4 + t.D5 + 2 * root(t.D2, t.D3) + t.H1 + t.H2);
  };
  L[17] = [](BarRecord& b) {
    const Terms t(b);
    return store(b, t.D1 + t.D3 + DEGRAD * t.D2 * (180 - t.ANGLE) + t.H2);
  };
  L[18] = [](BarRecord& b) {
    const Terms t(b);
    return store(b, t.D1 + t.D3 + t.D5 + DEGRAD * (t.D2 * (180 - t.ANGLE) + (180 - t.N) * t.D4));
  };
  L[19] = [](BarRecord& b) {
    const Terms t(b);
    return store(b, t.D1 + t.D2 + t.D3 + t.D4 * PIM2);
  };
  L[20] = [](BarRecord& b) {
    const Terms t(b);
    return store(b, t.D1 + t.D2 + t.H1 + t.H2);
  };
  L[21] = [](BarRecord& b) {
    const Terms t(b);
    return store(b, t.D1 + t.D2 + t.H1);
  };
  L[22] = [](BarRecord& b) {
    const Terms t(b);
    return store(b, t.D1 + t.D2 + root(t.D3, t.D4) + t.H2);
  };
  L[25] = [](BarRecord& b) {
    const Terms t(b);
    return store(b, 2 * (t.D1 + t.D2) + t.H1 + t.H2);
  };
  L[26] = [](BarRecord& b) {
    const Terms t(b);
    return store(b, 2 * (t.D1 + t.D2 + t.D3));
  };
  L[27] = [](BarRecord& b) {
    const Terms t(b);
    return store(b, 2 * (PI * t.D2 + t.D1) + t.D3);
  };
  L[29] = [](BarRecord& b) {
    const Terms t(b);
    return store(b, PI * t.D2 + t.D1 + t.D3);
  };
  L[30] = [](BarRecord& b) {
    const Terms t(b);
    return store(b, t.D1 + t.D2 + t.D3 + t.H1 + t.H2);
  };
  L[33] = [](BarRecord& b) {
    const Terms t(b);
    return store(b, (double{PI} + PI) * t.D2 + t.D1);
  };
  L[34] = [](BarRecord& b) {
    const Terms t(b);
    return store(b, t.D1 + t.D3 + root(t.D2, t.D4) + t.H1);
  };
  L[35] = [](BarRecord& b) {
    const Terms t(b);
    return store(b, root(t.D1, t.D5) + root(t.D2, t.D4) + root(t.D3, t.D6) + t.H1 + t.H2);
  };
  L[36] = [](BarRecord& b) {
    const Terms t(b);
    return store(b, root(t.D1, t.D6) + root(t.D2, t.D5) + root(t.D3, t.D4) + t.D7);
  };
  L[38] = [](BarRecord& b) {
    const Terms t(b);
    return store(b, t.D1 + t.D2 + t.D4 + root(t.D2, t.D3) + t.H1 + t.H2);
  };
  L[39] = [](BarRecord& b) {
    const Terms t(b);
    return store(b, 2 * t.D1 + 4 * t.D2 + t.D3 + t.H1 + t.H2);
  };
  // The check totals are formed in double from the singles and must be
  // exactly zero: thirds or ninths of an inch that round apart are refused.
  L[42] = [](BarRecord& b) {
    const Terms t(b);
    const double T = single(t.D4 + t.D5 + t.D2 * (t.N - 2) + t.D3 * (t.N - 1));
    const double U = single(t.D1 * (2 * t.N - 2));
    if (t.D6 - T - U != 0) return BarFault::ErroneousDimension;
    return store(b, U / t.COSANG + T + t.D7 + t.D8);
  };
  L[43] = [](BarRecord& b) {
    const Terms t(b);
    const double T = single(2 * t.D4 + t.D2 * (t.N - 2) + t.D3 * (t.N - 1));
    const double V = single(2 * t.N - 2);
    if (t.D6 - T - V * t.D1 != 0) return BarFault::ErroneousDimension;
    return store(b, T + t.D7 + t.D8 + V * root(t.D1, t.D5));
  };
  L[44] = [](BarRecord& b) {
    const Terms t(b);
    const double T = single(t.D4 + t.D5 + (t.D2 + t.D3) * (t.N - 1));
    const double U = single(t.D1 * (2 * t.N - 1));
    if (t.D6 - T - U != 0) return BarFault::ErroneousDimension;
    return store(b, U / t.COSANG + T + t.D7);
  };
  L[45] = [](BarRecord& b) {
    // A blank pitch divides by zero; the length is rejected when rounded.
    const Terms t(b);
    const double R = single(PI * t.D3);
    const double S = root(R, t.D2);
    return store(b, t.D1 * S / t.D2 + PI * t.N * t.D3);
  };
  L[46] = [](BarRecord& b) {
    const Terms t(b);
    return store(b, t.D1 + t.D2 + t.D3 + root(t.D4, t.D5));
  };
  L[47] = [](BarRecord& b) {
    const Terms t(b);
    return store(b, t.D1 + t.D3 + t.D4 + t.D6 + root(t.D2, t.D5));
  };
  L[48] = [](BarRecord& b) {
    const Terms t(b);
    return store(b, t.D1 + t.D2 + t.D3 + t.D4 + t.D5 + t.D6 + t.D7);
  };
  L[49] = [](BarRecord& b) {
    const Terms t(b);
    return store(b, t.D1 + t.D2 + t.D3 + t.D4 + t.D5 + t.D6 + t.H1 + t.H2);
  };
  L[50] = [](BarRecord& b) {
    const Terms t(b);
    return store(b, t.D1 + t.D3 + t.D5 + t.D6 + root(t.D2, t.D4) + t.H1 + t.H2);
  };
  L[51] = [](BarRecord& b) {
    const Terms t(b);
    return store(b, t.D1 + t.D3 + t.D4 + t.D5 + HALFPI * t.D2 + t.H1 + t.H2);
  };
  L[52] = [](BarRecord& b) {
    const Terms t(b);
    const double P = single((t.D2 - t.D3) * 0.5);
    const double Q = single((t.D1 - t.D2) * 0.5);
    return store(b, HALFPI * t.D3 + 2 * (root(t.D7, P) + root(t.D6, Q) + root(t.D4, t.D8) + t.D5));
  };
  L[53] = [](BarRecord& b) {
    const Terms t(b);
    return store(b, t.D1 + par(t.D2, t.D3) + t.H1 + t.H2);
  };
  L[54] = [](BarRecord& b) {
    const Terms t(b);
    return store(b, par(t.D2, t.D3) + par(t.D1, t.D4) + t.H1 + t.H2);
  };
  L[55] = [](BarRecord& b) {
    const Terms t(b);
    return store(b, t.D5 + t.D6 + t.D7 + par(t.D2, t.D3) + par(t.D1, t.D4));
  };
  L[56] = [](BarRecord& b) {
    const Terms t(b);
    return store(b, t.D5 + par(t.D2, t.D3) + par(t.D1, t.D4) + t.H1 + t.H2);
  };
  L[57] = [](BarRecord& b) {
    const Terms t(b);
    const double P1 = par(t.D2 / 2, t.D3);
    return store(b, t.D7 + t.D8 + 2 * P1 + par(t.D1, t.D4) + par(t.D5, t.D6) + t.H1 + t.H2);
  };
  L[58] = [](BarRecord& b) {
    const Terms t(b);
    const double P1 = par(t.D2 / 2, t.D3);
    return store(b, 2 * t.D7 + t.D8 + 4 * P1 + par(t.D1, t.D4) + par(t.D5, t.D6) + t.H1 + t.H2);
  };
  L[59] = [](BarRecord& b) {
    const Terms t(b);
    return store(b, t.D1 + t.D4 + t.D7 + t.D6 + root(t.D2, t.D8) + root(t.D3, t.D5) + t.H1 + t.H2);
  };
  return L;
}();

// The table and the formulas agree: every type is measured by a formula of
// its own or by that of a lower type with the same text and checks.
constexpr bool tableMatchesFormulas() {
  for (std::size_t i = 0; i < kBarTypes.size(); ++i) {
    const BarTypeInfo& row = kBarTypes[i];
    if (row.type != static_cast<int>(i) + 1) return false;
    const BarTypeInfo& as = barType(row.measuredAs);
    if (as.measuredAs != as.type || as.type > row.type) return false;
    if (as.formula != row.formula || as.run != row.run) return false;
    if ((kLengths[row.type] != nullptr) != (row.measuredAs == row.type)) return false;
    for (const BarTypeInfo& other : kBarTypes)
      if (other.measuredAs == other.type && other.type != as.type && other.formula == row.formula)
        return false;
  }
  return kLengths[0] == nullptr;
}
static_assert(tableMatchesFormulas());

using Card = BarCard;

constexpr records::Columns field(std::size_t k) { return records::cardColumns(Card::format, k); }
// Dimension i (1 to 6): its group's feet, inches and fraction.
constexpr records::Columns dimension(std::size_t i) {
  return records::cardColumns(Card::format, Card::feet(i - 1), Card::denominator(i - 1));
}

constexpr BarVerdict refuse(BarFault fault, records::Columns columns) { return {fault, columns}; }

BarVerdict hooks(HookEnd failed) {
  if (failed == HookEnd::None) return {};
  return refuse(BarFault::Hook, field(failed == HookEnd::First ? Card::Hook1 : Card::Hook2));
}

// The parabola of dimensions i and j: the first of them not positive.
BarVerdict parabola(const BarRecord& b, std::size_t i, std::size_t j) {
  const float run = b.DIM[i - 1], rise = b.DIM[j - 1];
  if (checkPositive(run, rise)) return {};
  return refuse(BarFault::Parabola, dimension(run > 0.0f ? j : i));
}

// Runs the type's checks in order; the first failing one refuses the card.
BarVerdict runChecks(Checks checks, BarRecord& b) {
  switch (checks) {
    case Checks::None:
      return {};
    case Checks::Hk1:
      return checkHook1(b) ? BarVerdict{} : refuse(BarFault::Hook, field(Card::Hook1));
    case Checks::Hk2:
      return checkHook2(b) ? BarVerdict{} : refuse(BarFault::Hook, field(Card::Hook2));
    case Checks::Hks:
      return hooks(checkHooks(b));
    case Checks::Ang:
      switch (checkAngle(b)) {
        case AngleCheck::Valid:
          return {};
        case AngleCheck::IllegalAngle:
          return refuse(BarFault::Angle, field(Card::Angle));
        case AngleCheck::NBelowTwo:
          return refuse(BarFault::NBelowTwo, field(Card::N));
      }
      return {};
    case Checks::N:
      return checkN(b) ? BarVerdict{} : refuse(BarFault::NBelowTwo, field(Card::N));
    case Checks::HksPos23:
      if (BarVerdict v = hooks(checkHooks(b)); !v.passed()) return v;
      return parabola(b, 2, 3);
    case Checks::HksPos23Pos14:
      if (BarVerdict v = hooks(checkHooks(b)); !v.passed()) return v;
      if (BarVerdict v = parabola(b, 2, 3); !v.passed()) return v;
      return parabola(b, 1, 4);
    case Checks::Pos23Pos14:
      if (BarVerdict v = parabola(b, 2, 3); !v.passed()) return v;
      return parabola(b, 1, 4);
    case Checks::HksPos23Pos14Pos56:
      if (BarVerdict v = hooks(checkHooks(b)); !v.passed()) return v;
      if (BarVerdict v = parabola(b, 2, 3); !v.passed()) return v;
      if (BarVerdict v = parabola(b, 1, 4); !v.passed()) return v;
      return parabola(b, 5, 6);
  }
  return {};
}

// Types 42, 43 and 44 carry a check total in dimension 6; an erroneous
// dimension of any other type is laid to its bar type.
constexpr bool hasCheckTotal(std::int32_t type) { return type >= 42 && type <= 44; }

}  // namespace

bool roundBarLength(BarRecord& bar) {
  const float half = static_cast<float>(double{bar.BARLEN} + 0.5);
  // Truncation is defined only for values inside the 32-bit range.
  if (!std::isfinite(half) || half < -2147483648.0f || half >= 2147483648.0f) return false;
  const auto total = static_cast<std::int32_t>(half);
  bar.BARLEN = static_cast<float>(total);
  bar.LENFT = total / 12;
  bar.LENIN = total - 12 * bar.LENFT;
  return true;
}

BarVerdict measureBarType(BarRecord& bar) {
  // Blank is like types 1 and 12: the length must be given.
  if (bar.ITYPE < 1) return refuse(BarFault::LengthNotGiven, field(Card::Type));
  if (bar.ITYPE > 59) return refuse(BarFault::Type, field(Card::Type));
  const BarTypeInfo& info = barType(bar.ITYPE);
  if (BarVerdict v = runChecks(info.run, bar); !v.passed()) return v;
  assert(static_cast<std::size_t>(info.measuredAs) < kLengths.size() &&
         kLengths[info.measuredAs] != nullptr);
  BarFault fault = kLengths[info.measuredAs](bar);
  if (fault == BarFault::None && !roundBarLength(bar)) fault = BarFault::ErroneousDimension;
  if (fault == BarFault::None) return {};
  if (fault == BarFault::ErroneousDimension && hasCheckTotal(bar.ITYPE))
    return refuse(fault, dimension(6));
  return refuse(fault, field(Card::Type));
}

}  // namespace takeoff::bars
