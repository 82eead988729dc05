// Compiled into each executable with the outputs it has, as the dialogue is:
// a deck's run makes the exports this executable can make.
#include "driver/batch.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string_view>
#include <tuple>
#include <vector>

#include "check/diagnostic.h"
#include "driver/file_roles.h"
#include "driver/run.h"
#include "driver/side_outputs.h"
#include "records/base/text.h"
#include "records/base/threads.h"
#include "records/ends/interrupt.h"
#include "records/ends/run_end.h"
#include "records/files/copy_sink.h"
#include "records/files/file_identity.h"
#include "records/files/paths.h"
#include "records/files/write_all.h"
#include "reports/listing.h"

namespace takeoff::driver {

namespace {

using records::Carriage;
using records::Failure;
using records::LineReader;
using records::OutputChannel;
using records::RunEnd;

// One file a deck's run writes: its final name, and how a diagnostic names
// it (a unit number for the reports, a role for the exports).
struct Output {
  int unit = 0;                // 2 or 3 for the reports, 0 for an export
  std::string_view role;       // "CSV export"; where a unit would stand
  std::string_view what;       // "the quantities report", in a refusal
  std::string leaf;            // the file name in the output folder
  std::string path;            // the output folder and the leaf
  records::FileIdentity file;  // what is there now
};

// A deck of the batch and where it stands.
struct Deck {
  explicit Deck(std::string p) : path(std::move(p)) {}

  std::string path;  // as given, or the folder given and the file in it
  std::string stem;
  std::string folder;  // where its outputs go; empty for the working folder
  std::vector<Output> outputs;
  records::FileIdentity file;

