// Each card error names the card columns of the field at fault: a deck in,
// the first refused card's error number and columns out.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bars/card_builder.h"
#include "support/deck_text.h"
#include "support/pass_over.h"

namespace takeoff {
namespace {

using bars::testing::Card;
using testing::card;

// Keeps every refusal of the pass; nothing is written anywhere.
struct Refusals : reports::Consumer<Refusals> {
  // One refusal reduced to plain values: the error number, the card columns at fault counted from
  // 1 with both ends included, and the card's line in the deck.
  struct Seen {
    int error;
    int first, last;
    std::int64_t line;
  };
  std::vector<Seen> seen;
  // Refusals are appended in the order the pass reports them, so seen.front() is the first one.
  // That matters because a deck that breaks off after its bad card may go on to be refused for
  // something else.
  void cardRejected(const reports::CardRejected& e) override {
    seen.push_back({e.error, e.columns.first, e.columns.last, e.card.line});
  }
};

// Runs the cards through the pass with this one consumer attached. The fan-out is declared after
// the consumer it is given, so it is destroyed first, and the refusals are returned by value.
Refusals refusalsOf(const std::vector<std::string>& cards) {
  Refusals refusals;
  reports::EventFanOut events;
  events.add(refusals);
  testing::passOver(cards, events);
  return refusals;
}

const std::string kIdent = "*B06P001 0500TITLE";
// The number of units ends in column 19 and the cost per pound starts in column 20. Bar cards need
// an open unit, so this card has to be valid itself.
const std::string kUnit = card({{1, "U"}, {2, "FOOTING"}, {19, "1"}, {20, "0450"}});

// A valid bar: size 5, hooks 1 and 2, ten feet.
Card bar() { return Card().size(5).mark("A01").count(10).type(10).hooks(1, 2).dim(1, 10, 0); }
// Type 42 whose check total is met with D6 of 7 feet 2 inches.
Card type42() {
  // The dimensions, N and the angle depend on one another here: D6 is the check total of the
  // others. One inch more in D6 gives error 10, an angle of 90 gives error 11 and N of 1 gives
  // error 12, so a change to one value may need a new D6.
  return Card()
      .size(5)
      .mark("B01")
      .count(2)
      .type(42)
      .n(3)
      .angle(60)
      .dim(1, 1, 0)
      .dim(2, 0, 10)
      .dim(3, 0, 8)
      .dim(4, 0, 6)
      .dim(5, 0, 6)
      .dim(6, 7, 2);
}
// Leaves the dimensions blank for the row to fill in. A type 53 card given just group 2 lacks its
// rise in group 3, columns 38-43; given just group 3 it lacks its run, columns 32-37.
Card parabola(int type) { return Card().size(5).mark("P01").count(1).type(type).hooks(1, 1); }

std::vector<std::string> inUnit(std::initializer_list<std::string> cards) {
  std::vector<std::string> d = {kIdent, kUnit};
  d.insert(d.end(), cards);
  return d;
}

TEST(CardColumns, TheFieldAtFault) {
  // The card at fault must be the last of its deck, since the loop below compares the refused line
  // with the deck's size.
  struct Row {
    const char* name;
    std::vector<std::string> deck;
    int error, first, last;
  };
  // Dimension groups 1 to 6 take six columns each from column 26: two for feet, two for inches,
  // two for the fraction. Group 3 starts at 26 + 2 x 6 = 38, so its inches are in 40-41; group 4
  // starts at 44, so its fraction is in 48-49.
  const Row rows[] = {
      {"first card not an identification card", {"C A COMMENT"}, 1, 1, 1},
      {"deck identifier not B06", {"*B07P001"}, 1, 2, 4},
      {"no unit card", {kIdent, "TSUB"}, 2, 1, 1},
      {"no number of units", {kIdent, card({{1, "U"}, {2, "WALL"}})}, 3, 18, 19},
      {"illegal code", inUnit({"X"}), 4, 1, 1},
      {"identification card inside a problem", inUnit({kIdent}), 4, 1, 1},
      {"a letter in a numeric column", inUnit({bar().at(30, "A").str()}), 18, 30, 30},
      {"a point in the size", inUnit({bar().at(2, ".").str()}), 18, 2, 2},
      {"a sign in column 75", inUnit({bar().at(75, "-").str()}), 18, 75, 75},
      {"inches over 11 in group 3", inUnit({bar().dim(3, 0, 12).str()}), 17, 40, 41},
      {"inches over 11 in dimension 7", inUnit({bar().dim7(0, 12).str()}), 17, 64, 65},
      {"inches over 11 in dimension 8", inUnit({bar().dim8(1, 13).str()}), 17, 68, 69},
      {"bar size", inUnit({bar().size(2).str()}), 5, 2, 3},
      {"fraction of group 4", inUnit({bar().at(48, "80").str()}), 6, 48, 49},
      {"bar type blank", inUnit({bar().at(22, "  ").str()}), 7, 22, 23},
      {"bar type 12", inUnit({bar().type(12).str()}), 7, 22, 23},
      {"bar type 60", inUnit({bar().type(60).str()}), 8, 22, 23},
      {"first hook of type 10", inUnit({bar().hooks(0, 2).str()}), 9, 24, 24},
      {"second hook of type 10", inUnit({bar().hooks(1, 0).str()}), 9, 25, 25},
      {"second hook of type 17", inUnit({bar().type(17).hooks(9, 7).str()}), 9, 25, 25},
      {"first hook of type 9", inUnit({bar().type(9).hooks(5, 9).size(7).str()}), 9, 24, 24},
      {"angle of type 42", inUnit({type42().angle(90).str()}), 11, 73, 75},
      {"N of type 42", inUnit({type42().n(1).str()}), 12, 70, 72},
      {"N of type 43", inUnit({type42().type(43).n(1).str()}), 12, 70, 72},
      {"check total of type 42", inUnit({type42().dim(6, 7, 3).str()}), 10, 56, 61},
      {"chord longer than the diameter",
       inUnit({Card().size(4).mark("C01").count(1).type(13).dim(1, 4, 0).dim(2, 0, 10).str()}), 10,
       22, 23},
      {"rise of type 53", inUnit({parabola(53).dim(2, 3, 0).str()}), 13, 38, 43},
      {"run of type 53", inUnit({parabola(53).dim(3, 1, 0).str()}), 13, 32, 37},
      {"first run of type 55", inUnit({parabola(55).dim(2, 3, 0).dim(3, 1, 0).dim(4, 1, 0).str()}),
       13, 26, 31},
      {"third parabola's rise of type 57",
       inUnit(
           {parabola(57).dim(1, 1, 0).dim(2, 4, 0).dim(3, 0, 6).dim(4, 0, 3).dim(5, 1, 0).str()}),
       13, 56, 61},
      {"no number of bars", inUnit({bar().at(12, "    ").str()}), 14, 12, 15},
      {"vary bar size", inUnit({card({{1, "V"}, {2, " 2"}, {4, "V01"}, {15, "1"}, {17, "12.50"}})}),
       5, 2, 3},
      {"vary bar length", inUnit({card({{1, "V"}, {2, " 5"}, {4, "V01"}, {15, "1"}})}), 7, 16, 21},
      {"vary bar count", inUnit({card({{1, "V"}, {2, " 5"}, {4, "V01"}, {17, "12.50"}})}), 14, 12,
       15},
      {"lump weight", inUnit({card({{1, "W"}, {15, "4"}})}), 15, 16, 21},
      {"lump count", inUnit({card({{1, "W"}, {16, "125.50"}})}), 14, 12, 15},
      {"recall of a bar not stored", inUnit({card({{1, "R"}, {3, "5"}, {4, "A01"}, {15, "2"}})}),
       16, 2, 6},
      {"recall count", inUnit({bar().code('S').str(), card({{1, "R"}, {3, "5"}, {4, "A01"}})}), 14,
       12, 15},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const Refusals got = refusalsOf(r.deck);
    // An assertion rather than an expectation, because front() of an empty vector is undefined. It
    // leaves the whole test, so later rows do not run.
    ASSERT_FALSE(got.seen.empty());
    const Refusals::Seen& first = got.seen.front();
    // Lines count from 1. A refusal of the identification or unit card would show here as a
    // smaller line, even if its error number happened to match.
    EXPECT_EQ(first.line, static_cast<std::int64_t>(r.deck.size()));
    EXPECT_EQ(first.error, r.error);
    EXPECT_EQ(first.first, r.first);
    EXPECT_EQ(first.last, r.last);
  }
}

// A deck without faults is refused nowhere, and the pass needs no report.
TEST(CardColumns, CleanCardsAreNotRefused) {
  // The S card must come before the R card, which recalls size 5, mark A01 from it. The deck also
  // takes in a type 42 bar, a lump weight and the end card.
  const Refusals got = refusalsOf(inUnit({bar().str(), type42().str(), bar().code('S').str(),
                                          card({{1, "R"}, {3, "5"}, {4, "A01"}, {15, "2"}}),
                                          card({{1, "W"}, {15, "4"}, {16, "12550"}}), "Z"}));
  EXPECT_TRUE(got.seen.empty());
}

}  // namespace
}  // namespace takeoff
