#include "driver/run.h"

#include <memory>
#include <new>

#include "deck/first_pass.h"
#include "records/files/copy_sink.h"
#include "records/text/field_reader.h"
#include "reports/console_errors.h"
#include "reports/listing.h"
#include "reports/quantities.h"
#include "reports/report_fan_out.h"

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
      if (!outcome.failedWrite()) outcome = end;
    } catch (const std::bad_alloc&) {
      if (!outcome.failedWrite()) outcome = RunEnd::outOfMemory();
    }
  }
}

void runPasses(records::Channels& ch, records::Clock& clock,
               const std::vector<reports::PassEvents*>& consumers,
               reports::ListingPages* tablePages) {
  // The reports first, then what the listing keeps, then the outputs
  // beside the reports. A failed report write is met, by the channels'
  // write order, before the console's line and before any later output
  // reaches a file.
  reports::QuantitiesReport quantities(*ch.qty);
  reports::ConsoleErrors console(*ch.console);
  reports::ListingBook book;
  reports::ReportFanOut events(quantities, console, book);
  for (reports::PassEvents* c : consumers) events.add(*c);
  // Made without clearing its tables (see deck/state.h).
  const std::unique_ptr<deck::FirstPassState> state(new deck::FirstPassState);
  try {
    deck::firstPass(*ch.deck, clock, events, *state);
    // The quantities report is finished: its last bytes and its close are
    // handed over, and waited for and checked before the listing's file is
    // touched (the channels' write order) or the run ends, so that a
    // failure of it leaves the listing's file as it was, and an end of the
    // run during the second pass leaves the report whole.
    ch.qty->finish();
    ch.deck->rewind();
    if (!book.anyClean()) return;
    reports::secondPass(*ch.deck, *ch.table, book, tablePages);
  } catch (const records::ConversionError&) {
    throw RunEnd::failure(Failure::InputConversion, ch.deck->unit(), ch.deck->name());
  }
}

Outcome runToEnd(records::Channels& ch, const std::function<bool(RunPlan&)>& open,
                 records::Clock& clock, const std::function<void(Outcome&)>& handOn) {
  Outcome outcome;
  bool passesRun = false;
  try {
    RunPlan plan;
    if (open(plan)) {
      passesRun = true;
      runPasses(ch, clock, plan.consumers, plan.tablePages);
    }
  } catch (const RunEnd& end) {
    outcome = end;
  } catch (const std::bad_alloc&) {
    outcome = RunEnd::outOfMemory();
  }
  closeAll({ch.qty, ch.table, ch.console}, outcome);
  if (passesRun && handOn) handOn(outcome);
  return outcome;
}

Outcome runDeck(std::unique_ptr<records::ByteSource> deck, RunSinks sinks, records::Clock& clock,
                const std::vector<reports::PassEvents*>& consumers) {
  records::WriteOrder order;
  OutputChannel console(records::channel::kConsole, "console", Carriage::Plain,
                        std::move(sinks.console), OutputChannel::kDefaultFlushAt, &order);
  OutputChannel qty(records::channel::kQuantities, "qty", Carriage::PrinterControl,
                    std::move(sinks.qty), sinks.reportFlushAt, &order);
  OutputChannel table(records::channel::kTable, "table", Carriage::Plain, std::move(sinks.table),
                      sinks.reportFlushAt, &order);
  LineReader reader(records::channel::kDeck, sinks.deckName, std::move(deck));
  records::Channels ch{&console, &qty, &table, &reader};
  return runToEnd(
      ch,
      [&](RunPlan& plan) {
        plan = {consumers, sinks.tablePages};
        return true;
      },
      clock);
}

MemoryRun runDeckInMemory(std::string deck, records::Clock& clock,
                          const std::vector<reports::PassEvents*>& consumers,
                          std::string deckName) {
  MemoryRun run;
  auto keep = [](std::string& bytes) {
    return std::make_unique<records::CopySink>(std::make_unique<records::DiscardSink>(), bytes);
  };
  RunSinks sinks;
  sinks.console = keep(run.console);
  sinks.qty = keep(run.qty);
  sinks.table = keep(run.table);
  sinks.tablePages = &run.tablePages;
  sinks.deckName = std::move(deckName);
  run.outcome = runDeck(std::make_unique<records::MemorySource>(std::move(deck)), std::move(sinks),
                        clock, consumers);
  return run;
}

}  // namespace takeoff::driver
