// The process entry: the command line, the console dialogue, the opening of
// the deck and both reports, the run and its exit status, and the outputs
// beside the reports.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "deck/first_pass.h"
#include "driver/check_run.h"
#include "driver/options.h"
#include "driver/run.h"
#include "driver/side_outputs.h"
#include "records/ends/run_end.h"
#include "records/files/copy_sink.h"
#include "records/text/field_reader.h"
#include "records/text/record_writer.h"
#include "reports/listing.h"

namespace takeoff::driver {

namespace {

using records::Carriage;
using records::Failure;
using records::FormatList;
using records::LineReader;
using records::OpenStatus;
using records::OutputChannel;
using records::RunEnd;

constexpr FormatList kDeckPrompt("(' ENTER INPUT FILE NAME                : ', $)");
constexpr FormatList kQtyPrompt("(' ENTER OUTPUT FILE NAME FOR QUANTITIES: ', $)");
constexpr FormatList kTablePrompt("(' ENTER OUTPUT FILE NAME FOR BAR TABLES: ', $)");
constexpr std::string_view kExists1 = "OUTPUT FILE ALREADY EXISTS. ";
constexpr std::string_view kExists2 = " DO YOU WISH TO DELETE IT [DEFAULT IS N]? (Y/N) ";
constexpr std::size_t kNameWidth = 36;  // file names are read with (A36)
// A report reaches its file a mebibyte at a time: with fewer, larger writes
// the system spends markedly less time per byte.
constexpr std::size_t kReportFlushAt = std::size_t{1} << 20;

// The console of the dialogue: standard input and output, shared by channel
// 1 and the overwrite question so that piped answers are taken in order.
struct Console {
  OutputChannel out;
  LineReader in;
  Console()
      : out(1, "stdout", Carriage::Plain, std::make_unique<records::FdSink>(1, false, false)),
        in(1, "stdin", std::make_unique<records::FdSource>(0, false)) {
    in.tie(&out);
  }
};

// The command-line arguments not yet taken for a blank name.
struct Arguments {
  std::vector<std::string> names;
  std::size_t next = 0;
};

// A blank name: the next unused argument, else the question at the console
// device, asked again while the answer is blank.
std::string obtainName(int unit, Arguments& args, Console& console) {
  if (args.next < args.names.size()) {
    std::string name = records::trimBlanks(args.names[args.next++]);
    if (!name.empty()) return name;
  }
  const int tty = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
  std::unique_ptr<OutputChannel> ttyOut;
  std::unique_ptr<LineReader> ttyIn;
  OutputChannel* out = &console.out;
  LineReader* in = &console.in;
  if (tty >= 0) {
    ttyOut = std::make_unique<OutputChannel>(unit, "/dev/tty", Carriage::Plain,
                                             std::make_unique<records::FdSink>(tty, true, false));
    ttyIn = std::make_unique<LineReader>(unit, "", std::make_unique<records::FdSource>(tty, false));
    ttyIn->tie(ttyOut.get());
    out = ttyOut.get();
    in = ttyIn.get();
  }
  const std::string question =
      "File name missing or blank - please enter file name\r\nUNIT " + std::to_string(unit) + "? ";
  std::string line(4096, ' ');
  for (;;) {
    out->emit(question, true);
    if (!in->read(line.data(), line.size())) throw RunEnd::failure(Failure::EndOfFile, unit, "");
    std::string name = records::trimBlanks(line);
    if (!name.empty()) return name;
  }
}

// Reads a file name at a prompt; false at the end of input.
template <const FormatList& Prompt>
bool askName(Console& console, std::string& name) {
  records::write<Prompt>(console.out);
  char cells[kNameWidth];
  if (!console.in.read(cells, kNameWidth)) return false;
  name = records::trimBlanks(std::string_view(cells, kNameWidth));
  return true;
}

// `copy`, where given, receives every byte the report's file receives.
std::unique_ptr<OutputChannel> openReport(int unit, const std::string& typed, Carriage carriage,
                                          Arguments& args, Console& console, std::string* copy) {
  OpenStatus status = OpenStatus::New;
  if (records::fileExists(typed)) {
    records::consoleLine(console.out, {kExists1, kExists2});
    char answer = ' ';
    console.in.readOrFail(&answer, 1);
    if (answer != 'Y' && answer != 'y') {
      records::consoleLine(console.out, {"EXITING PROGRAM"});
      throw RunEnd::stop();
    }
    status = OpenStatus::Old;
  }
  const std::string name = typed.empty() ? obtainName(unit, args, console) : typed;
  std::unique_ptr<records::ByteSink> sink = records::openForWriting(unit, name, status);
  if (copy != nullptr) sink = std::make_unique<records::CopySink>(std::move(sink), *copy);
  return std::make_unique<OutputChannel>(unit, name, carriage, std::move(sink), kReportFlushAt);
}

Outcome outcomeOf(const RunEnd& end) { return {end.status, end.message}; }

// The outputs beside the reports, once the reports are complete: only after
// a run whose first pass was made and that ended with no failure (ERROR 19
// and 20 included: the outputs hold what the reports hold).
void finishSideOutputs(SideOutputs& outputs, const reports::FinishedRun& run, Outcome& outcome) {
  if (outcome.status != 0) return;
  try {
    for (const auto& o : outputs.list) o->finish(run);
  } catch (const RunEnd& end) {
    outcome = outcomeOf(end);
  }
}

// Standard output of --help and --version, checked as a write like any
// other: a full disk or a closed pipe is status 1 with its diagnostic.
int writeStandardOutput(std::string_view text) {
  const bool ok = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  const int err = errno;
  if (std::fflush(stdout) == 0 && ok) return 0;
  std::fprintf(stderr, "takeoff: write error: %s\n", std::strerror(ok ? errno : err));
  return 1;
}

// The consumers of the first pass's events besides the reports.
std::vector<reports::PassEvents*> consumersOf(SideOutputs& outputs) {
  std::vector<reports::PassEvents*> consumers;
  for (const auto& o : outputs.list) consumers.push_back(o.get());
  return consumers;
}

// The dialogue run: the three questions, the two passes, the end of the run,
// then the outputs beside the reports.
int dialogueRun(const Options& options, SideOutputs& outputs) {
  Arguments args;
  args.names = options.names;
  // A closed pipe on the console is a failed write (status 38), not a signal.
  std::signal(SIGPIPE, SIG_IGN);
  Console console;
  std::unique_ptr<LineReader> deck;
  std::unique_ptr<OutputChannel> qty;
  std::unique_ptr<OutputChannel> table;
  const bool copies = outputs.needsReportBytes();
  std::string qtyBytes;
  std::string tableBytes;
  bool passesRun = false;
  Outcome outcome;
  try {
    std::string name;
    if (askName<kDeckPrompt>(console, name)) {
      const std::string deckName = name.empty() ? obtainName(4, args, console) : name;
      deck = std::make_unique<LineReader>(4, deckName, records::openForReading(4, deckName));
      if (askName<kQtyPrompt>(console, name)) {
        qty = openReport(2, name, Carriage::PrinterControl, args, console,
                         copies ? &qtyBytes : nullptr);
        if (askName<kTablePrompt>(console, name)) {
          table =
              openReport(3, name, Carriage::Plain, args, console, copies ? &tableBytes : nullptr);
          records::Channels ch{&console.out, qty.get(), table.get(), deck.get()};
          records::SystemClock clock;
          passesRun = true;
          runPasses(ch, clock, consumersOf(outputs));
        }
      }
    }
  } catch (const RunEnd& end) {
    outcome = outcomeOf(end);
  }
  closeAll({qty.get(), table.get(), &console.out}, outcome);
  if (passesRun) finishSideOutputs(outputs, {deck->name(), qtyBytes, tableBytes}, outcome);
  if (!outcome.message.empty()) std::fprintf(stderr, "takeoff: %s\n", outcome.message.c_str());
  return outcome.status;
}

// A run for the outputs beside the reports only: no dialogue, the first
// name is the deck, and the reports are made in memory (or not kept).
int outputsOnlyRun(const Options& options, SideOutputs& outputs) {
  std::signal(SIGPIPE, SIG_IGN);
  auto sink = [&](std::string& copy) -> std::unique_ptr<records::ByteSink> {
    if (outputs.needsReportBytes())
      return std::make_unique<records::CopySink>(std::make_unique<records::DiscardSink>(), copy);
    return std::make_unique<records::DiscardSink>();
  };
  std::string qtyBytes;
  std::string tableBytes;
  OutputChannel console(1, "stdout", Carriage::Plain,
                        std::make_unique<records::FdSink>(1, false, false));
  OutputChannel qty(2, "", Carriage::PrinterControl, sink(qtyBytes), kReportFlushAt);
  OutputChannel table(3, "", Carriage::Plain, sink(tableBytes), kReportFlushAt);
  std::unique_ptr<LineReader> deck;
  Outcome outcome;
  try {
    const std::string& deckName = options.names.front();
    deck = std::make_unique<LineReader>(4, deckName, records::openForReading(4, deckName));
    records::Channels ch{&console, &qty, &table, deck.get()};
    records::SystemClock clock;
    runPasses(ch, clock, consumersOf(outputs));
  } catch (const RunEnd& end) {
    outcome = outcomeOf(end);
  }
  closeAll({&qty, &table, &console}, outcome);
  if (deck != nullptr) finishSideOutputs(outputs, {deck->name(), qtyBytes, tableBytes}, outcome);
  if (!outcome.message.empty()) std::fprintf(stderr, "takeoff: %s\n", outcome.message.c_str());
  return outcome.status;
}

}  // namespace

int mainEntry(int argc, char** argv) {
  const ParsedCommandLine parsed = parseCommandLine(argc, argv);
  if (const auto* usage = std::get_if<UsageError>(&parsed)) {
    std::fprintf(stderr, "takeoff: %s\nTry 'takeoff --help' for more information.\n",
                 usage->message.c_str());
    return 2;
  }
  const Options& options = std::get<Options>(parsed);
  if (options.help) return writeStandardOutput(helpText());
  if (options.version) return writeStandardOutput("takeoff " TAKEOFF_VERSION "\n");
  if (options.check) return checkRun(options);
  if (!canMake(options)) {
    const std::string why = becomeSiblingFor(options, argv);
    std::fprintf(stderr, "takeoff: %s\n", why.c_str());
    return 2;
  }
  SideOutputs outputs;
  try {
    outputs = makeSideOutputs(options);
  } catch (const RunEnd& end) {
    // An output's file cannot be made: nothing has been asked or written.
    std::fprintf(stderr, "takeoff: %s\n", end.message.c_str());
    return end.status;
  }
  if (options.noReports) return outputsOnlyRun(options, outputs);
  return dialogueRun(options, outputs);
}

}  // namespace takeoff::driver
