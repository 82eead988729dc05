#include "driver/compare_run.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <new>

#include "deck/first_pass.h"
#include "records/clock/clock.h"
#include "records/ends/run_end.h"
#include "records/files/channels.h"
#include "records/files/files.h"
#include "records/files/write_all.h"
#include "records/text/field_reader.h"

namespace takeoff::driver {

using records::Failure;
using records::RunEnd;

DeckTables takeOffTables(const std::string& name) {
  std::unique_ptr<records::ByteSource> source;
  try {
    source = records::openForReading(records::channel::kDeck, name);
  } catch (const RunEnd& end) {
    return {{}, end.status, end.message};
  }
  return takeOffTables(name, std::move(source));
}

DeckTables takeOffTables(const std::string& name, std::unique_ptr<records::ByteSource> source) {
  DeckTables out;
  try {
    records::LineReader reader(4, name, std::move(source));
    spreadsheet::TablesKept kept;
    reports::EventFanOut events;
    events.add(kept);
    // The problems' date and time are not compared: a fixed clock stands in.
    records::FixedClock clock(records::formatDate(1, 1, 2000), records::formatTime(0, 0, 0));
    const std::unique_ptr<deck::FirstPassState> state(new deck::FirstPassState);
    try {
      deck::firstPass(reader, clock, events, *state);
    } catch (const records::ConversionError&) {
      throw RunEnd::failure(Failure::InputConversion, 4, name);
    }
    out.tables = kept.take();
  } catch (const RunEnd& end) {
    out.status = end.status;
    out.message = end.message;
  } catch (const std::bad_alloc&) {
    out.status = static_cast<int>(Failure::OutOfMemory);
    out.message = std::string(records::kOutOfMemoryMessage);
  }
  return out;
}

int compareRun(const Options& options) {
  // A closed pipe on standard output is a failed write, not a signal.
  std::signal(SIGPIPE, SIG_IGN);
  DeckTables decks[2];
  for (int k = 0; k < 2; ++k) {
    decks[k] = takeOffTables(options.names[static_cast<std::size_t>(k)]);
    if (decks[k].status != 0) {
      std::fprintf(stderr, "takeoff: %s\n", decks[k].message.c_str());
      return decks[k].status;
    }
  }
  const std::vector<spreadsheet::Change> changes =
      spreadsheet::compareTakeoffs(decks[0].tables, decks[1].tables);
  bool differ = false;
  for (const spreadsheet::Change& c : changes) differ = differ || !c.fields.empty();
  std::string text;
  switch (options.format) {
    case CheckFormat::Text:
      text = spreadsheet::revisionText(changes);
      break;
    case CheckFormat::Json:
      text = spreadsheet::revisionJsonLines(changes);
      break;
    case CheckFormat::Csv:
      text = spreadsheet::revisionCsv(changes);
      break;
  }
  if (records::writeAll(STDOUT_FILENO, text.data(), text.size()) != 0) {
    const RunEnd end = RunEnd::failure(Failure::WriteError, 1, "stdout");
    std::fprintf(stderr, "takeoff: %s\n", end.message.c_str());
    return end.status;
  }
  return differ ? 1 : 0;
}

}  // namespace takeoff::driver
