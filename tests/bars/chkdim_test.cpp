// The size, hook and weight tables, the CHKDIM entries, PAR and the rounding
// of a length to whole inches.
#include "bars/chkdim.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <tuple>
#include <utility>

#include "bars/bar_tables.h"
#include "bars/bar_types.h"
#include "bars/par.h"

namespace takeoff::bars {
namespace {

TEST(ChkdimTest, BarSizes) {
  for (const int size : {3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 18}) {
    BarRecord bar;
    bar.ISIZE = size;
    EXPECT_TRUE(checkSize(bar)) << size;
    EXPECT_GT(WTFT[size], 0.0f) << size;
  }
  for (const int size : {-3, 0, 1, 2, 12, 13, 15, 16, 17, 19, 99}) {
    BarRecord bar;
    bar.ISIZE = size;
    EXPECT_FALSE(checkSize(bar)) << size;
    if (size >= 1 && size <= 18) {
      EXPECT_EQ(WTFT[size], 0.0f) << size;
    }
  }
  EXPECT_EQ(WTFT[3], 0.376f);
  EXPECT_EQ(WTFT[5], 1.043f);
  EXPECT_EQ(WTFT[11], 5.313f);
  EXPECT_EQ(WTFT[14], 7.650f);
  EXPECT_EQ(WTFT[18], 13.600f);
}

TEST(ChkdimTest, HookStyles) {
  struct Row {
    int style, size;
    bool valid;
    float ext;
  };
  const Row rows[] = {
      {1, 9, true, 15},   {2, 9, true, 12},  {3, 9, true, 19},   {1, 3, true, 5},
      {3, 18, true, 41},  {2, 14, true, 26}, {4, 6, true, 6.5f}, {4, 4, true, 4.5f},
      {5, 5, true, 5.5f}, {6, 18, true, 0},  {4, 7, false, -1},  {5, 11, false, -1},
      {0, 5, false, -1},  {7, 5, false, -1}, {-1, 5, false, -1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "style " << r.style << ", size " << r.size);
    BarRecord bar;
    bar.ISIZE = r.size;
    bar.IHK1 = r.style;
    bar.IHK2 = r.style;
    bar.HKEXT1 = bar.HKEXT2 = -1;  // left alone by a failing test
    EXPECT_EQ(checkHook1(bar), r.valid);
    EXPECT_EQ(bar.HKEXT1, r.ext);
    EXPECT_EQ(bar.HKEXT2, -1);
    EXPECT_EQ(checkHook2(bar), r.valid);
    EXPECT_EQ(bar.HKEXT2, r.ext);
  }
}

TEST(ChkdimTest, BothHooksStopAtTheFirstBadEnd) {
  BarRecord bar;
  bar.ISIZE = 8;
  bar.HKEXT1 = bar.HKEXT2 = -1;

  bar.IHK1 = 5;  // no style 5 above size 6
  bar.IHK2 = 1;
  EXPECT_EQ(checkHooks(bar), HookEnd::First);
  EXPECT_EQ(bar.HKEXT1, -1);
  EXPECT_EQ(bar.HKEXT2, -1);  // the second end was not looked at

  bar.IHK1 = 3;
  bar.IHK2 = 0;
  EXPECT_EQ(checkHooks(bar), HookEnd::Second);
  EXPECT_EQ(bar.HKEXT1, 16);  // set before the second end failed
  EXPECT_EQ(bar.HKEXT2, -1);

  bar.IHK2 = 2;
  EXPECT_EQ(checkHooks(bar), HookEnd::None);
  EXPECT_EQ(bar.HKEXT1, 16);
  EXPECT_EQ(bar.HKEXT2, 10);
}

TEST(ChkdimTest, Angle) {
  struct Row {
    float angle, n;
    AngleCheck check;
    float radang, cosang;  // -1: left as they were
  };
  const Row rows[] = {
      {0, 0, AngleCheck::IllegalAngle, -1, -1},
      {90, 1, AngleCheck::IllegalAngle, -1, -1},
      {45, 1, AngleCheck::NBelowTwo, 0.7853980660438538f, 0.7071068286895752f},
      {45, 2, AngleCheck::Valid, 0.7853980660438538f, 0.7071068286895752f},
      // cosf gives 0.15643461048603058 here.
      {81, 2, AngleCheck::Valid, 1.4137165546417236f, 0.15643459558486938f},
      {145, 999, AngleCheck::Valid, 2.5307271480560303f, -0.8191518783569336f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "angle " << r.angle << ", N " << r.n);
    BarRecord bar;
    bar.ANGLE = r.angle;
    bar.N = r.n;
    bar.RADANG = bar.COSANG = -1;
    EXPECT_EQ(checkAngle(bar), r.check);
    EXPECT_EQ(bar.RADANG, r.radang);
    EXPECT_EQ(bar.COSANG, r.cosang);
  }
}

TEST(ChkdimTest, CountAndParabola) {
  BarRecord bar;
  const std::pair<float, bool> counts[] = {{0, false}, {1, false}, {2, true}, {999, true}};
  for (const auto& [n, want] : counts) {
    bar.N = n;
    EXPECT_EQ(checkN(bar), want) << n;
  }
  const std::tuple<float, float, bool> parabolas[] = {{1, 1, true},   {0.125f, 24, true},
                                                      {0, 1, false},  {1, 0, false},
                                                      {-1, 1, false}, {0, 0, false}};
  for (const auto& [a, b, want] : parabolas) EXPECT_EQ(checkPositive(a, b), want) << a << ", " << b;
}

TEST(ParTest, Examples) {
  // The exact single values of the stepwise evaluation; the decimals are the
  // quoted seven-digit results.
  EXPECT_EQ(PAR(24, 12), 27.547042846679688f);  // 27.54704
  EXPECT_EQ(PAR(24, 6), 24.96548843383789f);    // 24.96549
  EXPECT_EQ(PAR(12, 3), 12.482746124267578f);   // 12.48275
  EXPECT_EQ(PAR(60, 10), 61.093299865722656f);  // 61.09330
  EXPECT_EQ(PAR(36, 9), 37.4482307434082f);     // 37.44823
}

// Arguments of thirds, fifths and sixths of an inch, where leaving any one
// step unrounded moves the result by a unit of the last place.
TEST(ParTest, RoundsEveryStep) {
  struct Row {
    float S, H, par;
    const char* step;  // the step that, unrounded, changes this result
  };
  const Row rows[] = {
      {1.0f, 2.5999999046325684f, 2.8736908435821533f, "4 x H x H + SS"},
      {1.0f, 1.8333332538604736f, 2.174454927444458f, "RT, B, LN2"},
      {1.600000023841858f, 2.6666667461395264f, 3.244616985321045f, "A"},
      {1.6666667461395264f, 1.6666667461395264f, 2.464905023574829f, "S + A"},
      {1.6666667461395264f, 2.8333332538604736f, 3.4283111095428467f, "LN1"},
      {1.6666667461395264f, 1.2222222089767456f, 2.147536516189575f, "SS"},
  };
  for (const Row& r : rows) EXPECT_EQ(PAR(r.S, r.H), r.par) << r.step;
}

TEST(BarRoundingTest, HalfUpThenFeetAndInches) {
  struct Row {
    float length;
    int error, ft, in;
  };
  const float inf = std::numeric_limits<float>::infinity();
  const Row rows[] = {
      {84.49f, 0, 7, 0},
      {84.5f, 0, 7, 1},
      {0, 0, 0, 0},
      {11.5f, 0, 1, 0},
      {-10.5f, 0, 0, -10},  // toward zero, not down
      {-11.5f, 0, 0, -11},
      {-12.5f, 0, -1, 0},
      // The single value of L + 0.5 decides: 0.49999997 + 0.5 rounds to 1.
      {0.4999999701976776f, 0, 0, 1},
      {2147483520.0f, 0, 178956960, 0},     // the largest single below 2^31
      {-2147483648.0f, 0, -178956970, -8},  // -2^31 still fits
      {2147483648.0f, 10, 0, 0},
      {-2147483904.0f, 10, 0, 0},
      {inf, 10, 0, 0},
      {-inf, 10, 0, 0},
      {std::numeric_limits<float>::quiet_NaN(), 10, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "length " << r.length);
    BarRecord bar;
    bar.BARLEN = r.length;
    ASSERT_EQ(roundBarLength(bar), r.error == 0);
    if (r.error != 0) continue;
    EXPECT_EQ(bar.LENFT, r.ft);
    EXPECT_EQ(bar.LENIN, r.in);
    EXPECT_EQ(bar.BARLEN, static_cast<float>(12.0 * r.ft + r.in));
  }
}

}  // namespace
}  // namespace takeoff::bars
