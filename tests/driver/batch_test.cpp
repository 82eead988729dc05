// Many decks from a script: takeoff --batch, the real binary.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/deck_text.h"
#include "support/process.h"

namespace takeoff {
namespace {

namespace fs = std::filesystem;
using testing::atTestClock;
using testing::card;
using testing::readFile;
using testing::runTakeoff;
using testing::TempDir;
using testing::writeFile;

std::string example(const std::string& name) {
  return readFile(fs::path(TAKEOFF_SOURCE_DIR) / "examples" / name);
}

// Every file under `dir`, as paths relative to it (folders end with '/').
std::set<std::string> filesIn(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    std::string name = fs::relative(e.path(), dir).string();
    if (e.is_directory()) name += '/';
    names.insert(name);
  }
  return names;
}

const std::string kFormer = "FORMER BYTES\n";

// A problem with one unit of two bars of 10 ft, #5 (1.043 lb/ft): 21 LBS. at
// 0.500, $10.50. The listing lists it.
std::string smallDeck(const std::string& probno = "P001") {
  return testing::deck({
      card({{1, "*B06" + probno + "0500SMALL"}}),
      card({{1, "U"}, {2, "FOOTING"}, {19, "1"}}),
      card({{3, "5"}, {4, "A01"}, {8, "10"}, {15, "2"}}),
      card({{1, "Z"}}),
  });
}

// The example decks, each output as the dialogue run of the deck writes it
// (the kept reports and exports were made that way, at the tests' clock).
TEST(Batch, ExampleDecksGiveTheFilesOfTheirDialogueRuns) {
  for (const bool json : {false, true}) {
    TempDir dir;
    for (const char* base : {"first", "bridge", "errors"})
      writeFile(dir / (std::string(base) + ".deck"), example(std::string(base) + ".deck"));
    std::vector<std::string> args = {"--batch", "--csv", "first.deck", "bridge.deck",
                                     "errors.deck"};
    if (json) args.insert(args.begin() + 1, {"--format=json", "--output-dir=out/x"});
    const auto r = runTakeoff(dir.path, "", args);
    // 18 card errors in the error deck: status 1.
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.err, "");
    if (json) {
      EXPECT_EQ(r.out,
                "{\"deck\":\"first.deck\",\"status\":0,\"problems\":1,\"units\":1,\"bars\":2,"
                "\"weight\":322,\"cost\":161.00,\"cardErrors\":0,\"prematureEnd\":false,"
                "\"capacityError\":null,\"report\":\"out/x/first.qty\",\"error\":null}\n"
                "{\"deck\":\"bridge.deck\",\"status\":0,\"problems\":3,\"units\":7,\"bars\":21,"
                "\"weight\":12137,\"cost\":6584.00,\"cardErrors\":0,\"prematureEnd\":false,"
                "\"capacityError\":null,\"report\":\"out/x/bridge.qty\",\"error\":null}\n"
                "{\"deck\":\"errors.deck\",\"status\":1,\"problems\":3,\"units\":3,\"bars\":3,"
                "\"weight\":84,\"cost\":46.20,\"cardErrors\":18,\"prematureEnd\":false,"
                "\"capacityError\":null,\"report\":\"out/x/errors.qty\",\"error\":null}\n");
    } else {
      // The grand totals of the reports added: 6812 + 2463 + 2862 pounds,
      // $3806.62 + $1155.78 + $1621.60; 42 + 42 + 0, $21.00 + $25.20 + $0.00.
      EXPECT_EQ(r.out,
                "first.deck: 1 problem, 1 unit, 2 bars, 322 LBS., $161.00\n"
                "bridge.deck: 3 problems, 7 units, 21 bars, 12137 LBS., $6584.00\n"
                "errors.deck: 3 problems, 3 units, 3 bars, 84 LBS., $46.20; 18 card errors, "
                "see errors.qty\n");
    }
    const fs::path out = json ? dir / "out/x" : dir.path;
    std::set<std::string> expected;
    for (const std::string base : {"first", "bridge", "errors"}) {
      SCOPED_TRACE(base);
      EXPECT_EQ(atTestClock(readFile(out / (base + ".qty"))), example(base + ".qty.expected"));
      EXPECT_EQ(readFile(out / (base + ".tbl")), example(base + ".tbl.expected"));
      EXPECT_EQ(readFile(out / (base + ".csv")), example(base + ".csv"));
      for (const char* ext : {".units.csv", ".sizes.csv", ".rejected.csv", ".cards.csv"})
        EXPECT_EQ(atTestClock(readFile(out / (base + ext))), example(base + ext)) << ext;
      for (const char* ext :
           {".qty", ".tbl", ".csv", ".units.csv", ".sizes.csv", ".rejected.csv", ".cards.csv"})
        expected.insert(base + ext);
      if (!json) expected.insert(base + ".deck");
    }
    // Nothing else is left: no hidden folder, no temporary file.
    EXPECT_EQ(filesIn(out), expected);
  }
}

