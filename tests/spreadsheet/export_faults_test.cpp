// What an export does when its file cannot be made or written: a clear
// diagnostic naming the export and the file, a non-zero status, and no file
// lost, neither a report nor a former export.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "support/csv_reader.h"
#include "support/deck_text.h"
#include "support/process.h"

namespace takeoff {
namespace {

namespace fs = std::filesystem;

const fs::path kExamples = fs::path(TAKEOFF_SOURCE_DIR) / "examples";

struct Fault {
  const char* name;
  std::vector<std::string> args;  // the deck is "in.deck"
  int status;
  std::string diagnostic;  // the whole line on standard error
};

// A case shows as its name, not as the bytes of the struct.
void PrintTo(const Fault& f, std::ostream* os) { *os << f.name; }

class ExportFault : public ::testing::TestWithParam<Fault> {};

// Alone, without the dialogue: the export's file is made before anything
// is read, or written once the run is over.
// Skips a test of the XLSX export in a build without it, saying why.
#if defined(TAKEOFF_TEST_NO_XLSX)
#define SKIP_WITHOUT_XLSX() GTEST_SKIP() << TAKEOFF_TEST_NO_XLSX
#else
#define SKIP_WITHOUT_XLSX() (void)0
#endif

bool asksXlsx(const std::vector<std::string>& args) {
  return std::any_of(args.begin(), args.end(),
                     [](const std::string& a) { return a.rfind("--xlsx", 0) == 0; });
}

TEST_P(ExportFault, ClearDiagnosticAndNothingLeft) {
  const Fault& f = GetParam();
  if (asksXlsx(f.args)) SKIP_WITHOUT_XLSX();
  testing::TempDir dir;
  testing::writeFile(dir / "in.deck", testing::readFile(kExamples / "first.deck"));
  fs::create_directory(dir / "sub");
  const testing::ProcessResult r = testing::runTakeoff(dir.path, "", f.args);
  EXPECT_EQ(r.status, f.status);
  EXPECT_EQ(r.err, "takeoff: " + f.diagnostic + "\n");
  EXPECT_EQ(r.out, "");
  // Only what was there: the deck and the folder, no temporary file.
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir.path)) left.push_back(e.path().filename());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"in.deck", "sub"}));
  EXPECT_TRUE(fs::is_empty(dir / "sub"));
}

const std::string kLong(300, 'x');
// The CSV's name fits the folder's longest name (255), the units file's
// does not.
const std::string kNearlyLong(248, 'x');

INSTANTIATE_TEST_SUITE_P(
    Alone, ExportFault,
    ::testing::Values(
        Fault{"NoSuchFolder",
              {"--no-reports", "--csv=no/such/x.csv", "in.deck"},
              29,
              "file not found, CSV export, file no/such/x.csv: No such file or directory"},
        Fault{"AFolder",
              {"--no-reports", "--csv=sub", "in.deck"},
              30,
              "open failure, CSV export, file sub: Is a directory"},
        Fault{"NameTooLong",
              {"--no-reports", "--csv=" + kLong + ".csv", "in.deck"},
              43,
              "file name specification error, CSV export, file " + kLong +
                  ".csv: File name too long"},
        Fault{"UnitsNameTooLong",
              {"--no-reports", "--csv=" + kNearlyLong + ".csv", "in.deck"},
              43,
              "file name specification error, CSV units file, file " + kNearlyLong +
                  ".units.csv: File name too long"},
        Fault{"FullDevice",
              {"--no-reports", "--csv=/dev/full", "in.deck"},
              38,
              "error during write, CSV export, file /dev/full: No space left on device"},
        Fault{"XlsxNoSuchFolder",
              {"--no-reports", "--xlsx=no/such/x.xlsx", "in.deck"},
              29,
              "file not found, XLSX export, file no/such/x.xlsx: No such file or directory"},
        Fault{"XlsxFullDevice",
              {"--no-reports", "--xlsx=/dev/full", "in.deck"},
              38,
              "error during write, XLSX export, file /dev/full: No space left on device"}),
    [](const auto& info) { return std::string(info.param.name); });

