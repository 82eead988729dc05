// The CSV export of whole runs: the same numbers as the reports on every
// example and fixture deck, the kept exports of the example decks, and the
// program's --csv beside the dialogue and alone.

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "driver/run.h"
#include "records/clock/clock.h"
#include "records/text/edit_fields.h"
#include "spreadsheet/csv_export.h"
#include "support/csv_reader.h"
#include "support/process.h"
#include "support/report_errors.h"

namespace takeoff {
namespace {

namespace fs = std::filesystem;
using spreadsheet::kBarsColumns;
using spreadsheet::kUnitsFileColumns;

const fs::path kSource(TAKEOFF_SOURCE_DIR);

records::FixedClock exampleClock() {
  return records::FixedClock(records::formatDate(5, 3, 2026), records::formatTime(14, 7, 31));
}

// Every deck the repository keeps: the examples and the fixture decks.
std::vector<fs::path> everyDeck() {
  std::vector<fs::path> decks;
  for (const fs::path& folder :
       {kSource / "examples", kSource / "tests" / "decks", kSource / "fuzz" / "seeds"})
    for (const auto& e : fs::recursive_directory_iterator(folder))
      if (e.path().extension() == ".deck") decks.push_back(e.path());
  std::sort(decks.begin(), decks.end());
  return decks;
}

// The pass's own account of each unit's weight, to hold the CSV against.
struct UnitWeights : reports::Consumer<UnitWeights> {
  struct Step {
    enum Kind { Opened, Added, Closed } kind;
    std::int64_t line;
    float weight;  // BARWT; UNITWT before its rounding
    float unitwt;  // UNITWT after the addition
    std::int32_t UNITLB;
  };
  std::vector<Step> steps;
  void unitOpened(const reports::UnitOpened& e) override {
    steps.push_back({Step::Opened, e.card.line, 0, 0, 0});
  }
  void weightAdded(const reports::WeightAdded& e) override {
    steps.push_back({Step::Added, e.card.line, e.BARWT, e.UNITWT, 0});
  }
  void unitClosed(const reports::UnitClosed& e) override {
    steps.push_back({Step::Closed, e.card.line, e.weight, 0, e.UNITLB});
  }
};

bool same(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b) ||
         (std::isnan(a) && std::isnan(b));
}

float single(const std::string& s) {
  float v = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  EXPECT_EQ(r.ptr, s.data() + s.size()) << "not a number: " << s;
  return v;
}

std::size_t barsColumn(std::string_view name) {
  return spreadsheet::columnIndex(kBarsColumns, name);
}
std::size_t unitsColumn(std::string_view name) {
  return static_cast<std::size_t>(
      std::find(kUnitsFileColumns.begin(), kUnitsFileColumns.end(), name) -
      kUnitsFileColumns.begin());
}

struct Exported {
  driver::MemoryRun run;
  std::string bars, units, sizes, rejected;  // the files' bytes
};

// A run in memory with the CSV export beside it, finished as the driver
// finishes it after a run that ends with status 0.
Exported exportDeck(const std::string& deck, const fs::path& dir,
                    std::vector<reports::PassEvents*> more = {}) {
  Exported x;
  records::FixedClock clock = exampleClock();
  {
    spreadsheet::CsvExport csv((dir / "t.csv").string());
    more.push_back(&csv);
    x.run = driver::runDeckInMemory(deck, clock, more);
    if (x.run.outcome.status == 0) {
      csv.finish({"deck", {}, {}});
      csv.putInPlace();
    }
  }
  x.bars = testing::readFile(dir / "t.csv");
  x.units = testing::readFile(dir / "t.units.csv");
  x.sizes = testing::readFile(dir / "t.sizes.csv");
  x.rejected = testing::readFile(dir / "t.rejected.csv");
  return x;
}

// The sum of a unit's weight_lb, added in single precision in deck order,
// is the unit's weight before rounding, and rounded as the unit line rounds
// it, the weight per unit printed; every number reads back as the pass's.
TEST(CsvExportOfEveryDeck, UnitWeightsAreTheSumsOfTheirRows) {
  int decks = 0;
  for (const fs::path& path : everyDeck()) {
    SCOPED_TRACE(path.filename().string());
    testing::TempDir dir;
    UnitWeights pass;
    const Exported x = exportDeck(testing::readFile(path), dir.path, {&pass});
    if (x.run.outcome.status != 0) {
      EXPECT_FALSE(fs::exists(dir / "t.csv"));  // a failed run puts no export in place
      continue;
    }
    ++decks;
    std::string why;
    const auto bars = testing::readCsv(x.bars, &why);
    const auto units = testing::readCsv(x.units, &why);
    ASSERT_TRUE(bars && units) << why;
    std::vector<std::vector<std::string>> unitRows;
    for (const auto& r : *units)
      if (r[0] == "unit") unitRows.push_back(r);

    std::size_t bar = 1;  // after the header
    std::size_t unit = 0;
    float sum = 0;  // UNITWT as the pass holds it, rebuilt from the CSV
    int closed = 0;
    for (const UnitWeights::Step& s : pass.steps) {
      switch (s.kind) {
        case UnitWeights::Step::Opened:
          sum = 0;
          break;
        case UnitWeights::Step::Added: {
          ASSERT_LT(bar, bars->size());
          const auto& row = (*bars)[bar++];
          ASSERT_EQ(row.size(), kBarsColumns.size());
          EXPECT_EQ(row[barsColumn("line")], std::to_string(s.line));
          const float w = single(row[barsColumn("weight_lb")]);
          EXPECT_TRUE(same(w, s.weight)) << row[barsColumn("weight_lb")];
          sum = static_cast<float>(static_cast<double>(sum) + w);
          EXPECT_TRUE(same(sum, s.unitwt)) << "line " << s.line;
          break;
        }
        case UnitWeights::Step::Closed: {
          EXPECT_TRUE(same(sum, s.weight)) << "unit closed at line " << s.line;
          const std::int32_t rounded =
              records::truncateToInt(static_cast<float>(static_cast<double>(sum) + 0.5));
          ASSERT_LT(unit, unitRows.size());
          EXPECT_EQ(unitRows[unit++][unitsColumn("weight_per_unit_lb")], std::to_string(rounded));
          EXPECT_EQ(rounded, s.UNITLB);
          sum = static_cast<float>(rounded);  // the unit line leaves UNITWT rounded
          ++closed;
          break;
        }
      }
    }
    EXPECT_EQ(bar, bars->size());
    EXPECT_EQ(unit, unitRows.size());
    EXPECT_GT(closed, 0);
  }
  EXPECT_GE(decks, 5);
}

std::size_t sizesColumn(std::string_view name) {
  return spreadsheet::columnIndex(spreadsheet::kSizesColumns, name);
}

double number(const std::string& s) { return s.empty() ? 0 : std::strtod(s.c_str(), nullptr); }

// The sizes table, against figures made without it: each problem's total
// is its grand total as the quantities report prints it, the deck's total
// the sum of those, and each size's line the sums of its rows of the bars
// table.
TEST(CsvExportOfEveryDeck, SizesAddUpToTheReportsGrandTotals) {
  int totals = 0;
  for (const fs::path& path : everyDeck()) {
    SCOPED_TRACE(path.filename().string());
    testing::TempDir dir;
    const Exported x = exportDeck(testing::readFile(path), dir.path);
    if (x.run.outcome.status != 0) continue;
    const auto bars = testing::readCsv(x.bars);
    const auto sizes = testing::readCsv(x.sizes);
    ASSERT_TRUE(bars && sizes);

    // The quantities report's grand totals, in deck order.
    std::vector<long> printed;
    const std::string kGrand = "GRAND TOTAL =";
    for (std::size_t at = 0; (at = x.run.qty.find(kGrand, at)) != std::string::npos; ++at)
      printed.push_back(std::strtol(x.run.qty.c_str() + at + kGrand.size(), nullptr, 10));

    // The bars table summed by problem, kind and size.
    struct Sum {
      double bars = 0, barsAll = 0, length = 0, lengthAll = 0, weight = 0, weightAll = 0;
    };
    std::map<std::tuple<std::string, std::string, std::string>, Sum> fromBars;
    for (std::size_t r = 1; r < bars->size(); ++r) {
      const auto& row = (*bars)[r];
      const std::string code = row[barsColumn("code")];
      const std::string kind = code == "V" ? "vary" : code == "W" ? "lump" : "bars";
      Sum& s = fromBars[{row[barsColumn("problem")], kind,
                         kind == "lump" ? "" : row[barsColumn("size")]}];
      const double n = number(row[barsColumn("number")]);
      const double units = number(row[barsColumn("units")]);
      s.bars += n;
      s.barsAll += n * units;
      s.length += number(row[barsColumn("length_in")]) * n / 12;
      s.lengthAll += number(row[barsColumn("length_in")]) * n / 12 * units;
      s.weight += number(row[barsColumn("weight_lb")]);
      s.weightAll += number(row[barsColumn("unit_weight_lb")]);
    }
    auto near = [](double a, double b) {
      return std::fabs(a - b) <= 1e-3 * std::max(1.0, std::fabs(b));
    };
    std::vector<double> problemTotals;
    double deckTotal = -1;
    for (std::size_t r = 1; r < sizes->size(); ++r) {
      const auto& row = (*sizes)[r];
      const std::string& kind = row[sizesColumn("kind")];
      const double all = number(row[sizesColumn("weight_all_units_lb")]);
      if (kind == "total") {
        (row[sizesColumn("scope")] == "deck" ? deckTotal : problemTotals.emplace_back()) = all;
        continue;
      }
      if (kind == "rounding" || row[sizesColumn("scope")] == "deck") continue;
      const auto found =
          fromBars.find({row[sizesColumn("problem")], kind, row[sizesColumn("size")]});
      ASSERT_NE(found, fromBars.end()) << "line " << r;
      const Sum& s = found->second;
      EXPECT_TRUE(near(number(row[sizesColumn("weight_lb")]), s.weight)) << "line " << r;
      EXPECT_TRUE(near(all, s.weightAll)) << "line " << r;
      if (kind != "lump") {
        EXPECT_TRUE(near(number(row[sizesColumn("bars")]), s.bars)) << "line " << r;
        EXPECT_TRUE(near(number(row[sizesColumn("bars_all_units")]), s.barsAll)) << "line " << r;
        EXPECT_TRUE(near(number(row[sizesColumn("length_ft")]), s.length)) << "line " << r;
        EXPECT_TRUE(near(number(row[sizesColumn("length_all_units_ft")]), s.lengthAll))
            << "line " << r;
      }
      fromBars.erase(found);
    }
    EXPECT_TRUE(fromBars.empty()) << "a size of the bars table has no line";
    // Where every problem has one grand total line, they are the problems'
    // totals one for one.
    if (printed.size() == problemTotals.size()) {
      double sum = 0;
      for (std::size_t k = 0; k < printed.size(); ++k) {
        EXPECT_EQ(problemTotals[k], static_cast<double>(printed[k])) << "problem " << k + 1;
        sum += static_cast<double>(printed[k]);
      }
      EXPECT_EQ(deckTotal, sum);
      totals += static_cast<int>(printed.size());
    }
  }
  EXPECT_GE(totals, 10);
}

// The rejected cards are the report's error lines, one for one and in
// order, each at its card's line.
TEST(CsvExportOfEveryDeck, RejectedCardsAreTheReportsErrorLines) {
  std::size_t seen = 0;
  for (const fs::path& path : everyDeck()) {
    SCOPED_TRACE(path.filename().string());
    testing::TempDir dir;
    const std::string deck = testing::readFile(path);
    const Exported x = exportDeck(deck, dir.path);
    if (x.run.outcome.status != 0) continue;
    const auto rejected = testing::readCsv(x.rejected);
    ASSERT_TRUE(rejected);
    const auto column = [](std::string_view name) {
      return spreadsheet::columnIndex(spreadsheet::kRejectedColumns, name);
    };
    std::vector<std::string> messages;
    for (std::size_t r = 1; r < rejected->size(); ++r) {
      const auto& row = (*rejected)[r];
      messages.push_back(row[column("message")]);
      // The card shown is the deck's line, blanks after it aside.
      const long line = std::stol(row[column("line")]);
      std::size_t at = 0;
      for (long k = 1; k < line && at != std::string::npos; ++k) at = deck.find('\n', at) + 1;
      std::string text = deck.substr(at, deck.find('\n', at) - at);
      if (!text.empty() && text.back() == '\r') text.pop_back();
      text = text.substr(0, 80);
      text.erase(text.find_last_not_of(' ') + 1);
      // Text that the export keeps as it is (no byte beyond 7-bit ASCII).
      const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
        return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7f;
      });
      if (!row[column("error")].empty() && plain) {
        EXPECT_EQ(row[column("card")], text) << "line " << line;
      }
    }
    EXPECT_EQ(messages, testing::reportErrors(x.run.qty, x.run.console));
    seen += messages.size();
  }
  EXPECT_GE(seen, 20u);
}

