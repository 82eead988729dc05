/*
 * Sends events through a fan-out to small consumers that each append a text to one shared log.
 * Comparing the log with an expected list then shows both which consumers were called and in what
 * order. The cases cover consumers added at run time, lead consumers named in the fan-out's type,
 * and the limit on how many can be added. What taken() reports is checked apart from the calls
 * themselves, so a wrong answer there shows up even when the log is right.
 */
#include "reports/events.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace takeoff::reports {
namespace {

// Acts on two events and keeps the order they came in.
struct TwoEvents : Consumer<TwoEvents> {
  // Not owned: the vector must outlive the consumer, and the copies made for the capacity test all
  // point at the same one.
  std::vector<std::string>* log;
  explicit TwoEvents(std::vector<std::string>& l) : log(&l) {}
  void unitClosed(const UnitClosed&) override { log->push_back("unit closed"); }
  void passEnded() override { log->push_back("pass ended"); }
};

// The class that acts on the events stands below a base of its own, as the
// outputs beside the reports do.
struct Middle : PassEvents {
  virtual int extra() const { return 0; }
};
// Shares no event with TwoEvents, so each log entry in the next test can come from one consumer
// only.
struct Below : Consumer<Below, Middle> {
  std::vector<std::string>* log;
  explicit Below(std::vector<std::string>& l) : log(&l) {}
  void cardRejected(const CardRejected&) override { log->push_back("below rejected"); }
};

TEST(EventFanOut, AConsumerIsCalledForTheEventsItOverridesAndNoOther) {
  std::vector<std::string> log;
  TwoEvents two(log);
  Below below(log);
  EventFanOut events;
  events.add(two);
  events.add(below);

  // Goes through the kinds by number, so a kind wrongly taken or wrongly left out fails under its
  // own index.
  for (std::size_t k = 0; k < kEventKinds; ++k) {
    const auto e = static_cast<Event>(k);
    const bool expected =
        e == Event::UnitClosed || e == Event::PassEnded || e == Event::CardRejected;
    EXPECT_EQ(events.taken(e), expected) << "event kind " << k;
  }

  events.cardRead({1, {}}, CardKind::Bar, 0);  // the deck's first line
  events.weightAdded({});
  events.cardRejected({});
  events.unitClosed({});
  // Has to come last: where assertions are on, the fan-out stops a pass that hands on an event
  // after its end.
  events.passEnded();
  // The log follows the order of the events, not of the consumers: below was added second, yet its
  // entry is first.
  EXPECT_EQ(log, (std::vector<std::string>{"below rejected", "unit closed", "pass ended"}));
}

TEST(EventFanOut, ConsumersAreCalledInTheOrderTheyWereAdded) {
  std::vector<std::string> log;
  struct Named : Consumer<Named> {
    std::vector<std::string>* log;
    std::string name;
    Named(std::vector<std::string>& l, std::string n) : log(&l), name(std::move(n)) {}
    void grandTotal(const GrandTotal&) override { log->push_back(name); }
  };
  Named a(log, "a"), b(log, "b"), c(log, "c");
  EventFanOut events;
  // Added in an order that is neither that of construction nor that of the names, so "b", "a", "c"
  // can only come from the calls to add.
  events.add(b);
  events.add(a);
  events.add(c);
  events.grandTotal({});
  EXPECT_EQ(log, (std::vector<std::string>{"b", "a", "c"}));
}

// The lead consumers, named in the fan-out's type, come first in their
// order, then those added, each for the events it acts on alone; what is
// taken counts both.
TEST(EventFanOut, LeadConsumersComeFirstAndOnlyForTheEventsTheyActOn) {
  std::vector<std::string> log;
  struct LeadTotal final : Consumer<LeadTotal> {
    std::vector<std::string>* log;
    explicit LeadTotal(std::vector<std::string>& l) : log(&l) {}
    void grandTotal(const GrandTotal&) override { log->push_back("lead total"); }
  };
  struct LeadEnd final : Consumer<LeadEnd> {
    std::vector<std::string>* log;
    explicit LeadEnd(std::vector<std::string>& l) : log(&l) {}
    void passEnded() override { log->push_back("lead end"); }
  };
  struct Added : Consumer<Added> {
    std::vector<std::string>* log;
    explicit Added(std::vector<std::string>& l) : log(&l) {}
    void grandTotal(const GrandTotal&) override { log->push_back("added total"); }
    void passEnded() override { log->push_back("added end"); }
  };
  LeadTotal total(log);
  LeadEnd end(log);
  Added added(log);
  FanOut<LeadTotal, LeadEnd> events(total, end);
  // Asked before anything is added, so these answers come from the lead consumers alone.
  EXPECT_TRUE(events.taken(Event::GrandTotal));
  EXPECT_TRUE(events.taken(Event::PassEnded));
  EXPECT_FALSE(events.taken(Event::UnitClosed));
  events.add(added);
  events.unitClosed({});
  events.grandTotal({});
  events.passEnded();
  EXPECT_EQ(log, (std::vector<std::string>{"lead total", "added total", "lead end", "added end"}));
}

TEST(EventFanOut, MoreConsumersThanItHoldsAreRefused) {
  std::vector<std::string> log;
  std::vector<TwoEvents> many(EventFanOut::kMaxConsumers + 1, TwoEvents(log));
  EventFanOut events;
  for (std::size_t k = 0; k < EventFanOut::kMaxConsumers; ++k) events.add(many[k]);
  // The last element is the one the loop left out, so the refusal is about capacity and not about
  // adding a consumer twice.
  EXPECT_THROW(events.add(many.back()), std::length_error);
}

}  // namespace
}  // namespace takeoff::reports