// Beside the dialogue: an export's file that cannot be made ends the run
// before anything is asked; one that cannot be written ends it once the
// reports are complete, and they are.
TEST(ExportFaultBesideTheReports, NoSuchFolderAsksNothingAndTouchesNoReport) {
  testing::TempDir dir;
  testing::writeFile(dir / "in.deck", testing::readFile(kExamples / "first.deck"));
  testing::writeFile(dir / "q", "former quantities");
  testing::writeFile(dir / "t", "former listing");
  const testing::ProcessResult r =
      testing::runTakeoff(dir.path, "in.deck\nq\ny\nt\ny\n", {"--csv=no/x.csv"});
  EXPECT_EQ(r.status, 29);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "takeoff: file not found, CSV export, file no/x.csv: No such file or directory\n");
  EXPECT_EQ(testing::readFile(dir / "q"), "former quantities");
  EXPECT_EQ(testing::readFile(dir / "t"), "former listing");
}

TEST(ExportFaultBesideTheReports, AFullDeviceFailsAfterTheReportsAreComplete) {
  testing::TempDir dir;
  testing::writeFile(dir / "in.deck", testing::readFile(kExamples / "first.deck"));
  for (const std::string option : {"--csv=/dev/full", "--xlsx=/dev/full"}) {
    SCOPED_TRACE(option);
    if (asksXlsx({option})) SKIP_WITHOUT_XLSX();
    fs::remove(dir / "q");
    fs::remove(dir / "t");
    const testing::ProcessResult r = testing::runTakeoff(dir.path, "in.deck\nq\nt\n", {option});
    EXPECT_EQ(r.status, 38);
    EXPECT_NE(r.err.find(": No space left on device\n"), std::string::npos) << r.err;
    EXPECT_EQ(testing::readFile(dir / "t"), testing::readFile(kExamples / "first.tbl.expected"));
    EXPECT_EQ(testing::readFile(dir / "q").size(),
              testing::readFile(kExamples / "first.qty.expected").size());
  }
}

// A run that fails keeps the former exports, both files of the CSV.
TEST(ExportFaultBesideTheReports, AFailedRunKeepsTheFormerExports) {
  SKIP_WITHOUT_XLSX();
  testing::TempDir dir;
  // A letter in a lump weight card's count: the input conversion failure.
  testing::writeFile(dir / "in.deck", testing::deck({"*B06P001", "UFOOTING F1       1",
                                                     "W             X 10.00", "Z"}));
  testing::writeFile(dir / "x.csv", "former bars");
  testing::writeFile(dir / "x.units.csv", "former units");
  testing::writeFile(dir / "x.xlsx", "former workbook");
  const testing::ProcessResult r = testing::runTakeoff(
      dir.path, "", {"--no-reports", "--csv=x.csv", "--xlsx=x.xlsx", "in.deck"});
  EXPECT_EQ(r.status, 64);
  EXPECT_EQ(testing::readFile(dir / "x.csv"), "former bars");
  EXPECT_EQ(testing::readFile(dir / "x.units.csv"), "former units");
  EXPECT_EQ(testing::readFile(dir / "x.xlsx"), "former workbook");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 4);
}

// Names in `dir` that a run writing an export uses for the time being.
std::vector<std::string> temporaryFilesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().find(".takeoff-") != std::string::npos)
      names.push_back(e.path().filename());
  return names;
}

