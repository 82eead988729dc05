// What the README, the guide, the manual page and --help say of the deck
// check is what it does: the diagnostics they show are its output on the
// decks they describe, and each names every warning rule.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "check/rules.h"
#include "support/process.h"

namespace takeoff {
namespace {

const std::filesystem::path kSource = TAKEOFF_SOURCE_DIR;

// The output of `takeoff --check first.deck` in a folder where first.deck
// is the example with these lines typed in place of its own.
std::string checkOfFirstDeck(const std::vector<std::pair<int, std::string>>& lines) {
  std::istringstream in(testing::readFile(kSource / "examples" / "first.deck"));
  std::vector<std::string> deck;
  for (std::string l; std::getline(in, l);) deck.push_back(l);
  for (const auto& [number, text] : lines) deck.at(static_cast<std::size_t>(number - 1)) = text;
  std::string bytes;
  for (const auto& l : deck) bytes += l + "\n";
  testing::TempDir dir;
  testing::writeFile(dir / "first.deck", bytes);
  const testing::ProcessResult r = testing::runTakeoff(dir.path, "", {"--check", "first.deck"});
  EXPECT_EQ(r.status, 1) << r.err;
  return r.out;
}

// The lines of the fenced block that begins with `prompt`, up to its end.
std::string shownOutput(const std::filesystem::path& file, const std::string& prompt) {
  std::istringstream in(testing::readFile(file));
  std::string out;
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (inside && line.rfind("```", 0) == 0) return out;
    if (inside) out += line + "\n";
    if (line == prompt) inside = true;
  }
  ADD_FAILURE() << "no block of " << prompt << " in " << file;
  return "";
}

TEST(CheckDocs, TheReadmeShowsWhatTheCheckWrites) {
  EXPECT_EQ(shownOutput(kSource / "README.md", "$ build/takeoff --check first.deck"),
            checkOfFirstDeck({{4, "  4A02        6       3   5 61  2 0"}}));
}

TEST(CheckDocs, TheGuideShowsWhatTheCheckWrites) {
  EXPECT_EQ(shownOutput(kSource / "docs" / "deck-format.md", "$ takeoff --check first.deck"),
            checkOfFirstDeck({{3, "  5A01 12 6 10"}, {4, "  4A02        6       3   5 6 12 0"}}));
}

TEST(CheckDocs, EveryRuleIsNamed) {
  testing::TempDir dir;
  const std::string help = testing::runTakeoff(dir.path, "", {"--help"}).out;
  // The manual page with its roff minus signs as plain ones.
  std::string page;
  const std::string roff = testing::readFile(kSource / "docs" / "takeoff.1");
  for (std::size_t i = 0; i < roff.size(); ++i)
    if (!(roff[i] == '\\' && i + 1 < roff.size() && roff[i + 1] == '-')) page += roff[i];
  const std::string guide = testing::readFile(kSource / "docs" / "deck-format.md");
  for (const check::RuleInfo& r : check::kRules) {
    const std::string name(r.name);
    EXPECT_NE(help.find(name), std::string::npos) << name;
    EXPECT_NE(page.find(".B " + name + "\n"), std::string::npos) << name;
    EXPECT_NE(guide.find("| `" + name + "` |"), std::string::npos) << name;
  }
}

}  // namespace
}  // namespace takeoff
