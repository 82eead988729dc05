// The unit, subtotal and grand total lines, built in place, against the
// generic write statement of the same lists with the same values.
#include "reports/quantities.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "records/text/record_writer.h"

namespace takeoff::reports {
namespace {

using records::Carriage;
using records::MemorySink;
using records::OutputChannel;
using records::Values;

struct Pair {
  std::unique_ptr<OutputChannel> placed, generic;
  MemorySink *placedBytes, *genericBytes;
  explicit Pair(Carriage carriage) {
    auto a = std::make_unique<MemorySink>(), b = std::make_unique<MemorySink>();
    placedBytes = a.get();
    genericBytes = b.get();
    placed = std::make_unique<OutputChannel>(2, "a", carriage, std::move(a));
    generic = std::make_unique<OutputChannel>(2, "b", carriage, std::move(b));
  }
  void flush() {
    placed->flush();
    generic->flush();
  }
};

float pick(std::mt19937& rng) {
  const float fs[] = {0.0f,    -0.0f, 0.5f,   1.0f,     2.5f,      3.4999f,
                      12.375f, -3.5f, 0.005f, 1234.56f, 99999.99f, 1234567.0f,
                      3e9f,    -3e9f, 1e20f,  INFINITY, -INFINITY, NAN};
  if (rng() % 3 == 0) return static_cast<float>(rng() % 2000000) / 64.0f;
  return fs[rng() % (sizeof fs / sizeof fs[0])];
}

std::array<char, 16> name(std::mt19937& rng) {
  std::array<char, 16> n;
  for (char& c : n) c = rng() % 4 == 0 ? ' ' : static_cast<char>('A' + rng() % 26);
  return n;
}

std::string_view sv(const std::array<char, 16>& a) { return {a.data(), a.size()}; }

TEST(QuantityLines, RealsPrintedAsIntegersDropTheirFraction) {
  const struct {
    float v;
    std::int32_t expected;
  } cases[] = {
      {0.0f, 0},
      {-0.0f, 0},
      {3.99f, 3},
      {-3.99f, -3},
      {-0.9f, 0},
      {2147483520.0f, 2147483520},  // the largest single below 2^31
      {-2147483648.0f, INT32_MIN},  // -2^31 itself fits
      {2147483648.0f, INT32_MIN},   // 2^31 does not
      {-2147483904.0f, INT32_MIN},
      {1e20f, INT32_MIN},
      {INFINITY, INT32_MIN},
      {-INFINITY, INT32_MIN},
      {NAN, INT32_MIN},
  };
  for (const auto& c : cases) EXPECT_EQ(truncateToInt(c.v), c.expected) << c.v;
}

TEST(QuantityLines, BuiltInPlaceAsTheWriteStatementLaysThem) {
  std::mt19937 rng(16);
  for (Carriage carriage : {Carriage::Plain, Carriage::PrinterControl}) {
    Pair p(carriage);
    for (int round = 0; round < 2000; ++round) {
      const std::array<char, 16> UNITNM = name(rng);
      const float w = pick(rng), nunits = pick(rng), cost = pick(rng);

      // The unit line: the weight rounded half up to pounds, then priced.
      float UNITWT = w;
      const UnitTotals u = writeUnitLine(*p.placed, UNITNM, UNITWT, nunits, cost);
      const float t = static_cast<float>(static_cast<double>(w) + 0.5);
      const std::int32_t UNITLB = truncateToInt(t);
      const float rounded = static_cast<float>(UNITLB);
      const float TOTWT = static_cast<float>(static_cast<double>(rounded) * nunits);
      const float TOTCST = static_cast<float>(static_cast<double>(TOTWT) * cost);
      write(*p.generic, kUnitLine,
            Values()
                .words(sv(UNITNM), 4)
                .i(UNITLB)
                .i(truncateToInt(nunits))
                .i(truncateToInt(TOTWT))
                .r(cost)
                .r(TOTCST));
      ASSERT_EQ(std::memcmp(&UNITWT, &rounded, sizeof rounded), 0);
      ASSERT_EQ(std::memcmp(&u.TOTWT, &TOTWT, sizeof TOTWT), 0);
      ASSERT_EQ(std::memcmp(&u.TOTCST, &TOTCST, sizeof TOTCST), 0);

      const std::array<char, 16> SUBNM = name(rng);
      const float subwt = pick(rng), subcst = pick(rng);
      writeSubtotalLine(*p.placed, SUBNM, subwt, subcst);
      write(*p.generic, kSubtotalLine,
            Values().words(sv(SUBNM), 4).i(truncateToInt(subwt)).r(subcst));

      const float grdwt = pick(rng), grdcst = pick(rng);
      writeGrandTotalLine(*p.placed, grdwt, grdcst);
      write(*p.generic, kGrandTotalLine, Values().i(truncateToInt(grdwt)).r(grdcst));
    }
    p.flush();
    ASSERT_FALSE(p.genericBytes->bytes.empty());
    ASSERT_EQ(p.placedBytes->bytes, p.genericBytes->bytes);
  }
}

}  // namespace
}  // namespace takeoff::reports