  enum class State { Waiting, Running, Ended } state = State::Waiting;
  DeckSummary summary;
  std::string temporary;  // the hidden folder its outputs are made in
  pid_t pid = 0;
  int slot = -1;
  bool shown = false;
};

std::string failureText(Failure f, const Output& o) {
  if (o.unit != 0) return records::failureMessage(f, o.unit, o.path);
  return RunEnd::failure(f, o.role, o.path, 0).message;
}

void refuse(Deck& d, Failure f, std::string message) {
  d.state = Deck::State::Ended;
  d.summary.status = static_cast<int>(f);
  d.summary.message = std::move(message);
}

// --- the decks and their outputs -------------------------------------------

bool endsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// The .deck files of a folder, by name; hidden files left out, as a shell's
// `FOLDER/*.deck` leaves them.
std::vector<std::string> decksIn(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (const dirent* e = ::readdir(dir)) {
    const std::string_view name = e->d_name;
    if (name.empty() || name[0] == '.' || !endsWith(name, ".deck")) continue;
    const std::string path = records::joinPath(folder, name);
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
    names.push_back(path);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

// An export's file: the deck's stem, the option's name as its extension.
std::string exportLeaf(const std::string& stem, std::size_t k) {
  return stem + "." + std::string(kOutputRows[k]->name);
}

std::vector<Output> outputsOf(const Options& options, const std::string& folder,
                              const std::string& stem) {
  std::vector<Output> outputs;
  auto add = [&](int unit, std::string_view role, std::string_view what, std::string path) {
    Output o{unit, role, what, std::string(records::fileName(path)), std::move(path), {}};
    o.file = records::identify(o.path);
    outputs.push_back(std::move(o));
  };
  const auto in = [&](const std::string& leaf) {
    return folder.empty() ? leaf : records::joinPath(folder, leaf);
  };
  add(records::channel::kQuantities, "", "the quantities report", in(stem + ".qty"));
  add(records::channel::kTable, "", "the bar table listing", in(stem + ".tbl"));
  Options exports;
  for (std::size_t k = 0; k < kOutputCount; ++k)
    if (options.eachDeck[k]) exports.outputs[k] = in(exportLeaf(stem, k));
  for (OutputFile& f : outputFiles(exports)) add(0, f.role, f.what, std::move(f.name));
  return outputs;
}

// A file of the output folders, whether made yet or not: its folder's
// device and inode, and its name there.
using FileKey = std::tuple<dev_t, ino_t, std::string>;

// Refuses, before anything is written: a deck that cannot be opened; an
// output that is a deck (whatever --force says); an output two decks would
// both write (both decks); an output that exists, unless --force.
void plan(std::vector<Deck>& decks, const Options& options) {
  for (Deck& d : decks) {
    struct stat st {};
    if (::stat(d.path.c_str(), &st) != 0) {
      const Failure f = records::openFailureOf(errno);
      refuse(d, f, records::failureMessage(f, records::channel::kDeck, d.path));
      continue;
    }
    if (S_ISDIR(st.st_mode)) {
      refuse(d, Failure::OpenFailure,
             records::failureMessage(Failure::OpenFailure, records::channel::kDeck, d.path));
      continue;
    }
    d.file = records::identityOf(st);
    d.stem = std::string(records::stem(records::fileName(d.path)));
    d.folder =
        options.outputDir.empty() ? std::string(records::parentPath(d.path)) : options.outputDir;
    d.outputs = outputsOf(options, d.folder, d.stem);
  }
  // The names the decks' outputs take in each folder, as its file system
  // takes them: two spellings that it folds (case, Unicode normalization)
  // into one name are one file.
  std::map<FileKey, std::string> spelled;  // each name to the first of its spellings
  {
    std::map<std::pair<dev_t, ino_t>, std::pair<std::string, std::vector<std::string>>> leaves;
    for (const Deck& d : decks) {
      if (d.state == Deck::State::Ended) continue;
      struct stat folder {};
      if (::stat(d.folder.empty() ? "." : d.folder.c_str(), &folder) != 0) continue;
      auto& [path, names] = leaves[{folder.st_dev, folder.st_ino}];
      path = d.folder.empty() ? "." : d.folder;
      for (const Output& o : d.outputs)
        if (std::find(names.begin(), names.end(), o.leaf) == names.end()) names.push_back(o.leaf);
    }
    for (const auto& [folder, named] : leaves) {
      const auto& [path, names] = named;
      const std::vector<std::size_t> first = records::namesIn(path, names);
      for (std::size_t k = 0; k < names.size(); ++k)
        spelled[FileKey{folder.first, folder.second, names[k]}] = names[first[k]];
    }
  }
  std::map<FileKey, std::pair<std::size_t, std::string>> writer;  // the first deck, its spelling
  for (std::size_t i = 0; i < decks.size(); ++i) {
    Deck& d = decks[i];
    if (d.state == Deck::State::Ended) continue;
    struct stat folder {};
    if (::stat(d.folder.empty() ? "." : d.folder.c_str(), &folder) != 0) continue;
    for (const Output& o : d.outputs) {
      FileKey key{folder.st_dev, folder.st_ino, o.leaf};
      if (const auto s = spelled.find(key); s != spelled.end()) std::get<2>(key) = s->second;
      const auto [at, first] = writer.emplace(key, std::pair{i, o.leaf});
      if (first) continue;
      Deck& other = decks[at->second.first];
      const std::string why = ": the decks " + records::quotedName(other.path) + " and " +
                              records::quotedName(d.path) + " would both write it";
      const std::string& theirLeaf = at->second.second;
      const auto theirs = std::find_if(other.outputs.begin(), other.outputs.end(),
                                       [&](const Output& x) { return x.leaf == theirLeaf; });
      if (other.state != Deck::State::Ended)
        refuse(other, Failure::CannotOverwrite,
               failureText(Failure::CannotOverwrite, *theirs) + why);
      if (d.state != Deck::State::Ended)
        refuse(d, Failure::CannotOverwrite, failureText(Failure::CannotOverwrite, o) + why);
    }
  }
  for (Deck& d : decks) {
    if (d.state == Deck::State::Ended) continue;
    for (const Output& o : d.outputs) {
      if (!o.file.exists) continue;
      const auto deck = std::find_if(decks.begin(), decks.end(), [&](const Deck& other) {
        return other.file.exists && records::sameFile(o.file, other.file);
      });
      if (deck != decks.end()) {
        std::string m = failureText(Failure::CannotOverwrite, o);
        m.append(": ").append(o.what).append(" and the takeoff deck");
        if (deck->path != o.path)
          m.append(" (").append(records::quotedName(deck->path)).append(")");
        refuse(d, Failure::CannotOverwrite, m.append(" are one file"));
        break;
      }
      if (!options.force) {
        refuse(d, Failure::CannotOverwrite, failureText(Failure::CannotOverwrite, o));
        break;
      }
    }
  }
}

// --- one deck's run, in a process of its own --------------------------------

// What the run counts from the first pass's events for its summary.
class Tally : public reports::Consumer<Tally> {
 public:
  explicit Tally(DeckSummary& s) : s_(s) {}
  void problemOpened(const reports::ProblemOpened&) override { ++s_.problems; }
  void barEntered(const reports::BarEntered&) override { ++s_.bars; }
  void unitClosed(const reports::UnitClosed&) override { ++s_.units; }
  void grandTotal(const reports::GrandTotal& e) override {
    // The totals as the report prints them: whole pounds, and cents.
    s_.weight += e.GRDLB;
    char cost[64];
    std::snprintf(cost, sizeof cost, "%.2f", static_cast<double>(e.GRDCST));
    std::int64_t cents = 0;
    bool negative = false;
    for (const char* c = cost; *c != '\0'; ++c) {
      if (*c == '-') negative = true;
      if (*c >= '0' && *c <= '9') cents = cents * 10 + (*c - '0');
    }
    s_.costCents += negative ? -cents : cents;
  }
  void cardRejected(const reports::CardRejected&) override { ++s_.cardErrors; }
  void prematureEnd(const reports::PrematureEnd&) override { s_.prematureEnd = true; }
  void capacityError(const reports::CapacityError& e) override { s_.capacityError = e.error; }

 private:
  DeckSummary& s_;
};

// A deck's result, handed from its process to the batch in shared memory.
struct Slot {
  bool written;              // the result, last
  bool cleaned;              // the hidden folder is gone: its outputs in place, or removed
  char temporary[PATH_MAX];  // the hidden folder, once made
  int status;
  int signal;
  std::int64_t problems, units, bars, weight, costCents, cardErrors;
  bool prematureEnd;
  int capacityError;
  std::uint32_t messageSize;
  std::uint32_t consoleSize;
  char text[16384 - 96];
};

void put(Slot& slot, const DeckSummary& s) {
  slot.status = s.status;
  slot.signal = s.signal;
  slot.problems = s.problems;
  slot.units = s.units;
  slot.bars = s.bars;
  slot.weight = s.weight;
  slot.costCents = s.costCents;
  slot.cardErrors = s.cardErrors;
  slot.prematureEnd = s.prematureEnd;
  slot.capacityError = s.capacityError;
  const std::size_t m = std::min(s.message.size(), sizeof slot.text);
  const std::size_t c = std::min(s.console.size(), sizeof slot.text - m);
  std::memcpy(slot.text, s.message.data(), m);
  std::memcpy(slot.text + m, s.console.data(), c);
  slot.messageSize = static_cast<std::uint32_t>(m);
  slot.consoleSize = static_cast<std::uint32_t>(c);
  slot.written = true;
}

DeckSummary taken(const Slot& slot) {
  DeckSummary s;
  s.status = slot.status;
  s.signal = slot.signal;
  s.problems = slot.problems;
  s.units = slot.units;
  s.bars = slot.bars;
  s.weight = slot.weight;
  s.costCents = slot.costCents;
  s.cardErrors = slot.cardErrors;
  s.prematureEnd = slot.prematureEnd;
  s.capacityError = slot.capacityError;
  s.message.assign(slot.text, slot.messageSize);
  s.console.assign(slot.text + slot.messageSize, slot.consoleSize);
  s.ran = true;
  return s;
}

// The run of one deck, as the dialogue makes it with these names typed, its
// outputs made in `temporary` under their own names.
DeckSummary runOne(const Deck& d, const Options& batch) {
  namespace channel = records::channel;
  DeckSummary summary;
  Options o;
  const auto inTemporary = [&](std::string_view leaf) {
    return records::joinPath(d.temporary, leaf);
  };
  for (std::size_t k = 0; k < kOutputCount; ++k)
    if (batch.eachDeck[k]) o.outputs[k] = inTemporary(exportLeaf(d.stem, k));
  std::string consoleBytes;
  records::HeldBytes qtyBytes;
  records::HeldBytes tableBytes;
  reports::ListingPages tablePages;
  records::WriteOrder order;
  OutputChannel console(
      channel::kConsole, "console", Carriage::Plain,
      std::make_unique<records::CopySink>(std::make_unique<records::DiscardSink>(), consoleBytes),
      OutputChannel::kDefaultFlushAt, &order);
  std::unique_ptr<LineReader> deck;
  std::unique_ptr<OutputChannel> qty;
  std::unique_ptr<OutputChannel> table;
  records::Channels ch{&console, nullptr, nullptr, nullptr};
  Outcome outcome;
  SideOutputs outputs;
  try {
    outputs = makeSideOutputs(o);
  } catch (const RunEnd& end) {
    outcome = end;
  }
  const bool copies = outputs.needsReportBytes();
  // The deck and the reports, opened as the dialogue opens them for these
  // names; each report is made new in the hidden folder.
  Tally tally(summary);
  const auto open = [&](RunPlan& plan) {
    for (const auto& out : outputs.list) plan.consumers.push_back(out.get());
    plan.consumers.push_back(&tally);
    plan.tablePages = copies ? &tablePages : nullptr;
    deck = std::make_unique<LineReader>(channel::kDeck, d.path,
                                        records::openForReading(channel::kDeck, d.path));
    const auto report = [&](const Output& out, Carriage carriage, records::HeldBytes& copy) {
      std::unique_ptr<records::ByteSink> sink =
          records::openForWriting(out.unit, inTemporary(out.leaf), records::OpenStatus::New);
      if (copies) sink = std::make_unique<records::HeldCopySink>(std::move(sink), copy);
      return std::make_unique<OutputChannel>(out.unit, out.path, carriage, std::move(sink),
                                             kReportFlushAt, &order);
    };
    qty = report(d.outputs[0], Carriage::PrinterControl, qtyBytes);
    ch.qty = qty.get();
    table = report(d.outputs[1], Carriage::Plain, tableBytes);
    ch.table = table.get();
    ch.deck = deck.get();
    return true;
  };
  if (outcome.status == 0) {
    records::SystemClock clock;
    outcome = runToEnd(ch, open, clock, [&](Outcome& end) {
      finishSideOutputs(outputs, {deck->name(), &qtyBytes, &tableBytes, tablePages}, end);
    });
  }
  outputs.list.clear();  // what was not put in place goes with its temporary file
  summary.status = outcome.status;
  summary.signal = outcome.signal != 0 ? outcome.signal : records::interruptedBy();
  summary.message = std::string(outcome.diagnostic());
  summary.console = std::move(consoleBytes);
  return summary;
}

// --- putting a deck's outputs in place --------------------------------------

void removeTemporary(const std::string& folder) {
  if (folder.empty()) return;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* e = ::readdir(dir)) {
      const std::string_view name = e->d_name;
      if (name == "." || name == "..") continue;
      ::unlink(records::joinPath(folder, name).c_str());
    }
    ::closedir(dir);
  }
  ::rmdir(folder.c_str());
}

bool moveInto(const std::string& from, const std::string& to, bool replace) {
  if (!replace) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
      return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system that cannot refuse to replace in the rename itself.
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0) {
      errno = EEXIST;
      return false;
    }
  }
  return ::rename(from.c_str(), to.c_str()) == 0;
}

