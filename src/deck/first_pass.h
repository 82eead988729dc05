// The first pass: reads the deck card by card, dispatches each card by its
// code, computes what the cards carry and reports what it found as events.
// It writes nothing itself: the quantities report is one of its consumers.
#pragma once

#include <array>

#include "deck/state.h"
#include "records/clock/clock.h"
#include "records/files/files.h"
#include "reports/events.h"
#include "reports/report_fan_out.h"

namespace takeoff::deck {

// Runs the first pass from the deck's first card to its end, handing every
// event to `events`. The first read meeting the end of the deck ends the run
// (records::RunEnd, status 24); a capacity error ends it after its event
// (records::RunEnd::stop); a malformed number throws records::ConversionError.
void firstPass(records::LineReader& deck, records::Clock& clock, const reports::EventFanOut& events,
               FirstPassState& state);
// The same with the reports' consumers leading.
void firstPass(records::LineReader& deck, records::Clock& clock,
               const reports::ReportFanOut& events, FirstPassState& state);

}  // namespace takeoff::deck
