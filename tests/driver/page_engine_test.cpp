// The page's engine over several runs: the schedule's pages of a window are
// those of the whole schedule, a session that keeps its sketches from run
// to run writes what a fresh run writes after edits, and the pages asked
// for later are the run's own.

#include "driver/page_engine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace takeoff {
namespace {

namespace fs = std::filesystem;
const fs::path kBridge = fs::path(TAKEOFF_SOURCE_DIR) / "examples" / "bridge.deck";

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// "NAME LENGTH\n", the bytes, "\n", one section after the other.
std::map<std::string, std::string> sections(const std::string& out) {
  std::map<std::string, std::string> s;
  std::size_t at = 0;
  while (at < out.size()) {
    const std::size_t space = out.find(' ', at);
    const std::size_t eol = out.find('\n', space);
    const std::size_t length = std::stoul(out.substr(space + 1, eol - space - 1));
    s[out.substr(at, space - at)] = out.substr(eol + 1, length);
    at = eol + 1 + length + 1;
  }
  return s;
}

std::vector<std::string> pagesOf(const std::string& schedule) {
  std::vector<std::string> pages;
  std::size_t at = 0;
  while (at <= schedule.size() && !schedule.empty()) {
    const std::size_t ff = schedule.find('\f', at);
    pages.push_back(schedule.substr(at, ff == std::string::npos ? ff : ff - at));
    if (ff == std::string::npos) break;
    at = ff + 1;
  }
  return pages;
}

std::string run(const std::string& deck, driver::PageSession* session = nullptr,
                driver::SheetWindow window = {}) {
  return driver::runForPage(deck, "bridge.deck", driver::pageDate(5, 3, 2026),
                            driver::pageTime(14, 7, 31), session, true, window);
}

// The bridge deck with `text` punched from `column` of its `k`th bar card.
std::string edited(std::string deck, int k, std::size_t column, const std::string& text) {
  std::size_t at = 0;
  for (int seen = 0;; at = deck.find('\n', at) + 1) {
    if (deck[at] == ' ' && ++seen == k) break;
  }
  deck.replace(at + column - 1, text.size(), text);
  return deck;
}

TEST(PageEngine, AWindowOfTheScheduleIsThoseOfItsPages) {
  const std::string deck = readFile(kBridge);
  const auto whole = sections(run(deck));
  const std::vector<std::string> pages = pagesOf(whole.at("schedule"));
  ASSERT_GE(pages.size(), 3u);
  EXPECT_EQ(whole.at("sheets"), std::to_string(pages.size()) + " 0");
  struct Case {
    std::size_t first, count, from, to;  // the window and the pages it holds
  };
  const std::size_t n = pages.size();
  for (const Case c :
       {Case{1, 2, 1, 3}, Case{n - 1, 5, n - 1, n}, Case{n + 3, 2, n, n}, Case{0, 0, 0, 0}}) {
    const auto part = sections(run(deck, nullptr, {c.first, c.count}));
    std::string want;
    for (std::size_t p = c.from; p < c.to; ++p) want += (p != c.from ? "\f" : "") + pages[p];
    EXPECT_EQ(part.at("schedule"), want) << c.first << "+" << c.count;
    EXPECT_EQ(part.at("sheets"), std::to_string(n) + " " + std::to_string(std::min(c.first, n)));
    // Everything else as the whole run has it.
    for (const auto& [name, bytes] : whole) {
      if (name == "schedule" || name == "sheets") continue;
      EXPECT_EQ(part.at(name), bytes) << name;
    }
  }
}

TEST(PageEngine, ASessionKeptOverEditsWritesWhatAFreshRunWrites) {
  const std::string deck = readFile(kBridge);
  driver::PageSession session;
  // A number of bars made larger and smaller (columns 12-15), a bar's given
  // feet changed (columns 7-9), which changes its sketch, and back.
  for (const std::string& next : {deck, edited(deck, 3, 12, "  99"), edited(deck, 3, 12, "   1"),
                                  edited(deck, 5, 7, " 31"), edited(deck, 9, 7, "  2"), deck}) {
    const std::string kept = run(next, &session, {1, 1});
    const std::string fresh = run(next);
    const auto k = sections(kept);
    const auto f = sections(fresh);
    const std::vector<std::string> pages = pagesOf(f.at("schedule"));
    ASSERT_GT(pages.size(), 2u);
    EXPECT_EQ(k.at("schedule"), pages[1]);
    for (const auto& [name, bytes] : f) {
      if (name == "schedule" || name == "sheets") continue;
      EXPECT_EQ(k.at(name), bytes) << name;
    }
    // The pages asked for afterwards are this run's.
    EXPECT_EQ(driver::sheetsOf(session, {0, 1}), pages[0]);
    EXPECT_EQ(driver::sheetsOf(session, {pages.size() - 1, 9}), pages.back());
    EXPECT_EQ(driver::sheetsOf(session, {}), f.at("schedule"));
    EXPECT_FALSE(session.sketches.sketches.empty());
  }
  // A run without the schedule keeps no pages to ask for.
  driver::runForPage(deck, "bridge.deck", driver::pageDate(5, 3, 2026), driver::pageTime(14, 7, 31),
                     &session, false);
  EXPECT_EQ(driver::sheetsOf(session, {}), "");
}

}  // namespace
}  // namespace takeoff
