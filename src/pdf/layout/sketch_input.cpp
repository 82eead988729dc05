/*
 * Turns a bar's record into the input its sketch is laid out from. A given length or a type
 * without a shape becomes a plain straight bar. Otherwise the dimensions, angle and count are
 * copied, the type's hook checks choose the ends that get a hook, and labels are either formatted
 * values or fixed letters.
 */
#include "pdf/layout/sketch_input.h"

#include <cmath>
#include <string>

#include "bars/bar_types.h"
#include "pdf/layout/feet_inches.h"

namespace takeoff::pdf {

namespace {

using bars::Checks;

// Rounds to the nearest whole number, so a float holding 5.9999 prints as 6 where a cast would
// give 5.
long whole(float v) { return std::lround(v); }

// `d` must be 1 to 8. The first six dimensions carry a fraction; D7 and D8 have feet and inches
// only.
std::string dimensionText(const bars::BarRecord& bar, int d) {
  if (d <= 6) {
    const auto i = static_cast<std::size_t>(d - 1);
    return feetInches(whole(bar.DIMFT[i]), whole(bar.DIMIN[i]), whole(bar.DIMNUM[i]),
                      whole(bar.DIMDEN[i]));
  }
  if (d == 7) return feetInches(whole(bar.DIM7FT), whole(bar.DIM7IN));
  return feetInches(whole(bar.DIM8FT), whole(bar.DIM8IN));
}

// Either part is enough: 0 feet 6 inches sums to 6 and counts as given.
bool givenLength(const bars::BarRecord& bar) { return bar.GIVFT + bar.GIVIN > 0; }

}  // namespace

// The ends a type's hook checks read: CHKHK1 the first, CHKHK2 the second,
// CHKHKS (alone or before a parabola's checks) both.
bool hookAt(int type, int end) {
  // Stops numbers outside 1 to 59 before the table lookup below.
  if (!hasShape(type)) return false;
  switch (bars::barType(type).run) {
    case Checks::Hk1:
      return end == 1;
    case Checks::Hk2:
      return end == 2;
    case Checks::Hks:
    case Checks::HksPos23:
    case Checks::HksPos23Pos14:
    case Checks::HksPos23Pos14Pos56:
      return true;
    default:
      return false;
  }
}

SketchInput sketchInputOf(const bars::BarRecord& bar, Labels labels) {
  SketchInput in;
  const bool letters = labels == Labels::Letters;
  if (givenLength(bar) || !hasShape(bar.ITYPE)) {
    in.type = 0;
    in.length = bar.BARLEN;
    in.lengthText = letters ? "L" : feetInches(static_cast<double>(bar.BARLEN));
    return in;
  }
  in.type = bar.ITYPE;
  for (int d = 1; d <= 8; ++d) {
    const auto i = static_cast<std::size_t>(d - 1);
    in.dim[i] = d <= 6 ? bar.DIM[i] : (d == 7 ? bar.DIM7 : bar.DIM8);
    in.dimText[i] = letters ? std::string("D").append(std::to_string(d)) : dimensionText(bar, d);
  }
  // A hook of style 6 adds nothing and is not drawn; the guide draws every
  // hook its type reads.
  in.hook1 = hookAt(in.type, 1) && (letters || bar.HKEXT1 > 0);
  in.hook2 = hookAt(in.type, 2) && (letters || bar.HKEXT2 > 0);
  in.hook1Text = letters ? "H1" : feetInches(static_cast<double>(bar.HKEXT1));
  in.hook2Text = letters ? "H2" : feetInches(static_cast<double>(bar.HKEXT2));
  // With letters a hook can be on while its extension is 0; the layout then draws it schematic.
  in.hook1Length = bar.HKEXT1;
  in.hook2Length = bar.HKEXT2;
  in.angle = bar.ANGLE;
  in.N = bar.N;
  switch (in.type) {
    case 11:
    case 17:
    case 18:
    case 42:
    case 44:
      in.angleText = letters ? "ANGLE" : degrees(bar.ANGLE);
      break;
    default:
      break;
  }
  switch (in.type) {
    case 18:
      in.nText = letters ? "N" : degrees(bar.N);
      break;
    case 42:
    case 43:
    case 44:
      in.nText = letters ? "N" : std::string("N = ").append(std::to_string(std::lround(bar.N)));
      break;
    case 45:
      in.nText = letters ? std::string("N") : std::to_string(std::lround(bar.N));
      // A value of 1 gives "1 FLAT TURN" and 2 gives "2 FLAT TURNS"; the letter N takes the
      // plural.
      in.nText.append(!letters && std::lround(bar.N) == 1 ? " FLAT TURN" : " FLAT TURNS");
      break;
    default:
      break;
  }
  in.length = bar.BARLEN;
  in.lengthText = letters ? "L" : feetInches(static_cast<double>(bar.BARLEN));
  return in;
}

}  // namespace takeoff::pdf
