// The run: console dialogue, opening of the deck and both reports, the two
// passes and the end of the run with its exit status.
#pragma once

#include <string>
#include <vector>

#include "records/channels.h"
#include "records/clock.h"

namespace takeoff::driver {

// Both passes over an opened deck: the first pass, the step between the
// passes (rewind; end when no problem came through clean) and the second
// pass. Ends of the run arrive as records::RunEnd; a malformed number on a
// card becomes the input conversion failure of the deck's channel.
void runPasses(records::Channels& channels, records::Clock& clock);

// Closes every open channel in order; the first failure (as the run's end,
// if it had none yet) is kept in `end`.
struct Outcome {
  int status = 0;
  std::string message;  // the diagnostic, empty for an end the program decides
};

// A whole run on a deck held in memory, with no dialogue: what the reports
// and the console received and how the run ended. For tests and fuzzing.
struct MemoryRun {
  Outcome outcome;
  std::string qty;
  std::string table;
  std::string console;
};
MemoryRun runDeckInMemory(std::string deck, records::Clock& clock);

// The process entry: maps the command line to a run and the run's end to an
// exit status.
int mainEntry(int argc, char** argv);

}  // namespace takeoff::driver
