/*
 * Takes off two decks, compares their tables and writes the changes to standard output, with
 * revision pages in a PDF when one is named. Failures while a deck is read travel as a status and
 * message in its tables, not as exceptions, and the run stops at the first. The PDF is put in
 * place before the text is written, so a run whose PDF fails prints no changes.
 */
#include "driver/compare_run.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <memory>
#include <new>

#include "deck/first_pass.h"
#include "driver/file_roles.h"
#include "records/clock/clock.h"
#include "records/ends/interrupt.h"
#include "records/ends/run_end.h"
#include "records/files/channels.h"
#include "records/files/files.h"
#include "records/files/replace_file.h"
#include "records/files/write_all.h"
#include "records/text/field_reader.h"

namespace takeoff::driver {

using records::Failure;
using records::RunEnd;

namespace {

// The bar behind each weight added, by its card's line.
class BarsKept : public reports::Consumer<BarsKept> {
 public:
  // The map is the caller's and is filled as the pass goes, so it must outlive this consumer.
  explicit BarsKept(std::map<std::int64_t, bars::BarRecord>& bars) : bars_(bars) {}
  void weightAdded(const reports::WeightAdded& e) override {
    // A weight without a bar leaves no entry, and a second weight from the same card line replaces
    // the first one's bar.
    if (e.bar != nullptr) bars_.insert_or_assign(e.card.line, *e.bar);
  }

 private:
  std::map<std::int64_t, bars::BarRecord>& bars_;
};

}  // namespace

DeckTables takeOffTables(const std::string& name, bool keepBars) {
  std::unique_ptr<records::ByteSource> source;
  try {
    source = records::openForReading(records::channel::kDeck, name);
  } catch (const RunEnd& end) {
    // A deck that cannot be opened comes back like one that fails while being read, with empty
    // tables and a status.
    DeckTables out;
    out.status = end.status;
    out.message = end.message;
    return out;
  }
  return takeOffTables(name, std::move(source), keepBars);
}

DeckTables takeOffTables(const std::string& name, std::unique_ptr<records::ByteSource> source,
                         bool keepBars) {
  DeckTables out;
  try {
    records::LineReader reader(4, name, std::move(source));
    spreadsheet::TablesKept kept;
    BarsKept bars(out.bars);
    reports::EventFanOut events;
    events.add(kept);
    if (keepBars) events.add(bars);
    // The problems' date and time are not compared: a fixed clock stands in.
    records::FixedClock clock(records::formatDate(1, 1, 2000), records::formatTime(0, 0, 0));
    const std::unique_ptr<deck::FirstPassState> state(new deck::FirstPassState);
    try {
      deck::firstPass(reader, clock, events, *state);
    } catch (const records::ConversionError&) {
      // Thrown from inside the inner handler, this lands in the outer one below, which fills in
      // the status and message for both kinds of failure.
      throw RunEnd::failure(Failure::InputConversion, 4, name);
    }
    // Taken only once the pass has ended well, so a failed deck has empty tables. Its bars go
    // straight into `out` and may be there in part, so the status must be looked at first.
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

// Needs two names in `options.names`, the old deck first, and a `pdf` function whenever a PDF is
// named, as it is called without a test.
int compareRun(const Options& options, RevisionPdf pdf) {
  // A closed pipe on standard output is a failed write, not a signal.
  std::signal(SIGPIPE, SIG_IGN);
  const std::string& pdfName = options.outputs[outputNamed("pdf")];
  // The PDF's temporary file is made first, as a takeoff makes its outputs':
  // a name that cannot be made, or one of the decks, ends the run before
  // either deck is read.
  std::unique_ptr<records::ReplacementFile> file;
  if (!pdfName.empty()) {
    try {
      const std::vector<Role> taken = outputRoles(options);
      for (int k = 0; k < 2; ++k) {
        const std::string& deck = options.names[static_cast<std::size_t>(k)];
        refuseSecondRole(
            roleOf(k == 0 ? "the old deck" : "the new deck", deck),
            [&] {
              return records::failureMessage(Failure::CannotOverwrite, records::channel::kDeck,
                                             deck);
            },
            taken);
      }
      // A signal stops the run between two cards, and no PDF is left.
      records::catchInterrupts();
      file = std::make_unique<records::ReplacementFile>(pdfName, "PDF");
    } catch (const RunEnd& end) {
      std::fprintf(stderr, "takeoff: %s\n", end.message.c_str());
      return end.status;
    }
  }
  DeckTables decks[2];
  for (int k = 0; k < 2; ++k) {
    // The bars are wanted only for drawing the revision pages, so without a PDF they are not kept.
    decks[k] = takeOffTables(options.names[static_cast<std::size_t>(k)], file != nullptr);
    // Looked at before the deck's status, so an interrupted run ends by its signal and not with a
    // read failure. The file is dropped first because ending by a signal would not run its
    // destructor.
    if (const int sig = records::interruptedBy(); sig != 0 && file != nullptr) {
      file.reset();
      records::endBySignal(sig);
    }
    if (decks[k].status != 0) {
      std::fprintf(stderr, "takeoff: %s\n", decks[k].message.c_str());
      return decks[k].status;
    }
  }
  const std::vector<spreadsheet::Change> changes =
      spreadsheet::compareTakeoffs(decks[0].tables, decks[1].tables);
  bool differ = false;
  // A change with no fields is still passed to the output but does not count as a difference, so a
  // list holding only such changes returns 0.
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
  if (file != nullptr) {
    try {
      // The revision holds references only; the names, changes and bars all live in this call
      // until the pages are drawn.
      const std::string bytes =
          pdf({options.names[0], options.names[1], changes, decks[0].bars, decks[1].bars}, options);
      // Empty bytes mean the pages could not be drawn. Throwing here keeps an empty PDF from being
      // committed and takes the same way out as a failed write.
      if (bytes.empty()) throw RunEnd::failure(Failure::WriteError, "PDF", file->name(), EIO);
      file->write(bytes);
      records::ReplacementFile* files[] = {file.get()};
      records::commitAll(files);
    } catch (const RunEnd& end) {
      // A signal can also arrive as a run end while the file is written or committed, and is
      // handled as between the decks: file dropped, then the signal.
      if (end.signal != 0) {
        file.reset();
        records::endBySignal(end.signal);
      }
      std::fprintf(stderr, "takeoff: %s\n", std::string(end.diagnostic()).c_str());
      return end.status;
    } catch (const std::bad_alloc&) {
      std::fprintf(stderr, "takeoff: %s\n", records::kOutOfMemoryMessage.data());
      return static_cast<int>(Failure::OutOfMemory);
    }
  }
  // By now the PDF is in place, and it stays there even if this write fails.
  if (records::writeAll(STDOUT_FILENO, text.data(), text.size()) != 0) {
    const RunEnd end = RunEnd::failure(Failure::WriteError, 1, "stdout");
    std::fprintf(stderr, "takeoff: %s\n", end.message.c_str());
    return end.status;
  }
  return differ ? 1 : 0;
}

}  // namespace takeoff::driver
