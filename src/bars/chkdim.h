// CHKDIM: the checks of the current bar record that the tables and length
// formulas depend on. Each entry stores its result in `flag`: 0 valid,
// 1 invalid, 2 an illegal angle (CHKANG only). The caller turns a failing
// flag into the card's error number.
#pragma once

#include "bars/bar_record.h"

namespace takeoff::bars {

// ISIZE is 3 to 11, 14 or 18.
void CHKSIZ(const BarRecord& bar, int& flag);

// The hook entries need a bar size that passed CHKSIZ.
// IHK1 is 1 to 6, and not 4 or 5 on a size above 6; sets HKEXT1 if so.
void CHKHK1(BarRecord& bar, int& flag);
// The same test on IHK2; sets HKEXT2 if it passes.
void CHKHK2(BarRecord& bar, int& flag);
// CHKHK1, then CHKHK2 only if the first end passed; a bad second end leaves
// HKEXT1 set.
void CHKHKS(BarRecord& bar, int& flag);

// Flag 2 if ANGLE is 0 or 90, leaving RADANG and COSANG as they were.
// Otherwise sets RADANG and COSANG and then runs the CHKN test.
void CHKANG(BarRecord& bar, int& flag);

// N is at least 2.
void CHKN(const BarRecord& bar, int& flag);

// Both a parabola's run and rise are greater than zero.
void CHKPOS(float a, float b, int& flag);

}  // namespace takeoff::bars
