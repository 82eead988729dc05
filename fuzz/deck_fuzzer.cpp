// libFuzzer target: whole runs, both passes and both reports, with no
// dialogue, and the deck check of the same deck. Besides crashes, hangs and
// undefined behaviour it fails on any outcome a run may not have, and on a
// check whose errors are not the run's. The first byte chooses how the input
// is read:
//
//   any byte but the two below: the input is the deck itself;
//   0x01: the rest is a program that builds a deck from card templates
//         (buildDeck), so that decks of thousands of well-formed cards, and
//         the capacity errors (ERROR 19 and 20), come within reach;
//   0x02: eight bytes of a fault (faultOf), then the deck, raw or built: the
//         run is made over the real channels (buffers handed to a writer
//         thread or written at once, file sinks) whose system calls fail,
//         write short or are interrupted at a fuzzed byte of one channel,
//         and it is held to what a clean run of the same deck gives.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "check/diagnostic.h"
#include "driver/check_run.h"
#include "driver/run.h"
#include "records/clock/clock.h"
#include "records/ends/run_end.h"
#include "records/files/files.h"
#include "records/files/write_behind.h"
#include "support/report_errors.h"

namespace {

using takeoff::driver::MemoryRun;
using takeoff::driver::Outcome;
using takeoff::records::Failure;

[[noreturn]] void fail(const char* why, const Outcome& outcome) {
  std::fprintf(stderr, "deck_fuzzer: %s (status %d, message \"%s\")\n", why, outcome.status,
               outcome.message.c_str());
  std::abort();
}

bool endsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

takeoff::records::FixedClock testClock() {
  return takeoff::records::FixedClock(takeoff::records::formatDate(5, 3, 26),
                                      takeoff::records::formatTime(14, 7, 31));
}

MemoryRun runOnce(const std::string& deck) {
  auto clock = testClock();
  return takeoff::driver::runDeckInMemory(deck, clock);
}

// ---- decks built from card templates

// The program's bytes, read in turn; zeros once they run out.
class Program {
 public:
  Program(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool done() const { return at_ >= size_; }
  unsigned next() { return at_ < size_ ? data_[at_++] : 0; }
  // A digit, or now and then a blank (a field left empty).
  char digit() {
    const unsigned b = next();
    return b % 17 == 16 ? ' ' : static_cast<char>('0' + b % 10);
  }
  std::string digits(std::size_t n) {
    std::string s;
    for (std::size_t k = 0; k < n; ++k) s += digit();
    return s;
  }
  std::string pick(std::initializer_list<const char*> choices) {
    const unsigned b = next();
    return *(choices.begin() + b % choices.size());
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// A card of the fields given, each at its column (1-based).
std::string cardOf(std::initializer_list<std::pair<std::size_t, std::string>> fields) {
  std::string c;
  for (const auto& [col, text] : fields) {
    if (c.size() < col - 1 + text.size()) c.resize(col - 1 + text.size(), ' ');
    c.replace(col - 1, text.size(), text);
  }
  return c;
}

std::string barSize(Program& p) {
  return p.pick({" 3", " 4", " 5", " 6", " 8", "11", "14", "18", " 2"});
}
std::string mark(Program& p) { return p.pick({"A01", "B02", "C03", "F01", "W10"}); }

// A bar, stored bar (code S) or zero-code card: a given length, or a bar
// type with hooks and dimensions.
std::string barCard(Program& p, const char* code) {
  if (p.next() % 2 == 0)
    return cardOf({{1, code},
                   {2, barSize(p)},
                   {4, mark(p)},
                   {7, p.digits(3)},
                   {10, p.digits(2)},
                   {12, p.digits(4)}});
  std::string dims;
  for (int g = 0; g < 6; ++g)
    dims += p.digits(2) + p.digits(2) + p.pick({" ", "1", "3"}) + p.pick({" ", "2", "4", "8"});
  return cardOf({{1, code},
                 {2, barSize(p)},
                 {4, mark(p)},
                 {12, p.digits(4)},
                 {22, p.pick({" 1", " 2", " 3", "10", "13", "16", "20", "42", "45", "53", "60"})},
                 {24, p.pick({" ", "1", "2", "3"})},
                 {25, p.pick({" ", "1", "2", "3"})},
                 {26, dims},
                 {62, p.digits(8)},
                 {70, p.digits(3)},
                 {73, p.digits(3)}});
}

// Each op byte appends cards; a repeat copies the last card up to 2041
// times, so that the bar store (2000 entries) and the stored-bar table (998
// per problem) can be overfilled by a short program.
std::string buildDeck(Program& p) {
  std::vector<std::string> cards;
  constexpr std::size_t kMaxCards = 4000;
  while (!p.done() && cards.size() < kMaxCards) {
    switch (p.next() % 14) {
      case 0:
        cards.push_back(cardOf({{1, "*B06P"}, {6, p.digits(3)}, {9, p.digits(4)}, {13, "TITLE"}}));
        break;
      case 1:
        cards.push_back(cardOf({{1, "U"},
                                {2, p.pick({"PIER", "WALL", "FOOTING F1"})},
                                {18, p.digits(2)},
                                {20, p.digits(4)},
                                {24, "REMARK"}}));
        break;
      case 2:
        cards.push_back(barCard(p, " "));
        break;
      case 3:
        cards.push_back(barCard(p, "S"));
        break;
      case 4:
        cards.push_back(barCard(p, "0"));
        break;
      case 5:
        cards.push_back(cardOf({{1, "R"}, {2, barSize(p)}, {4, mark(p)}, {12, p.digits(4)}}));
        break;
      case 6:
        cards.push_back(cardOf({{1, "V"},
                                {2, barSize(p)},
                                {4, mark(p)},
                                {12, p.digits(4)},
                                {16, p.digits(3) + "." + p.digits(2)}}));
        break;
      case 7:
        cards.push_back(
            cardOf({{1, "W"}, {12, p.digits(4)}, {16, p.digits(3) + "." + p.digits(2)}}));
        break;
      case 8:
        cards.push_back(cardOf({{1, "T"}, {2, "SUBTOTAL"}}));
        break;
      case 9:
        cards.push_back("Z");
        break;
      case 10:
        cards.push_back(cardOf({{1, "C"}, {2, "COMMENT"}}));
        break;
      case 11:
        cards.push_back(cardOf({{1, "K"}, {2, p.digits(2)}}));
        break;
      case 12:
        if (!cards.empty()) {
          const std::size_t n = 1 + 8 * std::size_t{p.next()};
          for (std::size_t k = 0; k < n && cards.size() < kMaxCards; ++k)
            cards.push_back(cards.back());
        }
        break;
      default: {  // a card of raw bytes, to at most 90 of them
        std::string raw;
        for (unsigned n = p.next() % 91; n > 0 && !p.done(); --n)
          raw += static_cast<char>(p.next());
        cards.push_back(raw);
        break;
      }
    }
  }
  std::string deck;
  for (const std::string& c : cards) deck += c + '\n';
  return deck;
}

// ---- the outcomes any run may have

// A deck in memory can only end the run normally, at an end of file the
// run has no branch for, or at a malformed number; each failure names the
// deck's channel. Every record of the quantities report ends in CR and the
// file in one LF; every listing record ends in CR LF. The console receives
// nothing but one capacity error, which ends the run before the listing.
void checkRun(const MemoryRun& run) {
  const int status = run.outcome.status;
  if (status == 0) {
    if (!run.outcome.message.empty()) fail("a message without a failure", run.outcome);
  } else if (status == static_cast<int>(Failure::EndOfFile) ||
             status == static_cast<int>(Failure::InputConversion)) {
    if (run.outcome.message !=
        takeoff::records::failureMessage(static_cast<Failure>(status), 4, "deck"))
      fail("a failure diagnostic that does not name the deck", run.outcome);
  } else {
    fail("an exit status a deck cannot cause", run.outcome);
  }
  if (!run.qty.empty() && !endsWith(run.qty, "\r\n"))
    fail("a quantities report cut short", run.outcome);
  if (!run.table.empty() && !endsWith(run.table, "\r\n")) fail("a listing cut short", run.outcome);
  if (!run.console.empty()) {
    if (run.console != "0ERROR 19, TOO MANY BARS; BREAK INTO TWO RUNS.\r\n" &&
        run.console != "0ERROR 20, TOO MANY STORE BARS; USE TWO RUNS.\r\n")
      fail("unexpected console output", run.outcome);
    if (status != 0 || !run.table.empty())
      fail("a run that went on after a capacity error", run.outcome);
  }
}

void checkDeck(const std::string& deck) {
  const MemoryRun run = runOnce(deck);
  checkRun(run);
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
    fail("the check's errors are not the report's", run.outcome);
  if (checked.status != run.outcome.status)
    fail("the check ends otherwise than the run", run.outcome);
  // Nothing depends on anything but the deck: a second run is the same
  // (looked at for one deck in four, a run's time being most of this).
  if (deck.size() % 4 != 0) return;
  const MemoryRun again = runOnce(deck);
  if (again.outcome.status != run.outcome.status || again.outcome.message != run.outcome.message ||
      again.qty != run.qty || again.table != run.table || again.console != run.console)
    fail("two runs on the same deck differ", run.outcome);
}

// ---- runs over files that fail

enum class FaultKind { FailWrite, ShortWrite, Interrupt, FailClose };

struct Fault {
  int fd;  // the channel's file: 1001 console, 1002 quantities, 1003 listing
  FaultKind kind;
  std::size_t at;  // the byte of that file where the fault strikes
  std::size_t flushAt;
  bool behind;  // the reports written behind from their first buffer, else at once
  bool built;   // the deck is a program for buildDeck
};

Fault faultOf(Program& p) {
  Fault f;
  f.fd = 1001 + static_cast<int>(p.next() % 3);
  f.kind = static_cast<FaultKind>(p.next() % 4);
  f.at = p.next();
  f.at = f.at << 8 | p.next();
  f.at = f.at << 8 | p.next();
  f.flushAt = std::size_t{64} << (p.next() % 9);
  const unsigned flags = p.next();
  f.behind = (flags & 1) != 0;
  f.built = (flags & 2) != 0;
  return f;
}

// What one file received, and what was done to it.
struct FakeFile {
  std::string bytes;
  bool truncated = false;
  bool closed = false;
  bool struck = false;  // the fault has struck
};

// The system's calls on three files held in memory, one of which meets the
// fault. Each file is written by one thread at a time (its channel's, or
// its writer thread), and read once the run is over.
class FaultyCalls : public takeoff::records::FileCalls {
 public:
  explicit FaultyCalls(const Fault& fault) : fault_(fault) {}
  long write(int fd, const char* data, std::size_t size) const override {
    FakeFile& f = file(fd);
    const std::size_t pos = f.bytes.size();
    if (fd == fault_.fd && !f.struck && pos + size > fault_.at) {
      switch (fault_.kind) {
        case FaultKind::FailWrite:
          if (pos < fault_.at) {  // the bytes before the fault, then the failure
            f.bytes.append(data, fault_.at - pos);
            return static_cast<long>(fault_.at - pos);
          }
          f.struck = true;
          errno = EIO;
          return -1;
        case FaultKind::ShortWrite:
          f.struck = true;
          size = std::max<std::size_t>(1, fault_.at - pos);
          break;
        case FaultKind::Interrupt:
          f.struck = true;
          errno = EINTR;
          return -1;
        case FaultKind::FailClose:
          break;
      }
    }
    if (fd == fault_.fd && fault_.kind == FaultKind::FailWrite && f.struck) {
      errno = EIO;  // a file that failed keeps failing
      return -1;
    }
    f.bytes.append(data, size);
    return static_cast<long>(size);
  }
  int close(int fd) const override {
    FakeFile& f = file(fd);
    f.closed = true;
    if (fd == fault_.fd && fault_.kind == FaultKind::FailClose) {
      f.struck = true;
      errno = EIO;
      return -1;
    }
    return 0;
  }
  int truncate(int fd) const override {
    file(fd).truncated = true;
    return 0;
  }
  FakeFile& file(int fd) const { return files_[static_cast<std::size_t>(fd - 1001)]; }

 private:
  Fault fault_;
  mutable FakeFile files_[3];
};

void checkFaultyRun(const Fault& fault, const std::string& deck) {
  namespace records = takeoff::records;
  const MemoryRun clean = runOnce(deck);
  FaultyCalls calls(fault);
  const records::WriteBehindPolicy policy =
      fault.behind ? records::WriteBehindPolicy::fromTheStart()
                   : records::WriteBehindPolicy{std::size_t{1} << 40, true};
  auto report = [&](int fd) {
    return std::make_unique<records::WriteBehindSink>(
        std::make_unique<records::FdSink>(fd, true, true, calls), policy);
  };
  takeoff::driver::RunSinks sinks;
  sinks.console = std::make_unique<records::FdSink>(1001, false, false, calls);
  sinks.qty = report(1002);
  sinks.table = report(1003);
  sinks.reportFlushAt = fault.flushAt;
  auto clock = testClock();
  const Outcome outcome = takeoff::driver::runDeck(std::make_unique<records::MemorySource>(deck),
                                                   std::move(sinks), clock);

  const FakeFile& console = calls.file(1001);
  const FakeFile& qty = calls.file(1002);
  const FakeFile& table = calls.file(1003);
  const std::string* cleanBytes[] = {&clean.console, &clean.qty, &clean.table};
  const std::string& struckClean = *cleanBytes[fault.fd - 1001];
  const FakeFile& struck = calls.file(fault.fd);
  const bool writeFails = fault.kind == FaultKind::FailWrite && fault.at < struckClean.size();
  const bool closeFails = fault.kind == FaultKind::FailClose && fault.fd != 1001;
  if (!writeFails && !closeFails) {
    // Short writes and interrupted ones are written again: nothing changes.
    if (outcome.status != clean.outcome.status || outcome.message != clean.outcome.message ||
        qty.bytes != clean.qty || table.bytes != clean.table || console.bytes != clean.console)
      fail("a short or interrupted write changed the run", outcome);
    return;
  }
  // A failed write or close is the run's end, naming its channel.
  static const char* const names[] = {"console", "qty", "table"};
  const int unit = fault.fd - 1000;
  if (outcome.status != static_cast<int>(Failure::WriteError) ||
      outcome.message != records::failureMessage(Failure::WriteError, unit, names[fault.fd - 1001]))
    fail("a failed write or close that is not the run's end", outcome);
  // The file holds exactly what came before the fault; a failed close
  // follows every byte.
  const std::string expected = writeFails ? struckClean.substr(0, fault.at) : struckClean;
  if (struck.bytes != expected) fail("the failing file holds other bytes", outcome);
  // In the run's order: the quantities report, the listing, the console's
  // line. What comes before the failing file is complete; nothing after it
  // is written, nor a report's file cut.
  if (fault.fd == 1002 && (!table.bytes.empty() || table.truncated || !console.bytes.empty()))
    fail("output after the quantities report failed", outcome);
  if (fault.fd == 1003 && (qty.bytes != clean.qty || !console.bytes.empty()))
    fail("the listing's failure broke the order", outcome);
  if (fault.fd == 1001 && (qty.bytes != clean.qty || table.bytes != clean.table))
    fail("the console's failure broke the order", outcome);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0 && data[0] == 0x01) {
    Program p(data + 1, size - 1);
    const std::string deck = buildDeck(p);
    // DECK_FUZZER_SHOW_DECK=1 shows a built deck, to run it by hand.
    if (std::getenv("DECK_FUZZER_SHOW_DECK") != nullptr)
      std::fwrite(deck.data(), 1, deck.size(), stdout);
    checkDeck(deck);
  } else if (size > 0 && data[0] == 0x02) {
    Program header(data + 1, size - 1);
    const Fault fault = faultOf(header);
    const std::size_t skip = std::min<std::size_t>(size, 9);
    std::string deck;
    if (fault.built) {
      Program p(data + skip, size - skip);
      deck = buildDeck(p);
    } else {
      deck.assign(reinterpret_cast<const char*>(data + skip), size - skip);
    }
    checkFaultyRun(fault, deck);
  } else {
    checkDeck(std::string(reinterpret_cast<const char*>(data), size));
  }
  return 0;
}
