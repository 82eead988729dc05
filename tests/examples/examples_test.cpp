// The bundled example decks give exactly the reports kept beside them.
//
// The expected files were worked out from the deck by the card layouts, the
// bar-type formulas, the weight table and the record layouts of both reports;
// every run here stamps its page headers with 05-MAR-26 14:07:31.

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "driver/run.h"
#include "records/clock/clock.h"
#include "support/process.h"

namespace takeoff {
namespace {

const std::filesystem::path kExamples = std::filesystem::path(TAKEOFF_SOURCE_DIR) / "examples";

std::string example(const std::string& name) {
  const std::filesystem::path p = kExamples / name;
  EXPECT_TRUE(std::filesystem::exists(p)) << p;
  return testing::readFile(p);
}

records::FixedClock exampleClock() {
  return records::FixedClock(records::formatDate(5, 3, 2026), records::formatTime(14, 7, 31));
}

// Blanks out the 9 date and 8 time characters of every page header, which
// a run of the real program takes from the machine's clock.
std::string maskClock(std::string qty) {
  const std::string agency = "             VELDORA STATE HIGHWAY ADMINISTRATION";
  const std::string bureau = " VELDORA DESIGN BUREAU - OFFICE OF BRIDGE AND";
  for (std::size_t at = qty.find(agency); at != std::string::npos; at = qty.find(agency, at + 1)) {
    EXPECT_GE(at, 9u);
    qty.replace(at - 9, 9, "dd-MMM-yy");
  }
  for (std::size_t at = qty.find(bureau); at != std::string::npos; at = qty.find(bureau, at + 1)) {
    EXPECT_GE(at, 8u);
    qty.replace(at - 8, 8, "hh:mm:ss");
  }
  return qty;
}

struct ExampleDeck {
  std::string base;
};
// Shown by its name in test listings, not as the bytes of the struct.
void PrintTo(const ExampleDeck& deck, std::ostream* out) { *out << deck.base << ".deck"; }

class ExampleDeckTest : public ::testing::TestWithParam<ExampleDeck> {};

TEST_P(ExampleDeckTest, InMemoryRunGivesTheKeptReports) {
  const std::string base = GetParam().base;
  records::FixedClock clock = exampleClock();
  const driver::MemoryRun run = driver::runDeckInMemory(example(base + ".deck"), clock);
  EXPECT_EQ(run.outcome.status, 0) << run.outcome.message;
  EXPECT_EQ(run.outcome.message, "");
  EXPECT_EQ(run.console, "");
  EXPECT_EQ(run.qty, example(base + ".qty.expected"));
  EXPECT_EQ(run.table, example(base + ".tbl.expected"));
}

// The installed program, answered as tools/run-example answers it, writes the
// same files apart from the clock stamp.
TEST_P(ExampleDeckTest, ProgramWritesTheKeptReportsApartFromTheClock) {
  const std::string base = GetParam().base;
  testing::TempDir dir;
  testing::writeFile(dir / "in.deck", example(base + ".deck"));
  const testing::ProcessResult r = testing::runTakeoff(dir.path, "in.deck\nout.qty\nout.tbl\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(maskClock(testing::readFile(dir / "out.qty")),
            maskClock(example(base + ".qty.expected")));
  EXPECT_EQ(testing::readFile(dir / "out.tbl"), example(base + ".tbl.expected"));
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleDeckTest,
                         ::testing::Values(ExampleDeck{"first"}, ExampleDeck{"bridge"},
                                           ExampleDeck{"errors"}),
                         [](const auto& info) { return info.param.base; });

// The kept files are what they claim to be: the bridge deck lists all three of
// its problems, the error deck only its one clean problem.
TEST(ExampleFiles, ListingsHoldOneTrailerPerListedProblem) {
  auto count = [](const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
      ++n;
    return n;
  };
  EXPECT_EQ(count(example("bridge.tbl.expected"), " E" + std::string(63, ' ') + "J"), 3u);
  EXPECT_EQ(count(example("errors.tbl.expected"), " E" + std::string(63, ' ') + "J"), 1u);
  EXPECT_EQ(count(example("bridge.qty.expected"), "PROB. NO. "), 3u);
}

}  // namespace
}  // namespace takeoff
