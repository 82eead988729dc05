// libFuzzer target: a whole run, both passes and both reports, on arbitrary
// bytes as the deck, with no dialogue, and the deck check of the same bytes.
// Besides crashes, hangs and undefined behaviour it fails on any outcome a
// run may not have, and on a check whose errors are not the run's.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "check/diagnostic.h"
#include "driver/check_run.h"
#include "driver/run.h"
#include "records/clock/clock.h"
#include "records/ends/run_end.h"
#include "support/report_errors.h"

namespace {

using takeoff::driver::MemoryRun;

[[noreturn]] void fail(const char* why, const MemoryRun& run) {
  std::fprintf(stderr, "deck_fuzzer: %s (status %d, message \"%s\")\n", why, run.outcome.status,
               run.outcome.message.c_str());
  std::abort();
}

bool endsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

MemoryRun runOnce(const std::string& deck) {
  takeoff::records::FixedClock clock(takeoff::records::formatDate(5, 3, 26),
                                     takeoff::records::formatTime(14, 7, 31));
  return takeoff::driver::runDeckInMemory(deck, clock);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string deck(reinterpret_cast<const char*>(data), size);
  const MemoryRun run = runOnce(deck);

  // A deck in memory can only end the run normally, at an end of file the
  // run has no branch for, or at a malformed number; each failure names the
  // deck's channel.
  const int status = run.outcome.status;
  using takeoff::records::Failure;
  if (status == 0) {
    if (!run.outcome.message.empty()) fail("a message without a failure", run);
  } else if (status == static_cast<int>(Failure::EndOfFile) ||
             status == static_cast<int>(Failure::InputConversion)) {
    if (run.outcome.message !=
        takeoff::records::failureMessage(static_cast<Failure>(status), 4, "deck"))
      fail("a failure diagnostic that does not name the deck", run);
  } else {
    fail("an exit status a deck cannot cause", run);
  }

  // Every record of the quantities report ends in CR and the file in one LF;
  // every listing record ends in CR LF.
  if (!run.qty.empty() && !endsWith(run.qty, "\r\n")) fail("a quantities report cut short", run);
  if (!run.table.empty() && !endsWith(run.table, "\r\n")) fail("a listing cut short", run);

  // The console receives nothing but one capacity error, which ends the run
  // before the listing.
  if (!run.console.empty()) {
    if (run.console != "0ERROR 19, TOO MANY BARS; BREAK INTO TWO RUNS.\r\n" &&
        run.console != "0ERROR 20, TOO MANY STORE BARS; USE TWO RUNS.\r\n")
      fail("unexpected console output", run);
    if (status != 0 || !run.table.empty()) fail("a run that went on after a capacity error", run);
  }

  // The check lists the run's errors, in order, and fails where the run
  // fails; its warnings and its own errors aside.
  takeoff::check::DiagnosticWriter writer(takeoff::check::Format::Json, false);
  std::vector<takeoff::check::Diagnostic> found;
  writer.keep(&found);
  const takeoff::driver::DeckChecked checked = takeoff::driver::checkDeck("deck", deck, {}, writer);
  std::vector<std::string> listed;
  for (const auto& d : found)
    if (d.severity == takeoff::check::Severity::Error &&
        d.message.rfind("input conversion error", 0) != 0)
      listed.push_back(d.message);
  // (A card holding CR FF makes the report's records ambiguous.)
  if (deck.find("\r\f") == std::string::npos &&
      listed != takeoff::testing::reportErrors(run.qty, run.console))
    fail("the check's errors are not the report's", run);
  if (checked.status != status) fail("the check ends otherwise than the run", run);

  // Nothing depends on anything but the deck: a second run is the same.
  const MemoryRun again = runOnce(deck);
  if (again.outcome.status != status || again.outcome.message != run.outcome.message ||
      again.qty != run.qty || again.table != run.table || again.console != run.console)
    fail("two runs on the same deck differ", run);
  return 0;
}
