// One file, one role: a report named as the deck, or both reports named as
// one file, however the names are spelled, is refused before any file is
// touched; devices may stand in several roles. And every name a diagnostic
// shows has its control bytes quoted.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "robustness/expected_reports.h"
#include "support/dialogue_text.h"
#include "support/process.h"

namespace takeoff {
namespace {

namespace fs = std::filesystem;
using namespace testing::reports;
using testing::kDeckPrompt;
using testing::kOverwriteQuestion;
using testing::kQtyPrompt;
using testing::kTablePrompt;
using testing::readFile;
using testing::runTakeoff;
using testing::TempDir;
using testing::writeFile;

// Checks that the program refuses to let one file serve as both deck and report, or as both
// reports, and that names in its diagnostics are shown with control bytes escaped. The refusal
// cases are rows of a table: each is set up in its own folder, run with scripted answers, and
// judged by status, console text, diagnostic and the complete contents of the folder afterwards.
// The deck is reachable there under three names, so comparing spellings alone would not catch
// every case. The remaining tests cover devices, which are exempt, and the quoting.
const std::string kDeck = joined(smallCards(), "\n");
// The carriage return, form feed, byte outside UTF-8 and missing last newline would give away a
// rewrite that treats the file as text, even if the words stayed the same.
const std::string kOld = "FORMER REPORT\r\n\x0c\xff NO FINAL LINE END";

// Every file of a folder, by name, with its bytes (a symbolic link by its
// target).
std::map<std::string, std::string> filesIn(const fs::path& dir) {
  // Directory order is unspecified, so a sorted map makes the result comparable; comparing it
  // whole also catches files that should not have been made.
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    // The link test comes first because reading would follow the link and return the deck's bytes,
    // hiding whether the link itself was replaced.
    files[name] = e.is_symlink() ? "-> " + fs::read_symlink(e.path()).string() : readFile(e.path());
  }
  return files;
}

// The unit and file are those of the name just refused. If the other role's name was spelled
// differently, the caller adds it in parentheses to the roles: "./same.out" after "same.out" ends
// with "(same.out) are one file".
std::string refusal(int unit, const std::string& file, const std::string& roles) {
  return "takeoff: cannot overwrite existing file, unit " + std::to_string(unit) + ", file " +
         file + ": " + roles + " are one file\n";
}

TEST(OneFileOneRole, AReportThatIsTheDeckOrTheOtherReportIsRefusedUntouched) {
  const std::string listingIsQty = "the bar table listing and the quantities report";
  const std::string qtyIsDeck = "the quantities report and the takeoff deck";
  const std::string listingIsDeck = "the bar table listing and the takeoff deck";
  struct Case {
    const char* why;
    std::map<std::string, std::string> before;  // besides d.deck, link.deck and hard.deck
    std::string answers;
    std::vector<std::string> args;
    // Ends at the prompt whose answer is refused. The overwrite question for that name is not
    // asked, although the file exists, so a y scripted after it goes unread.
    std::string console;
    std::string diagnostic;
    // A new quantities report appears here as an empty file when the listing is what gets refused,
    // since it was opened before the listing's name was asked for. An existing one keeps its old
    // bytes.
    std::map<std::string, std::string> made;  // files besides the deck and its links afterwards
  } cases[] = {
      {"both reports one new name",
       {},
       "d.deck\nsame.out\nsame.out\n",
       {},
       kDeckPrompt + kQtyPrompt + kTablePrompt,
       refusal(3, "same.out", listingIsQty),
       {{"same.out", ""}}},  // made by the quantities report's open, as at any failure after it
      {"both reports one existing name",
       {{"same.out", kOld}},
       "d.deck\nsame.out\ny\nsame.out\n",
       {},
       kDeckPrompt + kQtyPrompt + kOverwriteQuestion + kTablePrompt,
       refusal(3, "same.out", listingIsQty),
       {{"same.out", kOld}}},
      {"both reports one name, spelled apart",
       {{"same.out", kOld}},
       "d.deck\nsame.out\ny\n./same.out\n",
       {},
       kDeckPrompt + kQtyPrompt + kOverwriteQuestion + kTablePrompt,
       refusal(3, "./same.out", listingIsQty + " (same.out)"),
       {{"same.out", kOld}}},
      {"quantities report is the deck",
       {},
       "d.deck\nd.deck\ny\nt.out\n",
       {},
       kDeckPrompt + kQtyPrompt,
       refusal(2, "d.deck", qtyIsDeck),
       {}},
      {"quantities report is the deck, ./ spelling",
       {},
       "d.deck\n./d.deck\n",
       {},
       kDeckPrompt + kQtyPrompt,
       refusal(2, "./d.deck", qtyIsDeck + " (d.deck)"),
       {}},
      {"quantities report is a symbolic link to the deck",
       {},
       "d.deck\nlink.deck\n",
       {},
       kDeckPrompt + kQtyPrompt,
       refusal(2, "link.deck", qtyIsDeck + " (d.deck)"),
       {}},
      {"quantities report is a hard link to the deck",
       {},
       "d.deck\nhard.deck\n",
       {},
       kDeckPrompt + kQtyPrompt,
       refusal(2, "hard.deck", qtyIsDeck + " (d.deck)"),
       {}},
      {"the deck through a link, the report by its own name",
       {},
       "link.deck\nd.deck\n",
       {},
       kDeckPrompt + kQtyPrompt,
       refusal(2, "d.deck", qtyIsDeck + " (link.deck)"),
       {}},
      {"quantities report from the command line is the deck",
       {},
       "d.deck\n\n",
       {"./d.deck"},
       kDeckPrompt + kQtyPrompt,
       refusal(2, "./d.deck", qtyIsDeck + " (d.deck)"),
       {}},
      {"listing is the deck",
       {{"q.out", kOld}},
       "d.deck\nq.out\ny\nd.deck\n",
       {},
       kDeckPrompt + kQtyPrompt + kOverwriteQuestion + kTablePrompt,
       refusal(3, "d.deck", listingIsDeck),
       {{"q.out", kOld}}},
      {"listing is the deck, ./ spelling",
       {},
       "d.deck\nq.out\n./d.deck\n",
       {},
       kDeckPrompt + kQtyPrompt + kTablePrompt,
       refusal(3, "./d.deck", listingIsDeck + " (d.deck)"),
       {{"q.out", ""}}},
      {"listing is a symbolic link to the deck",
       {},
       "d.deck\nq.out\nlink.deck\n",
       {},
       kDeckPrompt + kQtyPrompt + kTablePrompt,
       refusal(3, "link.deck", listingIsDeck + " (d.deck)"),
       {{"q.out", ""}}},
      {"listing is a hard link to the deck",
       {},
       "d.deck\nq.out\nhard.deck\n",
       {},
       kDeckPrompt + kQtyPrompt + kTablePrompt,
       refusal(3, "hard.deck", listingIsDeck + " (d.deck)"),
       {{"q.out", ""}}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    writeFile(dir / "d.deck", kDeck);
    // The target is relative and resolves from the link's own folder, so it names the d.deck
    // beside it.
    fs::create_symlink("d.deck", dir / "link.deck");
    // A hard link has no target to resolve: it is a second name for the same file, so it can be
    // recognised only by the file's identity, not by its path.
    fs::create_hard_link(dir / "d.deck", dir / "hard.deck");
    for (const auto& [name, bytes] : c.before) writeFile(dir / name, bytes);
    const auto r = runTakeoff(dir.path, c.answers, c.args);
    EXPECT_EQ(r.status, 10) << c.why;
    EXPECT_EQ(r.err, c.diagnostic) << c.why;
    EXPECT_EQ(r.out, c.console) << c.why;
    std::map<std::string, std::string> expected = c.made;
    // Both names share one file, so a write through either would show up in both entries.
    expected["d.deck"] = expected["hard.deck"] = kDeck;
    expected["link.deck"] = "-> d.deck";
    EXPECT_EQ(filesIn(dir.path), expected) << c.why;
  }
}

TEST(OneFileOneRole, DevicesMayStandInEveryReportRole) {
  TempDir dir;
  writeFile(dir / "d.deck", kDeck);
  // The same name stands in both report roles, which would be refused for an ordinary file. The
  // device exists, so each role asks the overwrite question and takes its own y.
  const auto r = runTakeoff(dir.path, "d.deck\n/dev/null\ny\n/dev/null\ny\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            kDeckPrompt + kQtyPrompt + kOverwriteQuestion + kTablePrompt + kOverwriteQuestion);
  EXPECT_EQ(filesIn(dir.path), (std::map<std::string, std::string>{{"d.deck", kDeck}}));
}

TEST(QuotedNames, ControlBytesInANameAreQuotedAsGnuToolsQuoteThem) {
  TempDir dir;
  writeFile(dir / "d.deck", kDeck);
  // In the rows below, a literal is split after a hex escape when the next character is itself a
  // hex digit; otherwise \xbc followed by c would be read as one longer escape.
  struct Case {
    std::string answers;
    // A name containing a newline has to come this way, because a typed answer ends at its line;
    // the blank answer then takes the argument.
    std::vector<std::string> args;
    std::string diagnostic;
  } cases[] = {
      // ESC would recolour the terminal; a newline would split the line.
      {"no\033[31mdeck\n", {}, "file not found, unit 4, file no\\033[31mdeck"},
      {"\n", {"no\nsuch\tdeck"}, "file not found, unit 4, file no\\nsuch\\tdeck"},
      {"d.deck\nnodir/q\rout\n", {}, "file not found, unit 2, file nodir/q\\rout"},
      {"d.deck\nq.out\nnodir/back\\slash\x7f\n",
       {},
       "file not found, unit 3, file nodir/back\\\\slash\\177"},
      // Letters of any script are shown as they are; a C1 control and a
      // byte outside UTF-8 are not.
      {"Br\xc3\xbc"
       "cke/d.deck\n",
       {},
       "file not found, unit 4, file Br\xc3\xbc"
       "cke/d.deck"},
      {"x\xc2\x9b"
       "1m\xff.deck\n",
       {},
       "file not found, unit 4, file x\\302\\2331m\\377.deck"},
  };
  // Bytes without a short escape appear as three octal digits: 0x7f becomes \177, and the C1
  // control 0xc2 0x9b becomes \302\233. A backslash is doubled, so that it cannot be confused with
  // an escape.
  for (const Case& c : cases) {
    // The row that fails on the listing has already created q.out; left behind, it would bring up
    // an overwrite question in any later row that used the name. Removing a file that is not there
    // is no error.
    fs::remove(dir / "q.out");
    const auto r = runTakeoff(dir.path, c.answers, c.args);
    EXPECT_EQ(r.status, 29) << c.diagnostic;
    EXPECT_EQ(r.err, "takeoff: " + c.diagnostic + "\n");
  }
  // The other file's name in a refusal is quoted too, and the deck's name
  // where the deck check shows a fault.
  fs::rename(dir / "d.deck", dir / "d\033.deck");
  // The ./ spelling makes the refusal show both names, so the quoting of each is checked in one
  // message.
  const auto r = runTakeoff(dir.path, "d\033.deck\n./d\033.deck\n");
  EXPECT_EQ(r.err, refusal(2, "./d\\033.deck",
                           "the quantities report and the takeoff deck (d\\033.deck)"));
  writeFile(dir / "e\n.deck", testing::deck({card({{1, "*B06P0010500"}}), "Q", "Z"}));
  const auto checked = runTakeoff(dir.path, "", {"--check", "e\n.deck"});
  EXPECT_EQ(checked.status, 1);
  // The position is card 2, column 1: the Q card stands where a unit card was due. The raw newline
  // in the name would have split this line in two.
  EXPECT_TRUE(checked.out.starts_with("e\\n.deck:2:1: error: ERROR 2, NO UNIT CARD"))
      << checked.out;
}

}  // namespace
}  // namespace takeoff
