// What refuses a bar card, and the card field at fault: the bar layer says
// what failed in its own terms; the error catalogue numbers it.
#pragma once

#include <cstdint>

#include "records/text/format_list.h"

namespace takeoff::bars {

enum class BarFault : std::uint8_t {
  None,
  InchesOverEleven,    // an inches field of the eight dimensions
  Size,                // the bar size is not in the weight table
  Fraction,            // exactly one of a fraction's digits is zero
  LengthNotGiven,      // bar type blank, 0, 1 or 12 and no given length
  Type,                // bar type 60 or more
  Hook,                // a hook style the type uses
  ErroneousDimension,  // a check total not met, or a length past 32 bits
  Angle,               // 0 or 90 degrees where the type uses the angle
  NBelowTwo,           // N less than 2 where the type uses it
  Parabola,            // a parabola's run or rise not greater than zero
};

struct BarVerdict {
  BarFault fault = BarFault::None;
  records::Columns columns{};  // the field at fault, none when the card passed
  constexpr bool passed() const { return fault == BarFault::None; }
};

}  // namespace takeoff::bars
