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
#include <new>
#include <string_view>
#include <vector>

#include "deck/first_pass.h"
#include "driver/batch.h"
#include "driver/check_run.h"
#include "driver/compare_run.h"
#include "driver/file_roles.h"
#include "driver/import_run.h"
#include "driver/options.h"
#include "driver/run.h"
#include "driver/side_outputs.h"
#include "records/base/text.h"
#include "records/ends/interrupt.h"
#include "records/ends/run_end.h"
#include "records/files/copy_sink.h"
#include "records/files/file_identity.h"
#include "records/files/replace_file.h"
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
namespace channel = records::channel;

constexpr FormatList kDeckPrompt("(' ENTER INPUT FILE NAME                : ', $)");
constexpr FormatList kQtyPrompt("(' ENTER OUTPUT FILE NAME FOR QUANTITIES: ', $)");
constexpr FormatList kTablePrompt("(' ENTER OUTPUT FILE NAME FOR BAR TABLES: ', $)");
constexpr std::string_view kExists1 = "OUTPUT FILE ALREADY EXISTS. ";
constexpr std::string_view kExists2 = " DO YOU WISH TO DELETE IT [DEFAULT IS N]? (Y/N) ";

// The console of the dialogue: standard input and output, shared by channel
// 1 and the overwrite question so that piped answers are taken in order.
struct Console {
  OutputChannel out;
  LineReader in;
  explicit Console(records::WriteOrder& order)
      : out(channel::kConsole, "stdout", Carriage::Plain,
            std::make_unique<records::FdSink>(1, false, false), OutputChannel::kDefaultFlushAt,
            &order),
        in(channel::kConsole, "stdin", std::make_unique<records::FdSource>(0, false)) {
    in.tie(&out);
  }
};

std::string_view unitRole(int unit) {
  if (unit == channel::kDeck) return "the takeoff deck";
  return unit == channel::kQuantities ? "the quantities report" : "the bar table listing";
}

// The deck that is an output beside the reports, or a report that is the
// deck, the other report or such an output, is refused before the overwrite
// question and before any file is touched. A report's file exists by then
// even when both reports were given one new name, as the quantities report
// was made at its open.
// Returns the file in its role, for `taken`; `file` is what the deck's open
// found of it, where it has been opened.
Role refuseSecondRole(int unit, const std::string& name, const std::vector<Role>& taken,
                      const records::FileIdentity* file = nullptr) {
  Role role = file != nullptr ? Role{unitRole(unit), name, *file} : roleOf(unitRole(unit), name);
  refuseSecondRole(
      role, [&] { return records::failureMessage(Failure::CannotOverwrite, unit, name); }, taken);
  return role;
}

// The command-line arguments not yet taken for a blank name.
struct Arguments {
  std::vector<std::string> names;
  std::size_t next = 0;
};

