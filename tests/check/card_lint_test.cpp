// The warnings of one line: which rule, at which columns, in which words, and
// that each rule's switch turns it off.
#include "check/card_lint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/notes.h"
#include "support/deck_text.h"

namespace takeoff {
namespace {

using check::Rule;
using reports::CardKind;
using testing::card;

// The part of a diagnostic that the tables state: the rule and the columns it points at, counted
// from 1 with both ends included. A tab in column 7 is thus {Tab, 7, 7}, and a count field is 12
// to 15 however few of its columns are punched.
struct Found {
  Rule rule;
  int first;
  int last;
  // Comparing two vectors of Found needs this. All three members take part, so a warning at the
  // right rule but one column off fails the test.
  bool operator==(const Found&) const = default;
};

// GoogleTest prints a failed comparison through this, for example the rule's name followed by
// @10-11, instead of a dump of bytes. It has to stay in the namespace of Found, where the lookup
// by argument type finds it.
std::ostream& operator<<(std::ostream& os, const Found& f) {
  return os << check::ruleName(f.rule) << "@" << f.first << "-" << f.last;
}

// Runs lintCard on one line, preparing the two forms it takes: the line as typed, and the card
// image of exactly 80 columns. With no rule set given, a default-constructed one is used, and the
// table tests count on that having every rule on that they expect a warning from.
std::vector<check::Diagnostic> lint(const std::string& line, CardKind kind,
                                    const check::RuleSet& rules = {}) {
  // Cuts first, then pads. A line of 83 characters loses its last three here, and the warning for
  // columns 81-83 can come only from the uncut line passed beside the image. A short line such as
  // "K2" gets 78 blanks.
  std::string image = line.substr(0, 80);
  image.resize(80, ' ');
  std::vector<check::Diagnostic> out;
  // The 7 is an arbitrary line number. found() expects the same number in each diagnostic, so the
  // two must change together.
  check::lintCard(7, line, image, kind, rules, out);
  for (check::Diagnostic& d : out) {
    // The source is compared by its text, either the image or the line as typed. This has to
    // happen here, while the image still exists.
    EXPECT_TRUE(d.source == image || d.source == line) << d.message;
    d.source = {};  // it points into the image, gone with this call
  }
  return out;
}

// Reduces diagnostics to what the tables compare, keeping their order. On the way it checks what
// is the same for every rule: the severity, the line number and the note belonging to the rule.
// The checks are EXPECT and not ASSERT because GoogleTest's ASSERT macros return without a value,
// which a function with a result can't do.
std::vector<Found> found(const std::vector<check::Diagnostic>& ds) {
  std::vector<Found> f;
  for (const auto& d : ds) {
    EXPECT_EQ(d.severity, check::Severity::Warning);
    // The number lint() hands to lintCard. A test that calls lintCard with another line number has
    // to compare the fields itself, as the byte order mark test does.
    EXPECT_EQ(d.line, 7);
    EXPECT_EQ(d.note, check::ruleNote(d.rule));
    f.push_back({d.rule, d.column, d.endColumn});
  }
  return f;
}

// One row: a line, the kind of card it is to be read as, and the complete list of warnings in the
// order they are reported. An empty list means the line must give no warning. The kind is passed
// on as stated and not worked out from column 1, so a row must pair the two correctly.
struct Case {
  const char* what;
  CardKind kind;
  std::string line;
  std::vector<Found> expected;
};

// A bar card as the first deck has it, every number right-justified.
const std::string kCleanBar = card({{3, "4"},
                                    {4, "A02"},
                                    {15, "6"},
                                    {23, "3"},
                                    {27, "5"},
                                    {29, "6"},
                                    {30, "12"},
                                    {33, "2"},
                                    {35, "0"}});

// The table shared by the column test and the switch test; a new row is run by both. The switch
// test derives its expectations by dropping a rule from the list, so a row must not hold a fault
// that a second rule reports once the first is off. The fractions over one are therefore 4/2 and
// 8/8, whose denominators are accepted, and not 2/1.
std::vector<Case> cases() {
  // Number rules report the whole field, unread columns just the punched part: "10" at column 12
  // gives 12-15, while "1250" at column 18 gives 18-21 and not 16-21. Blanks between punches stay
  // inside one range, as in 8-11 for "24 6". Several unused fields share one warning placed at the
  // first, so hooks in 24 and 25 give 24-24. The fraction 1/3 in an unused group gives UnusedField
  // alone, without Denominator.
  return {
      {"clean bar card", CardKind::Bar, kCleanBar, {}},
      {"clean given length",
       CardKind::Bar,
       card({{3, "5"}, {4, "A01"}, {8, "12"}, {11, "6"}, {14, "10"}}),
       {}},
      {"type 1 beside a given length",
       CardKind::Bar,
       card({{3, "5"}, {4, "A01"}, {8, "12"}, {11, "6"}, {14, "10"}, {23, "1"}}),
       {}},
      {"clean identification card", CardKind::Identification, "*B06F0010500FIRST DECK", {}},
      {"clean unit card", CardKind::Unit, "UFOOTING A        2    REMARK", {}},
      {"clean comment", CardKind::Comment, "CANY TEXT AT ALL, 1 2 3   ", {}},
      {"a point makes the place of a number plain",
       CardKind::Identification,
       "*B06F001.5  FIRST DECK",
       {}},
      {"vary bar length with a point",
       CardKind::Vary,
       card({{1, "V"}, {3, "5"}, {4, "C04"}, {15, "6"}, {16, "10.75"}}),
       {}},

      {"count left-justified",
       CardKind::Bar,
       card({{3, "5"}, {4, "A01"}, {8, "12"}, {11, "6"}, {12, "10"}}),
       {{Rule::NumberJustify, 12, 15}}},
      {"count with a blank inside",
       CardKind::Bar,
       card({{3, "5"}, {4, "A01"}, {8, "12"}, {11, "6"}, {13, "1 2"}}),
       {{Rule::NumberBlanks, 12, 15}}},
      {"size left-justified",
       CardKind::Bar,
       card({{2, "5"}, {4, "A01"}, {8, "12"}, {15, "1"}}),
       {{Rule::NumberJustify, 2, 3}}},
      {"feet of D2 one column to the left",
       CardKind::Bar,
       card({{3, "4"},
             {4, "A02"},
             {15, "6"},
             {23, "3"},
             {27, "5"},
             {29, "6"},
             {30, "12"},
             {32, "2"},
             {35, "0"}}),
       {{Rule::NumberJustify, 32, 33}}},
      {"cost per pound left-justified",
       CardKind::Unit,
       "UFOOTING A        245",
       {{Rule::NumberJustify, 20, 23}}},
      {"unit count left-justified",
       CardKind::Unit,
       "UFOOTING A       2",
       {{Rule::NumberJustify, 18, 19}}},
      {"default cost left-justified",
       CardKind::Identification,
       "*B06F00152  X",
       {{Rule::NumberJustify, 9, 12}}},
      {"vary length left-justified",
       CardKind::Vary,
       card({{1, "V"}, {3, "5"}, {4, "C04"}, {15, "6"}, {16, "1250"}}),
       {{Rule::NumberJustify, 16, 21}}},
      {"lump count left-justified",
       CardKind::Lump,
       card({{1, "W"}, {12, "2"}, {17, "36.40"}}),
       {{Rule::NumberJustify, 12, 15}}},
      {"skip count left-justified", CardKind::Skip, "K2", {{Rule::NumberJustify, 2, 3}}},
      {"recall count with a blank inside",
       CardKind::Recall,
       card({{1, "R"}, {3, "6"}, {4, "F01"}, {12, "1 4"}}),
       {{Rule::NumberBlanks, 12, 15}}},

      {"given inches of 12 or more",
       CardKind::Bar,
       card({{3, "5"}, {4, "A03"}, {8, "12"}, {10, "14"}, {14, "10"}}),
       {{Rule::Inches, 10, 11}}},
      {"given inches of 11",
       CardKind::Bar,
       card({{3, "5"}, {4, "A03"}, {8, "12"}, {10, "11"}, {14, "10"}}),
       {}},

      {"fraction over one",
       CardKind::Bar,
       card({{3, "4"}, {4, "A02"}, {15, "6"}, {23, "3"}, {27, "5"}, {29, "6"}, {30, "42"}}),
       {{Rule::Fraction, 30, 31}}},
      {"fraction of one",
       CardKind::Bar,
       card({{3, "4"}, {4, "A02"}, {15, "6"}, {23, "3"}, {27, "5"}, {33, "2"}, {36, "88"}}),
       {{Rule::Fraction, 36, 37}}},
      {"third of an inch",
       CardKind::Bar,
       card({{3, "4"}, {4, "A02"}, {15, "6"}, {23, "3"}, {27, "5"}, {29, "6"}, {30, "13"}}),
       {{Rule::Denominator, 30, 31}}},
      {"eighths, quarters, halves",
       CardKind::Bar,
       card({{3, "4"},
             {4, "A02"},
             {15, "6"},
             {23, "2"},
             {27, "5"},
             {30, "58"},
             {33, "1"},
             {36, "34"},
             {39, "2"},
             {42, "12"}}),
       {}},
      {"fraction in a group the type does not use",
       CardKind::Bar,
       card({{3, "4"}, {4, "A02"}, {15, "6"}, {23, "3"}, {27, "5"}, {42, "13"}}),
       {{Rule::UnusedField, 38, 43}}},

      {"dimension the type does not use",
       CardKind::Bar,
       card({{3, "4"}, {4, "A02"}, {15, "6"}, {23, "3"}, {27, "5"}, {33, "2"}, {39, "1"}}),
       {{Rule::UnusedField, 38, 43}}},
      {"a zero in a group the type does not use",
       CardKind::Bar,
       card({{3, "4"}, {4, "A02"}, {15, "6"}, {23, "3"}, {27, "5"}, {39, "0"}, {41, "0"}}),
       {}},
      {"hooks on a type without hooks",
       CardKind::Bar,
       card({{3, "4"}, {4, "A02"}, {15, "6"}, {23, "3"}, {24, "11"}, {27, "5"}}),
       {{Rule::UnusedField, 24, 24}}},
      {"angle on a hooked straight bar",
       CardKind::Bar,
       card({{3, "5"},
             {4, "F03"},
             {14, "12"},
             {22, "10"},
             {24, "11"},
             {26, "13"},
             {29, "4"},
             {74, "90"}}),
       {{Rule::UnusedField, 73, 75}}},
      {"shape beside a given length",
       CardKind::Bar,
       card({{3, "5"}, {4, "F03"}, {8, "12"}, {14, "12"}, {22, "10"}, {24, "11"}}),
       {{Rule::UnusedField, 22, 25}}},
      {"a card with a letter in a number is not read further",
       CardKind::Bar,
       card({{3, "4"}, {4, "A02"}, {10, "X"}, {15, "6"}, {23, "3"}, {39, "1"}}),
       {}},

      {"bar card columns 16-21",
       CardKind::Bar,
       card({{3, "5"}, {4, "A01"}, {8, "12"}, {14, "10"}, {18, "1250"}}),
       {{Rule::UnreadColumns, 18, 21}}},
      {"recall card's given length",
       CardKind::Recall,
       card({{1, "R"}, {3, "6"}, {4, "F01"}, {8, "24"}, {11, "6"}, {14, "14"}}),
       {{Rule::UnreadColumns, 8, 11}}},
      {"recall card's shape is listed",
       CardKind::Recall,
       card({{1, "R"}, {3, "6"}, {4, "F01"}, {14, "14"}, {23, "3"}, {27, "5"}}),
       {}},
      {"vary bar card's listing columns",
       CardKind::Vary,
       card({{1, "V"},
             {3, "5"},
             {4, "C04"},
             {9, "10"},
             {15, "6"},
             {17, "10.75"},
             {23, "3"},
             {26, "VA"},
             {29, "9"}}),
       {}},
      {"lump weight card's free text",
       CardKind::Lump,
       card({{1, "W"}, {15, "2"}, {17, "36.40"}, {23, "ANCHORS"}}),
       {{Rule::UnreadColumns, 23, 29}}},
      {"subtotal card past its label",
       CardKind::Subtotal,
       "TFOOTINGS         12",
       {{Rule::UnreadColumns, 19, 20}}},
      {"end card with text", CardKind::End, "Z END", {{Rule::UnreadColumns, 3, 5}}},
      {"skip card with text", CardKind::Skip, "K 2 LINES", {{Rule::UnreadColumns, 5, 9}}},
      {"notes in columns 76-80 of a bar card",
       CardKind::Bar,
       card({{3, "5"}, {4, "A01"}, {8, "12"}, {14, "10"}, {76, "NOTE"}}),
       {}},
      // A deck's sequence numbers stand in columns 76-80 of every card.
      {"sequence number on a lump weight card",
       CardKind::Lump,
       card({{1, "W"}, {15, "2"}, {17, "36.40"}, {76, "00120"}}),
       {}},
      {"sequence number on a subtotal card",
       CardKind::Subtotal,
       card({{1, "TCAPS"}, {76, "00130"}}),
       {}},
      {"sequence number on an end card", CardKind::End, card({{1, "Z"}, {76, "00140"}}), {}},
      {"sequence number on a skip card", CardKind::Skip, card({{1, "K 2"}, {76, "00150"}}), {}},
      {"text before the sequence number still warns",
       CardKind::End,
       card({{1, "Z"}, {70, "END"}, {76, "00160"}}),
       {{Rule::UnreadColumns, 70, 72}}},

      {"a tab", CardKind::Bar, "  5A01\t12 6  10", {{Rule::Tab, 7, 7}}},
      {"UTF-8 in a comment", CardKind::Comment, "CBEND 90\xC2\xB0 HERE", {{Rule::NonAscii, 9, 10}}},
      {"a carriage return inside the line",
       CardKind::Comment,
       "CTEXT\rMORE",
       {{Rule::ControlChar, 6, 6}}},
      {"text past column 80",
       CardKind::Comment,
       "C" + std::string(79, '-') + "XYZ",
       {{Rule::LongLine, 81, 83}}},
      {"blanks past column 80", CardKind::Comment, "C" + std::string(79, '-') + "   ", {}},
      {"an empty line", CardKind::Bar, "", {{Rule::EmptyLine, 1, 1}}},
      {"a line of blanks", CardKind::Bar, "      ", {{Rule::EmptyLine, 1, 1}}},

      {"in column order",
       CardKind::Bar,
       card({{2, "5"}, {4, "A01"}, {8, "12"}, {12, "10"}, {18, "1250"}}),
       {{Rule::NumberJustify, 2, 3}, {Rule::NumberJustify, 12, 15}, {Rule::UnreadColumns, 18, 21}}},
  };
}

// Runs each row with the default rules and compares the complete list, so an extra warning, a
// missing one or a changed order fails as surely as a wrong column.
TEST(CardLint, WarningsAndTheirColumns) {
  for (const Case& c : cases()) {
    // Adds the row's name to each failure below, including those raised inside lint() and found(),
    // which otherwise wouldn't tell which row they came from.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(found(lint(c.line, c.kind)), c.expected);
  }
}

// Each rule's switch takes its warnings away, and only them.
TEST(CardLint, EachRuleTurnsOff) {
  // Rows without expected warnings skip the inner loop and are run just by the last loop, with
  // everything off.
  for (const Case& c : cases()) {
    for (const Found& f : c.expected) {
      SCOPED_TRACE(std::string(c.what) + ", without " + std::string(check::ruleName(f.rule)));
      // A fresh set for each warning, so that exactly one rule is off at a time and no switch
      // carries over from the round before.
      check::RuleSet rules;
      rules.turnOff(f.rule);
      std::vector<Found> left;
      // Filters by rule and not by entry, since a switch silences every warning of its rule. In
      // the last row, turning off NumberJustify removes both 2-3 and 12-15 and leaves 18-21;
      // turning off UnreadColumns leaves the first two.
      for (const Found& e : c.expected)
        if (e.rule != f.rule) left.push_back(e);
      EXPECT_EQ(found(lint(c.line, c.kind, rules)), left);
    }
  }
  check::RuleSet none;
  none.turnAllOff();
  // With everything off even the rows that expect several warnings must come back empty. This also
  // covers the switch for all rules at once, which the loop above doesn't use.
  for (const Case& c : cases()) EXPECT_TRUE(lint(c.line, c.kind, none).empty()) << c.what;
}

// What each warning says, worked out from the card.
TEST(CardLint, Messages) {
  // A card that gives exactly one warning, with the full text expected for it. A card that sets
  // off a second rule can't be used here, because the test demands a single diagnostic.
  struct Said {
    CardKind kind;
    std::string line;
    std::string message;
  };
  // The numbers follow from the punches: 12 feet 14 inches is 12 x 12 + 14 = 158 inches, '45' with
  // 3 implied decimals is 0.045, and '1250' with 2 is 12.50. Quoted fields keep their blanks,
  // hence '10  ' for columns 12-15. In the row with two control characters the literal is split
  // after \x01 because a hex escape takes in every hex digit that follows, and the C would become
  // part of it.
  const std::vector<Said> said = {
      {CardKind::Bar, card({{3, "5"}, {4, "A01"}, {8, "12"}, {11, "6"}, {12, "10"}}),
       "the number of bars '10  ' in columns 12-15 is not right-justified: blanks are ignored, "
       "so it reads 10, and the bar table listing prints it as '1000'"},
      {CardKind::Bar, card({{3, "5"}, {4, "A01"}, {8, "12"}, {11, "6"}, {13, "1 2"}}),
       "the number of bars ' 1 2' in columns 12-15 has a blank inside it: blanks are ignored, "
       "so it reads 12, and the bar table listing prints it as ' 102'"},
      {CardKind::Unit, "UFOOTING A        245",
       "the cost per pound '45  ' in columns 20-23 is not right-justified: blanks are ignored "
       "and 3 decimals are implied, so it reads 0.045"},
      {CardKind::Vary, card({{1, "V"}, {3, "5"}, {4, "C04"}, {15, "6"}, {16, "1250"}}),
       "the length in feet '1250  ' in columns 16-21 is not right-justified: blanks are ignored "
       "and 2 decimals are implied, so it reads 12.50"},
      {CardKind::Bar, card({{3, "5"}, {4, "A03"}, {8, "12"}, {10, "14"}, {14, "10"}}),
       "the given length is 12 feet 14 inches: inches of 12 or more are not carried into the "
       "feet, so the bar is 158 inches long and the listing shows it as 12-14"},
      {CardKind::Bar,
       card({{3, "4"}, {4, "A02"}, {15, "6"}, {23, "3"}, {27, "5"}, {29, "6"}, {30, "21"}}),
       "the fraction 2/1 of D1 (columns 30-31) is not less than one inch: it adds 2 inches; a "
       "fraction is punched numerator first, '12' for 1/2"},
      {CardKind::Bar,
       card({{3, "4"}, {4, "A02"}, {15, "6"}, {23, "3"}, {27, "5"}, {29, "6"}, {30, "32"}}),
       "the fraction 3/2 of D1 (columns 30-31) is not less than one inch: it adds 1.5 inches; a "
       "fraction is punched numerator first, '12' for 1/2"},
      {CardKind::Bar,
       card({{3, "4"}, {4, "A02"}, {15, "6"}, {23, "3"}, {27, "5"}, {29, "6"}, {30, "13"}}),
       "the fraction 1/3 of D1 (columns 30-31) has a denominator that no fraction of an inch "
       "uses: halves, quarters and eighths are punched over 2, 4 and 8"},
      {CardKind::Bar,
       card({{3, "4"},
             {4, "A02"},
             {15, "6"},
             {23, "3"},
             {27, "5"},
             {33, "2"},
             {39, "1"},
             {74, "45"}}),
       "bar type 3 uses D1 and D2 only: D3 (columns 38-43) and the angle (columns 73-75) are "
       "punched but not used"},
      {CardKind::Bar,
       card({{3, "5"},
             {4, "F03"},
             {14, "12"},
             {22, "10"},
             {24, "11"},
             {26, "13"},
             {29, "4"},
             {74, "90"}}),
       "bar type 10 uses D1 and both hook styles only: the angle (columns 73-75) is punched but "
       "not used"},
      {CardKind::Bar, card({{3, "5"}, {4, "F03"}, {8, "12"}, {14, "12"}, {22, "10"}, {24, "1"}}),
       "the bar's length is given in columns 7-11, so the bar type 10 and the hook style at the "
       "first end (column 24) are not used"},
      {CardKind::Recall, card({{1, "R"}, {3, "6"}, {4, "F01"}, {8, "24"}, {11, "6"}, {14, "14"}}),
       "a recall card does not read columns 8-11 ('24 6'): it reads columns 1-6 and 12-15 (the "
       "listing shows 22-75 as punched; 76-80 are free for notes)"},
      {CardKind::End, "Z END",
       "an end card does not read columns 3-5 ('END'): it reads column 1 "
       "only (76-80 are free for notes)"},
      {CardKind::Bar, "  5A01\t12 6  10",
       "a tab in column 7 is taken as one column, not expanded: what follows it is read from "
       "column 8, which an editor with tab stops every 8 columns shows as column 9"},
      {CardKind::Comment, "C\tA\tB",
       "a tab in column 2 is taken as one column, not expanded: what follows it is read from "
       "column 3, which an editor with tab stops every 8 columns shows as column 9; the card "
       "holds 2 tabs"},
      {CardKind::Comment, "CBEND 90\xC2\xB0 HERE",
       "bytes 0xC2 0xB0 in columns 9-10 are outside 7-bit ASCII: each byte is one column, so a "
       "character written with several bytes takes several columns"},
      {CardKind::Comment, "CTEXT\rMORE",
       "a carriage return (0x0D) in column 6 that does not end the line is read as a character "
       "of the card"},
      {CardKind::Comment, "C" + std::string(79, '-') + "XYZ",
       "the line holds text past column 80: columns 81-83 ('XYZ') are cut off; a card has 80 "
       "columns"},
      {CardKind::Comment, "C" + std::string(79, '-') + "X",
       "the line holds text past column 80: column 81 ('X') is cut off; a card has 80 columns"},
      {CardKind::Comment,
       "CA\rB\x01"
       "C",
       "a carriage return (0x0D) in column 3 that does not end the line is read as a character "
       "of the card; the card holds 2 control characters"},
      {CardKind::Bar, "", "the line is empty: it is read as a bar card with every column blank"},
  };
  for (const Said& s : said) {
    const auto ds = lint(s.line, s.kind);
    // Fatal, because the next check reads ds[0], which doesn't exist when no warning came. A
    // failure here ends the test, so later rows aren't run until it is mended.
    ASSERT_EQ(ds.size(), 1u) << s.line;
    // The whole text is compared, so any change to a message's wording, spacing or quoted columns
    // has to be made in the table too.
    EXPECT_EQ(ds[0].message, s.message);
  }
}

// A fraction that is both over one inch and over a denominator no fraction
// uses is one warning, the first of the two that is on.
TEST(CardLint, OneWarningPerFraction) {
  // The punches '21' in columns 30-31 are 2/1: two inches, so not less than one, and over 1, which
  // isn't among the denominators 2, 4 and 8. Both rules therefore apply to the same two columns.
  const std::string c =
      card({{3, "4"}, {4, "A02"}, {15, "6"}, {23, "3"}, {27, "5"}, {29, "6"}, {30, "21"}});
  // The parentheses around the expected vector are needed: the preprocessor doesn't treat braces
  // as grouping and would split the macro's arguments at the commas inside them.
  EXPECT_EQ(found(lint(c, CardKind::Bar)), (std::vector<Found>{{Rule::Fraction, 30, 31}}));
  check::RuleSet rules;
  rules.turnOff(Rule::Fraction);
  // With Fraction off the same columns must still be reported, now by Denominator. The first rule
  // hides the second only while it is on.
  EXPECT_EQ(found(lint(c, CardKind::Bar, rules)),
            (std::vector<Found>{{Rule::Denominator, 30, 31}}));
}

// A byte order mark on the first line is named as such.
TEST(CardLint, ByteOrderMark) {
  // The mark's three bytes take columns 1-3 and push the asterisk of the identification card to
  // column 4. Column 1 then holds 0xEF, and the card is passed as Illegal below.
  std::string image = "\xEF\xBB\xBF*B06F0010500FIRST DECK";
  // Copied before the padding, so that lintCard gets the line as typed beside the 80-column image,
  // as lint() does it.
  const std::string line = image;
  image.resize(80, ' ');
  std::vector<check::Diagnostic> out;
  check::lintCard(1, line, image, CardKind::Illegal, {}, out);
  // One warning for the three bytes together, and none besides, though the shifted card would make
  // little sense field by field. The checks that follow read out[0], so this one is fatal.
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].rule, Rule::NonAscii);
  EXPECT_EQ(out[0].column, 1);
  EXPECT_EQ(out[0].endColumn, 3);
  EXPECT_EQ(out[0].message,
            "the deck begins with a UTF-8 byte order mark (bytes 0xEF 0xBB 0xBF in columns 1-3), "
            "which is read as the first card's columns 1-3");
}

