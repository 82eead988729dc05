// The console dialogue of the real binary, answered through standard input.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/deck_text.h"
#include "support/dialogue_text.h"
#include "support/process.h"

namespace takeoff {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::runTakeoff;
using testing::TempDir;
using testing::writeFile;

using testing::kDeckPrompt;
using testing::kExiting;
using testing::kOverwriteQuestion;
using testing::kQtyPrompt;
using testing::kTablePrompt;
// Drives the takeoff program with scripted answers and checks its exit status, its console text
// and the files it leaves. The answers are read in order: the deck's name, the quantities report's
// name, a yes or no if that report exists, the bar table's name, and again a yes or no if that
// exists. A name is opened before the next prompt appears, so the point where a run stops decides
// which files are there afterwards. Diagnostics call the deck unit 4 and the quantities report
// unit 2.
const std::string kOld = "OLD CONTENT OF THE REPORT\n";

// One problem with one unit: both reports receive records.
std::string smallDeck() {
  using testing::card;
  // A pair gives a card column and the text punched from there. The third card has 5 in column 3,
  // A01 from column 4, 10 from column 8 and 4 in column 15, which the bar table lists as "  5A01
  // 10- 0    4". Tests below search for that line, so the two must change together.
  return testing::deck({
      card({{1, "*B06P0010500SAMPLE"}}),
      card({{1, "U"}, {2, "FOOTING F1"}, {19, "2"}}),
      card({{3, "5"}, {4, "A01"}, {8, "10"}, {15, "4"}}),
      card({{1, "Z"}}),
  });
}

TEST(Dialogue, PromptsWhenBothReportsAreNew) {
  // The expected texts are shared constants, so their lengths are pinned here; the comparison with
  // r.out alone would not notice a constant and the program changing in step.
  EXPECT_EQ(kDeckPrompt.size(), 40u);
  EXPECT_EQ(kQtyPrompt.size(), 40u);
  EXPECT_EQ(kTablePrompt.size(), 40u);
  EXPECT_EQ(kOverwriteQuestion.size(), 77u + 2u);
  TempDir dir;
  writeFile(dir / "deck.txt", smallDeck());
  const auto r = runTakeoff(dir.path, "deck.txt\nq.out\nt.out\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kDeckPrompt + kQtyPrompt + kTablePrompt);
  EXPECT_EQ(r.err, "");
  EXPECT_NE(readFile(dir / "q.out").find("PROB. NO. P001"), std::string::npos);
  EXPECT_NE(readFile(dir / "t.out").find("  5A01  10- 0    4"), std::string::npos);
}

TEST(Dialogue, OverwriteAnswers) {
  for (const std::string answer : {"Y", "y"}) {
    TempDir dir;
    writeFile(dir / "deck.txt", smallDeck());
    // Three copies make 78 bytes of old text. A report written over them without truncation could
    // leave a tail, which the search for "OLD" would find.
    writeFile(dir / "q.out", kOld + kOld + kOld);
    const auto r = runTakeoff(dir.path, "deck.txt\nq.out\n" + answer + "\nt.out\n");
    EXPECT_EQ(r.status, 0) << answer;
    EXPECT_EQ(r.out, kDeckPrompt + kQtyPrompt + kOverwriteQuestion + kTablePrompt) << answer;
    const std::string q = readFile(dir / "q.out");
    EXPECT_EQ(q.find("OLD"), std::string::npos) << answer;
    ASSERT_FALSE(q.empty()) << answer;
    EXPECT_EQ(q[0], '\n') << answer;  // this run's first record starts the file
    EXPECT_NE(q.find("PROB. NO. P001"), std::string::npos) << answer;
  }
  // A blank before the Y, an empty line and a lower-case n all count as refusal; the program then
  // exits with status 0 and leaves the remaining answer unused.
  for (const std::string answer : {"N", "n", "", " Y", "X", "yes"}) {
    TempDir dir;
    writeFile(dir / "deck.txt", smallDeck());
    writeFile(dir / "q.out", kOld);
    const auto r = runTakeoff(dir.path, "deck.txt\nq.out\n" + answer + "\nt.out\n");
    const bool yes = answer == "yes";  // only the first character counts
    EXPECT_EQ(r.status, 0) << answer;
    // "yes" starts with y and is accepted, so the run goes on and the expectations of a refusal
    // below do not apply to it.
    if (yes) continue;
    EXPECT_EQ(r.out, kDeckPrompt + kQtyPrompt + kOverwriteQuestion + kExiting) << answer;
    EXPECT_EQ(readFile(dir / "q.out"), kOld) << answer;
    EXPECT_FALSE(fs::exists(dir / "t.out")) << answer;
  }
}

// Accepting the quantities report opens it but does not yet empty it. Its old bytes must survive
// until the bar table's name is settled too, because a refusal there still ends the run.
TEST(Dialogue, BarTableRefusedAfterQuantitiesAccepted) {
  {  // a new quantities file is created, and stays empty
    TempDir dir;
    writeFile(dir / "deck.txt", smallDeck());
    writeFile(dir / "t.out", kOld);
    const auto r = runTakeoff(dir.path, "deck.txt\nq.out\nt.out\nn\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kDeckPrompt + kQtyPrompt + kTablePrompt + kOverwriteQuestion + kExiting);
    // Existence is asserted separately, so that the empty content expected next cannot be mistaken
    // for a missing file.
    ASSERT_TRUE(fs::exists(dir / "q.out"));
    EXPECT_EQ(readFile(dir / "q.out"), "");
    EXPECT_EQ(readFile(dir / "t.out"), kOld);
  }
  {  // an accepted existing quantities file keeps its contents
    TempDir dir;
    writeFile(dir / "deck.txt", smallDeck());
    writeFile(dir / "q.out", kOld);
    writeFile(dir / "t.out", kOld);
    // The first y answers for q.out and the last N for t.out, so the overwrite question appears
    // twice on the console.
    const auto r = runTakeoff(dir.path, "deck.txt\nq.out\ny\nt.out\nN\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kDeckPrompt + kQtyPrompt + kOverwriteQuestion + kTablePrompt +
                         kOverwriteQuestion + kExiting);
    EXPECT_EQ(readFile(dir / "q.out"), kOld);
    EXPECT_EQ(readFile(dir / "t.out"), kOld);
  }
}

TEST(Dialogue, MissingDeckEndsBeforeTheSecondPrompt) {
  TempDir dir;
  const auto r = runTakeoff(dir.path, "nodeck.txt\nq.out\nt.out\n");
  EXPECT_EQ(r.status, 29);
  EXPECT_EQ(r.out, kDeckPrompt);
  EXPECT_EQ(r.err, "takeoff: file not found, unit 4, file nodeck.txt\n");
  EXPECT_FALSE(fs::exists(dir / "q.out"));
}

// Running out of input where a file name is asked for is a normal end with status 0, unlike at the
// overwrite question, where it is a read error with status 24.
TEST(Dialogue, EndOfInputAtAPromptEndsQuietly) {
  TempDir dir;
  writeFile(dir / "deck.txt", smallDeck());
  auto r = runTakeoff(dir.path, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kDeckPrompt);
  r = runTakeoff(dir.path, "deck.txt\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kDeckPrompt + kQtyPrompt);
  EXPECT_EQ(r.err, "");
  r = runTakeoff(dir.path, "deck.txt\nq.out\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kDeckPrompt + kQtyPrompt + kTablePrompt);
  EXPECT_EQ(readFile(dir / "q.out"), "");  // opened, nothing written
  EXPECT_FALSE(fs::exists(dir / "t.out"));
}

TEST(Dialogue, EndOfInputAtTheOverwriteAnswerFails) {
  TempDir dir;
  writeFile(dir / "deck.txt", smallDeck());
  writeFile(dir / "q.out", kOld);
  const auto r = runTakeoff(dir.path, "deck.txt\nq.out\n");
  EXPECT_EQ(r.status, 24);
  EXPECT_EQ(r.out, kDeckPrompt + kQtyPrompt + kOverwriteQuestion);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test; the
  // unit number after it is left open.
  EXPECT_EQ(r.err.rfind("takeoff: end-of-file during read, unit ", 0), 0u) << r.err;
  EXPECT_EQ(readFile(dir / "q.out"), kOld);
}

// An empty deck exists and opens without complaint. The fault shows only at the first read, after
// both report names have been taken, so both files have already been made.
TEST(Dialogue, EmptyDeckFailsAfterBothReportsAreOpened) {
  TempDir dir;
  writeFile(dir / "empty.deck", "");
  const auto r = runTakeoff(dir.path, "empty.deck\nq.out\nt.out\n");
  EXPECT_EQ(r.status, 24);
  EXPECT_EQ(r.err, "takeoff: end-of-file during read, unit 4, file empty.deck\n");
  EXPECT_EQ(readFile(dir / "q.out"), "");
  EXPECT_EQ(readFile(dir / "t.out"), "");
}

TEST(Dialogue, BlankNamesTakeCommandLineArguments) {
  TempDir dir;
  writeFile(dir / "deck.txt", smallDeck());
  // The arguments are taken in order, whichever file asks.
  const auto r = runTakeoff(dir.path, "\n\nt.out\n", {"deck.txt", "q.out"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, kDeckPrompt + kQtyPrompt + kTablePrompt);
  EXPECT_NE(readFile(dir / "q.out").find("PROB. NO. P001"), std::string::npos);
}

TEST(Dialogue, BlankNameWithoutArgumentsAsksAgain) {
  TempDir dir;
  writeFile(dir / "deck.txt", smallDeck());
  const std::string ask = "File name missing or blank - please enter file name\r\nUNIT 4? ";
  // The first answer is empty and the second is three blanks; both count as blank, hence two
  // repeats of the question before deck.txt is accepted.
  auto r = runTakeoff(dir.path, "\n   \ndeck.txt\nq.out\nt.out\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, kDeckPrompt + ask + ask + kQtyPrompt + kTablePrompt);
  // Once a blank name has led to the repeated question, end of input is an error with status 24,
  // not the quiet end of the first prompt.
  r = runTakeoff(dir.path, "\n\n");
  EXPECT_EQ(r.status, 24);
  EXPECT_EQ(r.out, kDeckPrompt + ask + ask);
}

TEST(Dialogue, NamesAreTrimmedAndTakenWhole) {
  TempDir dir;
  // 26 letters and 10 digits make exactly 36 characters. Dropping the first three and putting
  // three blanks in their place keeps the typed text as long, so only trimming explains the name
  // in the diagnostic.
  const std::string name36 = "abcdefghijklmnopqrstuvwxyz0123456789";
  writeFile(dir / name36, smallDeck());
  auto r = runTakeoff(dir.path, "   " + name36.substr(3) + "   \nq.out\nt.out\n");
  EXPECT_EQ(r.status, 29);  // blanks removed: the file is named without the three letters
  EXPECT_EQ(r.err, "takeoff: file not found, unit 4, file " + name36.substr(3) + "\n");
  writeFile(dir / name36.substr(3), smallDeck());
  r = runTakeoff(dir.path, "   " + name36.substr(3) + "   \nq.out\nt.out\n");
  EXPECT_EQ(r.status, 0) << r.err;
  // A name longer than 36 characters is the whole name, not its first 36.
  r = runTakeoff(dir.path, name36 + "XYZW\nq2.out\nt2.out\n");
  // The 36-character file still exists, so a name cut at that length would have been found and the
  // run would have succeeded.
  EXPECT_EQ(r.status, 29);
  EXPECT_EQ(r.err, "takeoff: file not found, unit 4, file " + name36 + "XYZW\n");
  EXPECT_FALSE(fs::exists(dir / "q2.out"));
}

TEST(Dialogue, LongReportNamesAreWritten) {
  TempDir dir;
  writeFile(dir / "first.deck", smallDeck());
  // This name has 46 characters and the next 42, so both would lose their endings if cut at 36;
  // the checks on substr(0, 36) look for such shortened files.
  const std::string qty = "quantities-report-for-the-elk-creek-bridge.qty";
  const std::string tbl = "listing-for-the-elk-creek-bridge-piers.tbl";
  auto r = runTakeoff(dir.path, "first.deck\n" + qty + "\n" + tbl + "\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, kDeckPrompt + kQtyPrompt + kTablePrompt);
  EXPECT_NE(readFile(dir / qty).find("PROB. NO. P001"), std::string::npos);
  EXPECT_NE(readFile(dir / tbl).find("  5A01  10- 0    4"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / qty.substr(0, 36)));
  EXPECT_FALSE(fs::exists(dir / tbl.substr(0, 36)));

  // Two names alike in their first 36 characters are two files.
  const std::string stem(40, 'r');
  r = runTakeoff(dir.path, "first.deck\n" + stem + ".qty\n" + stem + ".tbl\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(readFile(dir / (stem + ".qty")).find("PROB. NO. P001"), std::string::npos);
  EXPECT_NE(readFile(dir / (stem + ".tbl")).find("  5A01  10- 0    4"), std::string::npos);

  // Past the system's limit: a name of one component longer than it may
  // be, and a path longer than any, are bad file names.
  const std::string longComponent(300, 'q');
  r = runTakeoff(dir.path, "first.deck\n" + longComponent + "\nt3.out\n");
  EXPECT_EQ(r.status, 43);
  EXPECT_EQ(r.err, "takeoff: file name specification error, unit 2, file " + longComponent + "\n");
  // Each component is a single letter, so here the total length of 5005 characters is at fault,
  // not the length of one component as above.
  std::string longPath;
  while (longPath.size() < 5000) longPath += "d/";
  longPath += "x.qty";
  r = runTakeoff(dir.path, "first.deck\n   " + longPath + "  \nt3.out\n");
  EXPECT_EQ(r.status, 43);
  EXPECT_EQ(r.err, "takeoff: file name specification error, unit 2, file " + longPath + "\n");
  EXPECT_FALSE(fs::exists(dir / "t3.out"));
}

TEST(Dialogue, FailedWriteToDevFull) {
  TempDir dir;
  writeFile(dir / "deck.txt", smallDeck());
  // The device exists, so the overwrite question is asked and needs the y. Opening it succeeds,
  // and the failure comes from the writes, which Linux refuses there for lack of space.
  const auto r = runTakeoff(dir.path, "deck.txt\n/dev/full\ny\nt.out\n");
  EXPECT_EQ(r.status, 38);
  EXPECT_EQ(r.err, "takeoff: error during write, unit 2, file /dev/full\n");
}

TEST(Dialogue, HelpAndVersion) {
  TempDir dir;
  auto r = runTakeoff(dir.path, "", {"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("Usage: takeoff"), std::string::npos);
  r = runTakeoff(dir.path, "", {"--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("takeoff ", 0), 0u);
}

}  // namespace
}  // namespace takeoff
