// Batch mode: many decks from a script, with no dialogue. Each deck is run
// in a process of its own (a fork of this one), so that it writes the very
// bytes its dialogue run writes and a deck that fails or crashes takes no
// other deck with it; its outputs are made in a hidden folder beside their
// names and put in place when its run ends.
#pragma once

#include <cstdint>
#include <string>

#include "driver/options.h"

namespace takeoff::driver {

// What one deck's run came to, as its summary line shows it.
struct DeckSummary {
  int status = 0;  // the failure's status, 0 for a run that ended as the program decides
  int signal = 0;  // the signal that stopped it, or 0
  std::int64_t problems = 0;
  std::int64_t units = 0;
  std::int64_t bars = 0;        // bar store entries: bar and recall cards
  std::int64_t weight = 0;      // pounds: the sum of the grand totals as printed
  std::int64_t costCents = 0;   // the sum of the grand totals' costs as printed
  std::int64_t cardErrors = 0;  // ERROR 1 to 18
  bool prematureEnd = false;
  int capacityError = 0;  // ERROR 19 or 20, or 0
  std::string message;    // the failure's diagnostic
  std::string console;    // what the run wrote to the console (ERROR 19, 20)
  bool ran = false;       // the deck was read: the counts hold
};

// The deck's status in the batch's exit status: its failure's, 1 for card
// errors (a premature end and ERROR 19 and 20 included), else 0.
int deckStatus(const DeckSummary& s);

// The summary line of a deck (with its line end): text, or one JSON object.
std::string summaryLine(const std::string& deck, const std::string& report, const DeckSummary& s,
                        bool json);

// Runs every deck of `options.names` (folders stand for their .deck files)
// and returns the exit status: 0 when every deck ran without a card error, 1
// when some deck had card errors, else the highest failure status. A signal
// stops every deck and ends the process by it.
int batchRun(const Options& options);

}  // namespace takeoff::driver