// The export kept beside each example deck: worked out from the deck by
// the card layouts, the bar-type formulas and the weight table, as the
// reports beside it are.
class ExampleCsv : public ::testing::TestWithParam<std::string> {};

TEST_P(ExampleCsv, InMemoryRunGivesTheKeptExport) {
  const std::string base = GetParam();
  testing::TempDir dir;
  const Exported x =
      exportDeck(testing::readFile(kSource / "examples" / (base + ".deck")), dir.path);
  ASSERT_EQ(x.run.outcome.status, 0);
  EXPECT_EQ(x.bars, testing::readFile(kSource / "examples" / (base + ".csv")));
  EXPECT_EQ(x.units, testing::readFile(kSource / "examples" / (base + ".units.csv")));
  EXPECT_EQ(x.sizes, testing::readFile(kSource / "examples" / (base + ".sizes.csv")));
  EXPECT_EQ(x.rejected, testing::readFile(kSource / "examples" / (base + ".rejected.csv")));
}

// The date and time fields of the total records, which a run of the
// program takes from the machine's clock.
std::string maskClock(const std::string& units) {
  auto records = testing::readCsv(units);
  EXPECT_TRUE(records.has_value());
  std::string out;
  for (auto& r : *records) {
    if (r[0] == "total") {
      EXPECT_EQ(r[unitsColumn("date")].size(), 9u);
      EXPECT_EQ(r[unitsColumn("time")].size(), 8u);
      r[unitsColumn("date")] = "dd-MMM-yy";
      r[unitsColumn("time")] = "hh:mm:ss";
    }
    for (const auto& f : r) out += f + "|";
    out += "\n";
  }
  return out;
}