// The deck's outputs that are there, held for its run as a single run
// holds its reports: a run that names one while the deck runs is refused,
// and the deck is refused while another run holds one, before it writes
// and again before its outputs replace any.
struct HeldOutputs {
  std::vector<records::HeldFile> files;
  std::vector<bool> held;  // by output

  // The first output another run holds, or nullptr; holds those there now.
  const Output* holdAll(const Deck& d) {
    held.resize(d.outputs.size(), false);
    for (std::size_t k = 0; k < d.outputs.size(); ++k) {
      if (held[k]) continue;
      struct stat st {};
      if (::lstat(d.outputs[k].path.c_str(), &st) != 0) continue;
      records::HeldFile f;
      if (f.hold(d.outputs[k].path, true) == records::HeldFile::Result::InUse) return &d.outputs[k];
      files.push_back(std::move(f));
      held[k] = true;
    }
    return nullptr;
  }
};

void refuseInUse(const Output& o, DeckSummary& s) {
  s.status = static_cast<int>(Failure::CannotOverwrite);
  s.message = failureText(Failure::CannotOverwrite, o) + ": in use by another run";
  s.ran = false;
}

// Every output of the deck from its hidden folder into place, all or none:
// a rename that fails takes the ones before it back.
void putInPlace(const Deck& d, bool replace, HeldOutputs& held, DeckSummary& s) {
  if (const Output* o = held.holdAll(d)) {
    refuseInUse(*o, s);
    return;
  }
  std::vector<const Output*> moved;
  for (const Output& o : d.outputs) {
    const std::string from = records::joinPath(d.temporary, o.leaf);
    struct stat st {};
    if (::lstat(from.c_str(), &st) != 0) continue;  // not made: the run made no such file
    if (moveInto(from, o.path, replace)) {
      moved.push_back(&o);
      continue;
    }
    const int err = errno;
    for (const Output* back : moved)
      ::rename(back->path.c_str(), records::joinPath(d.temporary, back->leaf).c_str());
    const Failure f = err == EEXIST ? Failure::CannotOverwrite : records::openFailureOf(err);
    s.status = static_cast<int>(f);
    s.message = failureText(f, o);
    if (err != EEXIST) s.message.append(": ").append(std::strerror(err));
    s.ran = false;
    return;
  }
  // The new names made durable, as a single run makes its reports': a
  // folder that cannot be synced is the first report's write error (the
  // exports' is left as it is, as there).
  if (moved.empty()) return;
  if (const int err = records::syncFolder(d.folder.empty() ? "." : d.folder); err != 0) {
    const auto report =
        std::find_if(moved.begin(), moved.end(), [](const Output* o) { return o->unit != 0; });
    if (report == moved.end()) return;
    s.status = static_cast<int>(Failure::WriteError);
    s.message = failureText(Failure::WriteError, **report);
  }
}

