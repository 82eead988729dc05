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

// Dimensions 1 to 8 are 14, 27, 45, 70, 104, 151, 220 and 317 inches and the
// hooks 7 and 10 inches (size 5, styles 1 and 3), so a formula that takes a
// wrong term or drops one is off by whole inches. N 3, angle 60.
Card base(int type) {
  // A setter called later on the returned card replaces the value punched here, which is how the
  // tests below vary one field at a time. The 151 inches of dimension 6 do not satisfy the check
  // totals of types 42, 43 and 44, and the dispatch test relies on that. Changing a number here
  // changes the expected lengths of nearly all types.
  return Card()
      .size(5)
      .mark("B01")
      .count(4)
      .type(type)
      .hooks(1, 3)
      .dim(1, 1, 2)
      .dim(2, 2, 3)
      .dim(3, 3, 9)
      .dim(4, 5, 10)
      .dim(5, 8, 8)
      .dim(6, 12, 7)
      .dim7(18, 4)
      .dim8(26, 5)
      .n(3)
      .angle(60);
}

TEST(BarTypesTest, EveryTypeOnOneCard) {
  // The name of a case holds the sum in inches before rounding, and Len holds it rounded to a
  // whole inch and split into feet and inches: 115.54866 becomes 116, or 9 ft 8 in. Types 1 and 12
  // are left out because they are refused. Types 42 to 44 replace dimension 6 with their check
  // total, as 291 + 56 = 347 inches, or 28 ft 11 in, for type 42. Bare names mark types that share
  // a formula already spelled out.
  const CardCase cases[] = {
      {"2: 14+27+45", base(2), Len(7, 2)},
      {"3: 14+27", base(3), Len(3, 5)},
      {"4", base(4), Len(3, 5)},
      {"5", base(5), Len(3, 5)},
      {"6: 14+27+45+70", base(6), Len(13, 0)},
      {"7", base(7), Len(7, 2)},
      {"8", base(8), Len(7, 2)},
      {"9: 14+7", base(9), Len(1, 9)},
      {"10: 14+7+10", base(10), Len(2, 7)},
      {"11: 59+DEGRAD*27*120 = 115.54866", base(11), Len(9, 8)},
      {"13: chord 14, radius 27: 14.16178", base(13), Len(1, 2)},
      {"14: 14+27+45+70+104", base(14), Len(21, 8)},
      {"15: 314+2*75.02666+7 = 471.05334", base(15), Len(39, 3)},
      {"16: 188+2*52.47857+17 = 309.95712", base(16), Len(25, 10)},
      {"17: 115.54866+10", base(17), Len(10, 6)},
      {"18: 163+DEGRAD*(27*120+177*70) = 435.79492", base(18), Len(36, 4)},
      {"19: 86+70*PIM2 = 165.91152", base(19), Len(13, 10)},
      {"20: 14+27+7+10", base(20), Len(4, 10)},
      {"21: 14+27+7", base(21), Len(4, 0)},
      {"22: 41+83.21658+10", base(22), Len(11, 2)},
      {"23", base(23), Len(7, 2)},
      {"24", base(24), Len(7, 2)},
      {"25: 2*41+17", base(25), Len(8, 3)},
      {"26: 2*86", base(26), Len(14, 4)},
      {"27: 2*(PI*27+14)+45 = 242.64603", base(27), Len(20, 3)},
      {"28", base(28), Len(13, 0)},
      {"29: PI*27+59 = 143.82301", base(29), Len(12, 0)},
      {"30: 86+17", base(30), Len(8, 7)},
      {"31", base(31), Len(8, 7)},
      {"32", base(32), Len(8, 7)},
      {"33: 2*PI*27+14 = 183.64603", base(33), Len(15, 4)},
      {"34: 59+75.02666+7", base(34), Len(11, 9)},
      {"35: 104.93808+75.02666+157.56268+17", base(35), Len(29, 7)},
      {"36: 151.64761+107.44766+83.21658+220", base(36), Len(46, 10)},
      {"37", base(37), Len(46, 10)},
      {"38: 111+52.47857+17", base(38), Len(15, 0)},
      {"39: 28+108+45+17", base(39), Len(16, 6)},
      {"40", base(40), Len(21, 8)},
      {"41", base(41), Len(4, 0)},
      {"42: T 291, U 56, D6 347; 56/COSANG+291+220+317", base(42).dim(6, 28, 11), Len(78, 4)},
      {"43: T 257, V 4, D6 313; 257+220+317+4*104.93808", base(43).dim(6, 26, 1), Len(101, 2)},
      {"44: T 318, U 70, D6 388; 70/COSANG+318+220", base(44).dim(6, 32, 4), Len(56, 6)},
      {"45: 14*S/27+PI*3*45 = 498.74384", base(45), Len(41, 7)},
      {"46: 86+125.36347", base(46), Len(17, 7)},
      {"47: 280+107.44766", base(47), Len(32, 3)},
      {"48: 631", base(48), Len(52, 7)},
      {"49: 411+17", base(49), Len(35, 8)},
      {"50: 314+75.02666+17", base(50), Len(33, 10)},
      {"51: 233+HALFPI*27+17 = 292.41150", base(51), Len(24, 4)},
      {"52: P -9, Q -6.5: 1670.60693", base(52), Len(139, 3)},
      {"53: 14+PAR(27,45)+17 = 85.75291", base(53), Len(7, 2)},
      {"54: PAR(27,45)+PAR(14,70)+17 = 144.20079", base(54), Len(12, 0)},
      {"55: 475+PAR(27,45)+PAR(14,70) = 602.20081", base(55), Len(50, 2)},
      {"56: 104+PAR(27,45)+PAR(14,70)+17 = 248.20079", base(56), Len(20, 8)},
      {"57: 537+2*PAR(13.5,45)+PAR(14,70)+PAR(104,151)+17 = 914.42511", base(57), Len(76, 2)},
      {"58: 757+4*PAR(13.5,45)+... = 1230.68860", base(58), Len(102, 7)},
      {"59: 455+318.14777+113.31814+17 = 903.46588", base(59), Len(75, 3)},
  };
  for (const CardCase& c : cases) testing::expectOutcome(c);
}

