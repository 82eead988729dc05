#include "bars/chkdim.h"

#include <cmath>

#include "bars/bar_tables.h"

namespace takeoff::bars {
namespace {

// The hook test of one end. HOOK is read only once the style and size are
// known to lie inside the table.
bool hookExtension(std::int32_t style, std::int32_t size, float& ext) {
  if (style < 1 || style > 6) return false;
  if ((style == 4 || style == 5) && size > 6) return false;
  if (size < 1 || size > 18) return false;  // CHKSIZ has already refused these
  ext = HOOK[style][size];
  return true;
}

}  // namespace

void CHKSIZ(const BarRecord& bar, int& flag) {
  const std::int32_t s = bar.ISIZE;
  if (s < 3) {
    flag = 1;
  } else if (s <= 11) {
    flag = 0;
  } else {
    flag = (s == 14 || s == 18) ? 0 : 1;
  }
}

void CHKHK1(BarRecord& bar, int& flag) {
  flag = hookExtension(bar.IHK1, bar.ISIZE, bar.HKEXT1) ? 0 : 1;
}

void CHKHK2(BarRecord& bar, int& flag) {
  flag = hookExtension(bar.IHK2, bar.ISIZE, bar.HKEXT2) ? 0 : 1;
}

void CHKHKS(BarRecord& bar, int& flag) {
  CHKHK1(bar, flag);
  if (flag == 0) CHKHK2(bar, flag);
}

void CHKANG(BarRecord& bar, int& flag) {
  if (bar.ANGLE == 0.0f || bar.ANGLE == 90.0f) {
    flag = 2;
    return;
  }
  bar.RADANG = static_cast<float>(double{bar.ANGLE} * DEGRAD);
  // The correctly rounded single cosine; cosf is one unit off for some angles.
  bar.COSANG = static_cast<float>(std::cos(double{bar.RADANG}));
  CHKN(bar, flag);
}

void CHKN(const BarRecord& bar, int& flag) { flag = bar.N < 2.0f ? 1 : 0; }

void CHKPOS(float a, float b, int& flag) { flag = (a > 0.0f && b > 0.0f) ? 0 : 1; }

}  // namespace takeoff::bars
