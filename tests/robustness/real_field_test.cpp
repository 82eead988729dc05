// The F field reader against the C library's correctly rounded strtof on the
// same decimal value: every digit string of a few columns, with and without a
// point, with implied decimals and with exponents.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "records/text/field_reader.h"

namespace takeoff::records {
namespace {

// The bits of the single, so that -0 and +0 differ and NaN would show.
std::uint32_t bitsOf(float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

void expectSame(const std::string& field, unsigned d, const std::string& decimal) {
  float got = -1;
  ASSERT_TRUE(readReal(field, d, got)) << '"' << field << "\" F." << d;
  const float want = std::strtof(decimal.c_str(), nullptr);
  ASSERT_EQ(bitsOf(got), bitsOf(want))
      << '"' << field << "\" F." << d << " as " << decimal << ": " << got << " vs " << want;
}

TEST(RealField, EveryDigitStringOfUpToSixColumnsWithImpliedDecimals) {
  for (long m = 0; m < 1000000; ++m) {
    const std::string digits = std::to_string(m);
    for (unsigned d : {0u, 2u, 3u}) expectSame(digits, d, digits + "e-" + std::to_string(d));
  }
}

TEST(RealField, APointOverridesTheImpliedDecimals) {
  // Every placement of the point in every string of up to five digits.
  for (long m = 0; m < 100000; m += 1) {
    const std::string digits = std::to_string(m);
    for (std::size_t at = 0; at <= digits.size(); ++at) {
      const std::string field = digits.substr(0, at) + "." + digits.substr(at);
      expectSame(field, 3, field == "." ? "0" : field);
      expectSame("-" + field, 2, field == "." ? "-0" : "-" + field);
    }
  }
}

TEST(RealField, LongMantissasAndExponents) {
  // Beyond seven digits or beyond ten powers of ten: the slow path, still
  // the nearest single.
  const struct {
    const char* field;
    unsigned d;
    const char* decimal;
  } cases[] = {
      {"16777217", 0, "16777217"},
      {"99999999", 0, "99999999"},
      {"123456789", 2, "1234567.89"},
      {"0.000000000001", 0, "1e-12"},
      {"1E11", 0, "1e11"},
      {"1E-11", 0, "1e-11"},
      {"9999999E10", 0, "9999999e10"},
      {"9999999E-10", 0, "9999999e-10"},
      {"125E1", 2, "12.5"},
      {"1.-3", 0, "0.001"},
      {"1E39", 0, "1e39"},
      {"1E-46", 0, "1e-46"},
      {"3.4028235E38", 0, "3.4028235e38"},
      {"1.4E-45", 0, "1.4e-45"},
      {"8388609", 0, "8388609"},
      {"0.1", 0, "0.1"},
      {"3333333", 7, "0.3333333"},
      {"7777777E-7", 3, "7777777e-10"},
  };
  for (const auto& c : cases) expectSame(c.field, c.d, c.decimal);
}

}  // namespace
}  // namespace takeoff::records
