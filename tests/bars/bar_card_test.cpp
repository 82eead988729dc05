// Bar card decoding and the checks made before the bar type: inches, bar
// size, given length and fractions.
#include "bars/bar_card.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "card_builder.h"

namespace takeoff::bars {
namespace {

using testing::Card;
using testing::CardCase;
using testing::Err;
using testing::Len;

// The card punches different numbers in neighbouring fields, so a decoder that is off by a column
// shows up as a wrong value in one of them. Dimensions 2 and 4 are punched without a fraction and
// must come out with numerator and denominator 0.
TEST(BarCardTest, DecodesEveryField) {
  const Card card = Card()
                        .code('S')
                        .size(14)
                        .mark("X-9")
                        .count(12)
                        .at(16, "123456")  // a varying bar's length: not a bar card field
                        .type(42)
                        .hooks(2, 3)
                        .dim(1, 3, 4, 5, 8)
                        .dim(2, 10, 11)
                        .dim(3, 0, 0, 9, 1)
                        .dim(4, 99, 0)
                        .dim(5, 1, 2, 3, 4)
                        .dim(6, 0, 7, 1, 3)
                        .dim7(5, 6)
                        .dim8(7, 8)
                        .n(3)
                        .angle(145)
                        .at(76, "ZZZZZ");
  BarRecord bar;
  decodeBarCard(card, bar);
  EXPECT_EQ(bar.ISIZE, 14);
  EXPECT_EQ(bar.MARK, (std::array<char, 3>{'X', '-', '9'}));
  // The digits in columns 16 to 21 must not end up in the given length. A nonzero given length is
  // used in place of the bar type, so reading them here would bypass the dimensions altogether.
  EXPECT_EQ(bar.GIVFT, 0.0f);
  EXPECT_EQ(bar.GIVIN, 0.0f);
  EXPECT_EQ(bar.NUMBAR, 12.0f);
  EXPECT_EQ(bar.ITYPE, 42);
  EXPECT_EQ(bar.IHK1, 2);
  EXPECT_EQ(bar.IHK2, 3);
  EXPECT_EQ(bar.DIMFT, (std::array<float, 6>{3, 10, 0, 99, 1, 0}));
  EXPECT_EQ(bar.DIMIN, (std::array<float, 6>{4, 11, 0, 0, 2, 7}));
  EXPECT_EQ(bar.DIMNUM, (std::array<float, 6>{5, 0, 9, 0, 3, 1}));
  EXPECT_EQ(bar.DIMDEN, (std::array<float, 6>{8, 0, 1, 0, 4, 3}));
  EXPECT_EQ(bar.DIM7FT, 5.0f);
  EXPECT_EQ(bar.DIM7IN, 6.0f);
  EXPECT_EQ(bar.DIM8FT, 7.0f);
  EXPECT_EQ(bar.DIM8IN, 8.0f);
  EXPECT_EQ(bar.N, 3.0f);
  EXPECT_EQ(bar.ANGLE, 145.0f);

  // The dimensions in inches, as converted on the way to the bar type (the
  // check total then fails).
  EXPECT_EQ(measureBarCard(card, bar).fault, BarFault::ErroneousDimension);
  // The conversion covers all eight dimensions before the type's own check refuses the card, so
  // the inches can be read from the record in spite of the fault.
  EXPECT_EQ(bar.DIM[0], 40.625f);  // 12 x 3 + 4 + 5/8
  EXPECT_EQ(bar.DIM[1], 131.0f);
  EXPECT_EQ(bar.DIM[2], 9.0f);  // "91" adds 9 inches
  EXPECT_EQ(bar.DIM[3], 1188.0f);
  EXPECT_EQ(bar.DIM[4], 14.75f);
  // The third is rounded to single before it is added to 7 in double, and the sum is rounded to
  // single once more. EXPECT_EQ compares exactly, so the expected value has to follow the same
  // order of roundings.
  EXPECT_EQ(bar.DIM[5], static_cast<float>(7.0 + static_cast<float>(1.0 / 3.0)));
  EXPECT_EQ(bar.DIM7, 66.0f);
  EXPECT_EQ(bar.DIM8, 92.0f);
}

// The size is refused before the type is looked at, yet the record must already hold the decoded
// fields, so a caller can still tell which bar was refused.
TEST(BarCardTest, RefusedCardStillCarriesSizeMarkAndCount) {
  BarRecord bar;
  EXPECT_EQ(measureBarCard(Card().size(2).mark("A7 ").count(10).type(2), bar).fault,
            BarFault::Size);
  EXPECT_EQ(bar.ISIZE, 2);
  EXPECT_EQ(bar.MARK, (std::array<char, 3>{'A', '7', ' '}));
  EXPECT_EQ(bar.NUMBAR, 10.0f);
}

// The mark starts as zero bytes, not as spaces, so an untouched record differs from one whose mark
// was punched with characters.
TEST(BarCardTest, StartsWithSizeZeroAndAMarkOfZeroBytes) {
  const BarRecord bar;
  EXPECT_EQ(bar.ISIZE, 0);
  EXPECT_EQ(bar.MARK, (std::array<char, 3>{0, 0, 0}));
}

TEST(BarCardTest, ChecksBeforeTheBarType) {
  // Several cards carry two faults to pin the order of the checks: inches of 12 or more (17), then
  // size (5), then a given length, then fractions (6), then the type. A fraction is refused when
  // just one of its halves is zero, as 0/8 or 8/0, while 0/0 counts as no fraction. The first card
  // adds up to 77 inches, which is 6 ft 5 in.
  const CardCase cases[] = {
      {"inches 11 everywhere: 7 x 11",
       Card()
           .size(4)
           .type(48)
           .dim(1, 0, 11)
           .dim(2, 0, 11)
           .dim(3, 0, 11)
           .dim(4, 0, 11)
           .dim(5, 0, 11)
           .dim(6, 0, 11)
           .dim7(0, 11)
           .dim8(0, 11),
       Len(6, 5)},
      {"inches 12 in group 4", Card().size(4).type(2).dim(4, 0, 12), Err(17)},
      {"inches 12 in dimension 7", Card().size(4).type(2).dim7(1, 12), Err(17)},
      {"inches 12 in dimension 8", Card().size(4).type(2).dim8(0, 12), Err(17)},
      {"inches before size", Card().size(2).type(2).dim(3, 0, 12), Err(17)},
      {"inches before a given length", Card().size(4).given(10, 6).dim(1, 0, 12), Err(17)},
      {"size 2", Card().size(2).type(2).dim(1, 1, 0), Err(5)},
      {"size before a given length", Card().size(12).given(10, 6), Err(5)},
      {"blank size", Card().type(2).dim(1, 1, 0), Err(5)},
      {"fraction before type", Card().size(4).dim(1, 1, 0, 0, 8), Err(6)},
      {"fraction 8 over 0 in group 6", Card().size(4).type(2).dim(6, 1, 0, 8, 0), Err(6)},
      {"fraction after a good group", Card().size(4).type(2).dim(1, 1, 0, 1, 2).dim(4, 0, 0, 0, 3),
       Err(6)},
      {"fraction 91 is 9 inches", Card().size(4).type(2).dim(1, 0, 0, 9, 1), Len(0, 9)},
      {"fraction 33 is 1 inch", Card().size(4).type(2).dim(1, 0, 0, 3, 3), Len(0, 1)},
      {"explicit zero fraction", Card().size(4).type(2).dim(1, 1, 0, 0, 0), Len(1, 0)},
  };
  for (const CardCase& c : cases) testing::expectOutcome(c);
}

TEST(BarCardTest, GivenLengthTakenAsPunched) {
  // A given length ends the measuring early, so type, hooks and fractions go unchecked, and
  // neither the limit of 11 inches nor the carry into feet applies: 10 ft 14 in stays as it is. A
  // length of zero counts as not given, and the card goes on to its blank type.
  const CardCase cases[] = {
      {"10 ft 6 in", Card().size(4).given(10, 6), Len(10, 6)},
      {"inches not carried", Card().size(4).given(10, 14), Len(10, 14)},
      {"inches only", Card().size(4).given(0, 5), Len(0, 5)},
      {"longest", Card().size(4).given(999, 99), Len(999, 99)},
      {"type 99, hook 9, fraction 0/8 unread",
       Card().size(4).given(10, 6).type(99).hooks(9, 9).dim(1, 1, 0, 0, 8), Len(10, 6)},
      {"zero given length is none: blank type", Card().size(4).given(0, 0).dim(1, 1, 0), Err(7)},
  };
  for (const CardCase& c : cases) testing::expectOutcome(c);
}

// The fields left blank, which the exports print blank rather than 0: a
// punched zero is not blank, any character in a column punches its field,
// and the columns past 75 belong to none.
TEST(BarCardTest, BlankFieldsAreThoseWithOnlyBlankColumns) {
  struct BlanksCase {
    const char* what;
    std::string card;
    std::vector<std::size_t> punched;  // every other field is blank
  };
  // The arguments of the field helpers count from zero, so denominator(5) belongs to dimension 6
  // and inches(2) to dimension 3. Columns 61 and 62 are neighbours in different fields, which
  // catches a field boundary that is off by one.
  const BlanksCase cases[] = {
      {"every column blank", std::string(80, ' '), {}},
      {"a short line: its missing columns are blank", "S 5", {BarCard::Code, BarCard::Size}},
      {"a punched zero", Card().count(0).str(), {BarCard::Count}},
      {"one column of a field: the count's last, the type's first",
       Card().at(15, "4").at(22, "1").str(),
       {BarCard::Count, BarCard::Type}},
      {"fields across eight-column words: D6's denominator, D7 feet, the angle's last",
       Card().at(61, "4").at(62, "1").at(75, "9").str(),
       {BarCard::denominator(5), BarCard::Dim7Feet, BarCard::Angle}},
      {"a mark of any characters, notes past column 75",
       Card().mark("\t#").at(76, "NOTES").str(),
       {BarCard::Mark}},
      {"a stray letter in D3's inches", Card().at(40, "x").str(), {BarCard::inches(2)}},
  };
  for (const BlanksCase& c : cases) {
    // Start with one set bit for each field below End, then clear the bits of the punched fields,
    // so a card with only a count keeps every bit but Count. End must stay smaller than the number
    // of bits in BarBlanks, or the shift is undefined.
    BarBlanks want = (BarBlanks{1} << BarCard::End) - 1;
    for (std::size_t f : c.punched) want &= ~(BarBlanks{1} << f);
    EXPECT_EQ(blankFields(c.card), want) << c.what;
    // The same card cut after its last punched column reads the same.
    const std::size_t last = c.card.find_last_not_of(' ');
    // The index counts from zero, so a last punch in column 22 gives 21 and a cut of 22
    // characters. A card of blanks alone has no such index and becomes the empty string, which
    // tries a line with no columns at all.
    const std::string cut = last == std::string::npos ? "" : c.card.substr(0, last + 1);
    EXPECT_EQ(blankFields(cut), want) << c.what << " (cut)";
  }
}

}  // namespace
}  // namespace takeoff::bars