// The number field that ends a run with an input conversion error.
TEST(CardLint, BadNumbers) {
  // A card with one number field that can't be read, the columns of that field and the message.
  // The columns span the whole field and not just the offending character: the comma in '0,50'
  // stands in column 10, but 9-12 is expected.
  struct Bad {
    CardKind kind;
    std::string line;
    int first, last;
    std::string message;
  };
  // What counts as a number depends on the field. The size '5.' is refused for its point, while
  // the table of cases above accepts a point in a default cost and in a vary bar length. The
  // quoted text is the full field with its blanks, so 'X' in column 18 appears as 'X '.
  const std::vector<Bad> bad = {
      {CardKind::Recall, card({{1, "R"}, {3, "6"}, {4, "F01"}, {14, "1A"}}), 12, 15,
       "the number of bars '  1A' in columns 12-15 of a recall card is not a number"},
      {CardKind::Identification, "*B06P0010,50TITLE", 9, 12,
       "the default cost per pound '0,50' in columns 9-12 of an identification card is not a "
       "number"},
      {CardKind::Unit, "UFOOTING         X", 18, 19,
       "the number of units 'X ' in columns 18-19 of a unit card is not a number"},
      {CardKind::Vary, card({{1, "V"}, {2, "5."}}), 2, 3,
       "the bar size '5.' in columns 2-3 of a vary bar card is not a number"},
      {CardKind::Lump, card({{1, "W"}, {15, "2"}, {16, "3 LBS"}}), 16, 21,
       "the weight of one lump '3 LBS ' in columns 16-21 of a lump weight card is not a number"},
      {CardKind::Skip, "KAB", 2, 3,
       "the number of blank lines 'AB' in columns 2-3 of a skip card is not a number"},
  };
  for (const Bad& b : bad) {
    // Unlike lintCard, findBadNumber takes just the 80-column image, so the line as typed isn't
    // needed after this.
    std::string image = b.line;
    image.resize(80, ' ');
    // A new result for each row, so that values from the row before can't make a later comparison
    // pass.
    check::BadNumber f;
    // Fatal, since the columns and the message mean something only when a bad number was found.
    ASSERT_TRUE(check::findBadNumber(image, b.kind, f)) << b.line;
    EXPECT_EQ(f.first, b.first);
    EXPECT_EQ(f.last, b.last);
    EXPECT_EQ(f.message, b.message);
  }
  check::BadNumber f;
  // The minus stands in column 11, which a recall card doesn't read, so the count in columns 12-15
  // is '14  '. That is left-justified but still a number: it is a matter for a warning, not for
  // this function.
  std::string good = card({{1, "R"}, {3, "6"}, {4, "F01"}, {11, "-14"}});
  good.resize(80, ' ');
  // The result must be false for a readable card; without this case a function that reported every
  // card as bad could not be told apart by its return value.
  EXPECT_FALSE(check::findBadNumber(good, CardKind::Recall, f));
}

}  // namespace
}  // namespace takeoff
