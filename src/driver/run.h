// The run: console dialogue, opening of the deck and both reports, the two
// passes and the end of the run with its exit status.
#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "records/clock/clock.h"
#include "records/ends/run_end.h"
#include "records/files/channels.h"
#include "reports/events.h"
#include "reports/listing_pages.h"

namespace takeoff::driver {

// A report reaches its file a mebibyte at a time: with fewer, larger writes
// the system spends markedly less time per byte.
inline constexpr std::size_t kReportFlushAt = std::size_t{1} << 20;

// Both passes over an opened deck: the first pass, the step between the
// passes (the quantities report closed, complete and checked; the rewind;
// the end when no problem came through clean) and the second pass. Ends of
// the run arrive as records::RunEnd; a malformed number on a card becomes
// the input conversion failure of the deck's channel. `consumers` receive
// the first pass's events besides the reports; `tablePages`, when given,
// where the listing's pages begin.
void runPasses(records::Channels& channels, records::Clock& clock,
               const std::vector<reports::PassEvents*>& consumers,
               reports::ListingPages* tablePages = nullptr);

// How a run ended (its exit status, diagnostic and signal) is the end it
// met, or status 0 when it met none.
using Outcome = records::RunEnd;

// Closes every open channel in order. A failed write or close met there is
// the run's end unless a failed write came first: the bytes it failed on
// were made before the end the run had reached.
void closeAll(std::initializer_list<records::OutputChannel*> channels, Outcome& outcome);

// What a run's opening step decides beside its channels: the consumers of
// the first pass's events besides the reports, and where the listing's
// pages are recorded, if anywhere.
struct RunPlan {
  std::vector<reports::PassEvents*> consumers;
  reports::ListingPages* tablePages = nullptr;
};

// One run, whatever its shape (the dialogue, the outputs alone, a deck of a
// batch, a deck in memory), from its start to its end: `open` opens the
// deck and the reports into `channels`, fills the plan and says whether the
// passes are to run (the dialogue may end before); then both passes.
// Whatever the end, a RunEnd or memory run out, every channel opened is
// closed (closeAll), and after a run whose passes started, `handOn` (where
// given) takes the outcome: the outputs beside the reports are finished
// there.
Outcome runToEnd(records::Channels& channels, const std::function<bool(RunPlan&)>& open,
                 records::Clock& clock, const std::function<void(Outcome&)>& handOn = {});

// The sinks of a run with no dialogue, and the buffer size of its reports
// (tests and the fuzzer give small ones, so that a report crosses many).
struct RunSinks {
  std::unique_ptr<records::ByteSink> console;
  std::unique_ptr<records::ByteSink> qty;
  std::unique_ptr<records::ByteSink> table;
  std::size_t reportFlushAt = records::OutputChannel::kDefaultFlushAt;
  reports::ListingPages* tablePages = nullptr;  // where the listing's pages begin, if wanted
  std::string deckName = "deck";                // as a failure of the deck names it
};

// A whole run on a deck with no dialogue, its channels named as in
// runDeckInMemory: how it ended.
Outcome runDeck(std::unique_ptr<records::ByteSource> deck, RunSinks sinks, records::Clock& clock,
                const std::vector<reports::PassEvents*>& consumers = {});

// A whole run on a deck held in memory, with no dialogue: what the reports
// and the console received and how the run ended, `consumers` receiving the
// first pass's events as well. For tests and fuzzing.
struct MemoryRun {
  Outcome outcome;
  std::string qty;
  std::string table;
  std::string console;
  reports::ListingPages tablePages;  // where the listing's pages begin
};
MemoryRun runDeckInMemory(std::string deck, records::Clock& clock,
                          const std::vector<reports::PassEvents*>& consumers = {},
                          std::string deckName = "deck");

// The process entry: maps the command line to a run and the run's end to an
// exit status.
int mainEntry(int argc, char** argv);

}  // namespace takeoff::driver