// A diagnostic names the outputs by their own names, not the hidden
// folder's.
std::string shownNames(std::string message, const Deck& d) {
  if (d.temporary.empty()) return message;  // refused before its folder was made
  const std::string hidden = d.temporary + '/';
  const std::string shown = d.folder.empty() ? std::string() : records::joinPath(d.folder, "");
  for (std::size_t at = message.find(hidden); at != std::string::npos;
       at = message.find(hidden, at + shown.size()))
    message.replace(at, hidden.size(), shown);
  return message;
}

// --- the summaries -----------------------------------------------------------

void appendCount(std::string& out, std::int64_t n, std::string_view what) {
  out += std::to_string(n);
  out += ' ';
  out += what;
  if (n != 1) out += 's';
}

std::string costText(std::int64_t cents) {
  const bool negative = cents < 0;
  const std::uint64_t c = negative ? 0 - static_cast<std::uint64_t>(cents) : cents;
  char text[40];
  std::snprintf(text, sizeof text, "%s%llu.%02llu", negative ? "-" : "",
                static_cast<unsigned long long>(c / 100), static_cast<unsigned long long>(c % 100));
  return text;
}

// The console's lines of the run (ERROR 19, ERROR 20) as one line.
std::string consoleText(std::string_view console) {
  std::string text;
  for (const char c : console) {
    if (c == '\n' || c == '\r') {
      if (!text.empty() && text.back() != ' ') text += ' ';
    } else {
      text += c;
    }
  }
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string signalName(int sig) {
  switch (sig) {
    case SIGHUP:
      return "SIGHUP";
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    default:
      return "signal " + std::to_string(sig);
  }
}

}  // namespace

