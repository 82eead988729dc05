#include "bars/chkdim.h"

#include <cassert>
#include <cmath>

#include "bars/bar_tables.h"

namespace takeoff::bars {
namespace {

// The hook test of one end. HOOK is read only once the style and size are
// known to lie inside the table.
bool hookExtension(std::int32_t style, std::int32_t size, float& ext) {
  if (style < 1 || style > 6) return false;
  if ((style == 4 || style == 5) && size > 6) return false;
  if (size < 1 || size > 18) return false;  // checkSize has already refused these
  assert(static_cast<std::size_t>(style) < HOOK.size() &&
         static_cast<std::size_t>(size) < HOOK[0].size());
  ext = HOOK[style][size];
  return true;
}

}  // namespace

bool checkSize(const BarRecord& bar) {
  const std::int32_t s = bar.ISIZE;
  if (s < 3) return false;
  if (s <= 11) return true;
  return s == 14 || s == 18;
}

bool checkHook1(BarRecord& bar) { return hookExtension(bar.IHK1, bar.ISIZE, bar.HKEXT1); }

bool checkHook2(BarRecord& bar) { return hookExtension(bar.IHK2, bar.ISIZE, bar.HKEXT2); }

HookEnd checkHooks(BarRecord& bar) {
  if (!checkHook1(bar)) return HookEnd::First;
  if (!checkHook2(bar)) return HookEnd::Second;
  return HookEnd::None;
}

AngleCheck checkAngle(BarRecord& bar) {
  if (bar.ANGLE == 0.0f || bar.ANGLE == 90.0f) return AngleCheck::IllegalAngle;
  bar.RADANG = static_cast<float>(double{bar.ANGLE} * DEGRAD);
  // The correctly rounded single cosine; cosf is one unit off for some angles.
  bar.COSANG = static_cast<float>(std::cos(double{bar.RADANG}));
  return checkN(bar) ? AngleCheck::Valid : AngleCheck::NBelowTwo;
}

bool checkN(const BarRecord& bar) { return !(bar.N < 2.0f); }

bool checkPositive(float a, float b) { return a > 0.0f && b > 0.0f; }

}  // namespace takeoff::bars
