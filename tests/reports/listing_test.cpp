#include "reports/listing.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/ends/run_end.h"
#include "support/laid_record.h"

namespace takeoff::reports {
namespace {

// A card image: texts placed at 1-based columns of 80 blank ones.
struct At {
  std::size_t col;
  std::string_view text;
};

std::string card(std::initializer_list<At> fields) {
  std::string s(80, ' ');
  for (const At& f : fields) s.replace(f.col - 1, f.text.size(), f.text);
  return s;
}

// Listing records as the file holds them: worked text, as long as its list's
// record (the last field's columns are written, blanks too), or laid from
// its list field by field.
std::string barRow(std::string_view visible) {
  return testing::recordOf(kBarLine, visible) + "\r\n";
}
std::string barRow(std::vector<testing::LaidValue> fields) {
  return testing::laidRecord(kBarLine, std::move(fields)) + "\r\n";
}
std::string unitRow(std::string_view visible) {
  return testing::recordOf(kListingUnitLine, visible) + "\r\n";
}
std::string commentRow(std::string_view visible) {
  return testing::recordOf(kCommentLine, visible) + "\r\n";
}
const std::string kEmpty = "\r\n";
const std::string kTrailer = testing::laidRecord(kListingTrailer, {}) + "\r\n";
const std::string kClosing = kTrailer + kEmpty;  // after a problem of 33 or fewer records

// A deck together with what its first pass left behind, written card by card
// as the first pass would have handled each one.
class Deck {
 public:
  // An identification card the first pass accepted.
  Deck& accepted(std::string_view probno = "0001") {
    add("*B06" + std::string(probno));
    book.accept(lineNo());
    return *this;
  }
  // A bar or recall card that reached the bar store with this length.
  Deck& bar(std::string text, std::int32_t ft, std::int32_t in) {
    add(std::move(text));
    book.enter(ft, in);
    return *this;
  }
  // A card that changes neither the store nor the marks.
  Deck& card(std::string text) {
    add(std::move(text));
    return *this;
  }
  // An end card.
  Deck& end() {
    add("Z");
    return *this;
  }
  // A card rejected with an error line and echoed: the current problem is marked.
  Deck& rejected(std::string text) {
    add(std::move(text));
    book.mark();
    return *this;
  }

  std::string bytes() const {
    std::string s;
    for (const std::string& l : lines_) s += l + "\n";
    return s;
  }

  ListingBook book;

