// Where assertions are on (the debug and sanitizer builds), the fan-out
// stops a pass that hands its events on out of order.
#include <gtest/gtest.h>

#include "reports/events.h"

#if !defined(NDEBUG)

namespace takeoff::reports {
namespace {

// A consumer of the card reads and the pass's end, so that the fan-out
// hands them on.
struct Taker : Consumer<Taker> {
  void cardRead(const CardSeen&, CardKind, std::int32_t) override {}
  void passEnded() override {}
};

TEST(EventOrderDeathTest, APassOutOfOrderStops) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const CardSeen first{1, "*B06P001"};
  const CardSeen second{2, "U"};

  // In order, to the end: nothing stops.
  {
    Taker taker;
    EventFanOut events;
    events.add(taker);
    events.cardRead(first, CardKind::Identification, 0);
    events.cardRead(second, CardKind::Unit, 0);
    events.passEnded();
  }
  EXPECT_DEATH(
      {
        Taker taker;
        EventFanOut events;
        events.add(taker);
        events.passEnded();
        events.cardRead(first, CardKind::Identification, 0);
      },
      "after the end of the pass");
  EXPECT_DEATH(
      {
        Taker taker;
        EventFanOut events;
        events.add(taker);
        events.capacityError({second, 19});
        events.passEnded();
      },
      "after the end of the pass");
  EXPECT_DEATH(
      {
        Taker taker;
        EventFanOut events;
        events.add(taker);
        events.cardRead(second, CardKind::Unit, 0);
        events.cardRead(first, CardKind::Identification, 0);
      },
      "in deck order");
  EXPECT_DEATH(
      {
        Taker early;
        Taker late;
        EventFanOut events;
        events.add(early);
        events.cardRead(first, CardKind::Identification, 0);
        events.add(late);
      },
      "miss its first events");
}

}  // namespace
}  // namespace takeoff::reports

#endif
