/*
 * Parses format lists, some as compile-time constants, and checks the flat item sequence they
 * expand to, the columns they span on input and the refusal of malformed text.
 */
#include "records/text/format_list.h"

#include <gtest/gtest.h>

namespace takeoff::records {
namespace {

TEST(FormatList, ExpandsRepeatsAndGroups) {
  constexpr FormatList f("(21X, A2, 2(A1, 1X), 3I1, '-', /, F6.2, $)");
  // Repeats count once per copy: 2(A1, 1X) gives four items and 3I1 three, which with the six
  // single items makes 13.
  ASSERT_EQ(f.size(), 13u);
  EXPECT_EQ(f[0].op, Op::Skip);
  EXPECT_EQ(f[0].w, 21);
  EXPECT_EQ(f[1].op, Op::A);
  EXPECT_EQ(f[2].op, Op::A);
  EXPECT_EQ(f[3].op, Op::Skip);
  EXPECT_EQ(f[4].op, Op::A);
  EXPECT_EQ(f[5].op, Op::Skip);
  EXPECT_EQ(f[6].op, Op::I);
  EXPECT_EQ(f[8].op, Op::I);
  EXPECT_EQ(f[9].op, Op::Literal);
  EXPECT_EQ(f[9].text, "-");
  EXPECT_EQ(f[10].op, Op::Slash);
  EXPECT_EQ(f[11].op, Op::F);
  EXPECT_EQ(f[11].w, 6);
  EXPECT_EQ(f[11].d, 2);
  EXPECT_EQ(f[12].op, Op::Dollar);
}

TEST(FormatList, LiteralWithDoubledQuote) {
  FormatList f("('IT''S', 1X)");
  ASSERT_EQ(f.size(), 2u);
  EXPECT_TRUE(f[0].quoted);
  EXPECT_EQ(f[0].text, "IT''S");
}

TEST(FormatList, InputWidthCountsFieldsAndSkips) {
  constexpr FormatList bar(
      "(A1, I2, A3, F3.0, F2.0, F4.0, F6.2, I2, 2I1, 6(2F2.0, 2F1.0), 4F2.0, 2F3.0)");
  // The fields before the group take 25 columns, the group 6 * (4 + 2) = 36, and the rest 8 + 6.
  EXPECT_EQ(bar.inputWidth(), 75u);
}

TEST(FormatList, RejectsMalformedLists) {
  for (const char* bad : {"", "(", "(A)", "(I2", "(X)", "('abc)", "(F6)", "($, A1)",
                          "(2(A1, 2(A2)))", "(Q3)", "(0A1)", "(A1))"}) {
    EXPECT_THROW(FormatList{bad}, std::invalid_argument) << bad;
  }
}

}  // namespace
}  // namespace takeoff::records