// A folder that refuses access, or a former export that may not be
// written: refused as a report would be (status 9), the former file kept.
TEST(ExportFaultBesideTheReports, AFolderOrAFormerFileRefusingAccess) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write in any folder and over any file";
  struct Case {
    const char* why;
    std::string option;
    std::string diagnostic;
  } cases[] = {
      {"folder", "--csv=locked/x.csv", "CSV export, file locked/x.csv"},
      {"bars file", "--csv=ro.csv", "CSV export, file ro.csv"},
      {"units file", "--csv=x.csv", "CSV units file, file x.units.csv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    testing::TempDir dir;
    testing::writeFile(dir / "in.deck", testing::readFile(kExamples / "first.deck"));
    fs::create_directory(dir / "locked");
    fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    for (const char* former : {"ro.csv", "x.units.csv"}) {
      testing::writeFile(dir / former, "former");
      fs::permissions(dir / former, fs::perms::owner_read);
    }
    const testing::ProcessResult r =
        testing::runTakeoff(dir.path, "", {"--no-reports", c.option, "in.deck"});
    fs::permissions(dir / "locked", fs::perms::owner_all);
    EXPECT_EQ(r.status, 9);
    EXPECT_EQ(r.err, "takeoff: permission to access file denied, " + c.diagnostic +
                         ": Permission denied\n");
    EXPECT_EQ(testing::readFile(dir / "ro.csv"), "former");
    EXPECT_EQ(testing::readFile(dir / "x.units.csv"), "former");
    EXPECT_FALSE(fs::exists(dir / "x.csv"));
    EXPECT_EQ(temporaryFilesIn(dir.path), std::vector<std::string>{});
  }
}

// A deck of one unit with `lumps` lump weight cards: as many Bars rows.
std::string lumpDeck(int lumps) {
  std::string d = "*B06P001\nUFOOTING F1       1\n";
  for (int k = 0; k < lumps; ++k) d += "W             1  1.00\n";
  return d + "Z\n";
}

// The workbook's sheets pass through temporary files before they are zipped,
// several times larger than the workbook itself: when those cannot be
// written (here a file-size limit that the finished workbook would meet), the
// export fails and the former workbook stays, never one with sheets cut short.
TEST(ExportFaultOfTheWorkbook, ATemporaryFileThatCannotBeWrittenIsAFailedWrite) {
  SKIP_WITHOUT_XLSX();
  constexpr rlim_t kLimit = 1'000'000;
  testing::TempDir dir;
  testing::writeFile(dir / "in.deck", lumpDeck(20000));
  const std::vector<std::string> args = {"--no-reports", "--xlsx=x.xlsx", "in.deck"};
  ASSERT_EQ(testing::runTakeoff(dir.path, "", args).status, 0);
  ASSERT_LT(fs::file_size(dir / "x.xlsx"), kLimit) << "the workbook itself must fit the limit";
  testing::writeFile(dir / "x.xlsx", "former workbook");
  testing::Conditions limited;
  limited.fileSize = kLimit;
  limited.environment = {"TMPDIR=" + dir.path.string()};
  const testing::ProcessResult r = testing::runTakeoff(dir.path, "", args, limited);
  EXPECT_EQ(r.status, 38);
  EXPECT_EQ(r.err, "takeoff: error during write, XLSX export, file x.xlsx: File too large\n");
  // Not compared with EXPECT_EQ: a workbook in its place would be shown whole.
  EXPECT_TRUE(testing::readFile(dir / "x.xlsx") == "former workbook")
      << fs::file_size(dir / "x.xlsx") << " bytes in its place";
  EXPECT_EQ(temporaryFilesIn(dir.path), std::vector<std::string>{});
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 2);
}

