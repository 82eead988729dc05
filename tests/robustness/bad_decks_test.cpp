// Decks no one would punch: bytes outside 7 bits, NUL bytes, very long lines,
// no final line end, CR-only line ends, malformed numbers where no check
// guards them. Each reaches a defined outcome, pinned here byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/run.h"
#include "records/clock/clock.h"
#include "robustness/expected_reports.h"
#include "support/deck_text.h"

namespace takeoff {
namespace {

using namespace std::string_literals;
using testing::card;
using testing::deck;
using testing::plainFile;
using testing::printerFile;
using namespace testing::reports;

driver::MemoryRun run(const std::string& d) {
  records::FixedClock clock(records::formatDate(5, 3, 2026), records::formatTime(14, 7, 31));
  return driver::runDeckInMemory(d, clock);
}

TEST(BadDecks, BytesOutsideSevenBitsAndNulsInTextAndMarkArePassedThrough) {
  // A title with a Latin-1 e-acute and a NUL, a unit name with a byte 0xC4,
  // a bar mark of 0xFF, NUL and A: A editing copies every byte unchanged.
  const std::string title = "T\xE9TLE\0X"s;
  const std::string name = "N\xC4ME";
  const std::string mark = "\xFF\0A"s;
  const auto r = run(deck({
      card({{1, "*B06P0010500"}, {13, title}}),
      card({{1, "U"}, {2, name}, {19, "2"}}),
      card({{3, "5"}, {4, mark}, {8, "10"}, {15, "4"}}),
      card({{1, "Z"}}),
  }));
  EXPECT_EQ(r.outcome.status, 0) << r.outcome.message;
  // 120 inches of size 5 (1.043 lb/ft), four bars: 41.72 lb, 42 per unit,
  // two units 84 lb at the default 0.500 a pound.
  EXPECT_EQ(r.qty, printerFile(pageStart("P001", title) +
                               std::vector<std::string>{
                                   unitLine(name, "42", "2", "84", "0.500", "42.00"),
                                   grandTotal("84", "42.00"),
                               }));
  EXPECT_EQ(r.table,
            plainFile({
                unitNameLine(name, "2"),
                sp(21) + " 5" + mark + "  10- 0    4" + sp(2 + 2 + 2 + 4) + sp(60 + 12) + sp(7),
                kTrailer,
                "",
            }));
  EXPECT_EQ(r.console, "");
}

TEST(BadDecks, BytesOutsideSevenBitsAndNulsElsewhereAreCardErrors) {
  // In a checked column of a bar card: ERROR 18. As a card code: ERROR 4.
  const std::string highInColumn8 = card({{3, "5"}, {4, "A01"}, {8, "\xB0"}, {15, "4"}});
  const std::string nulInColumn9 = card({{3, "5"}, {4, "A02"}, {9, "\0"s}, {15, "4"}});
  const std::string nulCode = "\0 NUL CODE"s;
  const std::string highCode = "\x80HIGH CODE";
  const auto r = run(deck({
      card({{1, "*B06P0020500"}}),
      card({{1, "U"}, {2, "FOOTING"}, {19, "1"}}),
      highInColumn8,
      nulInColumn9,
      nulCode,
      highCode,
      card({{1, "Z"}}),
  }));
  EXPECT_EQ(r.outcome.status, 0) << r.outcome.message;
  const std::string e18 = "0ERROR 18, ALPHABETIC DATA IN NUMERIC FIELD";
  const std::string e4 = str("0ERROR 4, ILLEGAL CODE, PROBLEM P002 ") + padded("FOOTING", 16);
  EXPECT_EQ(r.qty, printerFile(pageStart("P002", "") +
                               std::vector<std::string>{
                                   e18,
                                   echo(highInColumn8),
                                   e18,
                                   echo(nulInColumn9),
                                   e4,
                                   echo(nulCode),
                                   e4,
                                   echo(highCode),
                                   unitLine("FOOTING", "0", "1", "0", "0.500", "0.00"),
                                   grandTotal("0", "0.00"),
                               }));
  EXPECT_EQ(r.table, "");  // the only problem is marked
}

void expectSameRun(const driver::MemoryRun& a, const driver::MemoryRun& b, const std::string& why) {
  EXPECT_EQ(a.outcome.status, b.outcome.status) << why;
  EXPECT_EQ(a.outcome.message, b.outcome.message) << why;
  EXPECT_EQ(a.qty, b.qty) << why;
  EXPECT_EQ(a.table, b.table) << why;
}

TEST(BadDecks, TheSmallDeckItself) {
  const auto r = run(joined(smallCards(), "\n"));
  EXPECT_EQ(r.outcome.status, 0);
  EXPECT_EQ(r.qty, smallQty());
  EXPECT_EQ(r.table, smallTable());
}

TEST(BadDecks, VeryLongLinesAreCutAtColumn80) {
  const auto reference = run(joined(smallCards(), "\n"));
  // Every card continued far past column 80, across and beyond the size of
  // any read buffer, with CR LF and LF endings.
  for (std::size_t length : {81u, 4096u, 65535u, 65536u, 65537u, 131072u, 300000u}) {
    for (const std::string end : {"\n", "\r\n"}) {
      std::string d;
      for (const auto& c : smallCards()) d += padded(c, 80) + std::string(length - 80, 'X') + end;
      expectSameRun(run(d), reference, str("lines of ") + std::to_string(length));
    }
  }
  // The end card long and without its line end.
  std::vector<std::string> cards = smallCards();
  cards.pop_back();
  expectSameRun(run(joined(cards, "\n") + padded("Z", 80) + std::string(200000, 'Y')), reference,
                "a long last line without LF");
}

TEST(BadDecks, CrLfEndingsWhereverTheReadsBreakTheBytes) {
  // A long comment card shifts the cards after it across every offset of a
  // 64 KiB boundary, so a CR and its LF land in different reads.
  const auto cards = smallCards();
  for (std::size_t shift = 0; shift < 200; ++shift) {
    std::string lead(1 + 65536 - 100 + shift, '-');
    lead[0] = 'C';
    std::vector<std::string> withLead = cards;
    withLead.insert(withLead.begin() + 2, lead);
    expectSameRun(run(joined(withLead, "\r\n")), run(joined(withLead, "\n")),
                  str("shift ") + std::to_string(shift));
  }
}

TEST(BadDecks, ADeckWithoutItsFinalLineEnd) {
  const std::string d = joined(smallCards(), "\n");
  const auto withEnd = run(d);
  const auto without = run(d.substr(0, d.size() - 1));
  expectSameRun(without, withEnd, "last line without LF");
  ASSERT_EQ(withEnd.outcome.status, 0);
  // A one-card deck without a line end: the problem opens and the deck ends.
  const auto lone = run("*B06P0040500");
  EXPECT_EQ(lone.outcome.status, 0);
  EXPECT_EQ(lone.qty, printerFile(pageStart("P004", "") +
                                  std::vector<std::string>{" PREMATURE END OF FILE"}));
  EXPECT_EQ(lone.table, "");
}

TEST(BadDecks, CrOnlyLineEndsMakeOneLine) {
  // Only a CR right before an LF ends a line with it: a deck ended by CRs
  // alone is one card of its first 80 bytes, CRs and all.
  const std::string d = joined(smallCards(), "\r");
  const auto r = run(d);
  EXPECT_EQ(r.outcome.status, 0);
  EXPECT_EQ(r.qty, printerFile(pageStart("P003", d.substr(12, 68)) +
                               std::vector<std::string>{" PREMATURE END OF FILE"}));
  EXPECT_EQ(r.table, "");
  // A CR inside a line, or one of two before the LF, is a character of it.
  const auto cards = smallCards();
  const auto inner =
      run(joined({cards[0], cards[1], cards[2], "CCOMMENT\rTEXT\r", cards[4]}, "\r\n"));
  EXPECT_EQ(inner.outcome.status, 0);
  EXPECT_EQ(inner.table, plainFile({
                             unitNameLine("WALL", "1"),
                             padded(sp(21) + " 4B01  20- 0    1", 127),
                             padded("COMMENT\rTEXT\r", 79),
                             kTrailer,
                             "",
                         }));
}

TEST(BadDecks, MalformedNumbersWhereNoCheckGuardsThemEndTheRun) {
  // Identification, unit, vary bar, lump weight and recall cards get no
  // numeric field check: a character that cannot be part of a number ends
  // the run at that card, with no error line, after what was written.
  const std::string ident = card({{1, "*B06P0050500"}});
  const std::string unit = card({{1, "U"}, {2, "PIER"}, {19, "1"}});
  const std::vector<std::string> head = pageStart("P005", "");
  enum Where { First, AsUnitCard, InUnit };
  struct Case {
    std::string bad;
    Where where;
  } cases[] = {
      {card({{1, "*B06P0050,50"}}), First},                                  // cost with a comma
      {card({{1, "U"}, {2, "PIER"}, {18, "1X"}}), AsUnitCard},               // number of units
      {card({{1, "U"}, {2, "PIER"}, {19, "1"}, {20, "0.4."}}), AsUnitCard},  // two points
      {card({{1, "V"}, {3, "5"}, {4, "V01"}, {14, "4X"}, {17, "12.50"}}), InUnit},  // count
      {card({{1, "V"}, {2, "5."}, {4, "V01"}, {15, "4"}, {17, "12.50"}}), InUnit},  // size, I2
      {card({{1, "V"}, {3, "5"}, {4, "V01"}, {15, "4"}, {17, "1\t.5"}}), InUnit},   // a tab
      {card({{1, "W"}, {15, "A"}, {17, "80.25"}}), InUnit},                         // lump count
      {card({{1, "W"}, {15, "2"}, {16, "80,25"}}), InUnit},                         // lump weight
      {card({{1, "R"}, {2, "5+"}, {4, "S01"}, {15, "2"}}), InUnit},    // sign after a digit
      {card({{1, "R"}, {3, "5"}, {4, "S01"}, {15, "\xB2"}}), InUnit},  // a byte outside 7 bits
      {card({{1, "R"}, {3, "5"}, {4, "S01"}, {15, "\0"s}}), InUnit},   // a NUL
  };
  const std::string end = card({{1, "Z"}});
  for (const auto& c : cases) {
    const auto r = c.where == First        ? run(deck({c.bad, unit, end}))
                   : c.where == AsUnitCard ? run(deck({ident, c.bad, end}))
                                           : run(deck({ident, unit, c.bad, end}));
    EXPECT_EQ(r.outcome.status, 64) << c.bad;
    EXPECT_EQ(r.outcome.message, "input conversion error, unit 4, file deck") << c.bad;
    // Written before the bad card: the page header of the problem, if any,
    // and then the final LF.
    EXPECT_EQ(r.qty, c.where == First ? "" : printerFile(head)) << c.bad;
    EXPECT_EQ(r.table, "") << c.bad;
    EXPECT_EQ(r.console, "") << c.bad;
  }
  // A unit card closes the unit before it reads its own fields.
  const auto r = run(deck({ident, unit, card({{1, "U"}, {2, "CAP"}, {18, "1X"}}), end}));
  EXPECT_EQ(r.outcome.status, 64);
  EXPECT_EQ(r.qty, printerFile(head + std::vector<std::string>{
                                          unitLine("PIER", "0", "1", "0", "0.500", "0.00")}));
}

TEST(BadDecks, AMalformedSkipCountEndsTheRunInTheListing) {
  // The first pass never reads a skip card's count; the second pass does,
  // with the quantities report complete and the listing up to that card.
  const auto cards = smallCards();
  const auto r =
      run(deck({cards[0], cards[1], cards[2], card({{1, "K"}, {2, "1."}}), cards[3], cards[4]}));
  EXPECT_EQ(r.outcome.status, 64);
  EXPECT_EQ(r.outcome.message, "input conversion error, unit 4, file deck");
  EXPECT_EQ(r.qty, run(joined(cards, "\n")).qty);
  EXPECT_EQ(r.table, plainFile({
                         unitNameLine("WALL", "1"),
                         padded(sp(21) + " 4B01  20- 0    1", 127),
                     }));
}

TEST(BadDecks, ACardErrorGetsItsNumberedLineAndEcho) {
  // A bar card of size 2 (ERROR 5, with size and mark) and a unit card
  // without units (ERROR 3, with the new unit's name).
  const std::string size2 = card({{3, "2"}, {4, "X01"}, {8, "10"}, {15, "1"}});
  const std::string noUnits = card({{1, "U"}, {2, "CAP"}});
  const auto r = run(deck({card({{1, "*B06P0060500"}}), card({{1, "U"}, {2, "WALL"}, {19, "1"}}),
                           size2, noUnits, card({{1, "Z"}})}));
  EXPECT_EQ(r.outcome.status, 0);
  EXPECT_EQ(
      r.qty,
      printerFile(
          pageStart("P006", "") +
          std::vector<std::string>{
              str("0ERROR 5, ILLEGAL BAR SIZE, PROBLEM P006 ") + padded("WALL", 16) + " BAR  2X01",
              echo(size2),
              unitLine("WALL", "0", "1", "0", "0.500", "0.00"),
              str("0ERROR 3, NO. OF UNITS NOT GIVEN, PROBLEM P006 ") + padded("CAP", 16),
              echo(noUnits),
              // The unit stays open, with no units and the blank cost as read: the
              // default cost is taken only for an accepted unit card.
              unitLine("CAP", "0", "0", "0", "0.000", "0.00"),
              grandTotal("0", "0.00"),
          }));
  EXPECT_EQ(r.table, "");
}

}  // namespace
}  // namespace takeoff