// A blank name: the next unused argument, else the question at the console
// device, asked again while the answer is blank.
std::string obtainName(int unit, Arguments& args, Console& console) {
  if (args.next < args.names.size()) {
    std::string name(records::trimmed(args.names[args.next++]));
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
  // A typed name is the whole answer, up to the system's limit: a longer
  // name is the system's to refuse (status 43), as any name too long.
  std::string line;
  for (;;) {
    out->emit(question, true);
    if (!in->readLine(line)) throw RunEnd::failure(Failure::EndOfFile, unit, "");
    std::string name(records::trimmed(line));
    if (!name.empty()) return name;
  }
}

// Reads a file name at a prompt; false at the end of input.
template <const FormatList& Prompt>
bool askName(Console& console, std::string& name) {
  records::write<Prompt>(console.out);
  std::string line;  // the whole answer, as at the question above
  if (!console.in.readLine(line)) return false;
  name = records::trimmed(line);
  return true;
}

// `copy`, where given, receives every byte the report's file receives. The
// report joins `taken` once open.
std::unique_ptr<OutputChannel> openReport(int unit, const std::string& typed, Carriage carriage,
                                          Arguments& args, Console& console,
                                          records::HeldBytes* copy, records::WriteOrder& order,
                                          std::vector<Role>& taken,
                                          std::vector<records::HeldFile>& held) {
  // A blank name is tested for existence as it is, and so is never asked
  // about: the name it stands for is obtained first.
  const std::string name = typed.empty() ? obtainName(unit, args, console) : typed;
  Role role = refuseSecondRole(unit, name, taken);
  // A file another run writes is refused before anything is asked.
  records::HeldFile hold;
  if (role.file.exists && role.file.regular &&
      hold.hold(name, true) == records::HeldFile::Result::InUse)
    records::refuseInUse(unit, name);
  OpenStatus status = OpenStatus::New;
  // What the role's look-up found is the existence test; a blank answer
  // is tested as it is, and no file has an empty name.
  if (!typed.empty() && role.file.exists) {
    records::consoleLine(console.out, {kExists1, kExists2});
    char answer = ' ';
    console.in.readOrFail(&answer, 1);
    if (answer != 'Y' && answer != 'y') {
      records::consoleLine(console.out, {"EXITING PROGRAM"});
      throw RunEnd::stop();
    }
    status = OpenStatus::Old;
  }
  std::unique_ptr<records::ByteSink> sink =
      records::openForWriting(unit, name, status, !role.file.exists || role.file.regular);
  if (copy != nullptr) sink = std::make_unique<records::HeldCopySink>(std::move(sink), *copy);
  // A report made by its open is known by its device and inode from now on,
  // and held: of two runs that made it at once, one goes on.
  if (!role.file.exists) {
    role.file = records::identify(name);
    if (role.file.regular && hold.hold(name, true) == records::HeldFile::Result::InUse)
      records::refuseInUse(unit, name);
  }
  held.push_back(std::move(hold));
  taken.push_back(std::move(role));
  return std::make_unique<OutputChannel>(unit, name, carriage, std::move(sink), kReportFlushAt,
                                         &order);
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

// Signals as a run takes them: a closed pipe and a file-size limit are
// failed writes (status 38), SIGHUP, SIGINT and SIGTERM stop the run between cards.
void takeSignals() {
  std::signal(SIGPIPE, SIG_IGN);
  records::catchInterrupts();
}

// The end of the process for the run's outcome: its diagnostic, then its
// exit status, or the signal that stopped the run (also one that came
// after the deck's last read, when the run had no failure to show).
int endProcess(const Outcome& outcome) {
  const std::string_view diagnostic = outcome.diagnostic();
  if (!diagnostic.empty())
    std::fprintf(stderr, "takeoff: %.*s\n", static_cast<int>(diagnostic.size()), diagnostic.data());
  int sig = outcome.signal;
  if (sig == 0 && outcome.status == 0) sig = records::interruptedBy();
  if (sig != 0) records::endBySignal(sig);
  return outcome.status;
}

// The dialogue run: the three questions, the two passes, the end of the run,
// then the outputs beside the reports.
int dialogueRun(const Options& options, SideOutputs& outputs, std::vector<Role> taken) {
  Arguments args;
  args.names = options.names;
  takeSignals();
  records::WriteOrder order;
  Console console(order);
  std::unique_ptr<LineReader> deck;
  std::unique_ptr<OutputChannel> qty;
  std::unique_ptr<OutputChannel> table;
  const bool copies = outputs.needsReportBytes();
  records::HeldBytes qtyBytes;
  records::HeldBytes tableBytes;
  reports::ListingPages tablePages;
  std::vector<records::HeldFile> held;  // the reports, for the run
  records::Channels ch{&console.out, nullptr, nullptr, nullptr};
  records::SystemClock clock;
  const auto open = [&](RunPlan& plan) {
    plan = {consumersOf(outputs), copies ? &tablePages : nullptr};
    std::string name;
    if (!askName<kDeckPrompt>(console, name)) return false;
    const std::string deckName = name.empty() ? obtainName(channel::kDeck, args, console) : name;
    records::FileIdentity deckFile;
    bool inUse = false;
    deck = std::make_unique<LineReader>(
        channel::kDeck, deckName,
        records::openForReading(channel::kDeck, deckName, &deckFile, &inUse));
    taken.push_back(refuseSecondRole(channel::kDeck, deckName, taken, &deckFile));
    if (inUse) records::refuseInUse(channel::kDeck, deckName);
    if (!askName<kQtyPrompt>(console, name)) return false;
    qty = openReport(channel::kQuantities, name, Carriage::PrinterControl, args, console,
                     copies ? &qtyBytes : nullptr, order, taken, held);
    ch.qty = qty.get();
    if (!askName<kTablePrompt>(console, name)) return false;
    table = openReport(channel::kTable, name, Carriage::Plain, args, console,
                       copies ? &tableBytes : nullptr, order, taken, held);
    ch.table = table.get();
    ch.deck = deck.get();
    return true;
  };
  const Outcome outcome = runToEnd(ch, open, clock, [&](Outcome& o) {
    finishSideOutputs(outputs, {deck->name(), &qtyBytes, &tableBytes, tablePages}, o);
  });
  // Before a signal ends the process: what was not put in place goes with
  // its temporary file.
  outputs.list.clear();
  return endProcess(outcome);
}

// A run for the outputs beside the reports only: no dialogue, the first
// name is the deck, and the reports are made in memory (or not kept).
int outputsOnlyRun(const Options& options, SideOutputs& outputs, const std::vector<Role>& taken) {
  takeSignals();
  auto sink = [&](records::HeldBytes& copy) -> std::unique_ptr<records::ByteSink> {
    if (outputs.needsReportBytes())
      return std::make_unique<records::HeldCopySink>(std::make_unique<records::DiscardSink>(),
                                                     copy);
    return std::make_unique<records::DiscardSink>();
  };
  records::HeldBytes qtyBytes;
  records::HeldBytes tableBytes;
  reports::ListingPages tablePages;
  records::WriteOrder order;
  OutputChannel console(channel::kConsole, "stdout", Carriage::Plain,
                        std::make_unique<records::FdSink>(1, false, false),
                        OutputChannel::kDefaultFlushAt, &order);
  OutputChannel qty(channel::kQuantities, "", Carriage::PrinterControl, sink(qtyBytes),
                    kReportFlushAt, &order);
  OutputChannel table(channel::kTable, "", Carriage::Plain, sink(tableBytes), kReportFlushAt,
                      &order);
  std::unique_ptr<LineReader> deck;
  records::Channels ch{&console, &qty, &table, nullptr};
  records::SystemClock clock;
  const auto open = [&](RunPlan& plan) {
    plan = {consumersOf(outputs), outputs.needsReportBytes() ? &tablePages : nullptr};
    const std::string& deckName = options.names.front();
    records::FileIdentity deckFile;
    bool inUse = false;
    deck = std::make_unique<LineReader>(
        channel::kDeck, deckName,
        records::openForReading(channel::kDeck, deckName, &deckFile, &inUse));
    refuseSecondRole(channel::kDeck, deckName, taken, &deckFile);
    if (inUse) records::refuseInUse(channel::kDeck, deckName);
    ch.deck = deck.get();
    return true;
  };
  const Outcome outcome = runToEnd(ch, open, clock, [&](Outcome& o) {
    finishSideOutputs(outputs, {deck->name(), &qtyBytes, &tableBytes, tablePages}, o);
  });
  outputs.list.clear();
  return endProcess(outcome);
}

int commandLineRun(int argc, char** argv) {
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
  if (options.lsp) {
    const std::string why = becomeLanguageServer(argv);
    std::fprintf(stderr, "takeoff: %s\n", why.c_str());
    return 2;
  }
  if (!canMake(options)) {
    int status = 2;
    const std::string why = becomeSiblingFor(options, argv, status);
    std::fprintf(stderr, "takeoff: %s\n", why.c_str());
    return status;
  }
  if (options.compare) return compareRun(options, revisionPdf);
  if (!options.importTable.empty()) return importRun(options, workbookTables);
  if (options.batch) return batchRun(options);
  SideOutputs outputs;
  std::vector<Role> taken;
  try {
    taken = outputRoles(options);
    outputs = makeSideOutputs(options);
  } catch (const RunEnd& end) {
    // Two outputs are one file, or an output's file cannot be made: nothing
    // has been asked or written.
    std::fprintf(stderr, "takeoff: %s\n", end.message.c_str());
    return end.status;
  }
  if (options.noReports) return outputsOnlyRun(options, outputs, taken);
  return dialogueRun(options, outputs, std::move(taken));
}

}  // namespace

int mainEntry(int argc, char** argv) {
  records::ensureStandardDescriptors();
  try {
    return commandLineRun(argc, argv);
  } catch (const std::bad_alloc&) {
    // Out of memory before a run was under way (or after it): no channel to
    // close, the one line and the status.
    return endProcess(RunEnd::outOfMemory());
  }
}

}  // namespace takeoff::driver