// A run ended by ERROR 19 has its exports: what the reports hold.
TEST(ExportOfACapacityEnd, HoldsTheBarsBeforeIt) {
  std::vector<std::string> cards = {"*B06P001", "UFOOTING F1       1"};
  for (int k = 0; k < 2001; ++k) cards.push_back("  5A01 10 0   1");
  cards.push_back("Z");
  std::string d;
  for (const auto& c : cards) d += c + "\n";
  testing::TempDir dir;
  testing::writeFile(dir / "in.deck", d);
  const testing::ProcessResult r =
      testing::runTakeoff(dir.path, "", {"--no-reports", "--csv=x.csv", "in.deck"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "0ERROR 19, TOO MANY BARS; BREAK INTO TWO RUNS.\r\n");
  const std::string bars = testing::readFile(dir / "x.csv");
  EXPECT_EQ(std::count(bars.begin(), bars.end(), '\n'), 1 + 2000);
  // No unit line and no grand total were printed: the problem's total
  // record has no totals.
  const auto units = testing::readCsv(testing::readFile(dir / "x.units.csv"));
  ASSERT_TRUE(units.has_value());
  ASSERT_EQ(units->size(), 2u);
  const std::vector<std::string>& total = (*units)[1];
  EXPECT_EQ(total[0], "total");
  EXPECT_EQ(total[1], "P001");
  EXPECT_EQ(total[8], "");   // total_weight_lb
  EXPECT_EQ(total[10], "");  // total_cost
  EXPECT_EQ(total[12], "no");
}

// An export named like the deck, a report or another export, however the
// name is spelled, is refused before that file is touched: status 10, both
// roles named, every file as it was.
TEST(ExportNamedLikeAnotherFile, IsRefusedAndNothingChanges) {
  struct Case {
    const char* why;
    std::string answers;  // empty: --no-reports, the deck d.deck
    std::vector<std::string> args;
    std::string diagnostic;
  } cases[] = {
      {"the deck",
       "",
       {"--csv=d.deck"},
       "cannot overwrite existing file, unit 4, file d.deck: the takeoff deck and the CSV "
       "export are one file"},
      {"the deck through a link",
       "",
       {"--xlsx=link.deck"},
       "cannot overwrite existing file, unit 4, file d.deck: the takeoff deck and the XLSX "
       "export (link.deck) are one file"},
      {"the deck as the units file",
       "",
       {"--csv=d.csv"},
       "cannot overwrite existing file, unit 4, file d.deck: the takeoff deck and the CSV "
       "units file (d.units.csv) are one file"},
      {"the CSV as the workbook",
       "",
       {"--csv=x.csv", "--xlsx=./x.csv"},
       "cannot overwrite existing file, XLSX export, file ./x.csv: the XLSX export and the CSV "
       "export (x.csv) are one file"},
      {"the quantities report",
       "d.deck\nold.qty\n",
       {"--csv=old.qty"},
       "cannot overwrite existing file, unit 2, file old.qty: the quantities report and the "
       "CSV export are one file"},
      {"the listing as the units file",
       "d.deck\nnew.qty\nold.units.csv\n",
       {"--csv=old.csv"},
       "cannot overwrite existing file, unit 3, file old.units.csv: the bar table listing and "
       "the CSV units file are one file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
#if defined(TAKEOFF_TEST_NO_XLSX)
    if (asksXlsx(c.args)) continue;  // a build without the workbook refuses it as left out
#endif
    testing::TempDir dir;
    const std::string deck = testing::readFile(kExamples / "first.deck");
    testing::writeFile(dir / "d.deck", deck);
    fs::create_symlink("d.deck", dir / "link.deck");
    if (std::string(c.why) == "the deck as the units file")
      fs::create_hard_link(dir / "d.deck", dir / "d.units.csv");
    testing::writeFile(dir / "old.qty", "former report");
    testing::writeFile(dir / "old.units.csv", "former units");
    std::vector<std::string> args = c.args;
    if (c.answers.empty()) {
      args.insert(args.begin(), "--no-reports");
      args.push_back("d.deck");
    }
    const testing::ProcessResult r = testing::runTakeoff(dir.path, c.answers, args);
    EXPECT_EQ(r.status, 10);
    EXPECT_EQ(r.err, "takeoff: " + c.diagnostic + "\n");
    EXPECT_EQ(testing::readFile(dir / "d.deck"), deck);
    EXPECT_EQ(testing::readFile(dir / "old.qty"), "former report");
    EXPECT_EQ(testing::readFile(dir / "old.units.csv"), "former units");
    for (const auto& e : fs::directory_iterator(dir.path))
      EXPECT_EQ(e.path().filename().string().find(".takeoff-"), std::string::npos) << e.path();
  }
}

}  // namespace
}  // namespace takeoff