// The worked examples of the types, and a few shapes the common card cannot
// tell apart.
TEST(BarTypesTest, WorkedExamples) {
  // Rounding adds a half and drops the fraction, so 10.5 gives 11 and 10.375 gives 10. Types 11
  // and 18 bend through 180 less the punched angle, so a blank angle is a half circle, and type 18
  // reads N as its second angle. Type 13 divides half the chord by the distance from centre to
  // chord: a chord of 48 with radius 30 gives 24/18. When the chord equals the diameter that
  // distance is 0, and the infinite quotient must still yield a quarter turn, not a fault.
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
      // P 9, Q 12: legs of 15, 20 and 13.
      {"type 52: HALFPI*12+2*(15+20+13+10) = 134.84955",
       Card()
           .size(4)
           .type(52)
           .dim(1, 4, 6)
           .dim(2, 2, 6)
           .dim(3, 1, 0)
           .dim(4, 0, 5)
           .dim(5, 0, 10)
           .dim(6, 1, 4)
           .dim7(1, 0)
           .dim8(1, 0),
       Len(11, 3)},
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
  // U is 2(N - 1) times dimension 1, here 4 x 12 = 48. Dimension 6 is left blank for the caller to
  // punch and must equal T + U = 86 inches, or 7 ft 2 in. The length divides only U by the cosine:
  // 48/0.5 + 38 = 134 inches, or 11 ft 2 in.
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
  // T is 7 + 2 x 10 = 27, since the 5 inches of dimension 2 count N - 2 times and drop out at N 2.
  // The check total is T + V x 9 = 45 inches, or 3 ft 9 in. An inclined leg has sides 9 and 12 and
  // so measures 15, which keeps the expected length a whole number: 27 + 2 x 15 = 57.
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
  // Dimension 6 has to match the sum exactly, so one inch either way is error 10. The angle is
  // checked before N, as the card with both blank shows by giving 11 and not 12, and both come
  // before the total. Angles of 0 and 90 degrees are refused and N must be at least 2. Type 43
  // checks N but has no use for the angle.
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
  // The lengths of the angle, chord and root cases lie within a hair of a half inch, so a
  // difference in the last digit moves the result by a whole inch: 1725.49988 rounds to 1725, or
  // 143 ft 9 in, where 1725.5 would give 1726. The check total cases do the same for equality,
  // where a difference of 2.98e-8 decides between a length and error 10. Rewriting a formula with
  // other intermediate types can break these rows while the rest of the tests still pass.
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
  // A failed check total is error 10 as well, so the cards for types 42 and 44 punch a dimension 6
  // that adds up, and only the length can fail. At 270 degrees type 42 has U = 2 x 599 = 1198 and
  // T = 1, matching 99 ft 11 in = 1199 inches. The cosine is not exactly zero there, so the
  // quotient is finite but below the 32-bit range. The same card at 450 degrees passes, which
  // shows that the total holds. Type 13 with too long a chord takes the root of a negative number,
  // and a blank pitch in type 45 divides by zero.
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
  // Each refusal is paired with cards that show what the type leaves alone: type 21 accepts a
  // blank second hook and type 22 a blank first one. A hook style may be valid for some sizes
  // only, as style 4 adds 6.5 inches on size 6 but is error 9 on size 7. Types 53 and 57 check
  // their hooks before the parabola, so a card with both faults gives 9 and not 13. Type 55 adds
  // no hooks and goes straight to the parabola.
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
      {"55 never looks at the hooks", base(55).hooks(0, 0), Len(50, 2)},
      {"55, blank D4", base(55).hooks(0, 0).at(44, "    "), Err(13)},
  };
  for (const CardCase& c : cases) testing::expectOutcome(c);
}

