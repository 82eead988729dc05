// Formatting a deck changes no byte of either report, nor the console or
// the run's end: on the examples and on decks made at random from every
// card kind with numbers punched anywhere in their fields.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "driver/deck_model_run.h"
#include "driver/run.h"
#include "records/clock/clock.h"
#include "support/process.h"

namespace takeoff::model {
namespace {

// Positions are a 0-based line and a byte within it, both measured on the unedited text. The edits
// must not overlap, since each one is cut in by offsets that take no account of the others.
std::string applied(const DeckModel& m, std::vector<TextEdit> edits) {
  std::vector<std::size_t> start{0};
  const std::string& t = m.text();
  for (std::size_t k = 0; k < t.size(); ++k)
    if (t[k] == '\n') start.push_back(k + 1);
  auto offset = [&](const Position& p) { return start[static_cast<std::size_t>(p.line)] + p.byte; };
  // Last edit first: a replacement may change the length of the text, and this way it shifts only
  // what lies behind the edits still to come.
  std::sort(edits.begin(), edits.end(),
            [&](const TextEdit& a, const TextEdit& b) { return offset(a.from) > offset(b.from); });
  std::string out = t;
  for (const TextEdit& e : edits)
    out.replace(offset(e.from), offset(e.to) - offset(e.from), e.text);
  return out;
}

// Makes decks from one generator, so each call of deck() goes on from where the last stopped. A
// seed repeats its decks under the same standard library only, as the standard does not fix what
// uniform_int_distribution returns.
class Decks {
 public:
  explicit Decks(unsigned seed) : rng_(seed) {}

  std::string deck() {
    std::string d;
    const int problems = pick(1, 3);
    for (int p = 0; p < problems; ++p) {
      // The problem number fills columns 5 to 8, P100 for the first, so the problems of one deck
      // have different numbers.
      d += line(
          {{1, "*B06"}, {5, "P"}, {6, std::to_string(100 + p)}, {9, number(4, 3)}, {13, "TITLE"}});
      const int units = pick(1, 3);
      for (int u = 0; u < units; ++u) {
        d += line({{1, "U"},
                   {2, "UNIT"},
                   {7, std::to_string(u)},
                   {18, number(2, 0)},
                   {20, number(4, 3)},
                   {24, "REMARK"}});
        const int cards = pick(1, 8);
        for (int c = 0; c < cards; ++c) d += steel();
        if (pick(0, 4) == 0) d += line({{1, "T"}, {2, "SUB"}});
      }
      // About one problem in seven has no end card, so the next problem card or the end of the
      // deck follows its units directly.
      if (pick(0, 6) != 0) d += "Z\n";
    }
    return d;
  }

 private:
  int pick(int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng_); }

  // Digits punched anywhere in a field of `w` columns: right, left or with
  // a blank inside, now and then with a point where one may stand.
  std::string number(int w, int decimals) {
    // The remainder keeps the number within the field: 1234 in two columns becomes 34. In six
    // columns it still has four digits at most, which leaves room to shift it.
    std::string digits = std::to_string(pick(0, 9999) % static_cast<int>(std::pow(10, w)));
    // The point takes a column of its own, so it goes in only where one is spare: 123 in four
    // columns becomes 1.23, and a lone 7 becomes .7.
    if (decimals > 0 && pick(0, 5) == 0 && static_cast<int>(digits.size()) < w)
      digits = digits.substr(0, digits.size() / 2) + "." + digits.substr(digits.size() / 2);
    if (static_cast<int>(digits.size()) > w) digits.resize(static_cast<std::size_t>(w));
    std::string f(static_cast<std::size_t>(w), ' ');
    const int room = w - static_cast<int>(digits.size());
    // A third of the draws go straight to the right edge; the rest fall anywhere from the left
    // edge to the right, both included.
    const int at = pick(0, 2) == 0 ? room : pick(0, room);
    f.replace(static_cast<std::size_t>(at), digits.size(), digits);
    if (pick(0, 9) == 0) f = std::string(static_cast<std::size_t>(w), ' ');
    return f;
  }

  // Columns count from 1 as on a card. Each text overwrites as many columns as it is long, so the
  // card stays 80 wide while the fields fit in it.
  std::string line(std::initializer_list<std::pair<int, std::string>> fields) {
    std::string c(80, ' ');
    for (const auto& [col, text] : fields)
      c.replace(static_cast<std::size_t>(col - 1), text.size(), text);
    // Now and then a slip: a letter, a tab or a blank where a digit was.
    if (pick(0, 30) == 0) c[static_cast<std::size_t>(pick(1, 40))] = "X\t 7"[pick(0, 3)];
    // On a card of blanks alone the search gives npos, and npos + 1 wraps to 0, which leaves an
    // empty line.
    c.erase(c.find_last_not_of(' ') + 1);
    return c + "\n";
  }

