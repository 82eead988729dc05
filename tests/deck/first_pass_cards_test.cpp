// Fixture decks through the first pass: read points, the error catalogue,
// check orders, stored and recalled bars, capacities and problem frames.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "records/ends/run_end.h"
#include "records/text/field_reader.h"
#include "reports/console_errors.h"
#include "reports/listing.h"
#include "reports/quantities.h"
#include "support/deck_text.h"
#include "support/laid_record.h"
#include "support/pass_over.h"

namespace takeoff {
namespace {

using testing::card;
using testing::pageStart;
using testing::printerFile;
using testing::operator+;
using Records = std::vector<std::string>;

// What a run leaves behind: how it ended, the bytes of the two outputs, and copies of the bar
// store and the problem marks. Status 0 with an empty message means that the pass returned without
// an exception.
struct PassResult {
  int status = 0;
  std::string message;
  std::string qty;
  std::string console;
  deck::BarStore store;
  reports::ProblemMarks marks;
};

// Runs a deck in memory with the quantities report, the console errors and the listing's book
// attached to one fan-out. A run that ends by exception still yields its output and state up to
// that point, which the capacity and malformed number tests rely on.
PassResult pass(const std::vector<std::string>& cards) {
  PassResult r;
  auto qtySink = std::make_unique<records::MemorySink>();
  auto conSink = std::make_unique<records::MemorySink>();
  // The channels take ownership of the sinks below, so plain pointers are kept to read the bytes
  // afterwards. They hold as long as the channels live, which is to the end of this function.
  auto* qtyBytes = qtySink.get();
  auto* conBytes = conSink.get();
  records::OutputChannel qty(2, "qty", records::Carriage::PrinterControl, std::move(qtySink));
  records::OutputChannel con(1, "con", records::Carriage::Plain, std::move(conSink));
  reports::QuantitiesReport quantities(qty);
  reports::ConsoleErrors console(con);
  reports::ListingBook book;
  reports::EventFanOut events;
  events.add(quantities);
  events.add(console);
  events.add(book);
  // Declared outside the try block, so the bar store can still be read after an exception has
  // ended the pass.
  auto state = std::make_unique<deck::FirstPassState>();
  try {
    testing::passOver(cards, events, *state);
  } catch (const records::RunEnd& end) {
    // The status and message come from the exception itself, as with the 24 of an empty deck. A
    // conversion error is given status 64 here and leaves the message empty.
    r.status = end.status;
    r.message = end.message;
  } catch (const records::ConversionError&) {
    r.status = 64;
  }
  r.store = state->run.store;
  r.marks = book.marks;
  // Both channels are closed before the bytes are taken from their sinks, so the comparison is
  // made on finished output.
  qty.close();
  con.close();
  r.qty = qtyBytes->bytes;
  r.console = conBytes->bytes;
  return r;
}

// Fills with blanks to n columns, and cuts a longer text to n. The printed unit name takes 16
// columns, so "U1" gets 14 blanks.
std::string pad(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}

// The card echo: a blank control character, then all 80 columns.
std::string echo(const std::string& c) {
  // The first of the 81 characters is the control character. A card shorter than 80 columns leaves
  // blanks behind it, so the echo keeps its full width.
  std::string e(81, ' ');
  e.replace(1, c.size(), c);
  return e;
}

// The error line of a bar error and the echo of its card.
Records barError(const std::string& text, const std::string& unit, const std::string& sizeMark,
                 const std::string& c) {
  // The leading "0" is the printer control for double spacing. The problem is fixed as P001, so
  // decks with another number spell their lines out. sizeMark holds a separating blank, the size
  // in two columns and the mark, as in "  5E07".
  std::string line = "0";
  line.append(text).append("P001 ").append(pad(unit, 16)).append(" BAR").append(sizeMark);
  return {line, echo(c)};
}

// A unit line, laid from its format list.
std::string unitLine(const char* name, int lb, int units, int total, float costlb, float cost) {
  // The values must stand in the order of the format list: name, pounds of one unit, number of
  // units, total pounds, cost per pound, cost. The name is padded first because the line prints it
  // 16 columns wide.
  const std::string unit = pad(name, 16);
  return testing::laidRecord(reports::kUnitLine, {unit, lb, units, total, costlb, cost});
}

// The grand total of a problem in which no weight was added, shared by several tests.
const std::string kZeroGrand =
    "0                           GRAND TOTAL =        0 LBS.             $      0.00";

// One long deck, so the test also shows that the pass goes on after each refusal and that the unit
// stays open through them. The expected lines follow the order of the cards.
TEST(FirstPassErrors, EveryCardErrorWithItsEcho) {
  const std::string ident = card({{1, "*B06P0010500ERRORS"}});
  const std::string unit = card({{1, "U"}, {2, "FOOTING F1"}, {19, "2"}, {20, "0450"}});
  // The digits of each mark are the error expected, so E07 should give error 7. The order counts
  // as well, since the expected lines below pick the echoes by index. Card E17 also has an illegal
  // size, and error 17 comes first.
  const std::vector<std::string> bad = {
      card({{2, " 5E18"}, {10, "X"}}),                          // letter in a numeric column
      card({{2, " 2E17"}, {28, "12"}}),                         // inches 12 with bar size 2
      card({{2, " 2E05"}, {8, "10"}, {15, "1"}}),               // bar size 2
      card({{2, " 5E06"}, {30, "08"}}),                         // fraction 0/8, bar type blank
      card({{2, " 5E07"}, {15, "1"}}),                          // no length, no type
      card({{2, " 5E08"}, {15, "1"}, {22, "60"}}),              // type 60
      card({{2, " 5E09"}, {15, "1"}, {22, "10"}, {26, "10"}}),  // hooks blank
      // type 42, N 3, angle 60: the parts add to 7-2, the check total says 7-1
      card({{2, " 5E10"},
            {15, "1"},
            {22, "42"},
            {26, " 1"},
            {34, "10"},
            {40, " 8"},
            {46, " 6"},
            {52, " 6"},
            {56, " 7 1"},
            {70, "  3 60"}}),
      card({{2, " 5E11"}, {15, "1"}, {22, "42"}, {26, " 1"}}),    // angle blank
      card({{2, " 5E12"}, {15, "1"}, {22, "43"}, {26, " 1"}}),    // N blank
      card({{2, " 5E13"}, {15, "1"}, {22, "5366"}, {32, " 3"}}),  // rise blank
  };
  // Length 10 feet and no count. Its other fields pass, so it gets as far as the bar store before
  // error 14 refuses it.
  const std::string noCount = card({{2, " 5E14"}, {8, "10"}});
  const std::string lump = card({{1, "W"}, {15, "1"}});
  const std::string recall = card({{1, "R"}, {2, " 5E16"}, {15, "1"}});
  const std::string code = card({{1, "X"}, {2, "WHAT"}});
  const std::string comment = card({{1, "C"}, {2, "NOTE"}});
  const std::string star = card({{1, "*B06P009"}});
  const std::string unit2 = card({{1, "U"}, {2, "WALL"}});
  std::vector<std::string> cards = {ident, unit};
  cards.insert(cards.end(), bad.begin(), bad.end());
  // The order is part of the test. The comment prints nothing, the "*" card comes where an
  // identification card is no longer accepted, and the second unit card closes the first unit
  // before its own error is printed.
  for (const auto& c : {noCount, lump, recall, code, comment, star, unit2, card({{1, "Z"}})})
    cards.push_back(c);
  const auto r = pass(cards);

  const std::string F1 = "FOOTING F1";
  // The line of error 18 names neither problem nor bar, while that of error 17 names both but
  // lacks the word PROBLEM.
  Records expected = pageStart("P001", "ERRORS") +
                     Records{"0ERROR 18, ALPHABETIC DATA IN NUMERIC FIELD", echo(bad[0])};
  expected = expected +
             Records{"0ERROR 17, INCHES DIM. GREATER THAN 11 P001 " + pad(F1, 16) + " BAR  2E17",
                     echo(bad[1])};
  expected =
      expected + barError("ERROR 5, ILLEGAL BAR SIZE, PROBLEM ", F1, "  2E05", bad[2]) +
      barError("ERROR 6, ILLEGAL FRACTION, PROBLEM ", F1, "  5E06", bad[3]) +
      barError("ERROR 7, BAR LENGTH NOT GIVEN, PROBLEM ", F1, "  5E07", bad[4]) +
      barError("ERROR 8, ILLEGAL BAR TYPE, PROBLEM ", F1, "  5E08", bad[5]) +
      barError("ERROR 9, ILLEGAL HOOK STYLE, PROBLEM ", F1, "  5E09", bad[6]) +
      barError("ERROR 10, ERRONEOUS DIMENSION, PROBLEM ", F1, "  5E10", bad[7]) +
      barError("ERROR 11, ILLEGAL ANGLE, PROBLEM ", F1, "  5E11", bad[8]) +
      barError("ERROR 12, N 1S LESS THAN 2, PROBLEM ", F1, "  5E12", bad[9]) +
      barError("ERROR 13, ILLEGAL PARABOLA, PROBLEM ", F1, "  5E13", bad[10]) +
      barError("ERROR 14, NO. OF BARS NOT GIVEN, PROBLEM ", F1, "  5E14", noCount) +
      Records{"0ERROR 15, LUMP WEIGHT NOT GIVEN, PROBLEM P001 FOOTING F1      ", echo(lump)} +
      barError("ERROR 16, ILLEGAL RECALL BAR, PROBLEM ", F1, "  5E16", recall) +
      Records{"0ERROR 4, ILLEGAL CODE, PROBLEM P001 FOOTING F1      ", echo(code),
              // "*" after an accepted card is an illegal code; PROBNO stays
              "0ERROR 4, ILLEGAL CODE, PROBLEM P001 FOOTING F1      ", echo(star),
              // read after an echo, the unit card closes FOOTING F1 first
              unitLine("FOOTING F1", 0, 2, 0, 0.450, 0.00),
              "0ERROR 3, NO. OF UNITS NOT GIVEN, PROBLEM P001 WALL            ", echo(unit2),
              // the unit stays open, with the cost as read
              unitLine("WALL", 0, 0, 0, 0.000, 0.00), kZeroGrand};
  // The whole file is compared, so a missing, extra or misplaced line fails the test as surely as
  // a wrong text.
  EXPECT_EQ(r.qty, printerFile(expected));
  EXPECT_EQ(r.status, 0);
  // Only the card with no count reached the bar store.
  EXPECT_EQ(r.store.NBARS, 1);
  // Entries count from 1. The 10 feet are those of the card without a count.
  EXPECT_EQ(r.store.entry[1].BARFT, 10);
  EXPECT_EQ(r.marks.NPROB, 1);
  // The marks are indexed by problem from 1, and one mark stands for the many errors of this
  // problem.
  EXPECT_EQ(r.marks.PRBERR[1], 1);
}

// Follows the problem number and unit name from before they are set, through a refused
// identification card, to an accepted one. The last problem has no unit card, so its T card gives
// error 2.
TEST(FirstPassErrors, IdentificationErrorsAndValuesNotYetSet) {
  const std::string first = card({{1, "C"}, {2, "FIRST"}});
  const std::string code = card({{1, "X"}});
  const std::string badId = card({{1, "*b06P005"}});
  const std::string goodId = card({{1, "*B06P006"}});
  const std::string sub = card({{1, "T"}, {2, "SUB"}});
  const auto r = pass({first, code, badId, code, goodId, sub, card({{1, "Z"}})});
  // The problem number and the unit name print as zero bytes, not blanks, until a card has set
  // them: 4 bytes for the number and 16 for the name.
  const std::string zeros4(4, '\0'), zeros16(16, '\0');
  EXPECT_EQ(r.qty,
            printerFile(Records{"1ERROR 1, NO IDENTIFICATION CARD", echo(first),
                                "0ERROR 4, ILLEGAL CODE, PROBLEM " + zeros4 + " " + zeros16,
                                echo(code), "1ERROR 1, NO IDENTIFICATION CARD", echo(badId),
                                // the rejected card already replaced PROBNO
                                "0ERROR 4, ILLEGAL CODE, PROBLEM P005 " + zeros16, echo(code)} +
                        pageStart("P006", "") +
                        Records{"0ERROR 2, NO UNIT CARD, PROBLEM P006", echo(sub), kZeroGrand}));
  EXPECT_EQ(r.qty.substr(0, 6), "\fERROR");  // a new page starts the file
  EXPECT_EQ(r.marks.NPROB, 1);
  // Slot 0 takes the errors found before an identification card is accepted. The refused P005 card
  // opens no problem, so NPROB is 1.
  EXPECT_EQ(r.marks.PRBERR[0], 1);
  EXPECT_EQ(r.marks.PRBERR[1], 1);
  // The accepted identification card is the fifth of the deck, and lines count from 1.
  EXPECT_EQ(r.marks.CARDLINE[1], 5);
}

// Where the deck stops decides what is printed. The first three cases get the premature end line;
// after an echoed card or a grand total the deck may end without it.
TEST(FirstPassReadPoints, EndOfFileAtEachReadPoint) {
  const std::string ident = card({{1, "*B06P001"}});
  const std::string unit = card({{1, "U"}, {2, "U1"}, {19, "1"}});
  // The leading blank is the control character for single spacing.
  const Records premature = {" PREMATURE END OF FILE"};
  struct Case {
    const char* name;
    std::vector<std::string> cards;
    Records tail;
    int mark;
  } cases[] = {
      {"after identification", {ident}, premature, 1},
      {"unit expected, after comments",
       {ident, card({{1, "C"}}), card({{1, "K"}, {3, "2"}})},
       premature,
       1},
      {"ordinary, after a unit card", {ident, unit}, premature, 1},
      {"after an echo",
       {ident, unit, card({{1, "Q"}})},
       {"0ERROR 4, ILLEGAL CODE, PROBLEM P001 U1              ", echo(card({{1, "Q"}}))},
       1},
      {"after a grand total", {ident, card({{1, "Z"}})}, {kZeroGrand}, 0},
  };
  // Every case starts with the same page header, so the tail holds just what follows it. The mark
  // is 0 after a grand total and 1 in the other cases.
  for (const auto& c : cases) {
    const auto r = pass(c.cards);
    EXPECT_EQ(r.qty, printerFile(pageStart("P001", "") + c.tail)) << c.name;
    EXPECT_EQ(r.marks.PRBERR[1], c.mark) << c.name;
    EXPECT_EQ(r.status, 0) << c.name;
  }
  // With no card at all the run ends by exception with status 24 and a message, before a page is
  // started. In the cases above the end of the file leaves status 0.
  const auto empty = pass({});
  EXPECT_EQ(empty.status, 24);
  EXPECT_EQ(empty.message, "end-of-file during read, unit 4, file deck");
  EXPECT_EQ(empty.qty, "");
}

TEST(FirstPassChecks, OrderOnEachCardKind) {
  const std::string ident = card({{1, "*B06P001"}});
  const std::string unit = card({{1, "U"}, {2, "U1"}, {19, "1"}});
  const std::string U1 = pad("U1", 16);
  // Gives the first error of a single card in an open unit as "ERROR 17", cut at the comma, or
  // "none". The deck has no end card, but the premature end line does not contain the text
  // searched for.
  auto errorOf = [&](const std::string& c) {
    const auto r = pass({ident, unit, c});
    const std::string q = r.qty;
    const std::size_t at = q.find("ERROR ");
    if (at == std::string::npos) return std::string("none");
    return q.substr(at, q.find(',', at) - at);
  };
  // Bar cards: 18 before 17 before 5; 5 before 6; 6 before 7; the type's
  // checks before the count.
  EXPECT_EQ(errorOf(card({{2, " 2X.-"}, {28, "12"}})), "ERROR 17");  // the mark may hold anything
  // This card has three faults: a letter in column 10, 12 inches and size 2. Error 18 is found
  // first. Without the letter, as on the next card, the inches come before the size.
  EXPECT_EQ(errorOf(card({{2, " 2A01"}, {10, "X"}, {28, "12"}})), "ERROR 18");
  EXPECT_EQ(errorOf(card({{2, " 2A01"}, {28, "12"}, {30, "08"}})), "ERROR 17");
  EXPECT_EQ(errorOf(card({{2, " 2A01"}, {30, "08"}})), "ERROR 5");
  // The type is blank too and would give error 7, so this shows that the fraction is looked at
  // first. The next card lacks both hooks and count, and the hooks come first.
  EXPECT_EQ(errorOf(card({{2, " 5A01"}, {15, "1"}, {30, "80"}})), "ERROR 6");
  EXPECT_EQ(errorOf(card({{2, " 5A01"}, {22, "10"}})), "ERROR 9");
  // The letters in columns 76-80 raise no error 18, so the missing count is what remains to be
  // found.
  EXPECT_EQ(errorOf(card({{2, " 5A01"}, {8, "10"}, {76, "ABCDE"}})), "ERROR 14");
  // A given length looks at no type, hook or fraction.
  EXPECT_EQ(errorOf(card({{2, " 5A01"}, {8, "10"}, {15, "1"}, {22, "9999"}, {30, "08"}})), "none");
  // Vary bar cards: 5, then 7, then 14, each after the vary bar line.
  auto vary = [&](const char* size, const char* len, const char* count) {
    // The texts must fill their fields to put the digits in the right columns: two characters for
    // the size, four for the count in columns 12-15 and six for the length in columns 16-21.
    return card({{1, "V"}, {2, size}, {4, "V01"}, {12, count}, {16, len}});
  };
  EXPECT_EQ(errorOf(vary(" 2", "      ", "    ")), "ERROR 5");
  EXPECT_EQ(errorOf(vary(" 5", "      ", "    ")), "ERROR 7");
  // A negative length is refused like a blank one, even with a count given.
  EXPECT_EQ(errorOf(vary(" 5", "  -100", "   1")), "ERROR 7");
  EXPECT_EQ(errorOf(vary(" 5", "   100", "    ")), "ERROR 14");
  EXPECT_EQ(errorOf(vary(" 5", "   100", "   1")), "none");
  // Lump weight cards: 15, then 14.
  EXPECT_EQ(errorOf(card({{1, "W"}})), "ERROR 15");
  EXPECT_EQ(errorOf(card({{1, "W"}, {16, "   500"}})), "ERROR 14");
  // Recall cards: 16 before 14.
  EXPECT_EQ(errorOf(card({{1, "R"}, {2, " 5A01"}})), "ERROR 16");

  // The vary bar line stands before its error; 2.5 bars print as 2.
  auto r = pass({ident, unit, vary(" 2", " 12.50", " 2.5")});
  EXPECT_EQ(r.qty,
            printerFile(pageStart("P001", "") +
                        Records{"0VARY BAR  2V01      12.50 LEN.  X   2",
                                "0ERROR 5, ILLEGAL BAR SIZE, PROBLEM P001 " + U1 + " BAR  2V01",
                                echo(vary(" 2", " 12.50", " 2.5"))}));
  // A lump weight with no count: the line, nothing added, ERROR 14 with the
  // size and mark of the last bar card.
  const std::string lump = card({{1, "W"}, {16, "  5.00"}});
  // The bar card is there to supply the 4B07 that the lump weight's error line repeats. The weight
  // of 6.68 pounds prints as 7: 6.68 + 0.5 = 7.18, truncated.
  r = pass({ident, unit, card({{2, " 4B07"}, {8, "10"}, {15, "1"}}), lump, card({{1, "Z"}})});
  EXPECT_EQ(
      r.qty,
      printerFile(
          pageStart("P001", "") +
          Records{
              "0LUMP WEIGHT          5.00 LBS.  X   0",
              "0ERROR 14, NO. OF BARS NOT GIVEN, PROBLEM P001 " + U1 + " BAR  4B07", echo(lump),
              // 120 x 0.668 / 12 = 6.68 pounds
              unitLine("U1", 7, 1, 7, 0.000, 0.00),
              "0                           GRAND TOTAL =        7 LBS.             $      0.00"}));
}

// A recall finds a bar by size and mark together, within one problem. The test covers a repeated
// mark, a wrong size, a stored bar that was refused, a recall without a count and a recall from
// the next problem.
TEST(FirstPassSteel, StoreAndRecall) {
  const std::string ident = card({{1, "*B06P001"}});
  const std::string unit = card({{1, "U"}, {2, "U1"}, {19, "1"}, {20, "0500"}});
  const std::string U1 = pad("U1", 16);
  const std::string store1 = card({{1, "S"}, {2, " 4B02"}, {8, "10"}, {15, "1"}});
  // Same size and mark as the first stored bar but 20 feet long, so the length of a recalled bar
  // tells which of the two was found.
  const std::string store2 = card({{1, "S"}, {2, " 4B02"}, {8, "20"}, {15, "1"}});  // same mark
  // Refused for its missing count, so it is not there to recall, although its length has already
  // gone into the bar store.
  const std::string storeNoCount = card({{1, "S"}, {2, " 5C03"}, {8, " 5"}});
  const std::string recall2 = card({{1, "R"}, {2, " 4B02"}, {15, "2"}});
  // Mark B02 is stored, but as size 4, so asking for it as size 5 finds nothing.
  const std::string otherSize = card({{1, "R"}, {2, " 5B02"}, {15, "1"}});
  const std::string notStored = card({{1, "R"}, {2, " 5C03"}, {15, "1"}});
  const std::string zeroCount = card({{1, "R"}, {2, " 4B02"}});
  // The same recall card stands in both problems: it succeeds twice in P001 and is refused in
  // P002, after the end card has closed the first problem.
  const auto r = pass({ident, unit, store1, store2, recall2, recall2, otherSize, storeNoCount,
                       notStored, zeroCount, card({{1, "Z"}}), card({{1, "*B06P002"}}),
                       card({{1, "U"}, {2, "U2"}, {19, "1"}}), recall2, card({{1, "Z"}})});
  // Entries: 10-0, 20-0, 10-0 twice (the first stored bar wins), 5-0 of the
  // unstored card, 10-0 of the zero-count recall.
  ASSERT_EQ(r.store.NBARS, 6);
  // Cards refused for a missing count still leave an entry, hence the 5 and the last 10. Recalls
  // that find no bar leave none, so the store holds 6 entries and not 9.
  const int ft[] = {10, 20, 10, 10, 5, 10};
  for (int k = 1; k <= 6; ++k) {
    EXPECT_EQ(r.store.entry[k].BARFT, ft[k - 1]) << k;
    EXPECT_EQ(r.store.entry[k].BARIN, 0) << k;
  }
  // Weight: 120, 240, 2 x 120 and 2 x 120 inches of size 4 at 0.668 lb/ft
  // = 6.68 + 13.36 + 13.36 + 13.36 = 46.76, and 0 for the rejected cards.
  EXPECT_EQ(
      r.qty,
      printerFile(
          pageStart("P001", "") +
          Records{
              "0ERROR 16, ILLEGAL RECALL BAR, PROBLEM P001 " + U1 + " BAR  5B02", echo(otherSize),
              "0ERROR 14, NO. OF BARS NOT GIVEN, PROBLEM P001 " + U1 + " BAR  5C03",
              echo(storeNoCount),
              "0ERROR 16, ILLEGAL RECALL BAR, PROBLEM P001 " + U1 + " BAR  5C03", echo(notStored),
              "0ERROR 14, NO. OF BARS NOT GIVEN, PROBLEM P001 " + U1 + " BAR  4B02",
              echo(zeroCount), unitLine("U1", 47, 1, 47, 0.500, 23.50),
              "0                           GRAND TOTAL =       47 LBS.             $     23.50"} +
          pageStart("P002", "") +
          // a recall in the next problem finds nothing
          Records{"0ERROR 16, ILLEGAL RECALL BAR, PROBLEM P002 " + pad("U2", 16) + " BAR  4B02",
                  echo(recall2), unitLine("U2", 0, 1, 0, 0.000, 0.00), kZeroGrand}));
}

TEST(FirstPassSteel, NegativeLumpWeightAndFractionalUnits) {
  // The unit cards give no cost, so the 0.500 of the identification card applies. A half unit of 3
  // pounds costs 1.5 x 0.500 = 0.75, although its total prints as 1. The grand total is 1.5 + 1.5
  // - 2 = 1 pound.
  const auto r =
      pass({card({{1, "*B06P0010500"}}), card({{1, "U"}, {2, "HALF"}, {18, ".5"}}),
            card({{1, "W"}, {15, "1"}, {16, "  3.00"}}), card({{1, "U"}, {2, "HALF"}, {18, ".5"}}),
            card({{1, "W"}, {15, "1"}, {16, "  3.00"}}), card({{1, "U"}, {2, "NEG"}, {19, "1"}}),
            card({{1, "W"}, {15, "1"}, {16, " -2.70"}}), card({{1, "Z"}})});
  // Each half unit weighs 1.5 pounds, printed 1; the sums keep the halves.
  EXPECT_EQ(
      r.qty,
      printerFile(
          pageStart("P001", "") +
          Records{
              "0LUMP WEIGHT          3.00 LBS.  X   1", unitLine("HALF", 3, 0, 1, 0.500, 0.75),
              "0LUMP WEIGHT          3.00 LBS.  X   1", unitLine("HALF", 3, 0, 1, 0.500, 0.75),
              "0LUMP WEIGHT         -2.70 LBS.  X   1",
              // -2.7 + 0.5 = -2.2, truncated to -2
              unitLine("NEG", -2, 1, -2, 0.500, -1.00),
              "0                           GRAND TOTAL =        1 LBS.             $      0.50"}));
  // A negative lump weight is accepted as it stands and does not mark the problem.
  EXPECT_EQ(r.marks.PRBERR[1], 0);
}

TEST(FirstPassFrame, CommentBetweenEndAndNextIdentification) {
  const std::string id2 = card({{1, "*B06P002"}});
  // A comment after the end card is enough to have the next identification card refused as an
  // illegal code. Its cards are then read as part of P001, whose totals are not cleared.
  const auto r = pass({card({{1, "*B06P0010500"}}), card({{1, "U"}, {2, "U1"}, {19, "1"}}),
                       card({{1, "W"}, {15, "1"}, {16, "  2.00"}}), card({{1, "Z"}}),
                       card({{1, "C"}, {2, "BETWEEN"}}), id2,
                       card({{1, "U"}, {2, "U2"}, {19, "1"}}), card({{1, "Z"}})});
  // This line is expected twice. The U2 card closes U1 a second time and adds its 2 pounds again,
  // which makes the grand total 4 pounds and 2.00 dollars.
  const std::string u1 = unitLine("U1", 2, 1, 2, 0.500, 1.00);
  EXPECT_EQ(
      r.qty,
      printerFile(
          pageStart("P001", "") +
          Records{
              "0LUMP WEIGHT          2.00 LBS.  X   1", u1,
              "0                           GRAND TOTAL =        2 LBS.             $      1.00",
              "0ERROR 4, ILLEGAL CODE, PROBLEM P001 " + pad("U1", 16), echo(id2),
              // the next problem's cards run on in the closed one
              u1, unitLine("U2", 0, 1, 0, 0.500, 0.00),
              "0                           GRAND TOTAL =        4 LBS.             $      2.00"}));
  EXPECT_EQ(r.marks.NPROB, 1);
  // The mark comes from the refused identification card, after P001 had already printed a grand
  // total without errors.
  EXPECT_EQ(r.marks.PRBERR[1], 1);
}

TEST(FirstPassFrame, SubtotalsAndUnitsClosedByTheEndCard) {
  // Units are closed by three kinds of card here: A by the next unit card, B by the subtotal and C
  // by the end card. After the subtotal B is no longer open, so the card of unit C does not print
  // it again.
  const auto r = pass({card({{1, "*B06P0010500TITLE"}}), card({{1, "C"}}),
                       card({{1, "U"}, {2, "A"}, {19, "1"}}), card({{1, "U"}, {2, "B"}, {19, "2"}}),
                       card({{1, "W"}, {15, "1"}, {16, "  1.50"}}), card({{1, "T"}, {2, "FIRST"}}),
                       card({{1, "K"}}), card({{1, "U"}, {2, "C"}, {19, "1"}}),
                       card({{1, "W"}, {15, "1"}, {16, "  0.49"}}), card({{1, "Z"}})});
  // The rounding is tried on both sides of the half: 1.50 + 0.5 gives 2 pounds, and two units of B
  // make 4, while 0.49 + 0.5 = 0.99 gives 0. The C and K cards print nothing.
  EXPECT_EQ(
      r.qty,
      printerFile(
          pageStart("P001", "TITLE") +
          Records{
              unitLine("A", 0, 1, 0, 0.500, 0.00), "0LUMP WEIGHT          1.50 LBS.  X   1",
              unitLine("B", 2, 2, 4, 0.500, 2.00),
              "0             FIRST            SUBTOTAL =        4 LBS.             $      2.00",
              "0LUMP WEIGHT          0.49 LBS.  X   1", unitLine("C", 0, 1, 0, 0.500, 0.00),
              "0                           GRAND TOTAL =        4 LBS.             $      2.00"}));
}

TEST(FirstPassCapacity, BarStoreHolds2000Bars) {
  std::vector<std::string> cards = {card({{1, "*B06P001"}}),
                                    card({{1, "U"}, {2, "U1"}, {19, "1"}})};
  for (int i = 0; i < 2000; ++i) cards.push_back(card({{2, " 5A01"}, {8, " 1"}, {15, "1"}}));
  // The copy gets its end card here, while cards stays open so that one more bar can be added to
  // the same problem below.
  auto full = cards;
  full.push_back(card({{1, "Z"}}));
  auto r = pass(full);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.store.NBARS, 2000);
  EXPECT_EQ(r.console, "");
  // Bar 2001 ends the run at once: the end card behind it prints neither unit line nor grand
  // total.
  cards.push_back(card({{2, " 5A01"}, {8, " 1"}, {15, "1"}}));
  cards.push_back(card({{1, "Z"}}));
  r = pass(cards);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.message, "");
  // The error goes to the console and not to the quantities. The console channel is plain, so the
  // "0" in front stays as text. The status is still 0, so a caller cannot tell this ending from
  // the status.
  EXPECT_EQ(r.console, "0ERROR 19, TOO MANY BARS; BREAK INTO TWO RUNS.\r\n");
  EXPECT_EQ(r.qty, printerFile(pageStart("P001", "")));  // nothing after the page header
}

