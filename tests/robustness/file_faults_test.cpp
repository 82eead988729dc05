// File-system failures of the real binary, answered through standard input:
// the message, the exit status and what each file holds afterwards. A report
// the run never writes to keeps its former bytes, however the run ends; one
// it writes holds this run's records and nothing else.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "robustness/expected_reports.h"
#include "support/deck_text.h"
#include "support/dialogue_text.h"
#include "support/process.h"

namespace takeoff {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using namespace testing::reports;
using testing::atTestClock;
using testing::card;
using testing::deck;
using testing::readFile;
using testing::runTakeoff;
using testing::TempDir;
using testing::writeFile;

using testing::kDeckPrompt;
using testing::kExiting;
using testing::kOverwriteQuestion;
using testing::kQtyPrompt;
using testing::kTablePrompt;

// Former report contents: NULs, CRs, a byte outside 7 bits, no final line
// end, and longer than any report of these decks.
std::string oldBytes(char tag) {
  std::string s = "OLD REPORT "s + tag + "\0\r\n\xFF"s;
  while (s.size() < 200000) s += s;
  return s + "END";
}

std::string diagnostic(const std::string& message) { return "takeoff: " + message + "\n"; }

TEST(FileFaults, OpenFailuresEndTheRunAtTheirFile) {
  TempDir dir;
  writeFile(dir / "deck.txt", joined(smallCards(), "\n"));
  fs::create_directory(dir / "folder");
  const std::string longName(300, 'n');
  struct Case {
    std::string answers;
    std::vector<std::string> args;
    int status;
    std::string message;
    std::string console;
    bool qtyCreated;  // q.out exists afterwards, empty
  } cases[] = {
      {"nodeck.txt\nq.out\nt.out\n",
       {},
       29,
       "file not found, unit 4, file nodeck.txt",
       kDeckPrompt,
       false},
      {"nodir/deck.txt\nq.out\nt.out\n",
       {},
       29,
       "file not found, unit 4, file nodir/deck.txt",
       kDeckPrompt,
       false},
      {"folder\nq.out\nt.out\n", {}, 30, "open failure, unit 4, file folder", kDeckPrompt, false},
      {"\nq.out\nt.out\n",
       {longName},
       43,
       "file name specification error, unit 4, file " + longName,
       kDeckPrompt,
       false},
      {"deck.txt\nnodir/q.out\nt.out\n",
       {},
       29,
       "file not found, unit 2, file nodir/q.out",
       kDeckPrompt + kQtyPrompt,
       false},
      {"deck.txt\ndeck.txt/q.out\nt.out\n",
       {},
       29,
       "file not found, unit 2, file deck.txt/q.out",
       kDeckPrompt + kQtyPrompt,
       false},
      {"deck.txt\nfolder\ny\nt.out\n",
       {},
       30,
       "open failure, unit 2, file folder",
       kDeckPrompt + kQtyPrompt + kOverwriteQuestion,
       false},
      {"deck.txt\nq.out\nnodir/t.out\n",
       {},
       29,
       "file not found, unit 3, file nodir/t.out",
       kDeckPrompt + kQtyPrompt + kTablePrompt,
       true},
      {"deck.txt\nq.out\nfolder\ny\n",
       {},
       30,
       "open failure, unit 3, file folder",
       kDeckPrompt + kQtyPrompt + kTablePrompt + kOverwriteQuestion,
       true},
  };
  for (const auto& c : cases) {
    fs::remove(dir / "q.out");
    fs::remove(dir / "t.out");
    const auto r = runTakeoff(dir.path, c.answers, c.args);
    EXPECT_EQ(r.status, c.status) << c.answers;
    EXPECT_EQ(r.err, diagnostic(c.message)) << c.answers;
    EXPECT_EQ(r.out, c.console) << c.answers;
    EXPECT_EQ(fs::exists(dir / "q.out"), c.qtyCreated) << c.answers;
    if (c.qtyCreated) {
      EXPECT_EQ(readFile(dir / "q.out"), "") << c.answers;
    }
    EXPECT_FALSE(fs::exists(dir / "t.out")) << c.answers;
    EXPECT_TRUE(fs::is_directory(dir / "folder")) << c.answers;
  }
}

// Enough lump weight lines (40 bytes each) to fill the quantities report's
// buffer of a mebibyte once but not twice, so that its first write fails
// during the first pass and the next would come only at the close; then
// `tail`, and the end card.
std::string longDeck(const std::vector<std::string>& tail = {}) {
  std::vector<std::string> cards = {card({{1, "*B06P0010500"}}),
                                    card({{1, "U"}, {2, "PILE"}, {19, "1"}})};
  for (int k = 0; k < 30000; ++k) cards.push_back(card({{1, "W"}, {15, "1"}, {17, "10.00"}}));
  cards.insert(cards.end(), tail.begin(), tail.end());
  cards.push_back(card({{1, "Z"}}));
  return joined(cards, "\n");
}

TEST(FileFaults, AFailedWriteNamesItsUnitAndFile) {
  TempDir dir;
  writeFile(dir / "deck.txt", joined(smallCards(), "\n"));
  {  // the listing cannot be written: the quantities report is complete
    const auto r = runTakeoff(dir.path, "deck.txt\nq.out\n/dev/full\ny\n");
    EXPECT_EQ(r.status, 38);
    EXPECT_EQ(r.err, diagnostic("error during write, unit 3, file /dev/full"));
    EXPECT_EQ(r.out, kDeckPrompt + kQtyPrompt + kTablePrompt + kOverwriteQuestion);
    EXPECT_EQ(atTestClock(readFile(dir / "q.out")), smallQty());
  }
  // The quantities report fails at its first full buffer. That ends the run
  // there, whatever comes after it: no listing, no later error of the deck,
  // no line on the console.
  std::vector<std::string> tooManyBars;
  for (int k = 0; k < 2001; ++k)
    tooManyBars.push_back(card({{3, "4"}, {4, "B01"}, {8, "1"}, {15, "1"}}));
  const struct {
    const char* why;
    std::vector<std::string> tail;
  } cases[] = {
      {"the listing next", {}},
      {"a malformed number next", {card({{1, "W"}, {15, "Q"}})}},
      {"the bar store full next", tooManyBars},
  };
  for (const auto& c : cases) {
    writeFile(dir / "long.deck", longDeck(c.tail));
    writeFile(dir / "t.out", oldBytes('T'));
    const auto r = runTakeoff(dir.path, "long.deck\n/dev/full\ny\nt.out\ny\n");
    EXPECT_EQ(r.status, 38) << c.why;
    EXPECT_EQ(r.err, diagnostic("error during write, unit 2, file /dev/full")) << c.why;
    EXPECT_EQ(r.out,
              kDeckPrompt + kQtyPrompt + kOverwriteQuestion + kTablePrompt + kOverwriteQuestion)
        << c.why;
    EXPECT_EQ(readFile(dir / "t.out"), oldBytes('T')) << c.why;
  }
}

TEST(FileFaults, AnExistingReportRefusedOrReplaced) {
  TempDir dir;
  writeFile(dir / "deck.txt", joined(smallCards(), "\n"));
  for (const std::string no : {"n", "N", "", "x"}) {
    writeFile(dir / "q.out", oldBytes('Q'));
    const auto r = runTakeoff(dir.path, "deck.txt\nq.out\n" + no + "\nt.out\n");
    EXPECT_EQ(r.status, 0) << no;
    EXPECT_EQ(r.out, kDeckPrompt + kQtyPrompt + kOverwriteQuestion + kExiting) << no;
    EXPECT_EQ(r.err, "") << no;
    EXPECT_EQ(readFile(dir / "q.out"), oldBytes('Q')) << no;
    EXPECT_FALSE(fs::exists(dir / "t.out")) << no;
  }
  // Replaced: both files hold this run's records, none of the longer old ones.
  writeFile(dir / "q.out", oldBytes('Q'));
  writeFile(dir / "t.out", oldBytes('T'));
  const auto r = runTakeoff(dir.path, "deck.txt\nq.out\ny\nt.out\nY\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            kDeckPrompt + kQtyPrompt + kOverwriteQuestion + kTablePrompt + kOverwriteQuestion);
  EXPECT_EQ(atTestClock(readFile(dir / "q.out")), smallQty());
  EXPECT_EQ(readFile(dir / "t.out"), smallTable());
}

TEST(FileFaults, AReportTheRunNeverWritesKeepsItsFormerBytes) {
  // Both reports exist and are accepted as far as the dialogue gets.
  const std::string ident = card({{1, "*B06P0010500"}});
  const std::string unit = card({{1, "U"}, {2, "WALL"}, {19, "1"}});
  std::vector<std::string> tooManyBars = {ident, unit};
  for (int k = 0; k < 2001; ++k)
    tooManyBars.push_back(card({{3, "4"}, {4, "B01"}, {8, "1"}, {15, "1"}}));
  const std::string e19 = "0ERROR 19, TOO MANY BARS; BREAK INTO TWO RUNS.\r\n";
  const std::string fullDialogue =
      kDeckPrompt + kQtyPrompt + kOverwriteQuestion + kTablePrompt + kOverwriteQuestion;
  const std::string both = "deck.txt\nq.out\ny\nt.out\ny\n";
  struct Case {
    const char* why;
    std::string deck;
    std::string answers;
    int status;
    std::string message;  // the diagnostic; when it ends at ", unit " only its start
    std::string console;
    bool qtyWritten;  // holds this run's records
  } cases[] = {
      {"refused listing", joined(smallCards(), "\n"), "deck.txt\nq.out\ny\nt.out\nn\n", 0, "",
       kDeckPrompt + kQtyPrompt + kOverwriteQuestion + kTablePrompt + kOverwriteQuestion + kExiting,
       false},
      {"end of input at the listing's prompt", joined(smallCards(), "\n"), "deck.txt\nq.out\ny\n",
       0, "", kDeckPrompt + kQtyPrompt + kOverwriteQuestion + kTablePrompt, false},
      {"end of input at the overwrite answer", joined(smallCards(), "\n"),
       "deck.txt\nq.out\ny\nt.out\n", 24, "end-of-file during read, unit ",
       kDeckPrompt + kQtyPrompt + kOverwriteQuestion + kTablePrompt + kOverwriteQuestion, false},
      {"empty deck", "", both, 24, "end-of-file during read, unit 4, file deck.txt", fullDialogue,
       false},
      {"malformed number on the first card", deck({card({{1, "*B06P001X500"}}), unit}), both, 64,
       "input conversion error, unit 4, file deck.txt", fullDialogue, false},
      {"malformed number in the first unit", deck({ident, unit, card({{1, "W"}, {15, "Q"}})}), both,
       64, "input conversion error, unit 4, file deck.txt", fullDialogue, true},
      {"every problem marked", deck({ident, unit, card({{1, "Q"}}), card({{1, "Z"}})}), both, 0, "",
       fullDialogue, true},
      {"no problem at all", deck({card({{1, "C"}, {2, "ONLY A COMMENT"}})}), both, 0, "",
       fullDialogue, true},
      {"bar store full", joined(tooManyBars, "\n"), both, 0, "", fullDialogue + e19, true},
      {"listing in a missing folder", joined(smallCards(), "\n"),
       "deck.txt\nq.out\ny\nnodir/t.out\n", 29, "file not found, unit 3, file nodir/t.out",
       kDeckPrompt + kQtyPrompt + kOverwriteQuestion + kTablePrompt, false},
  };
  for (const auto& c : cases) {
    TempDir dir;
    writeFile(dir / "deck.txt", c.deck);
    writeFile(dir / "q.out", oldBytes('Q'));
    writeFile(dir / "t.out", oldBytes('T'));
    const auto r = runTakeoff(dir.path, c.answers);
    EXPECT_EQ(r.status, c.status) << c.why;
    if (c.message.empty()) {
      EXPECT_EQ(r.err, "") << c.why;
    } else if (c.message.ends_with(", unit ")) {  // the unit of standard input is ours to choose
      EXPECT_TRUE(r.err.starts_with("takeoff: " + c.message) && r.err.ends_with("\n") &&
                  r.err.find('\n') == r.err.size() - 1)
          << c.why << ": " << r.err;
    } else {
      EXPECT_EQ(r.err, diagnostic(c.message)) << c.why;
    }
    EXPECT_EQ(r.out, c.console) << c.why;
    EXPECT_EQ(readFile(dir / "t.out"), oldBytes('T')) << c.why;
    const std::string qty = readFile(dir / "q.out");
    if (!c.qtyWritten) {
      EXPECT_EQ(qty, oldBytes('Q')) << c.why;
    } else {
      EXPECT_EQ(qty.find("OLD REPORT"), std::string::npos) << c.why;
      EXPECT_TRUE(qty.size() >= 2 && qty.substr(qty.size() - 2) == "\r\n") << c.why;
    }
  }
}

TEST(FileFaults, AWrittenReportHoldsExactlyThisRunsRecords) {
  // The page header written, then a malformed count ends the run: the old,
  // longer contents are gone and the file ends in the closing LF.
  TempDir dir;
  writeFile(dir / "deck.txt",
            deck({card({{1, "*B06P0070500"}}), card({{1, "U"}, {2, "WALL"}, {19, "1"}}),
                  card({{1, "W"}, {15, "Q"}})}));
  writeFile(dir / "q.out", oldBytes('Q'));
  auto r = runTakeoff(dir.path, "deck.txt\nq.out\ny\nt.out\n");
  EXPECT_EQ(r.status, 64);
  EXPECT_EQ(r.err, diagnostic("input conversion error, unit 4, file deck.txt"));
  EXPECT_EQ(atTestClock(readFile(dir / "q.out")), testing::printerFile(pageStart("P007", "")));
  EXPECT_EQ(readFile(dir / "t.out"), "");
  // Every problem marked: the quantities report holds the error and echo.
  writeFile(dir / "q.out", oldBytes('Q'));
  writeFile(dir / "deck.txt",
            deck({card({{1, "*B06P0080500"}}), card({{1, "Q"}}), card({{1, "Z"}})}));
  r = runTakeoff(dir.path, "deck.txt\nq.out\ny\nt.out\ny\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(atTestClock(readFile(dir / "q.out")),
            testing::printerFile(pageStart("P008", "") +
                                 std::vector<std::string>{"0ERROR 2, NO UNIT CARD, PROBLEM P008",
                                                          echo("Q"), grandTotal("0", "0.00")}));
  EXPECT_EQ(readFile(dir / "t.out"), "");
}

TEST(FileFaults, PermissionRefused) {
  if (geteuid() == 0) GTEST_SKIP() << "running as root: the system grants every access";
  TempDir dir;
  writeFile(dir / "deck.txt", joined(smallCards(), "\n"));
  writeFile(dir / "locked.deck", joined(smallCards(), "\n"));
  chmod((dir / "locked.deck").c_str(), 0);
  fs::create_directory(dir / "shut");
  chmod((dir / "shut").c_str(), 0555);
  writeFile(dir / "readonly.out", oldBytes('R'));
  chmod((dir / "readonly.out").c_str(), 0444);
  struct Case {
    std::string answers;
    std::string message;
  } cases[] = {
      {"locked.deck\nq.out\nt.out\n", "permission to access file denied, unit 4, file locked.deck"},
      {"deck.txt\nshut/q.out\nt.out\n",
       "permission to access file denied, unit 2, file shut/q.out"},
      {"deck.txt\nreadonly.out\ny\nt.out\n",
       "permission to access file denied, unit 2, file readonly.out"},
      {"deck.txt\nq.out\nshut/t.out\n",
       "permission to access file denied, unit 3, file shut/t.out"},
  };
  for (const auto& c : cases) {
    const auto r = runTakeoff(dir.path, c.answers);
    EXPECT_EQ(r.status, 9) << c.answers;
    EXPECT_EQ(r.err, diagnostic(c.message)) << c.answers;
    fs::remove(dir / "q.out");
  }
  EXPECT_EQ(readFile(dir / "readonly.out"), oldBytes('R'));
  chmod((dir / "shut").c_str(), 0755);
}

}  // namespace
}  // namespace takeoff
