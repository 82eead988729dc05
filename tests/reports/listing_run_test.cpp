// Whole decks through both passes: the marks and the bar store come from the
// real first pass, so these decks also check that the two passes agree.
#include <gtest/gtest.h>

#include <string>

#include "driver/run.h"
#include "records/clock/clock.h"
#include "support/deck_text.h"

namespace takeoff {
namespace {

using testing::card;
using testing::deck;
using testing::plainFile;

// Runs a deck through both passes in memory. The clock is fixed so that the result does not depend
// on when the test runs.
driver::MemoryRun run(const std::string& d) {
  records::FixedClock clock(records::formatDate(5, 3, 2026), records::formatTime(14, 7, 31));
  return driver::runDeckInMemory(d, clock);
}

// Records are written at full width, trailing blanks included, so the expected text must be as
// long. A text longer than n would be cut without notice.
std::string padded(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}
std::string bar(const std::string& visible) { return padded(visible, 127); }
std::string unit(const std::string& visible) { return padded(visible, 105); }
// 130 characters: the letters stand at columns 2, 66 and 130.
const std::string kTrailer = " E" + std::string(63, ' ') + "J" + std::string(63, ' ') + "S";

// A bar of size 5, count 1 and a given length: the first pass stores the
// feet and inches as punched.
std::string givenBar(const char* mark, const char* feet, const char* inches) {
  // Columns count from 1: the size at 3, the mark at 4, feet from 8, inches at 11 and the count at
  // 15. Pass the inches as one digit, since column 11 is the last of their field; two digits would
  // run on into the count's columns.
  return card({{3, "5"}, {4, mark}, {8, feet}, {11, inches}, {15, "1"}});
}
// Each problem in the out-of-step decks uses this same unit, so only the bar lines tell which
// problem was listed.
const std::string kUnitCard = card({{1, "U"}, {2, "WALL W1"}, {19, "1"}});
const std::string kUnitLine = unit("WALL W1           1");

TEST(ListingRun, WorkedExample) {
  const auto r = run(deck({
      card({{1, "*B06P0010500SAMPLE BRIDGE"}}),
      card({{1, "U"}, {2, "FOOTING F1"}, {19, "2"}, {20, "0450"}, {24, "NORTH ABUTMENT"}}),
      card({{1, "C"}, {2, "BARS IN BOTTOM MAT"}}),
      card({{3, "5"}, {4, "A01"}, {8, "12"}, {11, "6"}, {14, "10"}}),
      card({{3, "4"},
            {4, "B02"},
            {15, "6"},
            {23, "3"},
            {27, "5"},
            {29, "6"},
            {30, "1"},
            {31, "2"},
            {33, "2"}}),
      card({{1, "V"},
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
            {35, "3"}}),
      card({{1, "K"}, {3, "2"}}),
      card({{1, "W"}, {15, "1"}, {18, "2500"}}),
      card({{1, "Z"}}),
  }));
  EXPECT_EQ(r.outcome.status, 0) << r.outcome.message;
  // B02 has no length punched: its 7- 7 is worked out by the first pass, from dimensions of 5- 6
  // 1/2 and 2- that add up to 7 feet 6 1/2 inches. V01 is a vary bar and lists no length at all.
  // The K card gives the two empty records, while the identification and lump weight cards leave
  // nothing. That makes seven records, few enough for the trailer to follow.
  EXPECT_EQ(r.table, plainFile({
                         unit("FOOTING F1        2                             NORTH ABUTMENT"),
                         padded("BARS IN BOTTOM MAT", 79),
                         bar("                      5A01  12- 6   10"),
                         bar("                      4B02   7- 7    6   3       5- 6 1/2  2-"),
                         bar("                      5V01           4   3       VA 612    2- 3"),
                         "",
                         "",
                         kTrailer,
                         "",
                     }));
}

// Out-of-step decks: the listing shows every clean problem with its own
// lengths and nothing of the problems the first pass marked or never counted.
TEST(ListingRun, OutOfStepDecks) {
  const std::string p1 = card({{1, "*B06P001"}});
  const std::string p2 = card({{1, "*B06P002"}});
  const std::string p3 = card({{1, "*B06P003"}});
  const std::string z = card({{1, "Z"}});
  // The three lengths differ so that a listing out of step with the bar store shows at once: C01
  // printed with 11- 1 or 22- 2 would have taken another bar's entry.
  const std::string a01 = givenBar("A01", "11", "1");
  const std::string x01 = givenBar("X01", "22", "2");
  const std::string c01 = givenBar("C01", "33", "3");
  const std::string a01Line = bar("                      5A01  11- 1    1");
  const std::string x01Line = bar("                      5X01  22- 2    1");
  const std::string c01Line = bar("                      5C01  33- 3    1");
  // In the first case the comment makes the "*" of p2 an error, so problem 1 is marked and X01
  // runs on in it. Both A01 and X01 go unlisted, yet their lengths are in the store, and the
  // listing must step over those two entries to print C01 with 33- 3.
  struct Case {
    const char* what;
    std::string deck;
    // Between two listed problems stand two empty records: one closes the first problem after its
    // trailer, the other opens the next. When nothing is listed the table has no bytes at all, not
    // an empty record.
    std::string table;
  } cases[] = {
      {"a comment between an end card and the next identification card",
       deck({p1, kUnitCard, a01, z, card({{1, "CBETWEEN"}}), p2, kUnitCard, x01, z, p3, kUnitCard,
             c01, z}),
       plainFile({kUnitLine, c01Line, kTrailer, ""})},
      {"a bar between an end card and the next identification card",
       deck({p1, kUnitCard, a01, z, x01, z, p2, kUnitCard, c01, z}),
       plainFile({kUnitLine, a01Line, kTrailer, "", "", kUnitLine, c01Line, kTrailer, ""})},
      {"an identification card directly after an accepted one",
       deck({p1, p2, kUnitCard, x01, z, p3, kUnitCard, c01, z}),
       plainFile({kUnitLine, c01Line, kTrailer, ""})},
      {"an identification card inside a problem",
       deck({p1, kUnitCard, a01, p2, kUnitCard, x01, z, p3, kUnitCard, c01, z}),
       plainFile({kUnitLine, c01Line, kTrailer, ""})},
      {"a failing \"*\" card after an end card",
       deck({p1, kUnitCard, a01, z, card({{1, "*B60P002"}}), kUnitCard, x01, z, p3, kUnitCard, c01,
             z}),
       plainFile({kUnitLine, c01Line, kTrailer, ""})},
      {"a marked problem between two clean ones",
       deck({p1, kUnitCard, a01, z, p2, kUnitCard, x01, card({{3, "2"}, {4, "X02"}, {8, "5"}}), z,
             p3, kUnitCard, c01, z}),
       plainFile({kUnitLine, a01Line, kTrailer, "", "", kUnitLine, c01Line, kTrailer, ""})},
      {"a first card that is not an identification card",
       deck({card({{1, "CFIRST"}}), p1, kUnitCard, a01, z}), ""},
      {"a last problem the deck leaves open",
       deck({p1, kUnitCard, x01, z, p2, kUnitCard, c01, z, p3, kUnitCard, a01}),
       plainFile({kUnitLine, x01Line, kTrailer, "", "", kUnitLine, c01Line, kTrailer, ""})},
  };
  for (const Case& c : cases) {
    const auto r = run(c.deck);
    // Rejected cards and a problem left open do not fail the run: the first pass marks the
    // problem, the listing skips it, and the status stays 0.
    EXPECT_EQ(r.outcome.status, 0) << c.what << ": " << r.outcome.message;
    EXPECT_EQ(r.table, c.table) << c.what;
  }
}

TEST(ListingRun, RecallListsTheStoredLength) {
  // The recalled bar's own length comes from its bar type: 10 feet plus two
  // hooks of a size 5 bar, as the first pass measured it.
  const auto r = run(deck({
      card({{1, "*B06P001"}}),
      kUnitCard,
      card({{1, "S"}, {3, "5"}, {4, "S01"}, {15, "2"}, {22, "10"}, {24, "12"}, {26, "10"}}),
      givenBar("A01", "3", "0"),
      card({{1, "R"}, {3, "5"}, {4, "S01"}, {15, "7"}}),
      card({{1, "Z"}}),
  }));
  ASSERT_EQ(r.outcome.status, 0) << r.outcome.message;
  // The hooks add 14 inches to the 10 feet, which gives 11- 2. A01 stands between the stored bar
  // and its recall, so a recall that listed the entry before it would print 3- 0 instead. The
  // recall line carries its own count of 7 and no bar type or dimensions, because those columns of
  // its card are blank.
  EXPECT_EQ(r.table, plainFile({
                         kUnitLine,
                         bar("                      5S01  11- 2    2  10  1 2 10-"),
                         bar("                      5A01   3- 0    1"),
                         bar("                      5S01  11- 2    7"),
                         kTrailer,
                         "",
                     }));
}

}  // namespace
}  // namespace takeoff
