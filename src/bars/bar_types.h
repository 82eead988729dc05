// The bar types 1 to 59: which checks each runs and how its length is
// measured, and the dispatch that measures a decoded bar record by its type.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "bars/bar_fault.h"
#include "bars/bar_record.h"

namespace takeoff::bars {

// The checks a type runs before its formula, in the order they run.
enum class Checks : std::uint8_t {
  None,
  Hk1,                 // CHKHK1
  Hk2,                 // CHKHK2
  Hks,                 // CHKHKS
  Ang,                 // CHKANG
  N,                   // CHKN
  HksPos23,            // CHKHKS, CHKPOS(D2, D3)
  HksPos23Pos14,       // ... and CHKPOS(D1, D4)
  Pos23Pos14,          // CHKPOS(D2, D3), CHKPOS(D1, D4)
  HksPos23Pos14Pos56,  // CHKHKS and the three parabolas
};

constexpr std::string_view checksText(Checks c) {
  switch (c) {
    case Checks::None:
      return "none";
    case Checks::Hk1:
      return "CHKHK1";
    case Checks::Hk2:
      return "CHKHK2";
    case Checks::Hks:
      return "CHKHKS";
    case Checks::Ang:
      return "CHKANG";
    case Checks::N:
      return "CHKN";
    case Checks::HksPos23:
      return "CHKHKS; CHKPOS(D2, D3)";
    case Checks::HksPos23Pos14:
      return "CHKHKS; CHKPOS(D2, D3); CHKPOS(D1, D4)";
    case Checks::Pos23Pos14:
      return "CHKPOS(D2, D3); CHKPOS(D1, D4)";
    case Checks::HksPos23Pos14Pos56:
      return "CHKHKS; CHKPOS(D2, D3); CHKPOS(D1, D4); CHKPOS(D5, D6)";
  }
  return "";
}

// One bar type as the type tables describe it. In the formulas D1 to D6 are
// DIM(1) to DIM(6), D7 and D8 are DIM7 and DIM8, H1 and H2 the hook
// extensions, all in inches; L is the length in inches.
struct BarTypeInfo {
  int type;
  std::string_view checks;   // the checks, in order, before the formula
  std::string_view formula;  // the length L
  int measuredAs;            // lowest type number measured by the same formula
  Checks run;                // what `checks` names, as the dispatch runs it

