// A deck of a million cards runs in memory that does not grow with the deck.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/deck_text.h"
#include "support/process.h"

namespace takeoff {
namespace {

using testing::card;

// One problem of `n` cards: vary bars, lump weights, comments and units.
void writeDeck(const std::filesystem::path& path, long n) {
  std::ofstream out(path, std::ios::binary);
  const std::string cards[] = {
      card({{1, "V"}, {2, " 5V01"}, {15, "4"}, {16, " 12.50"}}),
      card({{1, "W"}, {15, "2"}, {16, " 80.25"}}),
      card({{1, "C"}, {2, "BARS IN BOTTOM MAT"}}),
      card({{1, "U"}, {2, "FOOTING F1"}, {19, "2"}, {20, "0450"}}),
  };
  out << card({{1, "*B06P0010500LARGE DECK"}}) << '\n';
  out << cards[3] << '\n';
  for (long i = 2; i < n - 1; ++i) out << cards[i % 4] << '\n';
  out << card({{1, "Z"}}) << '\n';
}

TEST(LargeDeck, MemoryDoesNotGrowWithTheDeck) {
  testing::TempDir dir;
  writeDeck(dir / "small.deck", 200000);
  writeDeck(dir / "large.deck", 1000000);
  // On one CPU every write is made at once, through each report's one
  // buffer: five times the cards, and the reports with them, within a
  // megabyte.
  testing::Conditions oneCpu;
  oneCpu.oneCpu = true;
  const auto small = testing::runTakeoff(dir.path, "small.deck\ns.qty\ns.tbl\n", {}, oneCpu);
  const auto large = testing::runTakeoff(dir.path, "large.deck\nl.qty\nl.tbl\n", {}, oneCpu);
  ASSERT_EQ(small.status, 0) << small.err;
  ASSERT_EQ(large.status, 0) << large.err;
  EXPECT_LT(large.maxRssKb - small.maxRssKb, 1024) << small.maxRssKb << " kB vs " << large.maxRssKb;
  const auto qty = std::filesystem::file_size(dir / "l.qty");
  EXPECT_GT(qty, 40u * 1000000 / 2);  // every vary bar and lump weight line was written
  // Written behind, each report may hold up to five spare buffers of a
  // mebibyte besides its own, however long the deck.
  std::filesystem::remove(dir / "l.qty");
  std::filesystem::remove(dir / "l.tbl");
  const auto behind = testing::runTakeoff(dir.path, "large.deck\nl.qty\nl.tbl\n");
  ASSERT_EQ(behind.status, 0) << behind.err;
  EXPECT_LT(behind.maxRssKb - small.maxRssKb, 2 * 5 * 1024 + 1024) << behind.maxRssKb;
  EXPECT_EQ(std::filesystem::file_size(dir / "l.qty"), qty);
}

}  // namespace
}  // namespace takeoff