int deckStatus(const DeckSummary& s) {
  if (s.signal != 0) return 128 + s.signal;
  if (s.status != 0) return s.status;
  if (s.cardErrors != 0 || s.prematureEnd || s.capacityError != 0) return 1;
  return 0;
}

std::string summaryLine(const std::string& deck, const std::string& report, const DeckSummary& s,
                        bool json) {
  const int status = deckStatus(s);
  const bool counts = s.ran && s.signal == 0 && s.status == 0;
  std::string failure;
  if (s.signal != 0)
    failure = (s.ran ? "stopped by " : "not run: stopped by ") + signalName(s.signal) +
              ", nothing written";
  else if (s.status != 0)
    failure = s.message;
  if (json) {
    std::string out = "{\"deck\":";
    records::appendJsonString(out, deck);
    out += ",\"status\":" + std::to_string(status);
    if (counts) {
      out += ",\"problems\":" + std::to_string(s.problems);
      out += ",\"units\":" + std::to_string(s.units);
      out += ",\"bars\":" + std::to_string(s.bars);
      out += ",\"weight\":" + std::to_string(s.weight);
      out += ",\"cost\":" + costText(s.costCents);
      out += ",\"cardErrors\":" + std::to_string(s.cardErrors);
      out += ",\"prematureEnd\":";
      out += s.prematureEnd ? "true" : "false";
      out += ",\"capacityError\":";
      out += s.capacityError != 0 ? std::to_string(s.capacityError) : "null";
      out += ",\"report\":";
      records::appendJsonString(out, report);
      out += ",\"error\":null}\n";
    } else {
      out +=
          ",\"problems\":null,\"units\":null,\"bars\":null,\"weight\":null,\"cost\":null,"
          "\"cardErrors\":null,\"prematureEnd\":null,\"capacityError\":null,\"report\":null,"
          "\"error\":";
      records::appendJsonString(out, failure);
      out += "}\n";
    }
    return out;
  }
  std::string out = records::quotedName(deck) + ": ";
  if (!counts) {
    if (s.signal == 0) out += "failed (status " + std::to_string(status) + "): ";
    out += failure;
    out += '\n';
    return out;
  }
  appendCount(out, s.problems, "problem");
  out += ", ";
  appendCount(out, s.units, "unit");
  out += ", ";
  appendCount(out, s.bars, "bar");
  out += ", " + std::to_string(s.weight) + " LBS., $" + costText(s.costCents);
  if (status == 1) {
    std::vector<std::string> faults;
    if (s.cardErrors != 0) {
      faults.emplace_back();
      appendCount(faults.back(), s.cardErrors, "card error");
    }
    if (s.prematureEnd) faults.emplace_back("a premature end of file");
    if (s.capacityError != 0) {
      // The console's line, from its error number on (the console is a
      // plain channel: the record's carriage-control character stands
      // before it).
      const std::string said = consoleText(s.console);
      const std::size_t at = said.find("ERROR ");
      faults.push_back(at == std::string::npos ? "ERROR " + std::to_string(s.capacityError)
                                               : said.substr(at));
    }
    out += "; ";
    for (std::size_t k = 0; k < faults.size(); ++k) {
      if (k > 0) out += k + 1 == faults.size() ? " and " : ", ";
      out += faults[k];
    }
    out += ", see " + records::quotedName(report);
  }
  out += '\n';
  return out;
}