TEST_P(ExampleCsv, ProgramWritesItBesideTheReportsAndAlone) {
  const std::string base = GetParam();
  const std::string kept = testing::readFile(kSource / "examples" / (base + ".csv"));
  const std::string keptUnits = testing::readFile(kSource / "examples" / (base + ".units.csv"));
  testing::TempDir dir;
  testing::writeFile(dir / "in.deck", testing::readFile(kSource / "examples" / (base + ".deck")));
  // Beside the dialogue: the reports and the console as without it.
  const testing::ProcessResult plain = testing::runTakeoff(dir.path, "in.deck\nq0\nt0\n");
  const testing::ProcessResult r =
      testing::runTakeoff(dir.path, "in.deck\nq1\nt1\n", {"--csv", "out.csv"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, plain.out);
  EXPECT_EQ(testing::readFile(dir / "t1"), testing::readFile(dir / "t0"));
  EXPECT_EQ(testing::readFile(dir / "out.csv"), kept);
  EXPECT_EQ(maskClock(testing::readFile(dir / "out.units.csv")), maskClock(keptUnits));
  // Alone: no dialogue, no report.
  const testing::ProcessResult alone =
      testing::runTakeoff(dir.path, "", {"--no-reports", "--csv=alone.csv", "in.deck"});
  EXPECT_EQ(alone.status, 0) << alone.err;
  EXPECT_EQ(alone.out, "");
  EXPECT_EQ(alone.err, "");
  EXPECT_EQ(testing::readFile(dir / "alone.csv"), kept);
  EXPECT_EQ(maskClock(testing::readFile(dir / "alone.units.csv")), maskClock(keptUnits));
  for (const char* part : {".sizes.csv", ".rejected.csv", ".cards.csv"}) {
    const std::string keptPart = testing::readFile(kSource / "examples" / (base + part));
    EXPECT_EQ(testing::readFile(dir / ("out" + std::string(part))), keptPart) << part;
    EXPECT_EQ(testing::readFile(dir / ("alone" + std::string(part))), keptPart) << part;
  }
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleCsv, ::testing::Values("first", "bridge", "errors"));

// A device takes every table, each after an empty record: the bars, the
// units, the sizes, the rejected cards, the card text.
// A problem's rejected cards and its card text wait out of memory as its
// bars do: ten times the cards of each, within a few megabytes.
TEST(CsvExportOfALongProblem, RejectedCardsAndCardTextDoNotGrowTheMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer keeps the memory freed";
#else
  testing::TempDir dir;
  const auto write = [&](const std::string& name, int n) {
    std::ofstream out(dir / name, std::ios::binary);
    out << "*B06P1010520COMMENTS\nUFOOTING F1       2\n";
    for (int k = 0; k < n; ++k) out << "CBARS IN THE BOTTOM MAT, ROW " << k << "\n";
    out << "Z\n*B06P1020520REJECTED\nUFOOTING F1       2\n";
    for (int k = 0; k < n; ++k) out << " 99A" << k % 10 << "1 24 6  18\n";
    out << "Z\n";
  };
  write("small.deck", 10000);
  write("large.deck", 100000);
  const auto small =
      testing::runTakeoff(dir.path, "", {"--no-reports", "--csv=s.csv", "small.deck"});
  const auto large =
      testing::runTakeoff(dir.path, "", {"--no-reports", "--csv=l.csv", "large.deck"});
  ASSERT_EQ(small.status, 0) << small.err;
  ASSERT_EQ(large.status, 0) << large.err;
  EXPECT_LT(large.maxRssKb - small.maxRssKb, 4 * 1024)
      << small.maxRssKb << " kB vs " << large.maxRssKb;
  const auto rejected = testing::readCsv(testing::readFile(dir / "l.rejected.csv"));
  const auto cards = testing::readCsv(testing::readFile(dir / "l.cards.csv"));
  ASSERT_TRUE(rejected && cards);
  ASSERT_EQ(rejected->size(), 100001u);
  EXPECT_EQ(rejected->back()[5],
            "ERROR 5, ILLEGAL BAR SIZE, PROBLEM P102 FOOTING F1       BAR 99A91");
  // Each problem's default cost too.
  ASSERT_EQ(cards->size(), 100003u);
  EXPECT_EQ((*cards)[100001][4], "BARS IN THE BOTTOM MAT, ROW 99999");
#endif
}

TEST(CsvExportToADevice, EveryTableFollowsTheOneBeforeInIt) {
  testing::TempDir dir;
  testing::writeFile(dir / "in.deck", testing::readFile(kSource / "examples" / "errors.deck"));
  const testing::ProcessResult r =
      testing::runTakeoff(dir.path, "", {"--no-reports", "--csv=/dev/stdout", "in.deck"});
  EXPECT_EQ(r.status, 0) << r.err;
  auto kept = [](const char* part) {
    return testing::readFile(kSource / "examples" / ("errors" + std::string(part)));
  };
  const std::string bars = kept(".csv");
  const std::string units = kept(".units.csv");
  const std::string sizes = kept(".sizes.csv");
  const std::string rejected = kept(".rejected.csv");
  const std::string cards = kept(".cards.csv");
  ASSERT_EQ(r.out.size(),
            bars.size() + units.size() + sizes.size() + rejected.size() + cards.size() + 8)
      << r.out;
  ASSERT_TRUE(r.out.starts_with(bars + "\r\n")) << r.out;
  EXPECT_EQ(maskClock(r.out.substr(bars.size() + 2, units.size())), maskClock(units));
  EXPECT_TRUE(r.out.ends_with("\r\n" + sizes + "\r\n" + rejected + "\r\n" + cards));
  EXPECT_FALSE(fs::exists("/dev/stdout.units"));
}

}  // namespace
}  // namespace takeoff