// The table of stored bars fills long before the bar store does: 998 S cards pass and the next one
// ends the run with error 20.
TEST(FirstPassCapacity, StoredBarTableHolds998) {
  std::vector<std::string> cards = {card({{1, "*B06P001"}}),
                                    card({{1, "U"}, {2, "U1"}, {19, "1"}})};
  for (int i = 0; i < 998; ++i)
    cards.push_back(card({{1, "S"}, {2, " 5A01"}, {8, " 1"}, {15, "1"}}));
  auto full = cards;
  full.push_back(card({{1, "Z"}}));
  auto r = pass(full);
  EXPECT_EQ(r.console, "");
  EXPECT_EQ(r.store.NBARS, 998);
  // No end card follows, since the run ends on this card.
  cards.push_back(card({{1, "S"}, {2, " 5A01"}, {8, " 1"}, {15, "1"}}));
  r = pass(cards);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.console, "0ERROR 20, TOO MANY STORE BARS; USE TWO RUNS.\r\n");
  EXPECT_EQ(r.store.NBARS, 999);  // its entry was made before the table overflowed
}

// Runs 51 short problems of four cards each, one bar in each, to see that the marks and the bar
// store carry on from problem to problem.
TEST(FirstPassFrame, FiftyOneProblems) {
  std::vector<std::string> cards;
  for (int p = 1; p <= 51; ++p) {
    // Room for "P", three digits and the closing zero byte, so the number may not go beyond 999.
    char id[5];
    std::snprintf(id, sizeof id, "P%03d", p);
    cards.push_back(card({{1, "*B06"}, {5, id}}));
    cards.push_back(card({{1, "U"}, {2, "U1"}, {19, "1"}}));
    cards.push_back(card({{2, " 5A01"}, {8, " 1"}, {15, "1"}}));
    cards.push_back(card({{1, "Z"}}));
  }
  const auto r = pass(cards);
  // An assertion, so slot 51 is not looked at unless that many problems were counted.
  ASSERT_EQ(r.marks.NPROB, 51);
  EXPECT_EQ(r.marks.PRBERR[51], 0);
  EXPECT_EQ(r.marks.CARDLINE[51], 201);
  EXPECT_EQ(r.marks.STARTBARS[51], 50);
  EXPECT_EQ(r.store.NBARS, 51);
  EXPECT_NE(r.qty.find("PROB. NO. P051"), std::string::npos);
}

TEST(FirstPassInput, MalformedNumberOnAnUncheckedCardEndsTheRun) {
  // The letter is in the count of a recall card. On a bar card a letter in a numeric column gives
  // error 18 and the pass goes on; here the run stops with status 64, and neither error line nor
  // echo is printed.
  const auto r = pass({card({{1, "*B06P001"}}), card({{1, "U"}, {2, "U1"}, {19, "1"}}),
                       card({{1, "R"}, {2, " 5A01"}, {12, "  A1"}})});
  EXPECT_EQ(r.status, 64);
  EXPECT_EQ(r.qty, printerFile(pageStart("P001", "")));
}

}  // namespace
}  // namespace takeoff