namespace {

// --- the batch itself --------------------------------------------------------

std::int64_t nowMs() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return std::int64_t{t.tv_sec} * 1000 + t.tv_nsec / 1'000'000;
}

std::string clockText(std::int64_t ms) {
  const std::int64_t s = ms / 1000;
  char text[32];
  if (s >= 3600)
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                  static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
  else
    std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(s / 60),
                  static_cast<long long>(s % 60));
  return text;
}

// A summary that cannot be shown does not stop the decks.
void writeAll(int fd, std::string_view bytes) { records::writeAll(fd, bytes.data(), bytes.size()); }

extern "C" void noteChild(int) {}

class Batch {
 public:
  Batch(const Options& options, std::vector<Deck> decks)
      : options_(options), decks_(std::move(decks)) {
    jobs_ = options.jobs != 0 ? options.jobs : records::usableCpus();
    jobs_ = std::max<std::size_t>(1, std::min<std::size_t>(jobs_, decks_.size()));
    progress_ = ::isatty(2) == 1;
    for (const Deck& d : decks_)
      if (d.state == Deck::State::Ended) ++done_;
  }

  int run() {
    void* shared = ::mmap(nullptr, sizeof(Slot) * jobs_, PROT_READ | PROT_WRITE,
                          MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) {
      std::fprintf(stderr, "takeoff: %.*s\n", static_cast<int>(records::kOutOfMemoryMessage.size()),
                   records::kOutOfMemoryMessage.data());
      return static_cast<int>(Failure::OutOfMemory);
    }
    slots_ = static_cast<Slot*>(shared);
    freeSlots_.clear();
    for (std::size_t k = jobs_; k-- > 0;) freeSlots_.push_back(static_cast<int>(k));
    started_ = nowMs();

    std::signal(SIGPIPE, SIG_IGN);
    records::catchInterrupts();
    struct sigaction child {};
    child.sa_handler = noteChild;
    sigemptyset(&child.sa_mask);
    child.sa_flags = SA_NOCLDSTOP;
    ::sigaction(SIGCHLD, &child, nullptr);
    // The signals are taken only while the batch waits, so that none comes
    // between a look at them and the wait.
    sigset_t block;
    sigemptyset(&block);
    sigaddset(&block, SIGHUP);
    sigaddset(&block, SIGINT);
    sigaddset(&block, SIGTERM);
    sigaddset(&block, SIGCHLD);
    ::sigprocmask(SIG_BLOCK, &block, &waiting_);

    std::size_t next = 0;
    for (;;) {
      const int sig = records::interruptedBy();
      if (sig != 0 && stopBy_ == 0) stop(sig);
      while (stopBy_ == 0 && running_ < jobs_ && next < decks_.size()) start(decks_[next++]);
      show();
      if (running_ == 0 && (stopBy_ != 0 || next == decks_.size())) break;
      drawProgress();
      // Until a deck's run ends (SIGCHLD) or a signal asks to stop; on a
      // terminal, each second for the progress line.
      timespec tick{1, 0};
      ::ppoll(nullptr, 0, progress_ ? &tick : nullptr, &waiting_);
      reap();
    }
    if (stopBy_ != 0) {
      for (Deck& d : decks_) {
        if (d.state == Deck::State::Waiting) {
          d.state = Deck::State::Ended;
          d.summary.signal = stopBy_;
        }
      }
      show();
    }
    clearProgress();
    ::munmap(shared, sizeof(Slot) * jobs_);
    if (stopBy_ != 0) records::endBySignal(stopBy_);
    int worst = 0;
    bool cardErrors = false;
    for (const Deck& d : decks_) {
      const int s = deckStatus(d.summary);
      if (s == 1) cardErrors = true;
      if (s > 1) worst = std::max(worst, s);
    }
    return worst != 0 ? worst : (cardErrors ? 1 : 0);
  }

