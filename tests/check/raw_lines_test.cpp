#include "check/raw_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <string_view>

#include "support/deck_text.h"
#include "support/process.h"

namespace takeoff {
namespace {

using testing::card;

// The raw lines keep of a line its head, its length and where its text
// ends, whatever pieces its bytes come in: a CR LF split between two
// reads, a lone CR, a line far longer than the head, a last line with no
// line end. Each against the line held whole.
TEST(RawLines, EachLineAsTheLineReadTakesItInAnyPieces) {
  const std::string longText = std::string(300, 'X') + "  Y" + std::string(5000, ' ');
  const std::string deck = "A\r\n\r\nB\rC\n" + longText + "\r\n  \n" + std::string(70, ' ') +
                           "\r\r\n" + std::string(400, ' ') + "Z\r";
  for (const std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{7}, deck.size()}) {
    SCOPED_TRACE(piece);
    check::RawLines lines;
    std::size_t fed = 0, pos = 0;
    for (int n = 0; pos < deck.size(); ++n) {
      const std::string_view want = records::nextLine(deck, pos);
      // The pass has read a line's end, or the file's, before it asks.
      while (fed < std::min(pos + 1, deck.size())) {
        const std::size_t k = std::min(piece, deck.size() - fed);
        lines.append(std::string_view(deck).substr(fed, k));
        fed += k;
      }
      const check::LineSeen got = lines.next();
      const check::LineSeen whole = check::LineSeen::whole(want);
      SCOPED_TRACE("line " + std::to_string(n + 1));
      EXPECT_EQ(got.length, whole.length);
      EXPECT_EQ(got.lastText, whole.lastText);
      EXPECT_EQ(got.head, want.substr(0, check::RawLines::kHeld));
    }
  }
}

// A line of 64 MB is checked in a few megabytes: the line is read past its
// echo, not held.
TEST(DeckCheck, ALongLineIsNotHeldWhole) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's own memory is larger than the bound";
#else
  testing::TempDir dir;
  {
    std::ofstream out(dir / "long.deck", std::ios::binary);
    out << card({{1, "*B06P0010500X"}}) << "\n" << card({{1, "UWALL"}, {19, "1"}}) << "\nC";
    const std::string piece(1 << 20, 'X');
    for (int k = 0; k < 64; ++k) out << piece;
    out << "\nZ\n";
  }
  const testing::ProcessResult r = testing::runTakeoff(dir.path, "", {"--check", "long.deck"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("columns 81-67108865"), std::string::npos) << r.out.substr(0, 1000);
  EXPECT_LT(r.out.size(), 2000u);
  EXPECT_LT(r.maxRssKb, 16 * 1024) << "peak resident memory, kB";
#endif
}

}  // namespace
}  // namespace takeoff
