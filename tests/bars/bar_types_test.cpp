// Lengths by bar type. Expected lengths were worked out from each formula with
// single precision emulated value by value, not taken from this program.
#include "bars/bar_types.h"

#include <gtest/gtest.h>

#include <string>

#include "bars/bar_card.h"
#include "card_builder.h"

namespace takeoff::bars {
namespace {

using testing::Card;
using testing::CardCase;
using testing::Err;
using testing::Len;

// Dimensions 1 to 8 are 12, 25, 38, 51, 64, 77, 90 and 103 inches and the
// hooks 7 and 10 inches (size 5, styles 1 and 3), so a formula that takes a
// wrong term or drops one is off by whole inches. N 3, angle 60.
Card base(int type) {
  return Card()
      .size(5)
      .mark("B01")
      .count(4)
      .type(type)
      .hooks(1, 3)
      .dim(1, 1, 0)
      .dim(2, 2, 1)
      .dim(3, 3, 2)
      .dim(4, 4, 3)
      .dim(5, 5, 4)
      .dim(6, 6, 5)
      .dim7(7, 6)
      .dim8(8, 7)
      .n(3)
      .angle(60);
}

TEST(BarTypesTest, EveryTypeOnOneCard) {
  const CardCase cases[] = {
      {"2: 12+25+38", base(2), Len(6, 3)},
      {"3: 12+25", base(3), Len(3, 1)},
      {"4", base(4), Len(3, 1)},
      {"5", base(5), Len(3, 1)},
      {"6: 12+25+38+51", base(6), Len(10, 6)},
      {"7", base(7), Len(6, 3)},
      {"8", base(8), Len(6, 3)},
      {"9: 12+7", base(9), Len(1, 7)},
      {"10: 12+7+10", base(10), Len(2, 5)},
      {"11: 12+38+DEGRAD*25*120 = 102.35987", base(11), Len(8, 6)},
      {"13: chord 12, radius 25: 12.11829", base(13), Len(1, 0)},
      {"14: 12+25+38+51+64", base(14), Len(15, 10)},
      {"15: 191+2*56.79789+7 = 311.59576", base(15), Len(26, 0)},
      {"16: 127+2*45.48626+17 = 234.97253", base(16), Len(19, 7)},
      {"17: 102.35987+10", base(17), Len(9, 4)},
      {"18: 114+DEGRAD*(25*120+177*51) = 323.91074", base(18), Len(27, 0)},
      {"19: 75+51*PIM2 = 133.22124", base(19), Len(11, 1)},
      {"20: 12+25+7+10", base(20), Len(4, 6)},
      {"21: 12+25+7", base(21), Len(3, 8)},
      {"22: 37+63.60031+10", base(22), Len(9, 3)},
      {"23", base(23), Len(6, 3)},
      {"24", base(24), Len(6, 3)},
      {"25: 2*37+17", base(25), Len(7, 7)},
      {"26: 2*75", base(26), Len(12, 6)},
      {"27: 2*(PI*25+12)+38 = 219.07965", base(27), Len(18, 3)},
      {"28", base(28), Len(10, 6)},
      {"29: PI*25+50 = 128.53983", base(29), Len(10, 9)},
      {"30: 75+17", base(30), Len(7, 8)},
      {"31", base(31), Len(7, 8)},
      {"32", base(32), Len(7, 8)},
      {"33: 2*PI*25+12 = 169.07965", base(33), Len(14, 1)},
      {"34: 50+56.79789+7", base(34), Len(9, 6)},
      {"35: 65.11528+56.79789+85.86617+17", base(35), Len(18, 9)},
      {"36: 77.92946+68.70953+63.60031+90", base(36), Len(25, 0)},
      {"37", base(37), Len(25, 0)},
      {"38: 88+45.48626+17", base(38), Len(12, 6)},
      {"39: 24+100+38+17", base(39), Len(14, 11)},
      {"40", base(40), Len(15, 10)},
      {"41", base(41), Len(3, 8)},
      {"42: T 216, U 48, D6 264; 48/COSANG+216+90+103", base(42).dim(6, 22, 0), Len(42, 1)},
      {"43: T 203, V 4, D6 251; 203+90+103+4*65.11528", base(43).dim(6, 20, 11), Len(54, 8)},
      {"44: T 241, U 60, D6 301; 60/COSANG+241+90", base(44).dim(6, 25, 1), Len(37, 7)},
      {"45: 12*S/25+PI*3*38 = 416.68726", base(45), Len(34, 9)},
      {"46: 75+81.60270", base(46), Len(13, 1)},
      {"47: 178+68.70953", base(47), Len(20, 7)},
      {"48: 357", base(48), Len(29, 9)},
      {"49: 267+17", base(49), Len(23, 8)},
      {"50: 191+56.79789+17", base(50), Len(22, 1)},
      {"51: 165+HALFPI*25+17 = 221.26990", base(51), Len(18, 5)},
      {"52: P -6.5, Q -6.5; 752.57635", base(52), Len(62, 9)},
      {"53: 12+PAR(25,38)+17 = 76.53199", base(53), Len(6, 5)},
      {"54: PAR(25,38)+PAR(12,51)+17 = 117.88606", base(54), Len(9, 10)},
      {"55: 231+PAR(25,38)+PAR(12,51) = 331.88605", base(55), Len(27, 8)},
      {"56: 64+PAR(25,38)+PAR(12,51)+17 = 181.88606", base(56), Len(15, 2)},
      {"57: 193+2*PAR(12.5,38)+PAR(12,51)+PAR(64,77)+17 = 450.34497", base(57), Len(37, 6)},
      {"58: 283+4*PAR(12.5,38)+... = 622.51581", base(58), Len(51, 11)},
      {"59: 230+103.98558+75.21968+17 = 427.42175", base(59), Len(35, 7)},
  };
  for (const CardCase& c : cases) testing::expectOutcome(c);
}

TEST(BarTypesTest, WorkedExamples) {
  const CardCase cases[] = {
      {"type 2", Card().size(4).type(2).dim(1, 2, 0).dim(2, 3, 0).dim(3, 2, 0), Len(7, 0)},
      {"type 10: 120+7+7", Card().size(5).type(10).hooks(1, 2).dim(1, 10, 0), Len(11, 2)},
      {"type 15: 24+30+6+6+2*15+8",
       Card()
           .size(6)
           .type(15)
           .hooks(1, 0)
           .dim(1, 2, 0)
           .dim(2, 0, 9)
           .dim(3, 2, 6)
           .dim(4, 1, 0)
           .dim(5, 0, 6)
           .dim(6, 0, 6),
       Len(8, 8)},
      {"type 3: 10.5 rounds up", Card().size(4).type(3).dim(1, 0, 10).dim(2, 0, 0, 1, 2),
       Len(0, 11)},
      {"type 3: 10.375 rounds down", Card().size(4).type(3).dim(1, 0, 10).dim(2, 0, 0, 3, 8),
       Len(0, 10)},
      {"type 11: 48+9.42478",
       Card().size(4).type(11).dim(1, 2, 0).dim(2, 0, 6).dim(3, 2, 0).angle(90), Len(4, 9)},
      {"type 11, blank angle: DEGRAD*6*180 = 18.84955", Card().size(4).type(11).dim(2, 0, 6),
       Len(1, 7)},
      {"type 13: 2*30*atan(24/18) = 55.63771", Card().size(4).type(13).dim(1, 4, 0).dim(2, 2, 6),
       Len(4, 8)},
      {"type 13, chord = diameter: 48*atan(+inf) = 75.39822",
       Card().size(4).type(13).dim(1, 4, 0).dim(2, 2, 0), Len(6, 3)},
      {"type 18, blank N: a half circle of radius 12 = 37.69911",
       Card().size(4).type(18).dim(4, 1, 0).angle(180), Len(3, 2)},
      {"type 45: 763.472+75.398",
       Card().size(4).type(45).dim(1, 10, 0).dim(2, 0, 6).dim(3, 1, 0).n(2), Len(69, 11)},
      {"type 53: 24+PAR(36,9)+7+7 = 75.44823",
       Card().size(5).type(53).hooks(1, 1).dim(1, 2, 0).dim(2, 3, 0).dim(3, 0, 9), Len(6, 3)},
      {"type 57: 2*PAR(24,6)+2*PAR(12,3) = 74.89647",
       Card()
           .size(4)
           .type(57)
           .hooks(6, 6)
           .dim(1, 1, 0)
           .dim(2, 4, 0)
           .dim(3, 0, 6)
           .dim(4, 0, 3)
           .dim(5, 1, 0)
           .dim(6, 0, 3),
       Len(6, 3)},
  };
  for (const CardCase& c : cases) testing::expectOutcome(c);
}

// N 3, D1 12, D2 10, D3 8, D4 6, D5 6, angle 60: T 38, U 48.
Card type42Example() {
  return Card()
      .size(4)
      .type(42)
      .dim(1, 1, 0)
      .dim(2, 0, 10)
      .dim(3, 0, 8)
      .dim(4, 0, 6)
      .dim(5, 0, 6)
      .n(3)
      .angle(60);
}

// N 2, D1 9, D2 5, D3 7, D4 10, D5 12: T 27, V 2.
Card type43Example() {
  return Card()
      .size(4)
      .type(43)
      .dim(1, 0, 9)
      .dim(2, 0, 5)
      .dim(3, 0, 7)
      .dim(4, 0, 10)
      .dim(5, 1, 0)
      .n(2);
}

TEST(BarTypesTest, CheckTotals) {
  const CardCase cases[] = {
      {"42 with D6 86: 48/COSANG+38", type42Example().dim(6, 7, 2), Len(11, 2)},
      {"42 with D6 one inch short", type42Example().dim(6, 7, 1), Err(10)},
      {"42 with D6 one inch over", type42Example().dim(6, 7, 3), Err(10)},
      {"42, blank angle and blank N", type42Example().dim(6, 7, 2).at(70, "      "), Err(11)},
      {"42 at 90 degrees", type42Example().dim(6, 7, 2).angle(90), Err(11)},
      {"42 at 45 degrees, N 1", type42Example().dim(6, 7, 2).angle(45).n(1), Err(12)},
      {"43 with D6 45: 27+2*15", type43Example().dim(6, 3, 9), Len(4, 9)},
      {"43 never looks at the angle", type43Example().dim(6, 3, 9).angle(90), Len(4, 9)},
      {"43 with D6 off", type43Example().dim(6, 3, 10), Err(10)},
      {"43 with N 1", type43Example().dim(6, 3, 9).n(1), Err(12)},
      {"44 at 0 degrees", base(44).dim(6, 25, 1).angle(0), Err(11)},
      {"44 with N blank", base(44).dim(6, 25, 1).at(70, "   "), Err(12)},
      // Above 90 degrees the inclined legs are negative: 24/COSANG + 13 = -11,
      // and -10.5 truncates toward zero.
      {"42 at 180: a total of -10",
       Card().size(4).type(42).dim(1, 1, 0).dim(4, 0, 6).dim(5, 0, 7).dim(6, 3, 1).n(2).angle(180),
       Len(0, -10)},
  };
  for (const CardCase& c : cases) testing::expectOutcome(c);
}

// Rows that only the exact rules get right: the seven-digit DEGRAD, one
// rounding per formula, correctly rounded cosine and arctangent, check
// totals in double.
TEST(BarTypesTest, SinglePrecisionRules) {
  const CardCase cases[] = {
      // DEGRAD*998.625*99 = 1725.49988; pi/180, float steps or radians all give 1726.
      {"11 at 81 degrees", Card().size(4).type(11).dim(2, 83, 2, 5, 8).angle(81), Len(143, 9)},
      // DEGRAD*(986.625*99 + 99*12) = 1725.49988; pi/180 gives 1726.
      {"18 at 81 and 81 degrees",
       Card().size(4).type(18).dim(2, 82, 2, 5, 8).dim(4, 1, 0).angle(81).n(81), Len(143, 9)},
      // 1581.5; float arithmetic step by step gives 1581.49988.
      {"18 at 81 degrees, sevenths",
       Card().size(4).type(18).dim(2, 75, 3, 2, 7).dim(4, 1, 0).angle(81).n(81), Len(131, 10)},
      // U 310.44446 / COSANG 0.156434596 = 1984.5; cosf's 0.156434610 gives 1984.49988.
      {"42 at 81 degrees",
       Card().size(4).type(42).dim(1, 12, 11, 2, 9).dim(6, 25, 10, 4, 9).n(2).angle(81),
       Len(165, 5)},
      // 548*atan(2.1528468) = 622.49994; atanf rounds the other way, to 622.5.
      {"13, chord 41'5\", radius 22'10\"", Card().size(4).type(13).dim(1, 41, 5).dim(2, 22, 10),
       Len(51, 10)},
      // 2 x 1/6 + 1/9 + 2 x 2/3 is 1 7/9, but not in singles: the difference
      // is -2.98e-8 in double and 0 in float arithmetic.
      {"43, ninths: check total fails in double",
       Card()
           .size(4)
           .type(43)
           .dim(1, 0, 0, 2, 3)
           .dim(3, 0, 0, 1, 9)
           .dim(4, 0, 0, 1, 6)
           .dim(6, 0, 1, 7, 9)
           .n(2),
       Err(10)},
      {"43, ninths: 2 x 3 1/9 + 2 1/9 + 2 x 1 1/9 against 10 5/9",
       Card()
           .size(4)
           .type(43)
           .dim(1, 0, 1, 1, 9)
           .dim(3, 0, 2, 1, 9)
           .dim(4, 0, 3, 1, 9)
           .dim(6, 0, 10, 5, 9)
           .n(2),
       Err(10)},
      // 6 x (1 + 1/3) is 8.0000002 in double; U stored as a single is 8.
      {"42, thirds add up once U is a single",
       Card().size(4).type(42).dim(1, 0, 1, 1, 3).dim(6, 0, 8).n(4).angle(60), Len(1, 4)},
      // The root of the single sum of squares is 1246.5; of the double sum, 1246.49988.
      {"46, root of the single sum of squares",
       Card().size(4).type(46).dim(4, 49, 11, 5, 8).dim(5, 91, 0, 4, 5), Len(103, 11)},
      {"43, halves add up: 9.5 + 2 x 2.5",
       Card()
           .size(4)
           .type(43)
           .dim(1, 0, 1, 1, 2)
           .dim(3, 0, 2, 1, 2)
           .dim(4, 0, 3, 1, 2)
           .dim(5, 0, 2)
           .dim(6, 1, 0, 1, 2)
           .n(2),
       Len(1, 3)},
  };
  for (const CardCase& c : cases) testing::expectOutcome(c);
}

// A length that is not a number, or whose inches do not fit 32 bits, is an
// erroneous dimension once the type's own checks have passed.
TEST(BarTypesTest, LengthsThatCannotBeStored) {
  const CardCase cases[] = {
      {"13, chord longer than the diameter", Card().size(4).type(13).dim(1, 5, 0).dim(2, 2, 0),
       Err(10)},
      {"13, chord and radius blank: 0/0", Card().size(4).type(13), Err(10)},
      {"45, blank pitch", Card().size(4).type(45).dim(1, 10, 0).dim(3, 1, 0).n(2), Err(10)},
      {"45, all blank: 0/0", Card().size(4).type(45), Err(10)},
      // COSANG -4.65e-7: 1198 / COSANG is about -2.58e9.
      {"42 at 270 degrees",
       Card().size(4).type(42).dim(1, 49, 11).dim(4, 0, 1).dim(6, 99, 11).n(2).angle(270), Err(10)},
      {"44 at 270 degrees",
       Card().size(4).type(44).dim(1, 33, 3).dim(4, 0, 2).dim(6, 99, 11).n(2).angle(270), Err(10)},
      // COSANG 1.09e-6: 1096321408 inches still fit.
      {"42 at 450 degrees",
       Card().size(4).type(42).dim(1, 49, 11).dim(4, 0, 1).dim(6, 99, 11).n(2).angle(450),
       Len(91360117, 4)},
  };
  for (const CardCase& c : cases) testing::expectOutcome(c);
}

TEST(BarTypesTest, TypeChecks) {
  const CardCase cases[] = {
      {"20 looks at the second hook", Card().size(5).type(20).hooks(1, 0).dim(1, 1, 0), Err(9)},
      {"21 looks at the first only: 12+7", Card().size(5).type(21).hooks(1, 0).dim(1, 1, 0),
       Len(1, 7)},
      {"22 looks at the second only: 12+10", Card().size(5).type(22).hooks(0, 3).dim(1, 1, 0),
       Len(1, 10)},
      {"2 adds no hook, so never looks at one", Card().size(5).type(2).hooks(0, 9).dim(1, 1, 0),
       Len(1, 0)},
      {"9, style 4 on size 6: 12+6.5", Card().size(6).type(9).hooks(4, 0).dim(1, 1, 0), Len(1, 7)},
      {"9, style 4 on size 7", Card().size(7).type(9).hooks(4, 0).dim(1, 1, 0), Err(9)},
      {"10, style 7", Card().size(5).type(10).hooks(1, 7).dim(1, 1, 0), Err(9)},
      {"17 checks its hook, never its angle", Card().size(5).type(17).hooks(0, 0).dim(1, 1, 0),
       Err(9)},
      {"17 at 0 degrees: 12+DEGRAD*12*180+10 = 59.69911",
       Card().size(5).type(17).hooks(0, 3).dim(1, 1, 0).dim(2, 1, 0), Len(5, 0)},
      {"53, blank rise", Card().size(5).type(53).hooks(1, 1).dim(1, 2, 0).dim(2, 3, 0), Err(13)},
      {"53, hooks before the parabola", Card().size(5).type(53).hooks(1, 0).dim(2, 3, 0), Err(9)},
      {"57, blank D5", base(57).at(50, "    "), Err(13)},
      {"55 never looks at the hooks", base(55).hooks(0, 0), Len(27, 8)},
      {"55, blank D4", base(55).hooks(0, 0).at(44, "    "), Err(13)},
  };
  for (const CardCase& c : cases) testing::expectOutcome(c);
}

// The type table names each type's checks; the dispatch must run exactly
// those. One fault at a time on the base card.
TEST(BarTypesTest, DispatchRunsTheChecksTheTableNames) {
  struct Fault {
    std::string_view check;  // a check whose text names it
    Card card;
    int error;
  };
  for (const BarTypeInfo& info : kBarTypes) {
    if (info.type == 1 || info.type == 12) continue;
    const auto names = [&](std::string_view s) { return info.checks.find(s) != info.checks.npos; };
    const Fault faults[] = {
        {"first hook", base(info.type).hooks(0, 3), names("CHKHK1") || names("CHKHKS") ? 9 : 0},
        {"second hook", base(info.type).hooks(1, 0), names("CHKHK2") || names("CHKHKS") ? 9 : 0},
        {"angle", base(info.type).angle(0), names("CHKANG") ? 11 : 0},
        {"N", base(info.type).n(1), names("CHKANG") || names("CHKN") ? 12 : 0},
        {"D3", base(info.type).at(38, "      "), names("CHKPOS(D2, D3)") ? 13 : 0},
        {"D4", base(info.type).at(44, "      "), names("CHKPOS(D1, D4)") ? 13 : 0},
        {"D6", base(info.type).at(56, "      "), names("CHKPOS(D5, D6)") ? 13 : 0},
    };
    for (const Fault& f : faults) {
      SCOPED_TRACE("type " + std::to_string(info.type) + ", " + std::string(f.check));
      BarRecord bar;
      const int error = measureBarCard(f.card, bar);
      if (f.error != 0) {
        EXPECT_EQ(error, f.error);
      } else if (info.run == Checks::Ang || info.run == Checks::N) {
        // The base card's D6 does not add up for the check-total types.
        EXPECT_EQ(error, 10);
      } else {
        EXPECT_EQ(error, 0);
      }
    }
  }
}

TEST(BarTypesTest, DispatchOutsideTheTypes) {
  const CardCase cases[] = {
      {"blank type", Card().size(4).dim(1, 1, 0), Err(7)},
      {"type 1", Card().size(4).type(1).dim(1, 1, 0), Err(7)},
      {"type 12", Card().size(4).type(12).dim(1, 1, 0), Err(7)},
      {"type 60", Card().size(4).type(60).dim(1, 1, 0), Err(8)},
      {"type 99", Card().size(4).type(99).dim(1, 1, 0), Err(8)},
      {"all blank type 2: 0-0", Card().size(4).type(2), Len(0, 0)},
      {"12 inches: 1-0, not 0-12", Card().size(4).type(3).dim(1, 0, 11).dim(2, 0, 1), Len(1, 0)},
  };
  for (const CardCase& c : cases) testing::expectOutcome(c);
}

TEST(BarTypesTest, SharedFormulasMatchTheirText) {
  for (const BarTypeInfo& info : kBarTypes) {
    const BarTypeInfo& as = barType(info.measuredAs);
    EXPECT_EQ(info.formula, as.formula) << "type " << info.type;
    EXPECT_EQ(info.checks, as.checks) << "type " << info.type;
  }
  const std::pair<int, int> shared[] = {{7, 2},   {8, 2},   {23, 2},  {24, 2},  {4, 3},
                                        {5, 3},   {28, 6},  {40, 14}, {41, 21}, {31, 30},
                                        {32, 30}, {37, 36}, {12, 1}};
  int sharing = 0;
  for (const BarTypeInfo& info : kBarTypes) sharing += info.measuredAs != info.type;
  EXPECT_EQ(sharing, static_cast<int>(std::size(shared)));
  for (const auto& [type, as] : shared) EXPECT_EQ(barType(type).measuredAs, as) << type;
}

}  // namespace
}  // namespace takeoff::bars
