// Decks made from tables: a plain bar list, the program's own export, and
// the values that cannot be put on a card, each at its place.

#include "import/deck_import.h"

#include <gtest/gtest.h>

#include <string>

#include "support/process.h"

namespace takeoff::import {
namespace {

ImportedDeck fromCsv(const std::string& csv) {
  ImportTables t;
  t.bars = readCsvTable("bars.csv", csv);
  return importDeck(t);
}

std::string messages(const ImportedDeck& d) {
  std::string s;
  for (const ImportDiagnostic& x : d.diagnostics)
    s += x.place + (x.error ? ": error: " : ": warning: ") + x.message + "\n";
  return s;
}

TEST(DeckImport, APlainBarListGivesTheCardsOfTheGuidesFirstDeck) {
  // The guide's first deck as a person lists it: headers in any case, with
  // blanks or underscores, a length as one text, dimensions as feet-inches.
  const ImportedDeck d = fromCsv(
      "Problem,Title,Unit,Number of Units,Cost,Size,Mark,Number,Length,Bar Type,D1,D2\r\n"
      "F001,FIRST DECK,FOOTING A,2,0.5,5,A01,10,12'-6\",,,\r\n"
      "F001,FIRST DECK,FOOTING A,2,0.5,4,A02,6,,3,5'-6 1/2\",2-0\r\n");
  EXPECT_FALSE(d.failed()) << messages(d);
  // Columns: the problem in 5-8, the title from 13; the unit's count in
  // 18-19 and its cost with three implied decimals in 20-23; the bar's size
  // 2-3, mark 4-6, feet 7-9, inches 10-11, count 12-15, type 22-23, D1 in
  // 26-31 as feet, inches, numerator and denominator, D2 in 32-37.
  EXPECT_EQ(d.deck,
            "*B06F001    FIRST DECK\n"
            "UFOOTING A        20500\n"
            "  5A01 12 6  10\n"
            "  4A02        6       3   5 612 2 0\n"
            "Z\n");
}

TEST(DeckImport, LengthsAsOneTextOrAsColumns) {
  const ImportedDeck d = fromCsv(
      "problem,unit,units,size,mark,number,length,given_ft,given_in\n"
      "P1,WALL,1,4,A,1,5-6,,\n"
      "P1,WALL,1,4,B,2,7',,\n"
      "P1,WALL,1,4,C,3,,9,11\n");
  ASSERT_FALSE(d.failed()) << messages(d);
  EXPECT_EQ(d.deck,
            "*B06P1\n"
            "UWALL             1\n"
            "  4A    5 6   1\n"
            "  4B    7     2\n"
            "  4C    911   3\n"
            "Z\n");
}

TEST(DeckImport, EveryValueThatCannotBePutOnACardIsShownAtItsPlace) {
  const ImportedDeck d = fromCsv(
      "problem,title,unit,units,size,mark,number,length,bar_type,d1\n"
      "P1,A TITLE,WALL,1,13,A01,1,5-6,,\n"     // line 2: size
      "P1,A TITLE,WALL,1,4,ABCD,1,5-6,,\n"     // line 3: mark
      "P1,A TITLE,WALL,1,4,A02,12345,5-6,,\n"  // line 4: count too wide
      "P1,A TITLE,WALL,1,4,A03,1,,3,5-14\n"    // line 5: inches
      "P1,A TITLE,WALL,1,4,A04,1,,9,\n"        // line 6: no dimension
      "P1,A TITLE,WALL,1,4,A05,1,,,\n");       // line 7: no length
  EXPECT_TRUE(d.failed());
  EXPECT_EQ(d.deck, "");
  EXPECT_EQ(messages(d),
            "bars.csv:2:5: error: bar size 13 is not a bar size (3-11, 14, 18)\n"
            "bars.csv:3:6: error: mark 'ABCD' is longer than three characters\n"
            "bars.csv:4:7: error: the number of bars 12345 cannot be put on a card: too wide for "
            "its 4 columns (12-15)\n"
            "bars.csv:5:10: error: D1 has 14 inches: carry 12 inches or more into the feet\n"
            "bars.csv:6:9: error: bar type 9 needs its dimensions, and the row gives none\n"
            "bars.csv:7:9: error: a bar needs its length, or a bar type with its dimensions\n");
}

TEST(DeckImport, ALongTitleIsCutWithAWarning) {
  const std::string title(70, 'T');
  const ImportedDeck d = fromCsv("problem,title,unit,units,size,mark,number,length\nP1," + title +
                                 ",WALL,1,4,A,1,5-6\n");
  EXPECT_FALSE(d.failed());
  EXPECT_EQ(
      messages(d),
      "bars.csv:2:2: warning: the title is cut to the 68 columns a card has for it (13-80)\n");
  EXPECT_EQ(d.deck.substr(0, d.deck.find('\n')), "*B06P1      " + title.substr(0, 68));
}

TEST(DeckImport, MissingColumnsAreNamed) {
  const ImportedDeck d = fromCsv("size,mark,number,length\n4,A,1,5-6\n");
  EXPECT_TRUE(d.failed());
  EXPECT_EQ(messages(d),
            "bars.csv:1: error: the table has no column 'problem'\n"
            "bars.csv:1: error: the table has no column 'unit'\n");
}

// The program's own export, CSV or workbook, read back: the deck's
// quantities report and listing are the original's.
class OwnExport : public ::testing::TestWithParam<const char*> {};

TEST_P(OwnExport, ComesBackToTheSameReports) {
  const std::string kind = GetParam();
#if defined(TAKEOFF_TEST_NO_XLSX)
  if (kind == "xlsx") GTEST_SKIP() << TAKEOFF_TEST_NO_XLSX;
#endif
#if defined(TAKEOFF_TEST_NO_WORKBOOK_READER)
  if (kind == "xlsx") GTEST_SKIP() << TAKEOFF_TEST_NO_WORKBOOK_READER;
#endif
  testing::TempDir dir;
  // With the card text no other table carries: comment and skip cards
  // (blanks before their text), a vary bar card's columns after its length
  // (the listing prints them) and the default cost.
  const std::string deck =
      "*B06F0010500FIRST DECK\n"
      "C   FOOTINGS, SEE SHEET 4\n"
      "UFOOTING A        2      TWO BLANKS BEFORE THE REMARK\n"
      "S 5A01 12 6  10\n"
      "K 2\n"
      "R 5A01        3\n"
      "UFOOTING B        10450\n"
      "S 6B01  8 0   4\n"
      "R 6B01        2\n"
      "V 5C04        6 10.75 3  VA 9  10 9\n"
      "W             2 36.40\n"
      "C=AFTER THE LUMPS\n"
      "TFOOTINGS\n"
      "K\n"
      "UWALL             3\n"
      "  4W01 20 0  12\n"
      "CLAST\n"
      "Z\n";
  testing::writeFile(dir / "a.deck", deck);
  auto run = [&](const std::string& name, const std::vector<std::string>& args) {
    return testing::runTakeoff(dir.path, name + "\n" + name + ".qty\n" + name + ".tbl\n", args);
  };
  ASSERT_EQ(run("a.deck", {"--" + kind + "=a." + kind}).status, 0);
  const testing::ProcessResult imported =
      testing::runTakeoff(dir.path, "", {"--import=a." + kind, "-o", "b.deck"});
  ASSERT_EQ(imported.status, 0) << imported.err;
  ASSERT_EQ(run("b.deck", {}).status, 0);
  // The same report, the clock's time and date aside (each run reads it).
  auto masked = [](std::string s) {
    for (std::size_t p = s.find(':'); p != std::string::npos; p = s.find(':', p + 1))
      if (p >= 2 && p + 5 < s.size() && s[p + 3] == ':') s.replace(p - 2, 8, "hh:mm:ss");
    for (std::size_t p = s.find("VELDORA STATE"); p != std::string::npos;
         p = s.find("VELDORA STATE", p + 1))
      s.replace(p - 22, 9, "dd-mmm-yy");
    return s;
  };
  EXPECT_EQ(masked(testing::readFile(dir / "b.deck.qty")),
            masked(testing::readFile(dir / "a.deck.qty")))
      << testing::readFile(dir / "b.deck");
  EXPECT_EQ(testing::readFile(dir / "b.deck.tbl"), testing::readFile(dir / "a.deck.tbl"));
  // Those cards as punched, each in its place.
  const std::string b = testing::readFile(dir / "b.deck");
  for (const char* card :
       {"*B06F0010500FIRST DECK\nC   FOOTINGS, SEE SHEET 4\nUFOOTING A        2",
        "UFOOTING A        20500  TWO BLANKS BEFORE THE REMARK\n", "\nK 2\nR 5A01",
        " 3  VA 9  10 9\n", "\nC=AFTER THE LUMPS\nTFOOTINGS\nK\nUWALL", "\nCLAST\nZ\n"})
    EXPECT_NE(b.find(card), std::string::npos) << card << "\n" << b;
}
INSTANTIATE_TEST_SUITE_P(DeckImport, OwnExport, ::testing::Values("csv", "xlsx"));

// The card text table read back: a comment goes before the first card that
// stood after it, one after every card of its problem before the end card;
// what a card cannot take is shown at its place.
TEST(DeckImport, CardTextGoesBackToItsPlace) {
  ImportTables t;
  t.bars = readCsvTable("b.csv",
                        "problem,unit,units,line,size,mark,number,given_ft,unit_line\n"
                        "P1,WALL,1,3,5,A01,4,10,2\n"
                        "P1,WALL,1,5,5,A02,4,12,2\n");
  const Table cards = readCsvTable("b.cards.csv",
                                   "problem,line,code,first_column,text\n"
                                   "P1,6,C,2,AFTER A02\n"
                                   "P1,4,K,2, 3\n"
                                   "P1,1,*,9,0450\n");
  t.cards = &cards;
  const ImportedDeck d = importDeck(t);
  EXPECT_EQ(messages(d), "");
  EXPECT_EQ(d.deck,
            "*B06P1  0450\n"
            "UWALL             1\n"
            "  5A01 10     4\n"
            "K 3\n"
            "  5A02 12     4\n"
            "CAFTER A02\n"
            "Z\n");
  const Table bad = readCsvTable("b.cards.csv",
                                 "problem,line,code,first_column,text\n"
                                 "P1,4,X,2,WHAT\n"
                                 "P1,1,*,13,0450\n");
  t.cards = &bad;
  EXPECT_EQ(messages(importDeck(t)),
            "b.cards.csv:2:3: error: code 'X' is no comment (C), skip (K), vary bar (V) or "
            "identification (*) card\n"
            "b.cards.csv:3:4: error: the first column '13' is not a column from 9 to 12\n");
}

}  // namespace
}  // namespace takeoff::import
