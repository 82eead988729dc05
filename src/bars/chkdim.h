// CHKDIM: the checks of the current bar record that the tables and length
// formulas depend on. Each says whether the record passes; the caller turns
// a failure into the card's error.
#pragma once

#include <cstdint>

#include "bars/bar_record.h"

namespace takeoff::bars {

// ISIZE is 3 to 11, 14 or 18 (CHKSIZ).
bool checkSize(const BarRecord& bar);

// The hook checks need a bar size that passed checkSize.
// IHK1 is 1 to 6, and not 4 or 5 on a size above 6; sets HKEXT1 if so (CHKHK1).
bool checkHook1(BarRecord& bar);
// The same test on IHK2; sets HKEXT2 if it passes (CHKHK2).
bool checkHook2(BarRecord& bar);

// Which end failed checkHooks.
enum class HookEnd : std::uint8_t { None, First, Second };
// checkHook1, then checkHook2 only if the first end passed; a bad second end
// leaves HKEXT1 set (CHKHKS).
HookEnd checkHooks(BarRecord& bar);

enum class AngleCheck : std::uint8_t { Valid, IllegalAngle, NBelowTwo };
// IllegalAngle if ANGLE is 0 or 90, leaving RADANG and COSANG as they were.
// Otherwise sets RADANG and COSANG and then runs the checkN test (CHKANG).
AngleCheck checkAngle(BarRecord& bar);

// N is at least 2 (CHKN).
bool checkN(const BarRecord& bar);

// Both a parabola's run and rise are greater than zero (CHKPOS).
bool checkPositive(float a, float b);

}  // namespace takeoff::bars