  constexpr BarTypeInfo(int type, Checks run, std::string_view formula, int measuredAs = 0)
      : type(type),
        checks(checksText(run)),
        formula(formula),
        measuredAs(measuredAs == 0 ? type : measuredAs),
        run(run) {}
};

// Numbers that share a formula are distinct shapes measured alike; each
// must be accepted on its own.
inline constexpr std::array<BarTypeInfo, 59> kBarTypes = {{
    {1, Checks::None, "ERROR 7"},
    {2, Checks::None, "D1 + D2 + D3"},
    {3, Checks::None, "D1 + D2"},
    {4, Checks::None, "D1 + D2", 3},
    {5, Checks::None, "D1 + D2", 3},
    {6, Checks::None, "D1 + D2 + D3 + D4"},
    {7, Checks::None, "D1 + D2 + D3", 2},
    {8, Checks::None, "D1 + D2 + D3", 2},
    {9, Checks::Hk1, "D1 + H1"},
    {10, Checks::Hks, "D1 + H1 + H2"},
    {11, Checks::None, "D1 + D3 + DEGRAD x D2 x (180 - ANGLE)"},
    {12, Checks::None, "ERROR 7", 1},
    {13, Checks::None, "HC = 0.5 x D1; DC = sqrt(D2² - HC²); L = 2 x D2 x arctan(HC / DC)"},
    {14, Checks::None, "D1 + D2 + D3 + D4 + D5"},
    {15, Checks::Hk1, "D1 + D3 + D5 + D6 + 2 x sqrt(D2² + D4²) + H1"},
    {16, Checks::Hks, "D1 + D4 + D5 + 2 x sqrt(D2² + D3²) + H1 + H2"},
    {17, Checks::Hk2, "D1 + D3 + DEGRAD x D2 x (180 - ANGLE) + H2"},
    {18, Checks::None, "D1 + D3 + D5 + DEGRAD x (D2 x (180 - ANGLE) + (180 - N) x D4)"},
    {19, Checks::None, "D1 + D2 + D3 + D4 x PIM2"},
    {20, Checks::Hks, "D1 + D2 + H1 + H2"},
    {21, Checks::Hk1, "D1 + D2 + H1"},
    {22, Checks::Hk2, "D1 + D2 + sqrt(D3² + D4²) + H2"},
    {23, Checks::None, "D1 + D2 + D3", 2},
    {24, Checks::None, "D1 + D2 + D3", 2},
    {25, Checks::Hks, "2 x (D1 + D2) + H1 + H2"},
    {26, Checks::None, "2 x (D1 + D2 + D3)"},
    {27, Checks::None, "2 x (PI x D2 + D1) + D3"},
    {28, Checks::None, "D1 + D2 + D3 + D4", 6},
    {29, Checks::None, "PI x D2 + D1 + D3"},
    {30, Checks::Hks, "D1 + D2 + D3 + H1 + H2"},
    {31, Checks::Hks, "D1 + D2 + D3 + H1 + H2", 30},
    {32, Checks::Hks, "D1 + D2 + D3 + H1 + H2", 30},
    {33, Checks::None, "(PI + PI) x D2 + D1"},
    {34, Checks::Hk1, "D1 + D3 + sqrt(D2² + D4²) + H1"},
    {35, Checks::Hks, "sqrt(D1² + D5²) + sqrt(D2² + D4²) + sqrt(D3² + D6²) + H1 + H2"},
    {36, Checks::None, "sqrt(D1² + D6²) + sqrt(D2² + D5²) + sqrt(D3² + D4²) + D7"},
    {37, Checks::None, "sqrt(D1² + D6²) + sqrt(D2² + D5²) + sqrt(D3² + D4²) + D7", 36},
    {38, Checks::Hks, "D1 + D2 + D4 + sqrt(D2² + D3²) + H1 + H2"},
    {39, Checks::Hks, "2 x D1 + 4 x D2 + D3 + H1 + H2"},
    {40, Checks::None, "D1 + D2 + D3 + D4 + D5", 14},
    {41, Checks::Hk1, "D1 + D2 + H1", 21},
    {42, Checks::Ang,
     "T = D4 + D5 + D2 x (N - 2) + D3 x (N - 1); U = D1 x (2N - 2); "
     "L = U / COSANG + T + D7 + D8; check total D6 - T - U = 0"},
    {43, Checks::N,
     "T = 2 x D4 + D2 x (N - 2) + D3 x (N - 1); V = 2N - 2; "
     "L = T + D7 + D8 + V x sqrt(D1² + D5²); check total D6 - T - V x D1 = 0"},
    {44, Checks::Ang,
     "T = D4 + D5 + (D2 + D3) x (N - 1); U = D1 x (2N - 1); "
     "L = U / COSANG + T + D7; check total D6 - T - U = 0"},
    {45, Checks::None, "R = PI x D3; S = sqrt(R² + D2²); L = D1 x S / D2 + PI x N x D3"},
    {46, Checks::None, "D1 + D2 + D3 + sqrt(D4² + D5²)"},
    {47, Checks::None, "D1 + D3 + D4 + D6 + sqrt(D2² + D5²)"},
    {48, Checks::None, "D1 + D2 + D3 + D4 + D5 + D6 + D7"},
    {49, Checks::Hks, "D1 + D2 + D3 + D4 + D5 + D6 + H1 + H2"},
    {50, Checks::Hks, "D1 + D3 + D5 + D6 + sqrt(D2² + D4²) + H1 + H2"},
    {51, Checks::Hks, "D1 + D3 + D4 + D5 + HALFPI x D2 + H1 + H2"},
    {52, Checks::None,
     "P = (D2 - D3) x 0.5; Q = (D1 - D2) x 0.5; "
     "L = HALFPI x D3 + 2 x (sqrt(D7² + P²) + sqrt(D6² + Q²) + sqrt(D4² + D8²) + D5)"},
    {53, Checks::HksPos23, "D1 + PAR(D2, D3) + H1 + H2"},
    {54, Checks::HksPos23Pos14, "PAR(D2, D3) + PAR(D1, D4) + H1 + H2"},
    {55, Checks::Pos23Pos14, "D5 + D6 + D7 + PAR(D2, D3) + PAR(D1, D4)"},
    {56, Checks::HksPos23Pos14, "D5 + PAR(D2, D3) + PAR(D1, D4) + H1 + H2"},
    {57, Checks::HksPos23Pos14Pos56,
     "P1 = PAR(D2 / 2, D3); L = D7 + D8 + 2 x P1 + PAR(D1, D4) + PAR(D5, D6) + H1 + H2"},
    {58, Checks::HksPos23Pos14Pos56,
     "P1 = PAR(D2 / 2, D3); L = 2 x D7 + D8 + 4 x P1 + PAR(D1, D4) + PAR(D5, D6) + H1 + H2"},
    {59, Checks::Hks, "D1 + D4 + D7 + D6 + sqrt(D2² + D8²) + sqrt(D3² + D5²) + H1 + H2"},
}};

// The entry of a bar type 1 to 59.
constexpr const BarTypeInfo& barType(int type) {
  assert(type >= 1 && static_cast<std::size_t>(type) <= kBarTypes.size());
  return kBarTypes[static_cast<std::size_t>(type - 1)];
}

// Measures a decoded bar record (dimensions converted, no given length) by
// its bar type: no given length for a blank, 1 or 12, an illegal type for 60
// and up, then the type's checks, its formula and the rounding of the
// length. Passes with BARLEN, LENFT and LENIN set, or names the fault and
// the card field at fault.
BarVerdict measureBarType(BarRecord& bar);

// Rounds BARLEN half up to whole inches and splits it into LENFT and LENIN,
// truncating toward zero. False for a length that is not finite or whose
// whole inches do not fit 32 bits (an erroneous dimension), BARLEN left as is.
bool roundBarLength(BarRecord& bar);

}  // namespace takeoff::bars
