// What the first pass hands its consumers beside the reports' values: the
// bar behind each weight (a recall's stored bar included) and the unit in
// force, so that no output looks them up again.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "bars/card_builder.h"
#include "support/deck_text.h"
#include "support/pass_over.h"

namespace takeoff {
namespace {

using bars::testing::Card;
using reports::CardKind;
using testing::card;

struct Weights : reports::Consumer<Weights> {
  struct Seen {
    std::int64_t line;
    std::int32_t problem;
    CardKind kind;
    float NUMBAR, BARWT, allUnits;
    std::int32_t unit;
    std::string UNITNM;
    float NUNITS;
    std::optional<bars::BarRecord> bar;
    bars::BarBlanks blanks;
  };
  std::vector<Seen> seen;
  std::vector<std::int32_t> opened;  // the units' numbers
  std::vector<reports::UnitClosed> units;
  std::vector<std::int32_t> grand;
  void weightAdded(const reports::WeightAdded& e) override {
    seen.push_back({e.card.line, e.problem, e.kind, e.NUMBAR, e.BARWT, e.allUnits, e.unit,
                    std::string(e.UNITNM), e.NUNITS,
                    e.bar ? std::optional<bars::BarRecord>(*e.bar) : std::nullopt, e.blanks});
  }
  void unitOpened(const reports::UnitOpened& e) override { opened.push_back(e.unit); }
  void unitClosed(const reports::UnitClosed& e) override { units.push_back(e); }
  void grandTotal(const reports::GrandTotal& e) override { grand.push_back(e.GRDLB); }
};

TEST(PassEvents, EveryWeightCarriesItsBarAndTheUnitInForce) {
  const std::vector<std::string> cards = {
      "*B06P001 0500FIRST",                                       // 1
      card({{1, "U"}, {2, "FOOTING"}, {19, "2"}, {20, "0450"}}),  // 2
      Card().code('S').size(5).mark("A01").given(10, 6).count(3).type(7).hooks(1, 2).str(),
      Card().size(4).mark("B02").given(5, 0).count(1).type(3).str(),  // 4
      Card().code('R').size(5).mark("A01").count(2).str(),            // 5: the S card's bar
      "Z",                                                            // 6
      "*B06P002 0500SECOND",                                          // 7
      card({{1, "W"}, {15, "1"}, {16, "  2.50"}}),                    // 8: no unit card yet
      card({{1, "W"}, {15, "1"}, {16, "  2.50"}}),                    // 9: FOOTING is in force
      Card().code('R').size(5).mark("A01").count(1).str(),  // 10: stored in problem 1 only
      "Z",
  };
  Weights w;
  reports::EventFanOut events;
  events.add(w);
  testing::passOver(cards, events);

  ASSERT_EQ(w.seen.size(), 4u);
  const std::string footing = "FOOTING         ";
  for (const Weights::Seen& s : w.seen) {
    EXPECT_EQ(s.unit, 1) << s.line;
    EXPECT_EQ(s.UNITNM, footing) << s.line;
    EXPECT_EQ(s.NUNITS, 2.0f) << s.line;
    EXPECT_EQ(s.allUnits, 2 * s.BARWT) << s.line;  // doubling is exact
  }
  EXPECT_EQ(w.seen[0].problem, 1);
  EXPECT_EQ(w.seen[2].problem, 1);
  EXPECT_EQ(w.seen[3].problem, 2);  // in the unit of problem 1, yet of problem 2
  const Weights::Seen& stored = w.seen[0];
  const Weights::Seen& recall = w.seen[2];
  EXPECT_EQ(stored.line, 3);
  ASSERT_TRUE(stored.bar.has_value());
  EXPECT_EQ(w.seen[1].line, 4);
  ASSERT_TRUE(w.seen[1].bar.has_value());
  EXPECT_EQ(w.seen[1].bar->ITYPE, 3);

  // The recall's own count, the stored bar's record: type, hooks, given
  // length and its number of bars as the S card had them.
  EXPECT_EQ(recall.line, 5);
  EXPECT_EQ(recall.kind, CardKind::Recall);
  EXPECT_EQ(recall.NUMBAR, 2.0f);
  ASSERT_TRUE(recall.bar.has_value());
  EXPECT_EQ(recall.bar->ITYPE, 7);
  EXPECT_EQ(recall.bar->IHK1, 1);
  EXPECT_EQ(recall.bar->IHK2, 2);
  EXPECT_EQ(recall.bar->GIVFT, 10.0f);
  EXPECT_EQ(recall.bar->GIVIN, 6.0f);
  EXPECT_EQ(recall.bar->BARLEN, 126.0f);
  EXPECT_EQ(recall.bar->LENFT, 10);
  EXPECT_EQ(recall.bar->LENIN, 6);
  EXPECT_EQ(recall.bar->NUMBAR, 3.0f);
  // The fields left blank: the S card's for its recall (whose own card has
  // no type or hook columns), a bar card's own (no hooks punched).
  using bars::BarCard;
  const auto blank = [](std::initializer_list<std::size_t> punched) {
    bars::BarBlanks b = (bars::BarBlanks{1} << BarCard::End) - 1;
    for (std::size_t f : punched) b &= ~(bars::BarBlanks{1} << f);
    return b;
  };
  const bars::BarBlanks storedBlanks =
      blank({BarCard::Code, BarCard::Size, BarCard::Mark, BarCard::GivenFeet, BarCard::GivenInches,
             BarCard::Count, BarCard::Type, BarCard::Hook1, BarCard::Hook2});
  EXPECT_EQ(stored.blanks, storedBlanks);
  EXPECT_EQ(recall.blanks, storedBlanks);
  EXPECT_EQ(w.seen[1].blanks, blank({BarCard::Size, BarCard::Mark, BarCard::GivenFeet,
                                     BarCard::GivenInches, BarCard::Count, BarCard::Type}));
  // Two bars of the three stored: two thirds of the stored card's weight.
  EXPECT_FLOAT_EQ(recall.BARWT, stored.BARWT * 2 / 3);

  // The lump weight of problem 2 goes to the unit of problem 1, and has no bar.
  EXPECT_EQ(w.seen[3].line, 9);
  EXPECT_EQ(w.seen[3].kind, CardKind::Lump);
  EXPECT_FALSE(w.seen[3].bar.has_value());
  EXPECT_EQ(w.seen[3].BARWT, 2.5f);

  // The values the unit line and the grand total print; problem 2 opened
  // no unit, so its end card closes none.
  ASSERT_EQ(w.units.size(), 1u);
  EXPECT_EQ(w.opened, std::vector<std::int32_t>{1});
  EXPECT_EQ(w.units[0].unit, 1);
  EXPECT_EQ(w.units[0].units, 2);
  EXPECT_EQ(w.units[0].TOTLB, 2 * w.units[0].UNITLB);
  EXPECT_EQ(w.grand, (std::vector<std::int32_t>{w.units[0].TOTLB, 0}));
}

// Whether the listing lists each problem, said once when its marks are
// final, and which problem's cards the listing would read each card among.
struct Settled : reports::Consumer<Settled> {
  std::vector<std::int32_t> listing;  // by line, from line 1
  std::vector<bool> listable;
  std::vector<std::tuple<std::int32_t, bool, bool>> settled;
  void cardRead(const reports::CardSeen&, CardKind, std::int32_t problem) override {
    listing.push_back(problem);
  }
  void problemOpened(const reports::ProblemOpened& e) override { listable.push_back(e.listable); }
  void problemSettled(const reports::ProblemSettled& e) override {
    settled.emplace_back(e.problem, e.marked, e.listed);
  }
};

Settled settledOf(const std::vector<std::string>& cards) {
  Settled s;
  reports::EventFanOut events;
  events.add(s);
  testing::passOver(cards, events);
  return s;
}

TEST(PassEvents, EachProblemIsSettledWithWhetherTheListingListsIt) {
  const std::string unit = card({{1, "U"}, {2, "FOOTING"}, {19, "1"}});
  const Settled a = settledOf({
      "*B06P001 050FIRST", unit, "K 2", "Z",  // listed: the listing reads it to its end card
      "*B06P002 050SECOND", unit, "X", "Z",   // refused code: marked
  });
  EXPECT_EQ(a.listing, (std::vector<std::int32_t>{0, 1, 1, 1, 0, 2, 2, 2}));
  EXPECT_EQ(a.listable, (std::vector<bool>{true, true}));
  using S = std::tuple<std::int32_t, bool, bool>;
  EXPECT_EQ(a.settled, (std::vector<S>{{0, false, false}, {1, false, true}, {2, true, false}}));

  // The deck's first card opens no problem: the listing lists none, and the
  // refusal marks the cards before the first problem.
  const Settled b = settledOf({"C A COMMENT FIRST", "*B06P001 050FIRST", unit, "Z"});
  EXPECT_EQ(b.listing, (std::vector<std::int32_t>{0, 0, 0, 0}));
  EXPECT_EQ(b.listable, (std::vector<bool>{false}));
  EXPECT_EQ(b.settled, (std::vector<S>{{0, true, false}, {1, false, false}}));

  // A deck that ends inside a problem marks it.
  const Settled c = settledOf({"*B06P001 050FIRST", unit});
  EXPECT_EQ(c.settled, (std::vector<S>{{0, false, false}, {1, true, false}}));
}

}  // namespace
}  // namespace takeoff
