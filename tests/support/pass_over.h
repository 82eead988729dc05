// The first pass over a deck of cards held in the test, at the tests' own
// moment (05-MAR-26 14:07:31), with the consumers a test adds.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "deck/first_pass.h"
#include "records/clock/clock.h"
#include "records/files/files.h"
#include "reports/events.h"
#include "support/deck_text.h"

namespace takeoff::testing {

// Runs the pass over the cards, one line each, from `state` (a new one);
// what the pass throws goes on to the caller, the state as the pass left it.
inline void passOver(const std::vector<std::string>& cards, const reports::EventFanOut& events,
                     deck::FirstPassState& state) {
  records::LineReader reader(4, "deck", std::make_unique<records::MemorySource>(deck(cards)));
  records::FixedClock clock(records::formatDate(5, 3, 2026), records::formatTime(14, 7, 31));
  deck::firstPass(reader, clock, events, state);
}
inline std::unique_ptr<deck::FirstPassState> passOver(const std::vector<std::string>& cards,
                                                      const reports::EventFanOut& events) {
  auto state = std::make_unique<deck::FirstPassState>();
  passOver(cards, events, *state);
  return state;
}

}  // namespace takeoff::testing