 private:
  void add(std::string line) { lines_.push_back(std::move(line)); }
  std::int64_t lineNo() const { return static_cast<std::int64_t>(lines_.size()); }
  std::vector<std::string> lines_;
};

struct Listed {
  std::string bytes;
  int status = -1;  // the run's end status when the pass ended the run
  std::string message;
};

Listed list(const Deck& d) {
  records::LineReader reader(4, "deck", std::make_unique<records::MemorySource>(d.bytes()));
  auto sink = std::make_unique<records::MemorySink>();
  records::MemorySink* out = sink.get();
  records::OutputChannel table(3, "table", records::Carriage::Plain, std::move(sink));
  Listed result;
  try {
    secondPass(reader, table, d.book);
  } catch (const records::RunEnd& end) {
    result.status = end.status;
    result.message = end.message;
  }
  table.close();
  result.bytes = out->bytes;
  return result;
}

// A one-problem deck around `cards` (each a bar store entry of 1 foot 0 inches
// when it is a bar card).
const std::string kUnitCard = card({{1, "U"}, {2, "WALL W1"}, {19, "1"}});
const std::string kUnitLine = unitRow("WALL W1           1");
const std::string kBarCard = card({{3, "4"}, {4, "D01"}, {8, "1"}, {15, "1"}});
const std::string kBarLine = barRow("                      4D01   1- 0    1");

// The worked example's cards after its identification card, with the lengths
// the first pass stored for its two bar cards.
Deck& workedExample(Deck& d) {
  return d
      .card(card({{1, "U"}, {2, "FOOTING F1"}, {19, "2"}, {20, "0450"}, {24, "NORTH ABUTMENT"}}))
      .card(card({{1, "C"}, {2, "BARS IN BOTTOM MAT"}}))
      .bar(card({{3, "5"}, {4, "A01"}, {8, "12"}, {11, "6"}, {14, "10"}}), 12, 6)
      .bar(card({{3, "4"},
                 {4, "B02"},
                 {15, "6"},
                 {23, "3"},
                 {27, "5"},
                 {29, "6"},
                 {30, "1"},
                 {31, "2"},
                 {33, "2"}}),
           7, 7)
      .card(card({{1, "V"},
                  {3, "5"},
                  {4, "V01"},
                  {15, "4"},
                  {17, "12.50"},
                  {23, "3"},
                  {26, "VA"},
                  {29, "6"},
                  {30, "1"},
                  {31, "2"},
                  {33, "2"},
                  {35, "3"}}))
      .card(card({{1, "K"}, {3, "2"}}))
      .card(card({{1, "W"}, {15, "1"}, {18, "2500"}}))
      .end();
}

const std::string kWorkedExample =
    unitRow("FOOTING F1        2                             NORTH ABUTMENT") +
    commentRow("BARS IN BOTTOM MAT") + barRow("                      5A01  12- 6   10") +
    barRow("                      4B02   7- 7    6   3       5- 6 1/2  2-") +
    barRow("                      5V01           4   3       VA 612    2- 3") + kEmpty + kEmpty +
    kClosing;

TEST(ListingWorkedExample, AsTheFirstListedProblem) {
  Deck d;
  workedExample(d.accepted());
  const Listed got = list(d);
  EXPECT_EQ(got.status, -1);
  EXPECT_EQ(got.bytes, kWorkedExample);
}

TEST(ListingWorkedExample, AsTheSecondListedProblem) {
  Deck d;
  d.accepted("0001").card(kUnitCard).bar(kBarCard, 1, 0).end();
  workedExample(d.accepted("0002"));
  EXPECT_EQ(list(d).bytes, kUnitLine + kBarLine + kClosing + kEmpty + kWorkedExample);
}

TEST(ListingProblems, FirstCardNotAnIdentificationCardListsNothing) {
  // The first pass rejects the first card (ERROR 1, slot 0 marked) and goes
  // on in slot 0: a unit, a bar and an end card, whose grand total lets the
  // next identification card be accepted as problem 1.
  for (const std::string& first : {card({{1, "C"}, {2, "TAKEOFF OF PIER 3"}}),
                                   std::string("*B07 0001"), std::string("*b06 0001")}) {
    Deck d;
    d.rejected(first).card(kUnitCard).bar(kBarCard, 1, 0).end();
    d.accepted().card(kUnitCard).bar(kBarCard, 1, 0).end();
    const Listed got = list(d);
    EXPECT_EQ(got.status, -1) << first;
    EXPECT_EQ(got.bytes, "") << first;
  }
}

TEST(ListingProblems, MarkedProblemBetweenCleanOnes) {
  // Problem 2 has a bar rejected (ERROR 5) between two that reached the bar
  // store; problem 3 lists the lengths stored for its own cards.
  Deck d;
  d.accepted("0001")
      .card(kUnitCard)
      .bar(card({{3, "5"}, {4, "A01"}, {8, "11"}, {15, "1"}}), 11, 0)
      .end();
  d.accepted("0002")
      .card(kUnitCard)
      .bar(card({{3, "5"}, {4, "B01"}, {8, "22"}, {15, "1"}}), 22, 0)
      .rejected(card({{3, "2"}, {4, "B02"}, {8, "30"}, {15, "1"}}))
      .bar(card({{3, "5"}, {4, "B03"}, {8, "33"}, {15, "1"}}), 33, 0)
      .end();
  d.accepted("0003")
      .card(kUnitCard)
      .bar(card({{3, "6"}, {4, "C01"}, {8, "44"}, {11, "4"}, {15, "1"}}), 44, 4)
      .end();
  EXPECT_EQ(list(d).bytes, kUnitLine + barRow("                      5A01  11- 0    1") + kClosing +
                               kEmpty + kUnitLine +
                               barRow("                      6C01  44- 4    1") + kClosing);
}

TEST(ListingProblems, FailingStarCardMidDeck) {
  // "*B60" after problem 1's end card: ERROR 1 marks problem 1, and the cards
  // after it run on in problem 1 until problem 2's card.
  Deck d;
  d.accepted("0001")
      .card(kUnitCard)
      .bar(card({{3, "5"}, {4, "A01"}, {8, "11"}, {15, "1"}}), 11, 0)
      .end();
  d.rejected("*B60 0002")
      .card(kUnitCard)
      .bar(card({{3, "5"}, {4, "X01"}, {8, "22"}, {15, "1"}}), 22, 0)
      .end();
  d.accepted("0003")
      .card(kUnitCard)
      .bar(card({{3, "6"}, {4, "C01"}, {8, "33"}, {11, "3"}, {15, "1"}}), 33, 3)
      .end();
  EXPECT_EQ(list(d).bytes, kUnitLine + barRow("                      6C01  33- 3    1") + kClosing);
}

TEST(ListingProblems, LumpWeightSubtotalAndIdentificationLeaveNoTrace) {
  Deck d;
  d.accepted()
      .card(kUnitCard)
      .card(card({{1, "W"}, {15, "1"}, {18, "2500"}}))
      .card(card({{1, "T"}, {2, "PIERS"}}))
      .card(kUnitCard)
      .end();
  EXPECT_EQ(list(d).bytes, kUnitLine + kUnitLine + kClosing);
}

// One bar card in a problem of its own, listed with its stored length.
std::string listedBar(const std::string& barCard, std::int32_t ft, std::int32_t in) {
  Deck d;
  d.accepted().bar(barCard, ft, in).end();
  return list(d).bytes;
}

TEST(ListingBarLine, FieldsFillsDashesAndSlashes) {
  struct Case {
    const char* what;
    std::string card;
    std::int32_t ft, in;
    std::string line;
  } cases[] = {
      {"given length with inches of 12 or more",
       card({{3, "6"}, {4, "C03"}, {8, "12"}, {10, "15"}, {15, "2"}}), 12, 15,
       barRow("                      6C03  12-15    2")},
      {"a computed 1000 feet overflows the I3 field",
       card({{2, "11"}, {4, "L01"}, {15, "1"}, {22, "45"}, {26, "10"}, {70, "100"}}), 1000, 1,
       barRow({"11L01", testing::Printed{"***"}, 1, "   1", "45", "  ", "10-  ", "   ",
               std::string(5 * 8 + 2 * 5, ' '), "100", "   "})},
      {"count 12 and two blanks", card({{3, "4"}, {4, "K01"}, {8, "10"}, {12, "12"}}), 10, 0,
       barRow("                      4K01  10- 0 1200")},
      {"count blank, 5, two blanks", card({{3, "4"}, {4, "K02"}, {8, "10"}, {13, "5"}}), 10, 0,
       barRow("                      4K02  10- 0  500")},
      {"count 1, blank, 0, blank", card({{3, "4"}, {4, "K03"}, {8, "10"}, {12, "1 0"}}), 10, 0,
       barRow("                      4K03  10- 0 1000")},
      {"every field; a given length, so the shape is not checked",
       card({{3, "8"},
             {4, "E07"},
             {8, "41"},
             {11, "7"},
             {12, "  24"},
             {22, "12"},
             {24, "1"},
             {25, "2"},
             {26, "1 1 12"},  // group 1: feet "1 ", inches "1 ", 1/2
             {32, " 1 1 8"},  // group 2: feet " 1", inches " 1", blank over 8
             {38, "    3 "},  // group 3: 3 over blank
             {50, "1011"},    // group 5: feet 10, inches 11
             {56, "  1 34"},  // group 6: no feet, inches "1 ", 3/4
             {62, "3  4"},    // dimension 7: feet "3 ", inches " 4"
             {68, "5 "},      // dimension 8: inches "5 "
             {70, "045"},
             {73, " 30"}}),
       41, 7,
       barRow({" 8E07", 41,    7, "  24", "12", "1", "2", "10-10", "1/2",  // group 1 zero-filled
               " 1- 1", "  8",  // group 2: unchanged; no slash without a numerator
               "     ", "3/ ",  // group 3: slash from the numerator alone
               "     ", "   ",  // group 4
               "10-11", "   ",  // group 5
               "   10", "3/4",  // group 6: inches filled, no dash without feet
               "30- 4",         // dimension 7
               "   50",         // dimension 8: no dash
               "045",   " 30"})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(listedBar(c.card, c.ft, c.in), c.line + kClosing) << c.what;
  }
}

TEST(ListingBarLine, EveryBarCodeWalksTheStoreAndRecallListsItsOwnEntry) {
  // A stored bar, plain bars and a recall of the stored bar: the recall card
  // got an entry of its own holding the stored bar's length; a vary bar has none.
  Deck d;
  d.accepted()
      .card(kUnitCard)
      .bar(card({{1, "S"}, {3, "5"}, {4, "S01"}, {8, "8"}, {11, "4"}, {15, "2"}}), 8, 4)
      .bar(card({{1, "0"}, {3, "4"}, {4, "P01"}, {8, "3"}, {15, "9"}}), 3, 0)
      .card(card({{1, "V"}, {3, "4"}, {4, "V01"}, {15, "2"}, {17, "1000"}}))  // no entry
      .bar(card({{3, "3"}, {4, "P02"}, {23, "1"}, {27, "6"}, {15, "1"}}), 6, 0)
      .bar(card({{1, "R"}, {3, "5"}, {4, "S01"}, {15, "7"}}), 8, 4)
      .end();
  EXPECT_EQ(list(d).bytes, kUnitLine + barRow("                      5S01   8- 4    2") +
                               barRow("                      4P01   3- 0    9") +
                               barRow("                      4V01           2") +
                               barRow("                      3P02   6- 0    1   1       6-") +
                               barRow("                      5S01   8- 4    7") + kClosing);
}

TEST(ListingVaryLine, VaryRuleAndFieldsAsPunched) {
  Deck d;
  d.accepted()
      .card(kUnitCard)
      .card(card({{1, "V"},
                  {2, "11"},
                  {4, "V02"},
                  {7, "123"},
                  {10, "45"},
                  {12, "12"},
                  {16, "001250"},
                  {22, "16"},
                  {24, "3"},
                  {25, "4"},
                  {26, "VA1 34"},  // group 1: the vary rule
                  {32, "1  258"},  // group 2: feet "1 " not filled
                  {38, "va"},      // group 3: lower case is plain text
                  {56, "VA11"},    // group 6: the vary rule, no fraction
                  {62, "VA10"},    // dimension 7: the vary rule
                  {66, " 2 6"},    // dimension 8
                  {70, "  7"},
                  {73, " 45"}}))
      .end();
  const auto varyRow = [](std::vector<testing::LaidValue> fields) {
    return testing::laidRecord(kVaryLine, std::move(fields)) + "\r\n";
  };
  EXPECT_EQ(list(d).bytes, kUnitLine + varyRow({"11V02", "12345", "12  ",  "16",
                                                "3",     "4",     " VA1 ", "34  ",  // group 1
                                                "1 - 2", " 5/8",                    // group 2
                                                "va-  ", "    ",                    // group 3
                                                "     ", "    ",                    // group 4
                                                "     ", "    ",                    // group 5
                                                " VA11", "    ",                    // group 6
                                                " VA10",                            // dimension 7
                                                " 2- 6",                            // dimension 8
                                                "  7",   " 45"}) +  // N and the angle
                               kClosing);
}

TEST(ListingRecords, CommentCardListsColumns2To80) {
  std::string text;
  for (int k = 0; k < 79; ++k) text += static_cast<char>('!' + k);  // 79 distinct characters
  Deck d;
  d.accepted().card("C" + text).end();
  EXPECT_EQ(list(d).bytes, text + "\r\n" + kClosing);
}

TEST(ListingRecords, UnitCardFields) {
  // Columns 20-23 (the cost) are not listed; column 80 is.
  Deck d;
  d.accepted()
      .card(card({{1, "U"},
                  {2, "PIER CAP 2 EAST"},
                  {18, "12"},
                  {20, "0525"},
                  {24, "REMARK FROM COLUMN 24"},
                  {79, "YZ"}}))
      .end();
  // The remark is card columns 24-80.
  std::string remark = "REMARK FROM COLUMN 24";
  remark.resize(55, ' ');
  remark += "YZ";
  EXPECT_EQ(list(d).bytes,
            testing::laidRecord(kListingUnitLine, {"PIER CAP 2 EAST ", "12", remark}) + "\r\n" +
                kClosing);
}

TEST(ListingRecords, SkipCardCounts) {
  struct Case {
    const char* columns1to3;
    int records;
  } cases[] = {{"K", 1}, {"K 0", 1}, {"K 3", 3}, {"K3", 3}, {"K12", 12}, {"K-2", 0}, {"K+2", 2}};
  for (const Case& c : cases) {
    Deck d;
    d.accepted().card(c.columns1to3 + std::string("   ANYTHING 1.5")).end();
    std::string want;
    for (int k = 0; k < c.records; ++k) want += kEmpty;
    EXPECT_EQ(list(d).bytes, want + kClosing) << c.columns1to3;
  }
}

// The trailer decision over a problem's counted records.
TEST(ListingRecords, PageCountsAndTheTrailer) {
  struct Part {
    char kind;  // 'B' bar, 'C' comment, 'U' unit or 'K' skip card
    int count;  // cards, or the one skip card's records
  };
  struct Case {
    const char* what;
    std::vector<Part> parts;
    bool trailer;
  } cases[] = {
      {"33 records", {{'U', 1}, {'B', 32}}, true},
      {"34 records", {{'U', 1}, {'B', 33}}, false},
      {"60 records", {{'U', 1}, {'B', 59}}, false},
      {"70 records restart at the 61st", {{'U', 1}, {'B', 69}}, true},
      {"93 records", {{'U', 1}, {'B', 92}}, true},
      {"94 records", {{'U', 1}, {'B', 93}}, false},
      {"33 of all kinds", {{'U', 1}, {'C', 2}, {'B', 20}, {'K', 10}}, true},
      {"34 of all kinds", {{'U', 1}, {'C', 2}, {'B', 20}, {'K', 11}}, false},
      {"a unit card after 59 records", {{'U', 1}, {'B', 58}, {'U', 1}}, true},
      {"a unit card after 58 records", {{'U', 1}, {'B', 57}, {'U', 1}}, false},
      {"a comment after 59 records", {{'U', 1}, {'B', 58}, {'C', 1}}, false},
      {"a comment after 60 records", {{'U', 1}, {'B', 59}, {'C', 1}}, true},
      {"skip records across the page", {{'U', 1}, {'B', 58}, {'K', 2}}, true},
  };
  for (const Case& c : cases) {
    Deck d;
    d.accepted();
    std::string want;
    for (const Part& p : c.parts) {
      if (p.kind == 'K') {
        d.card(card({{1, "K"}, {2, std::to_string(p.count)}}));
        for (int k = 0; k < p.count; ++k) want += kEmpty;
        continue;
      }
      for (int k = 0; k < p.count; ++k) {
        if (p.kind == 'B') {
          d.bar(kBarCard, 1, 0);
          want += kBarLine;
        } else if (p.kind == 'U') {
          d.card(kUnitCard);
          want += kUnitLine;
        } else {
          d.card("CNOTE");
          want += commentRow("NOTE");
        }
      }
    }
    d.end();
    if (c.trailer) want += kClosing;
    EXPECT_EQ(list(d).bytes, want) << c.what;
  }
}

// The first pass marks a problem that holds an unknown code or that the deck
// leaves open; the marks of the next two tests pretend it did not.
TEST(ListingEnds, EndOfDeckWhileListingEndsTheRunWithStatus24) {
  Deck d;
  d.accepted().card(kUnitCard).bar(kBarCard, 1, 0);
  const Listed got = list(d);
  EXPECT_EQ(got.status, 24);
  EXPECT_EQ(got.message, "end-of-file during read, unit 4, file deck");
  EXPECT_EQ(got.bytes, kUnitLine + kBarLine);
}

TEST(ListingEnds, UnknownCardCodeEndsThePass) {
  // Nothing after the card is listed: no trailer, no later problem.
  Deck d;
  d.accepted("0001").card(kUnitCard).bar(kBarCard, 1, 0).card("X").bar(kBarCard, 1, 0).end();
  d.accepted("0002").card(kUnitCard).end();
  const Listed got = list(d);
  EXPECT_EQ(got.status, -1);
  EXPECT_EQ(got.bytes, kUnitLine + kBarLine);
}

TEST(ListingEnds, EndOfDeckWhileSkippingEndsNormally) {
  // The last problem was left open by the deck: the first pass marked it.
  Deck d;
  d.accepted("0001").card(kUnitCard).bar(kBarCard, 1, 0).end();
  d.accepted("0002").card(kUnitCard).bar(kBarCard, 1, 0);
  d.book.mark();
  const Listed got = list(d);
  EXPECT_EQ(got.status, -1);
  EXPECT_EQ(got.bytes, kUnitLine + kBarLine + kClosing);
}

TEST(ListingEnds, SkipCountThatIsNotANumberEndsTheRun) {
  Deck d;
  d.accepted().card(kUnitCard).card("K1.").end();
  const Listed got = list(d);
  EXPECT_EQ(got.status, 64);
  EXPECT_EQ(got.message, "input conversion error, unit 4, file deck");
  EXPECT_EQ(got.bytes, kUnitLine);
}

// Decks where an identification card stands where the first pass rejects it,
// or cards stand between an end card and the next problem: each problem is
// listed or skipped by its own mark, and every bar prints its own entry.
TEST(ListingInStep, BarCardsBetweenAnEndCardAndTheNextProblem) {
  // The bar after the first end card runs on in problem 1 (ordinary read
  // point) and its end card closes problem 1 again, clean.
  Deck d;
  d.accepted("0001")
      .card(kUnitCard)
      .bar(card({{3, "5"}, {4, "A01"}, {8, "11"}, {11, "1"}, {15, "1"}}), 11, 1)
      .end();
  d.bar(card({{3, "5"}, {4, "A02"}, {8, "22"}, {11, "2"}, {15, "1"}}), 22, 2).end();
  d.accepted("0002")
      .card(kUnitCard)
      .bar(card({{3, "5"}, {4, "B01"}, {8, "33"}, {11, "3"}, {15, "1"}}), 33, 3)
      .end();
  EXPECT_EQ(list(d).bytes, kUnitLine + barRow("                      5A01  11- 1    1") + kClosing +
                               kEmpty + kUnitLine +
                               barRow("                      5B01  33- 3    1") + kClosing);
}

TEST(ListingInStep, CommentBetweenAnEndCardAndTheNextIdentificationCard) {
  // The comment sends the next read to the ordinary point, where "*" is
  // ERROR 4: problem 1 is marked and "0002" is never a problem; its cards run
  // on in problem 1 up to its end card, after which "0003" is accepted.
  Deck d;
  d.accepted("0001")
      .card(kUnitCard)
      .bar(card({{3, "5"}, {4, "A01"}, {8, "11"}, {11, "1"}, {15, "1"}}), 11, 1)
      .end()
      .card("CBETWEEN PROBLEMS");
  d.rejected("*B060002")
      .card(kUnitCard)
      .bar(card({{3, "5"}, {4, "X01"}, {8, "22"}, {11, "2"}, {15, "1"}}), 22, 2)
      .end();
  d.accepted("0003")
      .card(kUnitCard)
      .bar(card({{3, "5"}, {4, "C01"}, {8, "33"}, {11, "3"}, {15, "1"}}), 33, 3)
      .end();
  ASSERT_EQ(d.book.marks.NPROB, 2);
  EXPECT_EQ(list(d).bytes, kUnitLine + barRow("                      5C01  33- 3    1") + kClosing);
}

TEST(ListingInStep, IdentificationCardDirectlyAfterAnAcceptedOne) {
  // The second "*" card is ERROR 2 at the unit-expected point: problem 1 is
  // marked, the card after its echo goes on in problem 1.
  Deck d;
  d.accepted("0001")
      .rejected("*B060002")
      .card(kUnitCard)
      .bar(card({{3, "5"}, {4, "X01"}, {8, "22"}, {11, "2"}, {15, "1"}}), 22, 2)
      .end();
  d.accepted("0003")
      .card(kUnitCard)
      .bar(card({{3, "5"}, {4, "C01"}, {8, "33"}, {11, "3"}, {15, "1"}}), 33, 3)
      .end();
  EXPECT_EQ(list(d).bytes, kUnitLine + barRow("                      5C01  33- 3    1") + kClosing);
}

TEST(ListingInStep, IdentificationCardInsideAProblem) {
  // ERROR 4 at the ordinary point marks problem 1; the rest runs on in it.
  Deck d;
  d.accepted("0001")
      .card(kUnitCard)
      .bar(card({{3, "5"}, {4, "A01"}, {8, "11"}, {11, "1"}, {15, "1"}}), 11, 1)
      .rejected("*B060002")
      .card(kUnitCard)
      .bar(card({{3, "5"}, {4, "X01"}, {8, "22"}, {11, "2"}, {15, "1"}}), 22, 2)
      .end();
  d.accepted("0003")
      .card(kUnitCard)
      .bar(card({{3, "5"}, {4, "C01"}, {8, "33"}, {11, "3"}, {15, "1"}}), 33, 3)
      .end();
  d.accepted("0004")
      .card(kUnitCard)
      .bar(card({{3, "5"}, {4, "D01"}, {8, "44"}, {11, "4"}, {15, "1"}}), 44, 4)
      .end();
  EXPECT_EQ(list(d).bytes, kUnitLine + barRow("                      5C01  33- 3    1") + kClosing +
                               kEmpty + kUnitLine +
                               barRow("                      5D01  44- 4    1") + kClosing);
}

}  // namespace
}  // namespace takeoff::reports