// The type table names each type's checks; the dispatch must run exactly
// those. One fault at a time on the base card.
TEST(BarTypesTest, DispatchRunsTheChecksTheTableNames) {
  // One altered card, with the error it must give for the bar type at hand. An error of 0 means
  // that the type's check text does not mention the fault, so the type has to ignore it.
  struct Fault {
    std::string_view check;  // a check whose text names it
    Card card;
    int error;
  };
  for (const BarTypeInfo& info : kBarTypes) {
    // These two types are refused with error 7 before any check of their own could run, so no
    // fault on the card would make a difference.
    if (info.type == 1 || info.type == 12) continue;
    // A plain substring search in the check text, so the names used below must be spelled as in
    // the table. Renaming a check there without changing it here would turn its expected error
    // into 0.
    const auto names = [&](std::string_view s) { return info.checks.find(s) != info.checks.npos; };
    // CHKHKS stands for both hooks and CHKANG also covers N, which is why those names appear in
    // two rows. The cards with blanked dimensions overwrite all six columns of a dimension,
    // fraction included, so its inches become zero. Apart from the altered field the base card is
    // valid for hooks, angle, N and parabolas, so an error can be traced to that one field.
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
      const int error = reports::errorOf(measureBarCard(f.card, bar).fault);
      // Comparing with the table works in both directions: a check that is named but not run gives
      // too low an error, and one that is run but not named gives an error where none is expected.
      if (f.error != 0) {
        // The named check must also win over the base card's wrong check total, so type 42 with
        // angle 0 gives 11 and not 10.
        EXPECT_EQ(error, f.error);
      } else if (info.run == Checks::Ang || info.run == Checks::N) {
        // The base card's D6 does not add up for the check-total types.
        EXPECT_EQ(error, 10);
      } else {
        // The type does not look at the altered field in a check, so the card must be measured
        // without a fault, as type 9 is with a blank second hook.
        EXPECT_EQ(error, 0);
      }
    }
  }
}

TEST(BarTypesTest, DispatchOutsideTheTypes) {
  // Types 1 and 12 give the same error as a blank type, while numbers above 59 have an error of
  // their own. Blank dimensions are no fault in themselves: type 2 adds them up to 0 ft 0 in. The
  // last card checks the carry, where 11 + 1 inches must become a full foot.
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
    // For a type measured by its own formula this is the same entry, and the comparison holds
    // trivially. For the others it catches a text edited in one row and forgotten in its partner.
    const BarTypeInfo& as = barType(info.measuredAs);
    EXPECT_EQ(info.formula, as.formula) << "type " << info.type;
    EXPECT_EQ(info.checks, as.checks) << "type " << info.type;
  }
  // Pairs of a type and the type whose formula it uses. The pair 12 and 1 belongs here although
  // both are refused, because the table links them as well.
  const std::pair<int, int> shared[] = {{7, 2},   {8, 2},   {23, 2},  {24, 2},  {4, 3},
                                        {5, 3},   {28, 6},  {40, 14}, {41, 21}, {31, 30},
                                        {32, 30}, {37, 36}, {12, 1}};
  int sharing = 0;
  for (const BarTypeInfo& info : kBarTypes) sharing += info.measuredAs != info.type;
  // The count and the loop below work together: the loop proves that the listed pairs are in the
  // table, and the equal count proves that the table shares no formula beyond them. A newly shared
  // type therefore has to be added to the list.
  EXPECT_EQ(sharing, static_cast<int>(std::size(shared)));
  for (const auto& [type, as] : shared) EXPECT_EQ(barType(type).measuredAs, as) << type;
}

}  // namespace
}  // namespace takeoff::bars