 private:
  void start(Deck& d) {
    if (d.state == Deck::State::Ended) return;  // refused before anything was written
    d.slot = freeSlots_.back();
    freeSlots_.pop_back();
    Slot& slot = slots_[d.slot];
    slot.written = false;
    slot.cleaned = false;
    slot.temporary[0] = '\0';
    const pid_t pid = ::fork();
    if (pid == 0) {
      std::signal(SIGCHLD, SIG_DFL);
      ::sigprocmask(SIG_SETMASK, &waiting_, nullptr);
      runInOwnProcess(d, slot);
    }
    if (pid < 0) {
      const int err = errno;
      freeSlots_.push_back(d.slot);
      refuse(d, Failure::OpenFailure,
             std::string("cannot start the run of the deck: ") + std::strerror(err));
      return;
    }
    d.pid = pid;
    d.state = Deck::State::Running;
    ++running_;
  }

  // The deck's process: the hidden folder, the run, its outputs put in
  // place, the result. The folder's ups and downs are done here, side by
  // side with the other decks', not one after another in the batch.
  [[noreturn]] void runInOwnProcess(Deck& d, Slot& slot) {
    DeckSummary s;
    std::string hidden = records::joinPath(d.folder.empty() ? "." : d.folder, ".takeoff-XXXXXX");
    if (d.folder.empty()) hidden.erase(0, 2);
    HeldOutputs held;
    if (const Output* o = held.holdAll(d)) {
      refuseInUse(*o, s);
    } else if (hidden.size() >= sizeof slot.temporary) {
      s.status = static_cast<int>(Failure::FileNameError);
      s.message = failureText(Failure::FileNameError, d.outputs[0]);
    } else if (::mkdtemp(hidden.data()) == nullptr) {
      const Failure f = records::openFailureOf(errno);
      s.status = static_cast<int>(f);
      s.message = failureText(f, d.outputs[0]);
    } else {
      std::memcpy(slot.temporary, hidden.c_str(), hidden.size() + 1);
      d.temporary = hidden;
      try {
        s = runOne(d, options_);
        // A signal that comes once the renames have begun lets them end:
        // each file is whole, and the deck's outputs go into place together.
        if (s.status == 0 && s.signal == 0) {
          if (const int sig = records::interruptedBy(); sig != 0)
            s.signal = sig;
          else
            putInPlace(d, options_.force, held, s);
        }
      } catch (const std::bad_alloc&) {
        s.status = static_cast<int>(Failure::OutOfMemory);
        s.message = std::string(records::kOutOfMemoryMessage);
      }
      removeTemporary(d.temporary);
    }
    slot.cleaned = true;
    put(slot, s);
    ::_exit(0);
  }

  void stop(int sig) {
    stopBy_ = sig;
    for (const Deck& d : decks_)
      if (d.state == Deck::State::Running) ::kill(d.pid, sig);
  }