// The workbook and the PDF, which the sibling executable makes: each named
// after its deck (their bytes carry the clock, compressed: each is held to
// be the file it claims to be, the reports of the run to the dialogue's).
TEST(Batch, TheSiblingsExportsAreNamedAfterTheDeck) {
#if defined(TAKEOFF_TEST_NO_PDF)
  GTEST_SKIP() << TAKEOFF_TEST_NO_PDF;
#elif defined(TAKEOFF_TEST_NO_XLSX)
  GTEST_SKIP() << TAKEOFF_TEST_NO_XLSX;
#else
  TempDir dir;
  writeFile(dir / "first.deck", example("first.deck"));
  const auto r =
      runTakeoff(dir.path, "", {"--batch", "--xlsx", "--pdf", "--output-dir=o", "first.deck"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "first.deck: 1 problem, 1 unit, 2 bars, 322 LBS., $161.00\n");
  EXPECT_EQ(filesIn(dir / "o"),
            (std::set<std::string>{"first.pdf", "first.qty", "first.tbl", "first.xlsx"}));
  // The dialogue's run of the deck, with the same names in another folder.
  fs::create_directories(dir / "d");
  const auto d = runTakeoff(dir.path, "first.deck\nd/first.qty\nd/first.tbl\n",
                            {"--xlsx=d/first.xlsx", "--pdf=d/first.pdf"});
  EXPECT_EQ(d.status, 0) << d.err;
  EXPECT_EQ(readFile(dir / "o/first.tbl"), readFile(dir / "d/first.tbl"));
  EXPECT_EQ(atTestClock(readFile(dir / "o/first.qty")), atTestClock(readFile(dir / "d/first.qty")));
  EXPECT_EQ(readFile(dir / "o/first.pdf").substr(0, 5), "%PDF-");
  EXPECT_EQ(readFile(dir / "o/first.xlsx").substr(0, 2), "PK");
#endif
}

// A deck that cannot be run, or whose outputs may not be written, is refused
// alone, before anything of it is written; the other decks run.
TEST(Batch, ADeckRefusedLeavesTheOthersToRun) {
  struct Case {
    std::string what;
    std::vector<std::string> args;    // after --batch
    std::vector<std::string> former;  // files there before, with kFormer
    std::string out;
    int status;
    std::set<std::string> made;  // the outputs written
  };
  const std::vector<Case> cases = {
      {"a missing deck",
       {"a.deck", "missing.deck", "b.deck"},
       {},
       "a.deck: 1 problem, 1 unit, 1 bar, 21 LBS., $10.50\n"
       "missing.deck: failed (status 29): file not found, unit 4, file missing.deck\n"
       "b.deck: 1 problem, 1 unit, 1 bar, 21 LBS., $10.50\n",
       29,
       {"a.qty", "a.tbl", "b.qty", "b.tbl"}},
      {"an existing listing",
       {"a.deck", "b.deck"},
       {"a.tbl"},
       "a.deck: failed (status 10): cannot overwrite existing file, unit 3, file a.tbl\n"
       "b.deck: 1 problem, 1 unit, 1 bar, 21 LBS., $10.50\n",
       10,
       {"b.qty", "b.tbl"}},
      {"an existing listing, --force",
       {"--force", "a.deck", "b.deck"},
       {"a.tbl"},
       "a.deck: 1 problem, 1 unit, 1 bar, 21 LBS., $10.50\n"
       "b.deck: 1 problem, 1 unit, 1 bar, 21 LBS., $10.50\n",
       0,
       {"a.qty", "a.tbl", "b.qty", "b.tbl"}},
      {"an existing units file",
       {"--csv", "a.deck"},
       {"a.units.csv"},
       "a.deck: failed (status 10): cannot overwrite existing file, CSV units file, file "
       "a.units.csv\n",
       10,
       {}},
      {"two decks of one stem into one folder",
       {"--output-dir=out", "one/a.deck", "two/a.deck", "b.deck"},
       {},
       "one/a.deck: failed (status 10): cannot overwrite existing file, unit 2, file out/a.qty: "
       "the decks one/a.deck and two/a.deck would both write it\n"
       "two/a.deck: failed (status 10): cannot overwrite existing file, unit 2, file out/a.qty: "
       "the decks one/a.deck and two/a.deck would both write it\n"
       "b.deck: 1 problem, 1 unit, 1 bar, 21 LBS., $10.50\n",
       10,
       {"out/b.qty", "out/b.tbl"}},
      {"one deck twice",
       {"--force", "a.deck", "./a.deck"},
       {},
       "a.deck: failed (status 10): cannot overwrite existing file, unit 2, file a.qty: the "
       "decks a.deck and ./a.deck would both write it\n"
       "./a.deck: failed (status 10): cannot overwrite existing file, unit 2, file ./a.qty: the "
       "decks a.deck and ./a.deck would both write it\n",
       10,
       {}},
      {"a deck named as its own report, --force",
       {"--force", "c.qty", "b.deck"},
       {},
       "c.qty: failed (status 10): cannot overwrite existing file, unit 2, file c.qty: the "
       "quantities report and the takeoff deck are one file\n"
       "b.deck: 1 problem, 1 unit, 1 bar, 21 LBS., $10.50\n",
       10,
       {"b.qty", "b.tbl"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    fs::create_directories(dir / "one");
    fs::create_directories(dir / "two");
    for (const char* deck : {"a.deck", "b.deck", "c.qty", "one/a.deck", "two/a.deck"})
      writeFile(dir / deck, smallDeck());
    for (const std::string& f : c.former) writeFile(dir / f, kFormer);
    const std::set<std::string> before = filesIn(dir.path);
    std::vector<std::string> args = {"--batch"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto r = runTakeoff(dir.path, "", args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, c.out);
    std::set<std::string> after = before;
    for (const std::string& f : c.made) {
      after.insert(f);
      if (f.starts_with("out/")) after.insert("out/");
    }
    EXPECT_EQ(filesIn(dir.path), after);
    for (const char* deck : {"a.deck", "b.deck", "c.qty"})
      EXPECT_EQ(readFile(dir / deck), smallDeck());
    for (const std::string& f : c.former) {
      if (c.made.contains(f)) continue;
      EXPECT_EQ(readFile(dir / f), kFormer) << f;
    }
    for (const std::string& f : c.made) {
      const std::string bytes = readFile(dir / f);
      const std::string mark = f.ends_with(".tbl") ? "  5A01  10- 0    2" : "PROB. NO. P001";
      EXPECT_NE(bytes.find(mark), std::string::npos) << f;
    }
  }
}

// A folder stands for its .deck files, in the order of their names; hidden
// files, other files and folders are not decks.
TEST(Batch, AFolderStandsForItsDecks) {
  TempDir dir;
  fs::create_directories(dir / "decks/sub.deck");
  fs::create_directories(dir / "empty");
  writeFile(dir / "decks/b.deck", smallDeck("P002"));
  writeFile(dir / "decks/a.deck", smallDeck("P001"));
  writeFile(dir / "decks/.hidden.deck", smallDeck());
  writeFile(dir / "decks/notes.txt", smallDeck());
  auto r = runTakeoff(dir.path, "", {"--batch", "decks"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "decks/a.deck: 1 problem, 1 unit, 1 bar, 21 LBS., $10.50\n"
            "decks/b.deck: 1 problem, 1 unit, 1 bar, 21 LBS., $10.50\n");
  EXPECT_EQ(filesIn(dir / "decks"),
            (std::set<std::string>{".hidden.deck", "a.deck", "a.qty", "a.tbl", "b.deck", "b.qty",
                                   "b.tbl", "notes.txt", "sub.deck/"}));
  EXPECT_NE(readFile(dir / "decks/b.qty").find("PROB. NO. P002"), std::string::npos);

  // A folder without a deck: said, and a deck not found.
  r = runTakeoff(dir.path, "", {"--batch", "empty"});
  EXPECT_EQ(r.status, 29);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "takeoff: no .deck file in the folder empty\n");
}

// 0 when every deck ran clean, 1 with card errors (a premature end and a
// full bar store included), else the highest failure status.
TEST(Batch, ExitStatusIsTheWorstOfTheDecks) {
  const std::string ident = card({{1, "*B06P0010500T"}});
  const std::string unit = card({{1, "U"}, {2, "PIER"}, {19, "1"}});
  const std::string bar = card({{3, "5"}, {4, "A01"}, {8, "10"}, {15, "2"}});
  const std::string end = card({{1, "Z"}});
  std::vector<std::string> many = {ident, unit};
  for (int k = 0; k < 2001; ++k) many.push_back(bar);
  std::string full;
  for (const std::string& c : many) full += c + "\n";
  TempDir dir;
  writeFile(dir / "clean.deck", smallDeck());
  writeFile(dir / "cardError.deck", testing::deck({ident, unit, card({{1, "Q"}}), bar, end}));
  writeFile(dir / "premature.deck", testing::deck({ident, unit, bar}));
  writeFile(dir / "full.deck", full);
  writeFile(dir / "conversion.deck",
            testing::deck({ident, unit, card({{1, "U"}, {2, "CAP"}, {18, "1X"}}), end}));
  struct Case {
    std::vector<std::string> decks;
    int status;
  };
  const std::vector<Case> cases = {
      {{"clean.deck"}, 0},
      {{"clean.deck", "cardError.deck"}, 1},
      {{"premature.deck"}, 1},
      {{"full.deck"}, 1},
      {{"cardError.deck", "missing.deck"}, 29},
      {{"conversion.deck", "missing.deck", "clean.deck"}, 64},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--batch", "--force"};
    args.insert(args.end(), c.decks.begin(), c.decks.end());
    const auto r = runTakeoff(dir.path, "", args);
    EXPECT_EQ(r.status, c.status) << c.decks[0] << " " << r.out;
  }
  // What the summary says of each.
  const auto r = runTakeoff(
      dir.path, "",
      {"--batch", "--force", "cardError.deck", "premature.deck", "full.deck", "conversion.deck"});
  EXPECT_EQ(r.out,
            "cardError.deck: 1 problem, 1 unit, 1 bar, 21 LBS., $10.50; 1 card error, see "
            "cardError.qty\n"
            "premature.deck: 1 problem, 0 units, 1 bar, 0 LBS., $0.00; a premature end of "
            "file, see premature.qty\n"
            "full.deck: 1 problem, 0 units, 2000 bars, 0 LBS., $0.00; ERROR 19, TOO MANY BARS; "
            "BREAK INTO TWO RUNS., see full.qty\n"
            "conversion.deck: failed (status 64): input conversion error, unit 4, file "
            "conversion.deck\n");
  // A failed deck puts nothing in place.
  EXPECT_FALSE(fs::exists(dir / "conversion.qty"));
  EXPECT_FALSE(fs::exists(dir / "conversion.tbl"));
}

// A signal stops every deck: the decks that ended are in place, whole; the
// deck under way and those not begun leave nothing, not even a temporary
// file; the batch ends by the signal.
TEST(Batch, ASignalStopsEveryDeckCleanly) {
  TempDir dir;
  writeFile(dir / "a.deck", smallDeck());
  writeFile(dir / "c.deck", smallDeck());
  writeFile(dir / "c.qty", kFormer);     // refused without --force: replaced with it
  const fs::path slow = dir / "b.deck";  // a deck read from a pipe, as slow as the test likes
  ASSERT_EQ(::mkfifo(slow.c_str(), 0644), 0);
  const pid_t pid = testing::startTakeoff(
      dir.path, "", {"--batch", "--force", "--jobs=1", "a.deck", "b.deck", "c.deck"});
  const int fd = ::open(slow.c_str(), O_WRONLY);  // waits for the deck's run to open it
  ASSERT_GE(fd, 0);
  const std::string half =
      card({{1, "*B06P0010500T"}}) + "\n" + card({{1, "U"}, {2, "P"}, {19, "1"}}) + "\n";
  ASSERT_EQ(::write(fd, half.data(), half.size()), static_cast<ssize_t>(half.size()));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ::kill(pid, SIGTERM);
  const auto r = testing::waitTakeoff(dir.path, pid);
  ::close(fd);
  EXPECT_EQ(r.status, 128 + SIGTERM);
  EXPECT_EQ(r.out,
            "a.deck: 1 problem, 1 unit, 1 bar, 21 LBS., $10.50\n"
            "b.deck: stopped by SIGTERM, nothing written\n"
            "c.deck: not run: stopped by SIGTERM, nothing written\n");
  EXPECT_EQ(filesIn(dir.path),
            (std::set<std::string>{"a.deck", "a.qty", "a.tbl", "b.deck", "c.deck", "c.qty"}));
  EXPECT_EQ(readFile(dir / "c.qty"), kFormer);
  EXPECT_NE(readFile(dir / "a.tbl").find("  5A01  10- 0    2"), std::string::npos);
}

}  // namespace
}  // namespace takeoff
