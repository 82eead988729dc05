// Cells of the exported tables: card bytes as UTF-8 text, reals in their
// shortest digits, printed numbers as the report's F editing prints them.

#include "spreadsheet/row.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <random>
#include <string>

namespace takeoff::spreadsheet {
namespace {

std::string shown(std::string_view bytes) {
  std::string s;
  appendCardText(s, bytes);
  return s;
}

TEST(CardText, TrimsBlanksAndKeepsEveryByteAsValidUtf8) {
  struct Case {
    std::string_view bytes;
    std::string_view text;
  };
  using namespace std::string_view_literals;
  const Case cases[] = {
      {"  FOOTING F1      ", "FOOTING F1"},
      {"A 1", "A 1"},                                // blanks inside stay
      {"\0\0\0\0"sv, ""},                            // a holder no card has filled
      {" A\0B "sv, "AB"},                            // zero bytes dropped anywhere
      {"\xC3\xA9T\xC3\x89", "\xC3\xA9T\xC3\x89"},    // UTF-8 kept: éTÉ
      {"\xE9t\xE9", "\xC3\xA9t\xC3\xA9"},            // Latin-1 é read as é
      {"AB\xC3", "AB\xC3\x83"},                      // a character cut at the field's end
      {"\xC0\x80", "\xC3\x80\xC2\x80"},              // overlong: two Latin-1 characters
      {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},  // a surrogate is no character
      {"\xEF\xBF\xBE", "\xC3\xAF\xC2\xBF\xC2\xBE"},  // U+FFFE, which XML cannot hold
      {"\xF0\x9F\x94\xA9", "\xF0\x9F\x94\xA9"},      // beyond the basic plane
      {"\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xC2\x80\xC2\x80"},  // beyond U+10FFFF
      {"a,\"b\"\r", "a,\"b\"\r"},  // quoting is the CSV writer's matter
  };
  for (const Case& c : cases) EXPECT_EQ(shown(c.bytes), c.text) << c.bytes;
}

std::string real(float v) {
  char buf[kRealTextMax];
  return std::string(buf, realText(buf, v));
}

std::string printed(float v, unsigned d) {
  char buf[kRealTextMax];
  return std::string(buf, printedText(buf, v, d));
}

TEST(RealText, FewestDigitsInPlainDecimals) {
  // 134 inches of size 5 at 1.043 lb/ft, 10 bars: 116.468333..., held as
  // 116.468330383..., whose neighbours are 7.6e-6 away: eight digits.
  EXPECT_EQ(real(static_cast<float>(134 * 1.043f * 10.0 / 12)), "116.46833");
  EXPECT_EQ(real(133.6f), "133.6");
  EXPECT_EQ(real(0.1f), "0.1");
  EXPECT_EQ(real(-0.25f), "-0.25");
  EXPECT_EQ(real(100000.0f), "100000");  // never 1e+05
  EXPECT_EQ(real(0.0f), "0");
  EXPECT_EQ(real(-0.0f), "-0");
  EXPECT_EQ(real(1e20f), "100000000000000000000");  // 1e20 reads back as it
  EXPECT_EQ(real(123456789.0f), "123456790");       // held as 123456792
  EXPECT_EQ(real(1e-45f), "0.000000000000000000000000000000000000000000001");
  EXPECT_EQ(real(std::numeric_limits<float>::infinity()), "inf");
  EXPECT_EQ(real(-std::numeric_limits<float>::infinity()), "-inf");
  EXPECT_EQ(real(std::numeric_limits<float>::quiet_NaN()), "nan");
}

// Every finite single reads back to itself, and one digit fewer never does.
TEST(RealText, ReadsBackExactlyAndIsShortest) {
  std::mt19937 random(14);
  for (int k = 0; k < 200000; ++k) {
    const float v = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    if (!std::isfinite(v)) continue;
    const std::string s = real(v);
    ASSERT_EQ(s.find_first_of("eE"), std::string::npos) << s;
    float back = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), back);
    ASSERT_EQ(r.ptr, s.data() + s.size());
    ASSERT_EQ(std::bit_cast<std::uint32_t>(back), std::bit_cast<std::uint32_t>(v)) << s;
    // Its significant digits: no zero before the first other digit or
    // after the last.
    std::string significant;
    for (char c : s)
      if (c >= '0' && c <= '9' && (c != '0' || !significant.empty())) significant += c;
    while (!significant.empty() && significant.back() == '0') significant.pop_back();
    const std::size_t digits = significant.size();
    if (digits <= 1) continue;
    // The decimals of one digit fewer nearest to v, either side of it.
    char shorter[64];
    std::snprintf(shorter, sizeof shorter, "%.*e", static_cast<int>(digits) - 2,
                  static_cast<double>(v));
    const std::string text(shorter);
    const std::size_t e = text.find('e');
    std::string mantissa = text.substr(0, e);
    std::erase(mantissa, '.');
    const long long m = std::stoll(mantissa);
    const int exponent = std::stoi(text.substr(e + 1)) - static_cast<int>(digits) + 2;
    for (long long candidate : {m - 1, m, m + 1}) {
      const std::string c = std::to_string(candidate) + "e" + std::to_string(exponent);
      float fewer = 0;
      std::from_chars(c.data(), c.data() + c.size(), fewer);
      ASSERT_NE(std::bit_cast<std::uint32_t>(fewer), std::bit_cast<std::uint32_t>(v))
          << s << " " << c;
    }
  }
}

TEST(PrintedText, AsTheReportsFieldPrintsItWithoutItsBlanks) {
  EXPECT_EQ(printed(0.45f, 3), "0.450");    // held as 0.44999998...
  EXPECT_EQ(printed(451.8f, 2), "451.80");  // held as 451.79998...
  EXPECT_EQ(printed(0.125f, 2), "0.12");    // a tie goes to even
  EXPECT_EQ(printed(0.375f, 2), "0.38");
  EXPECT_EQ(printed(-0.001f, 2), "0.00");  // no sign on a zero
  EXPECT_EQ(printed(-2.5f, 2), "-2.50");
  EXPECT_EQ(printed(12345678.0f, 2), "12345678.00");         // past the report's F10.2
  EXPECT_EQ(printed(1e20f, 2), "100000002004087734272.00");  // its exact value
  EXPECT_EQ(printed(std::numeric_limits<float>::infinity(), 2), "inf");
}

TEST(Row, NumbersThatAreNoNumbersAreTextAndEmptyTextIsAnEmptyCell) {
  Row r;
  r.clear();
  r.text(0, "    ");
  r.real(1, std::numeric_limits<float>::infinity());
  r.integer(2, -2147483648LL);
  r.printed(3, 1.5f, 2);
  r.plain(4, "yes");
  EXPECT_EQ(r.kind(0), CellKind::Empty);
  EXPECT_EQ(r.kind(1), CellKind::Text);
  EXPECT_EQ(r.value(1), "inf");
  EXPECT_EQ(r.kind(2), CellKind::Number);
  EXPECT_EQ(r.value(2), "-2147483648");
  EXPECT_EQ(r.kind(3), CellKind::Number);
  EXPECT_EQ(r.value(3), "1.50");
  EXPECT_EQ(r.value(4), "yes");
  EXPECT_EQ(r.kind(5), CellKind::Empty);
  r.clear();
  EXPECT_EQ(r.kind(2), CellKind::Empty);
}

}  // namespace
}  // namespace takeoff::spreadsheet
