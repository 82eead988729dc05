// Compiled by CTest, not linked: a consumer takes the events it overrides,
// which Consumer reads when it is compiled. With WANTED_DERIVED the
// consumer compiles; with WANTED_BY_HAND it names its events itself, which
// must not compile, so that what it asks for and what it acts on cannot
// part.
#include "reports/events.h"

namespace takeoff::reports {

#if defined(WANTED_DERIVED)
struct Refusals : Consumer<Refusals> {
  void cardRejected(const CardRejected&) override {}
};
static_assert(actsOn<Refusals>().has(Event::CardRejected) &&
              !actsOn<Refusals>().has(Event::CardRead));
#elif defined(WANTED_BY_HAND)
struct Refusals : PassEvents {
  Wanted wanted() const override { return Wanted(eventBit(Event::CardRejected)); }
  void cardRejected(const CardRejected&) override {}
};
#endif

}  // namespace takeoff::reports
