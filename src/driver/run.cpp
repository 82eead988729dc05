#include "driver/run.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "deck/first_pass.h"
#include "driver/options.h"
#include "driver/side_outputs.h"
#include "records/ends/run_end.h"
#include "records/files/copy_sink.h"
#include "records/text/field_reader.h"
#include "reports/console_errors.h"
#include "reports/listing.h"
#include "reports/quantities.h"

namespace takeoff::driver {

namespace {

using records::Carriage;
using records::Failure;
using records::LineReader;
using records::OutputChannel;
using records::RunEnd;

}  // namespace

void closeAll(std::initializer_list<OutputChannel*> channels, Outcome& outcome) {
  for (OutputChannel* ch : channels) {
    if (ch == nullptr) continue;
    try {
      ch->close();
    } catch (const RunEnd& end) {
      if (outcome.message.empty()) outcome = {end.status, end.message};
    }
  }
}

void runPasses(records::Channels& ch, records::Clock& clock,
               const std::vector<reports::PassEvents*>& consumers) {
  // The reports first, so that a failed report write is met before any
  // other consumer acts on the event; then what the listing keeps; then the
  // outputs beside the reports.
  reports::QuantitiesReport quantities(*ch.qty);
  reports::ConsoleErrors console(*ch.console);
  reports::ListingBook book;
  reports::EventFanOut events;
  events.add(quantities);
  events.add(console);
  events.add(book);
  for (reports::PassEvents* c : consumers) events.add(*c);
  // Made without clearing its tables (see deck/state.h).
  const std::unique_ptr<deck::FirstPassState> state(new deck::FirstPassState);
  // A report writes behind the run: a write that failed before the run
  // reached an end of its own is the end, and a failure of the quantities
  // report is met before the listing starts.
  auto settleReports = [&] {
    ch.qty->settle();
    ch.table->settle();
  };
  try {
    deck::firstPass(*ch.deck, clock, events, *state);
    ch.qty->settle();
    ch.deck->rewind();
    if (!book.anyClean()) return;
    reports::secondPass(*ch.deck, *ch.table, book);
  } catch (const records::ConversionError&) {
    settleReports();
    throw RunEnd::failure(Failure::InputConversion, ch.deck->unit(), ch.deck->name());
  } catch (const RunEnd&) {
    settleReports();
    throw;
  }
}

MemoryRun runDeckInMemory(std::string deck, records::Clock& clock,
                          const std::vector<reports::PassEvents*>& consumers) {
  auto qtySink = std::make_unique<records::MemorySink>();
  auto tableSink = std::make_unique<records::MemorySink>();
  auto consoleSink = std::make_unique<records::MemorySink>();
  records::MemorySink* qtyBytes = qtySink.get();
  records::MemorySink* tableBytes = tableSink.get();
  records::MemorySink* consoleBytes = consoleSink.get();
  OutputChannel qty(2, "qty", Carriage::PrinterControl, std::move(qtySink));
  OutputChannel table(3, "table", Carriage::Plain, std::move(tableSink));
  OutputChannel console(1, "console", Carriage::Plain, std::move(consoleSink));
  LineReader reader(4, "deck", std::make_unique<records::MemorySource>(std::move(deck)));
  records::Channels ch{&console, &qty, &table, &reader};
  MemoryRun run;
  try {
    runPasses(ch, clock, consumers);
  } catch (const RunEnd& end) {
    run.outcome = {end.status, end.message};
  }
  closeAll({&qty, &table, &console}, run.outcome);
  run.qty = qtyBytes->bytes;
  run.table = tableBytes->bytes;
  run.console = consoleBytes->bytes;
  return run;
}

}  // namespace takeoff::driver
