/*
 * Runs one small deck through the driver in memory, under a clock fixed so that the dated page
 * heading is repeatable, and compares the whole quantity report with hand-worked lines.
 */
#include "deck/first_pass.h"

#include <gtest/gtest.h>

#include "driver/run.h"
#include "support/deck_text.h"

namespace takeoff {
namespace {

using testing::card;
using testing::deck;
using testing::pageStart;
using testing::printerFile;
using testing::operator+;

records::FixedClock fixedClock() {
  // Day comes before month: 5, 3, 2026 prints as 05-MAR-26, which the byte check below relies on.
  return records::FixedClock(records::formatDate(5, 3, 2026), records::formatTime(14, 7, 31));
}

driver::MemoryRun run(const std::string& d) {
  records::FixedClock clock = fixedClock();
  return driver::runDeckInMemory(d, clock);
}

TEST(FirstPass, NineCardWorkedExample) {
  // F2 leaves column 20 blank, so it is priced at the 0500 of the problem card, printed as 0.500.
  const std::string d = deck({
      card({{1, "*B06P0010500SAMPLE BRIDGE - FOOTINGS AND CAP"}}),
      card({{1, "U"}, {2, "FOOTING F1"}, {19, "2"}, {20, "0450"}}),
      card({{1, "W"}, {15, "4"}, {16, "125.50"}}),
      card({{1, "U"}, {2, "FOOTING F2"}, {19, "3"}}),
      card({{1, "W"}, {15, "2"}, {17, "80.25"}}),
      card({{1, "T"}, {2, "FOOTINGS"}}),
      card({{1, "U"}, {2, "PIER CAP"}, {19, "1"}, {20, "0600"}}),
      card({{1, "W"}, {15, "1"}, {16, "333.33"}}),
      card({{1, "Z"}}),
  });
  const auto r = run(d);
  EXPECT_EQ(r.outcome.status, 0);
  // Pounds are rounded per unit before multiplying: F2 weighs 2 x 80.25 = 160.50, printed as 161,
  // and 3 x 161 = 483, not 481.5. The subtotal adds those rounded figures, 1004 + 483 = 1487.
  EXPECT_EQ(
      r.qty,
      printerFile(
          pageStart("P001", "SAMPLE BRIDGE - FOOTINGS AND CAP") +
          std::vector<std::string>{
              "0LUMP WEIGHT        125.50 LBS.  X   4",
              "0FOOTING F1            502 LBS.  X   2  =     1004 LBS. AT 0.450  = $    451.80",
              "0LUMP WEIGHT         80.25 LBS.  X   2",
              "0FOOTING F2            161 LBS.  X   3  =      483 LBS. AT 0.500  = $    241.50",
              "0             FOOTINGS         SUBTOTAL =     1487 LBS.             $    693.30",
              "0LUMP WEIGHT        333.33 LBS.  X   1",
              "0PIER CAP              333 LBS.  X   1  =      333 LBS. AT 0.600  = $    199.80",
              "0                           GRAND TOTAL =     1820 LBS.             $    893.10",
          }));
  // The bytes of the first records, spelled out.
  EXPECT_EQ(r.qty.substr(0, 11), "\n05-MAR-26 ");
  EXPECT_EQ(r.qty.back(), '\n');
}

}  // namespace
}  // namespace takeoff
