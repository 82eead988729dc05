// Linked as a part of the reports: declared by hand past the include roots,
// a function of the first pass, a layer above, is not there to call.
#include "reports/events.h"

namespace takeoff::records {
class LineReader;
}
namespace takeoff::deck {
struct FirstPassState;
void firstPass(records::LineReader& deck, records::Clock& clock, const reports::EventFanOut& events,
               FirstPassState& state);
}  // namespace takeoff::deck

void reportsCallingUp(takeoff::records::LineReader& deck, takeoff::records::Clock& clock,
                      const takeoff::reports::EventFanOut& events,
                      takeoff::deck::FirstPassState& state) {
  takeoff::deck::firstPass(deck, clock, events, state);
}
