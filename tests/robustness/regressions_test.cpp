// Decks that once broke a run, kept in tests/decks/regressions: each must
// reach an outcome a run may have (under the sanitizer build, also with no
// undefined behaviour), and the ones cut down by hand give their bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "driver/run.h"
#include "records/clock/clock.h"
#include "records/text/record_writer.h"
#include "robustness/expected_reports.h"
#include "support/process.h"

namespace takeoff {
namespace {

namespace fs = std::filesystem;
using namespace testing::reports;

const fs::path kRegressions = fs::path(TAKEOFF_SOURCE_DIR) / "tests" / "decks" / "regressions";

driver::MemoryRun run(const std::string& d) {
  records::FixedClock clock(records::formatDate(5, 3, 2026), records::formatTime(14, 7, 31));
  return driver::runDeckInMemory(d, clock);
}

TEST(Regressions, EveryKeptDeckEndsAsARunMay) {
  int decks = 0;
  for (const auto& entry : fs::directory_iterator(kRegressions)) {
    if (entry.path().extension() != ".deck") continue;
    ++decks;
    const auto r = run(testing::readFile(entry.path()));
    const std::string name = entry.path().filename().string();
    const int s = r.outcome.status;
    EXPECT_TRUE(s == 0 || s == 24 || s == 64) << name << ": " << s;
    EXPECT_EQ(r.outcome.message.empty(), s == 0) << name;
    EXPECT_TRUE(r.qty.empty() || r.qty.ends_with("\r\n")) << name;
    EXPECT_TRUE(r.table.empty() || r.table.ends_with("\r\n")) << name;
  }
  EXPECT_GE(decks, 2);
}

std::string editF(float v, unsigned w, unsigned d) {
  std::string s(w, '?');
  records::edit::realField(s.data(), w, d, v);
  return s;
}

TEST(Regressions, RealsWhoseScaledDigitsPassSixtyFourBits) {
  // A cost of 1E20 with three implied decimals is 1E17: times 10^3 its digits
  // no longer fit a 64-bit integer. Too wide for F6.3: asterisks.
  const auto r = run(testing::readFile(kRegressions / "cost-1e17.deck"));
  EXPECT_EQ(r.outcome.status, 0);
  EXPECT_EQ(r.qty, testing::printerFile(pageStart("P105", "") +
                                        std::vector<std::string>{
                                            unitLine("FOOTING F1", "0", "2", "0", "******", "0.00"),
                                            grandTotal("0", "0.00"),
                                        }));
  // The exact binary values around that edge, in fields wide enough for them:
  // 1E15, 1E16 and 1E17 as singles are 999999986991104, 10000000272564224
  // and 99999998430674944.
  EXPECT_EQ(editF(1e15f, 20, 3), " 999999986991104.000");
  EXPECT_EQ(editF(-1e15f, 20, 3), "-999999986991104.000");
  EXPECT_EQ(editF(1e16f, 20, 2), "10000000272564224.00");
  EXPECT_EQ(editF(1e16f, 19, 2), "*******************");
  EXPECT_EQ(editF(1e17f, 22, 3), " 99999998430674944.000");
  EXPECT_EQ(editF(1e17f, 6, 3), "******");
  EXPECT_EQ(editF(3.4028235e38f, 10, 2), "**********");
}

}  // namespace
}  // namespace takeoff