  void reap() {
    for (;;) {
      int wstatus = 0;
      const pid_t pid = ::waitpid(-1, &wstatus, WNOHANG);
      if (pid <= 0) return;
      const auto d =
          std::find_if(decks_.begin(), decks_.end(), [&](const Deck& x) { return x.pid == pid; });
      if (d == decks_.end()) continue;
      --running_;
      ++done_;
      d->state = Deck::State::Ended;
      const Slot& slot = slots_[d->slot];
      d->temporary = slot.temporary;
      if (WIFEXITED(wstatus) && slot.written) {
        d->summary = taken(slot);
        d->summary.message = shownNames(d->summary.message, *d);
      } else {
        // The run's process ended without a word: a fault of the program.
        d->summary.ran = false;
        d->summary.status = WIFSIGNALED(wstatus) ? 128 + WTERMSIG(wstatus) : 70;
        d->summary.message = WIFSIGNALED(wstatus)
                                 ? "the run of the deck ended by " + signalName(WTERMSIG(wstatus))
                                 : "the run of the deck ended without its result";
      }
      freeSlots_.push_back(d->slot);
      if (!slot.cleaned) removeTemporary(d->temporary);
    }
  }

  // The summaries of the decks that ended, in the order given.
  void show() {
    std::string lines;
    while (shown_ < decks_.size() && decks_[shown_].state == Deck::State::Ended) {
      const Deck& d = decks_[shown_];
      const std::string report = d.outputs.empty() ? std::string() : d.outputs[0].path;
      lines += summaryLine(d.path, report, d.summary, options_.format == CheckFormat::Json);
      ++shown_;
    }
    if (lines.empty()) return;
    clearProgress();
    writeAll(1, lines);
  }

  void drawProgress() {
    if (!progress_) return;
    const std::int64_t elapsed = nowMs() - started_;
    std::string line = "\rtakeoff: " + std::to_string(done_) + " of " +
                       std::to_string(decks_.size()) + " decks done, " + clockText(elapsed) +
                       " elapsed";
    if (done_ > 0) {
      const std::int64_t left = elapsed * static_cast<std::int64_t>(decks_.size() - done_) /
                                static_cast<std::int64_t>(done_);
      line += ", about " + clockText(left) + " left";
    }
    line += "\033[K";
    writeAll(2, line);
    drawn_ = true;
  }

  void clearProgress() {
    if (!drawn_) return;
    writeAll(2, "\r\033[K");
    drawn_ = false;
  }

  const Options& options_;
  std::vector<Deck> decks_;
  std::size_t jobs_ = 1;
  Slot* slots_ = nullptr;
  std::vector<int> freeSlots_;
  std::size_t running_ = 0;
  std::size_t done_ = 0;
  std::size_t shown_ = 0;
  int stopBy_ = 0;
  sigset_t waiting_{};
  bool progress_ = false;
  bool drawn_ = false;
  std::int64_t started_ = 0;
};

// The output folder, made when it is not there yet; false with the
// diagnostic shown when it cannot be.
bool makeFolder(const std::string& folder) {
  std::string path;
  for (std::size_t at = 0; at <= folder.size(); ++at) {
    if (at < folder.size() && folder[at] != '/') continue;
    path = folder.substr(0, at);
    if (path.empty()) continue;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
      if (S_ISDIR(st.st_mode)) continue;
      errno = ENOTDIR;
    } else if (errno == ENOENT && ::mkdir(path.c_str(), 0777) == 0) {
      continue;
    }
    const int err = errno;
    std::fprintf(stderr, "takeoff: cannot make the output folder %s: %s\n",
                 records::quotedName(folder).c_str(), std::strerror(err));
    return false;
  }
  return true;
}

}  // namespace

int batchRun(const Options& options) {
  std::vector<Deck> decks;
  int folderStatus = 0;  // a folder without a deck is a deck not found
  for (const std::string& name : options.names) {
    struct stat st {};
    if (::stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      const std::vector<std::string> found = decksIn(name);
      if (found.empty()) {
        std::fprintf(stderr, "takeoff: no .deck file in the folder %s\n",
                     records::quotedName(name).c_str());
        folderStatus = static_cast<int>(Failure::FileNotFound);
      }
      for (const std::string& path : found) decks.push_back(Deck{path});
      continue;
    }
    decks.push_back(Deck{name});
  }
  if (decks.empty()) return folderStatus;
  if (!options.outputDir.empty() && !makeFolder(options.outputDir))
    return static_cast<int>(Failure::OpenFailure);
  plan(decks, options);
  const int status = Batch(options, std::move(decks)).run();
  return std::max(status, folderStatus);
}

}  // namespace takeoff::driver
