// The run: console dialogue, opening of the deck and both reports, the two
// passes and the end of the run with its exit status.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "records/clock/clock.h"
#include "records/files/channels.h"
#include "reports/events.h"

namespace takeoff::driver {

// Both passes over an opened deck: the first pass, the step between the
// passes (rewind; end when no problem came through clean) and the second
// pass. Ends of the run arrive as records::RunEnd; a malformed number on a
// card becomes the input conversion failure of the deck's channel.
// `consumers` receive the first pass's events besides the reports.
void runPasses(records::Channels& channels, records::Clock& clock,
               const std::vector<reports::PassEvents*>& consumers);

// How a run ended: its exit status and diagnostic.
struct Outcome {
  int status = 0;
  std::string message;  // the diagnostic, empty for an end the program decides
};

// Closes every open channel in order; a failure while closing becomes the
// run's end unless the run had already failed.
void closeAll(std::initializer_list<records::OutputChannel*> channels, Outcome& outcome);

// A whole run on a deck held in memory, with no dialogue: what the reports
// and the console received and how the run ended, `consumers` receiving the
// first pass's events as well. For tests and fuzzing.
struct MemoryRun {
  Outcome outcome;
  std::string qty;
  std::string table;
  std::string console;
};
MemoryRun runDeckInMemory(std::string deck, records::Clock& clock,
                          const std::vector<reports::PassEvents*>& consumers = {});

// The process entry: maps the command line to a run and the run's end to an
// exit status.
int mainEntry(int argc, char** argv);

}  // namespace takeoff::driver
