// The unit, subtotal and grand total lines as the quantities report writes
// them from the pass's events, against the lines laid from their format
// lists with each value's field edited on its own.
#include "reports/quantities.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "records/text/edit_fields.h"
#include "records/text/record_writer.h"
#include "support/laid_record.h"

namespace takeoff::reports {
namespace {

using records::Carriage;
using records::MemorySink;
using records::OutputChannel;
using records::truncateToInt;

// Two channels alike in unit number and carriage, each over its own memory sink: the report writes
// to `placed`, the test emits the expected records to `generic`. The sink pointers don't own; they
// are for reading the bytes while the channels live.
struct Pair {
  std::unique_ptr<OutputChannel> placed, generic;
  MemorySink *placedBytes, *genericBytes;
  explicit Pair(Carriage carriage) {
    auto a = std::make_unique<MemorySink>(), b = std::make_unique<MemorySink>();
    // The addresses are taken before the moves below, which leave `a` and `b` null.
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

// Draws a edge value from the table about two times in three: signed zeros, fractions, reals
// beyond 32-bit integers, infinities and NaN.
float pick(std::mt19937& rng) {
  const float fs[] = {0.0f,    -0.0f, 0.5f,   1.0f,     2.5f,      3.4999f,
                      12.375f, -3.5f, 0.005f, 1234.56f, 99999.99f, 1234567.0f,
                      3e9f,    -3e9f, 1e20f,  INFINITY, -INFINITY, NAN};
  // Sixty-fourths from 0 up to just under 31250, each exact in a float: a remainder of 100 gives
  // 1.5625.
  if (rng() % 3 == 0) return static_cast<float>(rng() % 2000000) / 64.0f;
  return fs[rng() % (sizeof fs / sizeof fs[0])];
}

// About one character in four is blank, so names can begin, end or break with blanks; no NUL ends
// them.
std::array<char, 16> name(std::mt19937& rng) {
  std::array<char, 16> n;
  for (char& c : n) c = rng() % 4 == 0 ? ' ' : static_cast<char>('A' + rng() % 26);
  return n;
}

// The view doesn't own its characters, so the array must outlive the event that carries it.
std::string_view sv(const std::array<char, 16>& a) { return {a.data(), a.size()}; }

using testing::laidRecord;

TEST(QuantityLines, RealsPrintedAsIntegersDropTheirFraction) {
  // Singles are 128 apart just below 2^31 and 256 apart beyond it, so -2147483904 is the first one
  // under -2^31.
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
  // The fixed seed repeats the same values on every run; the second carriage carries on the
  // sequence with new ones.
  std::mt19937 rng(16);
  for (Carriage carriage : {Carriage::Plain, Carriage::PrinterControl}) {
    Pair p(carriage);
    QuantitiesReport report(*p.placed);
    for (int round = 0; round < 2000; ++round) {
      const std::array<char, 16> UNITNM = name(rng);
      UnitClosed u;
      u.UNITNM = sv(UNITNM);
      u.UNITLB = static_cast<std::int32_t>(rng());
      u.NUNITS = pick(rng);
      u.TOTWT = pick(rng);
      u.COSTLB = pick(rng);
      u.TOTCST = pick(rng);
      u.units = truncateToInt(u.NUNITS);  // as the pass hands them on
      u.TOTLB = truncateToInt(u.TOTWT);
      report.unitClosed(u);
      // Values go in the order of the list's fields, with the integers truncated afresh from the
      // reals.
      p.generic->emit(laidRecord(kUnitLine, {u.UNITNM, u.UNITLB, truncateToInt(u.NUNITS),
                                             truncateToInt(u.TOTWT), u.COSTLB, u.TOTCST}),
                      false);

      const std::array<char, 16> SUBNM = name(rng);
      SubtotalClosed sub;
      sub.SUBNM = sv(SUBNM);
      sub.SUBWT = pick(rng);
      sub.SUBCST = pick(rng);
      sub.SUBLB = truncateToInt(sub.SUBWT);
      report.subtotalClosed(sub);
      p.generic->emit(laidRecord(kSubtotalLine, {sub.SUBNM, truncateToInt(sub.SUBWT), sub.SUBCST}),
                      false);

      GrandTotal g;
      g.GRDWT = pick(rng);
      g.GRDCST = pick(rng);
      g.GRDLB = truncateToInt(g.GRDWT);
      report.grandTotal(g);
      p.generic->emit(laidRecord(kGrandTotalLine, {truncateToInt(g.GRDWT), g.GRDCST}), false);
    }
    p.flush();
    // Without this, two empty outputs would compare equal and pass.
    ASSERT_FALSE(p.genericBytes->bytes.empty());
    ASSERT_EQ(p.placedBytes->bytes, p.genericBytes->bytes);
  }
}

}  // namespace
}  // namespace takeoff::reports