  std::string steel() {
    static const char* kSizes[] = {" 3", " 4", " 5", " 6", " 8", "11", "18", " 2", "5 "};
    const std::string size = kSizes[pick(0, 8)];
    const std::string mark =
        std::string(1, static_cast<char>('A' + pick(0, 3))) + "0" + std::to_string(pick(1, 4));
    // Eight equal draws: the two layouts that carry most of the numeric fields, cases 4 and 5 and
    // the default, get two each.
    switch (pick(0, 7)) {
      case 0:
        return line({{1, "R"}, {2, size}, {4, mark}, {12, number(4, 0)}});
      case 1:
        return line({{1, "V"}, {2, size}, {4, mark}, {12, number(4, 0)}, {16, number(6, 2)}});
      case 2:
        return line({{1, "W"}, {12, number(4, 0)}, {16, number(6, 2)}});
      case 3:
        return pick(0, 1) == 0 ? line({{1, "C"}, {2, "A COMMENT"}})
                               : line({{1, "K"}, {2, number(2, 0)}});
      case 4:
      case 5:
        return line({{1, pick(0, 1) ? "S" : " "},
                     {2, size},
                     {4, mark},
                     {7, number(3, 0)},
                     {10, number(2, 0)},
                     {12, number(4, 0)}});
      default: {
        static const char* kTypes[] = {" 2", " 3", " 9", "10", "11", "13"};
        return line({{1, pick(0, 1) ? "S" : " "},
                     {2, size},
                     {4, mark},
                     {12, number(4, 0)},
                     {22, kTypes[pick(0, 5)]},
                     {24, std::to_string(pick(1, 6))},
                     {25, std::to_string(pick(1, 6))},
                     {26, number(2, 0)},
                     {28, number(2, 0)},
                     {32, number(2, 0)},
                     {34, number(2, 0)},
                     {73, number(3, 0)}});
      }
    }
  }

  std::mt19937 rng_;
};

// The ASSERT macros return from this function only, so a caller that must stop at the first
// failure has to ask for it.
void expectSameReports(const std::string& before, const std::string& name) {
  const DeckModel m = driver::modelDeck(before, {});
  const std::string after = applied(m, m.formatting());
  // Each run has its own clock, both set to the same moment, so a date or time in the output
  // cannot make the two differ.
  records::FixedClock c1(records::formatDate(5, 3, 2026), records::formatTime(14, 7, 31));
  records::FixedClock c2(records::formatDate(5, 3, 2026), records::formatTime(14, 7, 31));
  const driver::MemoryRun a = driver::runDeckInMemory(before, c1);
  const driver::MemoryRun b = driver::runDeckInMemory(after, c2);
  ASSERT_EQ(a.qty, b.qty) << name << "\n" << before << "----\n" << after;
  ASSERT_EQ(a.table, b.table) << name << "\n" << before << "----\n" << after;
  ASSERT_EQ(a.console, b.console) << name;
  ASSERT_EQ(a.outcome.status, b.outcome.status) << name;
  // Formatting twice changes nothing more.
  const DeckModel again = driver::modelDeck(after, {});
  ASSERT_TRUE(again.formatting().empty()) << name << "\n" << after;
}

TEST(Formatting, ExamplesKeepTheirReports) {
  // A failure in one example does not end the loop; the others are still compared.
  for (const char* name : {"first.deck", "bridge.deck", "errors.deck"})
    expectSameReports(testing::readFile(std::string(TAKEOFF_SOURCE_DIR) + "/examples/" + name),
                      name);
}

TEST(Formatting, GeneratedDecksKeepTheirReports) {
  Decks decks(20);
  // Counts the decks that formatting would edit. Without it the test could pass on decks where
  // there was nothing to change.
  std::size_t changed = 0;
  for (int k = 0; k < 3000; ++k) {
    const std::string d = decks.deck();
    if (!driver::modelDeck(d, {}).formatting().empty()) ++changed;
    expectSameReports(d, "generated deck " + std::to_string(k));
    // Stops at the first deck that fails, rather than printing thousands of decks for what may be
    // one cause.
    if (::testing::Test::HasFatalFailure()) return;
  }
  // The decks do hold fields to justify.
  EXPECT_GT(changed, 1000u);
}

}  // namespace
}  // namespace takeoff::model
