#include "records/text/field_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace takeoff::records {
namespace {

struct IntCase {
  const char* field;
  bool ok;
  std::int32_t value;
};

TEST(FieldReader, IntegerFields) {
  const IntCase cases[] = {
      {"-3", true, -3},  {" 3", true, 3}, {"3 ", true, 3},   {"1 2", true, 12}, {"  ", true, 0},
      {"+", true, 0},    {"-", true, 0},  {"+7", true, 7},   {"3.", false, 0},  {"1-", false, 0},
      {"--1", false, 0}, {"A", false, 0}, {"\t1", false, 0}, {"1\t", false, 0}, {"1,", false, 0},
  };
  for (const auto& c : cases) {
    std::int32_t v = 99;
    EXPECT_EQ(readInteger(c.field, v), c.ok) << '"' << c.field << '"';
    if (c.ok) {
      EXPECT_EQ(v, c.value) << '"' << c.field << '"';
    }
  }
}

struct RealCase {
  const char* field;
  unsigned d;
  bool ok;
  float value;
};

TEST(FieldReader, RealFields) {
  const RealCase cases[] = {
      // implied decimals, blanks dropped wherever they stand
      {"  45", 3, true, 0.045f},
      {"45  ", 3, true, 0.045f},
      {".45 ", 3, true, 0.45f},
      {"    ", 3, true, 0.0f},
      {"0450", 3, true, 0.450f},
      {"0001", 3, true, 0.001f},
      {"-12.5 ", 2, true, -12.5f},
      {"1 2 5 ", 2, true, 1.25f},
      {"001250", 2, true, 12.5f},
      {"  1250", 2, true, 12.5f},
      {"1250  ", 2, true, 12.5f},
      // a point overrides the implied decimals
      {"12.5", 2, true, 12.5f},
      {"1.", 0, true, 1.0f},
      {" 2.5", 0, true, 2.5f},
      // exponent forms; implied decimals apply without a point
      {"125E1", 2, true, 12.5f},
      {"1.5-3", 0, true, 0.0015f},
      {"1.-3", 0, true, 0.001f},
      {"1.5e+2", 0, true, 150.0f},
      {"2D1", 0, true, 20.0f},
      {"1E", 0, true, 1.0f},
      {"1E+", 0, true, 1.0f},
      {"15", 1, true, 1.5f},
      // no mantissa digit reads zero
      {"-", 2, true, 0.0f},
      {".", 2, true, 0.0f},
      {"-.", 2, true, 0.0f},
      {"E5", 2, true, 0.0f},
      // tabs: skipped only before the first other character
      {"\t\t12", 0, true, 12.0f},
      {"1\t2", 0, false, 0},
      {"-\t2", 0, false, 0},
      // malformed
      {"1,5", 0, false, 0},
      {"1.2.", 0, false, 0},
      {"A1", 0, false, 0},
      {"1E--3", 0, false, 0},
      {"1E3X", 0, false, 0},
  };
  for (const auto& c : cases) {
    float v = 99;
    EXPECT_EQ(readReal(c.field, c.d, v), c.ok) << '"' << c.field << '"';
    if (c.ok) {
      EXPECT_EQ(v, c.value) << '"' << c.field << '"';
    }
  }
}

TEST(FieldReader, RealRangeAndNearestSingle) {
  float v = 0;
  ASSERT_TRUE(readReal("9E99", 0, v));
  EXPECT_EQ(v, std::numeric_limits<float>::infinity());
  ASSERT_TRUE(readReal("-9E99", 0, v));
  EXPECT_EQ(v, -std::numeric_limits<float>::infinity());
  ASSERT_TRUE(readReal("1E-99", 0, v));
  EXPECT_EQ(v, 0.0f);
  // Just above the midpoint between 1 and the next single: a read rounded
  // through a double would land on the midpoint and tie down to 1.
  ASSERT_TRUE(readReal("1.000000059604644775390625000000001", 0, v));
  EXPECT_EQ(v, std::nextafter(1.0f, 2.0f));
  ASSERT_TRUE(readReal("1.000000059604644775390625", 0, v));
  EXPECT_EQ(v, 1.0f);  // exactly the midpoint: ties to even
}

constexpr FormatList kIdent("(A1, A3, A4, F4.3, 17A4)");
constexpr FormatList kRecall("(A1, I2, A3, 5X, F4.0, F6.2)");
constexpr FormatList kSkip("(A1, I2)");
constexpr FormatList kWide("(A4)");

TEST(FieldReader, DecodeCardByFormatList) {
  std::string card = "*B06P001045 SAMPLE BRIDGE";
  card.resize(80, ' ');
  char code = 0;
  std::array<char, 4> deckId{}, probNo{};
  float defcst = -1;
  std::array<char, 68> title{};
  decode<kIdent, 80>(card, code, deckId, probNo, defcst, TextRun<17, 68>(title.data()));
  EXPECT_EQ(code, '*');
  EXPECT_EQ(std::string(deckId.data(), 4), "B06 ");  // A3 into a word: trailing blank
  EXPECT_EQ(std::string(probNo.data(), 4), "P001");
  EXPECT_EQ(defcst, 0.045f);
  // Seventeen words of columns 13-80 in one copy.
  EXPECT_EQ(std::string(title.data(), 68), "SAMPLE BRIDGE" + std::string(55, ' '));
}

TEST(FieldReader, DecodeReadsOnlyTheFieldsWithinItsColumns) {
  std::string card = "R 5A01     0012XXXXXX";  // columns 16-21 would be malformed
  card.resize(80, ' ');
  char code = 0;
  std::int32_t isize = 0;
  std::array<char, 3> mark{};
  float numbar = 0;
  decode<kRecall, 15>(card, code, isize, mark, numbar);
  EXPECT_EQ(isize, 5);
  EXPECT_EQ(std::string(mark.data(), 3), "A01");
  EXPECT_EQ(numbar, 12.0f);
}

TEST(FieldReader, DecodeNeverReadsPastItsColumns) {
  const std::string card = "K3X";  // the decode covers columns 1-2 only
  char code = 0;
  std::int32_t nskip = -1;
  decode<kSkip, 2>(card, code, nskip);
  EXPECT_EQ(nskip, 3);
  // A text item shorter than the field keeps its rightmost characters, and
  // a run past the card's end is blank there.
  std::array<char, 2> two{};
  decode<kWide, 4>(std::string_view("ABCD"), two);
  EXPECT_EQ(std::string(two.data(), 2), "CD");
  std::array<char, 68> title{};
  decode<kIdent, 80, 4>(std::string_view("*B06P001 050SHORT"), TextRun<17, 68>(title.data()));
  EXPECT_EQ(std::string(title.data(), 68), "SHORT" + std::string(63, ' '));
}

TEST(FieldReader, OnlyAMalformedNumberThrows) {
  std::string card = "*B06P0010,45";
  card.resize(80, ' ');
  char code = 0;
  std::array<char, 4> deckId{}, probNo{};
  float defcst = 0;
  std::array<char, 68> title{};
  auto read = [&] {
    decode<kIdent, 80>(card, code, deckId, probNo, defcst, TextRun<17, 68>(title.data()));
  };
  EXPECT_THROW(read(), ConversionError);
  // Any text at all reads into an A field.
  card = "\x01\xff\t?P001 045";
  card.resize(80, '\x7f');
  EXPECT_NO_THROW(read());
  EXPECT_EQ(defcst, 0.045f);
  EXPECT_EQ(title[67], '\x7f');
}

// The binding, checked at compile time: kind for kind, every field within
// the columns read (tests/compile_fail/read_binding.cpp shows the decode
// statement refused).
static_assert(readsInto<char&, std::int32_t&, std::array<char, 3>&, float&>(kRecall, 15, 0));
static_assert(!readsInto<char&, std::int32_t&, std::array<char, 3>&>(kRecall, 15, 0),
              "fewer targets than the fields within the columns");
static_assert(!readsInto<char&, std::array<char, 2>&>(kSkip, 3, 0), "a text for an I field");
static_assert(!readsInto<std::int32_t&, std::int32_t&>(kSkip, 3, 0), "an integer for an A field");
static_assert(!readsInto<char&, float&>(kSkip, 3, 0), "a real for an I field");
static_assert(!readsInto<char&, const std::int32_t&>(kSkip, 3, 0), "a target it cannot write");
static_assert(!readsInto<char&, std::int32_t&, char&>(kSkip, 3, 0), "more targets than fields");
static_assert(!readsInto<char&, std::array<char, 4>&, TextRun<2, 8>>(kIdent, 80, 0),
              "a run of fields of other widths");

}  // namespace
}  // namespace takeoff::records
