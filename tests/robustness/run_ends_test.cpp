// How the real binary ends when a file fails it, and what every file holds
// then: failures met in the order the run makes them, a failed close as a
// failed write, a file-size limit, a deck cut short between the passes, an
// interrupted run and a run out of memory. A report the run never writes
// keeps its former bytes; one it writes holds this run's records, whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "robustness/expected_reports.h"
#include "support/deck_text.h"
#include "support/dialogue_text.h"
#include "support/process.h"

namespace takeoff {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using namespace testing::reports;
using testing::atTestClock;
using testing::card;
using testing::Conditions;
using testing::kDeckPrompt;
using testing::kOverwriteQuestion;
using testing::kQtyPrompt;
using testing::kTablePrompt;
using testing::plainFile;
using testing::printerFile;
using testing::readFile;
using testing::runTakeoff;
using testing::TempDir;
using testing::writeFile;

const std::string kFormer = "FORMER LISTING\r\n\0\xff"s + std::string(70000, 'F');
const std::string kFullDialogue =
    kDeckPrompt + kQtyPrompt + kOverwriteQuestion + kTablePrompt + kOverwriteQuestion;

std::string diagnostic(const std::string& message) { return "takeoff: " + message + "\n"; }

// Reports too long for a diff: where they part, and a little of each there.
::testing::AssertionResult sameBytes(const std::string& got, const std::string& want) {
  if (got == want) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  const std::size_t from = at < 40 ? 0 : at - 40;
  return ::testing::AssertionFailure()
         << got.size() << " bytes against " << want.size() << ", apart from byte " << at
         << ":\n  got  " << ::testing::PrintToString(got.substr(from, 80)) << "\n  want "
         << ::testing::PrintToString(want.substr(from, 80));
}

// The program with faults of the file system put in place (see
// tests/faults/file_faults.cpp).
Conditions withFault(const std::string& fault, bool oneCpu = false) {
  Conditions c;
  c.binary = TAKEOFF_FAULTS_BINARY;
  c.environment = {fault};
  c.oneCpu = oneCpu;
  return c;
}

TEST(FailureOrder, AFailedQuantitiesReportLeavesTheListingAsItWas) {
  // Whether the report fits its first buffer (written at its close) or not
  // (written as it fills, at once or behind the run): the run ends before
  // the listing's file is touched.
  for (const int lumps : {0, 30000, 150000}) {
    TempDir dir;
    const Deck d = lumps == 0 ? small() : lumpsAndComments(lumps, 10);
    writeFile(dir / "d.deck", d.cards);
    writeFile(dir / "t.out", kFormer);
    const auto r = runTakeoff(dir.path, "d.deck\n/dev/full\ny\nt.out\ny\n");
    EXPECT_EQ(r.status, 38) << lumps;
    EXPECT_EQ(r.err, diagnostic("error during write, unit 2, file /dev/full")) << lumps;
    EXPECT_EQ(r.out, kFullDialogue) << lumps;
    EXPECT_TRUE(sameBytes(readFile(dir / "t.out"), kFormer)) << lumps;
  }
}

TEST(CloseErrors, AFailedCloseIsAFailedWriteOfItsReport) {
  // The system reports at the close that the bytes did not all reach the
  // file (a network file system, a full quota): every byte was written, the
  // run ends with the write failure, and a quantities report that fails so
  // leaves the listing's file as it was.
  const Deck large = lumpsAndComments(150000, 60000);  // past the thread's threshold
  struct Case {
    const char* why;
    Deck deck;
    std::string failing;
    bool oneCpu;
  } cases[] = {
      {"quantities report, small", small(), "q.out", false},
      {"listing, small", small(), "t.out", false},
      {"quantities report written behind", large, "q.out", false},
      {"listing written behind", large, "t.out", false},
      {"quantities report on one CPU", large, "q.out", true},
      {"listing on one CPU", large, "t.out", true},
  };
  for (const Case& c : cases) {
    TempDir dir;
    writeFile(dir / "d.deck", c.deck.cards);
    writeFile(dir / "t.out", kFormer);
    const auto r = runTakeoff(dir.path, "d.deck\nq.out\nt.out\ny\n", {},
                              withFault("TAKEOFF_FAIL_CLOSE=" + c.failing, c.oneCpu));
    EXPECT_EQ(r.status, 38) << c.why;
    const std::string unit = c.failing == "q.out" ? "2" : "3";
    EXPECT_EQ(r.err, diagnostic("error during write, unit " + unit + ", file " + c.failing))
        << c.why;
    EXPECT_TRUE(sameBytes(atTestClock(readFile(dir / "q.out")), c.deck.qty)) << c.why;
    EXPECT_TRUE(sameBytes(readFile(dir / "t.out"), c.failing == "q.out" ? kFormer : c.deck.table))
        << c.why;
  }
}

TEST(FileSizeLimit, AFileSizeLimitIsAFailedWrite) {
  // Not the end of the process by SIGXFSZ: the write fails, the file holds
  // what fitted, and a listing never written keeps its former bytes.
  constexpr rlim_t kLimit = 100000;
  Conditions limited;
  limited.fileSize = kLimit;
  const Deck lumps = lumpsAndComments(30000, 0);
  const Deck comments = lumpsAndComments(0, 30000);
  struct Case {
    const char* why;
    Deck deck;
    std::string message;
    std::string qty;
    std::string table;
  } cases[] = {
      {"quantities report", lumps, "error during write, unit 2, file q.out",
       lumps.qty.substr(0, kLimit), kFormer},
      {"listing", comments, "error during write, unit 3, file t.out", comments.qty,
       comments.table.substr(0, kLimit)},
  };
  for (const Case& c : cases) {
    TempDir dir;
    writeFile(dir / "d.deck", c.deck.cards);
    writeFile(dir / "t.out", kFormer);
    const auto r = runTakeoff(dir.path, "d.deck\nq.out\nt.out\ny\n", {}, limited);
    EXPECT_EQ(r.status, 38) << c.why;
    EXPECT_EQ(r.err, diagnostic(c.message)) << c.why;
    EXPECT_TRUE(sameBytes(atTestClock(readFile(dir / "q.out")), c.qty)) << c.why;
    EXPECT_TRUE(sameBytes(readFile(dir / "t.out"), c.table)) << c.why;
  }
}

TEST(DeckCutShort, ADeckCutBetweenThePassesIsAnEndOfFile) {
  // Two problems; the rewind between the passes finds the deck cut.
  std::vector<std::string> second = smallCards();
  second[0] = card({{1, "*B06P0040500SMALL"}});
  const std::string first = joined(smallCards(), "\n");
  const std::string deck = first + joined(second, "\n");
  const std::string qty =
      printerFile(pageStart("P003", "SMALL") +
                  std::vector<std::string>{unitLine("WALL", "13", "1", "13", "0.500", "6.50"),
                                           grandTotal("13", "6.50")} +
                  pageStart("P004", "SMALL") +
                  std::vector<std::string>{unitLine("WALL", "13", "1", "13", "0.500", "6.50"),
                                           grandTotal("13", "6.50")});
  struct Case {
    const char* why;
    std::size_t cutTo;
    std::string table;
  } cases[] = {
      {"to no bytes: the listing is never written", 0, kFormer},
      {"after the first problem: the listing holds it alone", first.size(), smallTable()},
  };
  for (const Case& c : cases) {
    TempDir dir;
    writeFile(dir / "d.deck", deck);
    writeFile(dir / "t.out", kFormer);
    const auto r = runTakeoff(dir.path, "d.deck\nq.out\nt.out\ny\n", {},
                              withFault("TAKEOFF_CUT_DECK=d.deck:" + std::to_string(c.cutTo)));
    EXPECT_EQ(r.status, 24) << c.why;
    EXPECT_EQ(r.err, diagnostic("end-of-file during read, unit 4, file d.deck")) << c.why;
    EXPECT_TRUE(sameBytes(atTestClock(readFile(dir / "q.out")), qty)) << c.why;
    EXPECT_TRUE(sameBytes(readFile(dir / "t.out"), c.table)) << c.why;
  }
}

// Reads from `fd` until `count` bytes (or the end) have come.
std::string readFrom(int fd, std::size_t count) {
  std::string bytes;
  char buf[65536];
  while (bytes.size() < count) {
    const ssize_t n = ::read(fd, buf, std::min(sizeof buf, count - bytes.size()));
    if (n <= 0) break;
    bytes.append(buf, static_cast<std::size_t>(n));
  }
  return bytes;
}

TEST(Interrupted, ARunStoppedBySighupSigintOrSigtermLeavesWholeRecords) {
  // The report being written is a FIFO that the test reads: the run cannot
  // get far ahead of the reader, so the signal comes in the middle of that
  // report. What the FIFO receives is this run's report cut at a record
  // boundary (the quantities report with its final LF); a report finished
  // before is whole, one not yet begun keeps its former bytes; the process
  // ends by the signal. A signal sent twice at once, as timeout(1) sends it
  // (to the process, then to its group), is one request.
  const Deck d = lumpsAndComments(100000, 100000);
  struct Case {
    int sig;
    bool firstPass;
    int times;
  } cases[] = {
      {SIGTERM, true, 1}, {SIGTERM, false, 1}, {SIGINT, true, 1},  {SIGINT, false, 1},
      {SIGHUP, true, 1},  {SIGHUP, false, 1},  {SIGTERM, true, 2}, {SIGINT, false, 2},
  };
  for (const Case& c : cases) {
    const std::string why = std::string(c.firstPass ? "first pass, " : "second pass, ") +
                            strsignal(c.sig) + (c.times == 2 ? " twice at once" : "");
    TempDir dir;
    writeFile(dir / "d.deck", d.cards);
    writeFile(dir / (c.firstPass ? "t.out" : "q.out"), kFormer);
    const fs::path fifo = dir / "report.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string answers =
        c.firstPass ? "d.deck\nreport.fifo\ny\nt.out\ny\n" : "d.deck\nq.out\ny\nreport.fifo\ny\n";
    const pid_t pid = testing::startTakeoff(dir.path, answers);
    const int fd = ::open(fifo.c_str(), O_RDONLY);  // waits for the run to open it
    ASSERT_GE(fd, 0);
    std::string got = readFrom(fd, 200000);
    for (int k = 0; k < c.times; ++k) ::kill(pid, c.sig);
    got += readFrom(fd, std::string::npos);
    ::close(fd);
    const auto r = testing::waitTakeoff(dir.path, pid);
    EXPECT_EQ(r.status, 128 + c.sig) << why;
    EXPECT_EQ(r.err, "") << why;
    const std::string whole = c.firstPass ? d.qty : d.table;
    if (c.firstPass) {
      got = atTestClock(got);
      ASSERT_GE(got.size(), 2u) << why;
      EXPECT_EQ(got.back(), '\n') << why;
      got.pop_back();  // the final LF, written at the close
      EXPECT_EQ(got.back(), '\r') << why;
    } else {
      EXPECT_TRUE(got.ends_with("\r\n")) << why;
    }
    EXPECT_LT(got.size(), whole.size() - 100000) << why << ": the run was stopped early";
    EXPECT_TRUE(sameBytes(got, whole.substr(0, got.size()))) << why;
    if (c.firstPass) {
      EXPECT_TRUE(sameBytes(readFile(dir / "t.out"), kFormer)) << why;
    } else {
      EXPECT_TRUE(sameBytes(atTestClock(readFile(dir / "q.out")), d.qty)) << why;
    }
  }
}

// The outputs beside the reports of a run stopped by a signal: each keeps
// its former file, and no temporary file is left in the folder.
TEST(Interrupted, TheOutputsBesideTheReportsKeepTheirFormerFilesAndLeaveNoTemporary) {
  const Deck d = lumpsAndComments(100000, 0);
  TempDir dir;
  writeFile(dir / "d.deck", d.cards);
  std::vector<std::string> args = {"--csv=x.csv"};
#if !defined(TAKEOFF_TEST_NO_PDF)
  args.push_back("--pdf=x.pdf");
#endif
#if !defined(TAKEOFF_TEST_NO_XLSX)
  args.push_back("--xlsx=x.xlsx");
#endif
  for (const char* f : {"x.csv", "x.units.csv", "x.pdf", "x.xlsx"}) writeFile(dir / f, kFormer);
  const fs::path fifo = dir / "report.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const pid_t pid = testing::startTakeoff(dir.path, "d.deck\nreport.fifo\ny\nt.out\n", args);
  const int fd = ::open(fifo.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  readFrom(fd, 200000);
  ::kill(pid, SIGTERM);
  readFrom(fd, std::string::npos);
  ::close(fd);
  const auto r = testing::waitTakeoff(dir.path, pid);
  EXPECT_EQ(r.status, 128 + SIGTERM);
  for (const char* f : {"x.csv", "x.units.csv", "x.pdf", "x.xlsx"})
    EXPECT_TRUE(sameBytes(readFile(dir / f), kFormer)) << f;
  for (const auto& e : fs::directory_iterator(dir.path))
    EXPECT_EQ(e.path().filename().string().find(".takeoff-"), std::string::npos) << e.path();
}

TEST(Interrupted, ASignalWhileTheOutputsAreFinishedPutsNoneInPlace) {
#if defined(TAKEOFF_TEST_NO_XLSX)
  GTEST_SKIP() << TAKEOFF_TEST_NO_XLSX;
#else
  // The workbook goes to a FIFO that the test reads, larger than the FIFO
  // holds: the run is held in its copy there, after the passes and after the
  // CSV export was written whole. The signal then leaves both CSV files as
  // they were, and no temporary file.
  const Deck d = lumpsAndComments(100000, 0);
  TempDir dir;
  writeFile(dir / "d.deck", d.cards);
  for (const char* f : {"x.csv", "x.units.csv"}) writeFile(dir / f, kFormer);
  const fs::path fifo = dir / "x.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const pid_t pid = testing::startTakeoff(
      dir.path, "", {"--no-reports", "--csv=x.csv", "--xlsx=x.fifo", "d.deck"});
  const int fd = ::open(fifo.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  const std::string begun = readFrom(fd, 4);  // the workbook is made once the passes are over
  ::kill(pid, SIGTERM);
  const std::string rest = readFrom(fd, std::string::npos);
  ::close(fd);
  const auto r = testing::waitTakeoff(dir.path, pid);
  EXPECT_EQ(begun, std::string("PK\x03\x04", 4));
  EXPECT_GT(rest.size(), std::size_t{1} << 16) << "the workbook must outgrow the FIFO";
  EXPECT_EQ(r.status, 128 + SIGTERM);
  for (const char* f : {"x.csv", "x.units.csv"})
    EXPECT_TRUE(sameBytes(readFile(dir / f), kFormer)) << f;
  for (const auto& e : fs::directory_iterator(dir.path))
    EXPECT_EQ(e.path().filename().string().find(".takeoff-"), std::string::npos) << e.path();
#endif
}

// A signal at any moment of the outputs' work after the passes (the rows,
// the workbook's zipping, the PDF's layout, pages and joining) ends the run
// within a second, by the signal, every former export as it was and no
// temporary file left. The moments are fractions of the time the same run
// takes whole.
TEST(Interrupted, ASignalEndsTheOutputsWorkWithinASecond) {
  const Deck d = lumpsAndComments(100000, 0);
  TempDir dir;
  writeFile(dir / "d.deck", d.cards);
  std::vector<std::string> args = {"--no-reports", "--csv=x.csv"};
  std::vector<std::string> files = {"x.csv", "x.units.csv"};
#if !defined(TAKEOFF_TEST_NO_PDF)
  args.push_back("--pdf=x.pdf");
  files.push_back("x.pdf");
#endif
#if !defined(TAKEOFF_TEST_NO_XLSX)
  args.push_back("--xlsx=x.xlsx");
  files.push_back("x.xlsx");
#endif
  args.push_back("d.deck");
  const fs::path tmp = dir / "tmp";
  fs::create_directory(tmp);
  Conditions c;
  c.environment = {"TMPDIR=" + tmp.string()};
  using Clock = std::chrono::steady_clock;
  const auto begun = Clock::now();
  ASSERT_EQ(testing::runTakeoff(dir.path, "", args, c).status, 0);
  const double whole = std::chrono::duration<double>(Clock::now() - begun).count();
  int stopped = 0;
  for (const auto& [fraction, sig] :
       {std::pair{0.15, SIGTERM}, {0.4, SIGINT}, {0.65, SIGHUP}, {0.85, SIGTERM}}) {
    for (const std::string& f : files) writeFile(dir / f, kFormer);
    const pid_t pid = testing::startTakeoff(dir.path, "", args, c);
    ::usleep(static_cast<useconds_t>(whole * fraction * 1e6));
    int wstatus = 0;
    if (::waitpid(pid, &wstatus, WNOHANG) == pid) continue;  // done sooner this time
    const auto sent = Clock::now();
    ::kill(pid, sig);
    const auto r = testing::waitTakeoff(dir.path, pid);
    const double took = std::chrono::duration<double>(Clock::now() - sent).count();
    const std::string why = std::to_string(fraction) + " of " + std::to_string(whole) + " s";
    // A signal that comes once the exports are in place finds the run
    // complete: it ends 0 with the new files, as a run done sooner does.
    if (r.status == 0 && r.err.empty()) continue;
    ++stopped;
    EXPECT_EQ(r.status, 128 + sig) << why;
    EXPECT_EQ(r.err, "") << why;
    EXPECT_LT(took, 1.0) << why;
    for (const std::string& f : files) EXPECT_TRUE(sameBytes(readFile(dir / f), kFormer)) << f;
    for (const auto& e : fs::directory_iterator(dir.path))
      EXPECT_EQ(e.path().filename().string().find(".takeoff-"), std::string::npos) << e.path();
    EXPECT_TRUE(fs::is_empty(tmp)) << why;
  }
  EXPECT_GE(stopped, 2) << "the run ended before most of the signals";
}

TEST(Interrupted, ASecondSignalLaterEndsARunStuckOnItsFile) {
  // The FIFO's reader stops reading: the run, asked to stop, waits on a
  // report that takes no more bytes. A second signal a little later ends it
  // at once; the listing it never began keeps its former bytes, and so do
  // the exports, whose temporary files go with it.
  const Deck d = lumpsAndComments(100000, 0);
  TempDir dir;
  writeFile(dir / "d.deck", d.cards);
  writeFile(dir / "t.out", kFormer);
  for (const char* f : {"x.csv", "x.units.csv"}) writeFile(dir / f, kFormer);
  const fs::path fifo = dir / "report.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const pid_t pid =
      testing::startTakeoff(dir.path, "d.deck\nreport.fifo\ny\nt.out\ny\n", {"--csv=x.csv"});
  const int fd = ::open(fifo.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  readFrom(fd, 100000);
  ::kill(pid, SIGTERM);
  ::usleep(1'200'000);
  int wstatus = 0;
  EXPECT_EQ(::waitpid(pid, &wstatus, WNOHANG), 0) << "the run waits on its report";
  ::kill(pid, SIGTERM);
  const auto r = testing::waitTakeoff(dir.path, pid);
  ::close(fd);
  EXPECT_EQ(r.status, 128 + SIGTERM);
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(sameBytes(readFile(dir / "t.out"), kFormer));
  for (const char* f : {"x.csv", "x.units.csv"})
    EXPECT_TRUE(sameBytes(readFile(dir / f), kFormer)) << f;
  for (const auto& e : fs::directory_iterator(dir.path))
    EXPECT_EQ(e.path().filename().string().find(".takeoff-"), std::string::npos) << e.path();
}

TEST(OutOfMemory, OneLineADocumentedStatusAndTheChannelsClosed) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit allows";
#else
  TempDir dir;
  writeFile(dir / "tiny.deck", joined(smallCards(), "\n"));
  // The least address space a tiny run needs, found by halving.
  rlim_t low = 1 << 20, high = rlim_t{1} << 30;
  Conditions limited;
  limited.oneCpu = true;
  while (high - low > (64 << 10)) {
    limited.addressSpace = (low + high) / 2;
    fs::remove(dir / "q.out");
    fs::remove(dir / "t.out");
    (runTakeoff(dir.path, "tiny.deck\nq.out\nt.out\n", {}, limited).status == 0 ? high : low) =
        limited.addressSpace;
  }
  // A mebibyte more, and a deck of many problems, whose tables grow with
  // the deck: the run runs out of memory in its first pass.
  std::string many;
  std::vector<std::string> records;
  for (int p = 0; p < 400000; ++p) {
    const std::string probno = str("P") + std::to_string(100 + p % 900);
    many += "*B06" + probno + "0500\nZ\n";
    if (p < 50000) {
      const std::vector<std::string> start = pageStart(probno, "");
      records.insert(records.end(), start.begin(), start.end());
      records.push_back(grandTotal("0", "0.00"));
    }
  }
  writeFile(dir / "many.deck", many);
  writeFile(dir / "t.out", kFormer);
  fs::remove(dir / "q.out");
  limited.addressSpace = high + (1 << 20);
  const auto r = runTakeoff(dir.path, "many.deck\nq.out\nt.out\ny\n", {}, limited);
  EXPECT_EQ(r.status, 41);
  EXPECT_EQ(r.err, "takeoff: insufficient virtual memory\n");
  EXPECT_EQ(r.out, kDeckPrompt + kQtyPrompt + kTablePrompt + kOverwriteQuestion);
  // The quantities report was closed: whole records, then its final LF.
  std::string qty = atTestClock(readFile(dir / "q.out"));
  ASSERT_GT(qty.size(), 2u);
  EXPECT_TRUE(qty.ends_with("\r\n"));
  qty.pop_back();
  const std::string all = printerFile(records);
  EXPECT_LT(qty.size(), all.size()) << "out of memory within the first 50000 problems";
  EXPECT_TRUE(sameBytes(qty, all.substr(0, qty.size())));
  EXPECT_TRUE(sameBytes(readFile(dir / "t.out"), kFormer));
#endif
}

TEST(OutOfMemory, TheOutputsBesideTheReportsEndOnTheOneLineWithNoTemporaryLeft) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit allows";
#else
  // Address-space limits from too little to enough, found by halving for
  // each output: at every one the run either makes the output or ends with
  // the one line and 41, the former file as it was and no temporary file
  // left, whichever thread ran out (the PDF draws its pages on several).
  // A limit too small for the loader to map the libraries of the outputs'
  // sibling is the same one line and 41, before the run begins.
  // Below the least limit found, where the export's threads run out at
  // one call or another of its library, a dozen limits more are tried: the
  // workbook's library writes through a null pointer when an allocation
  // fails, and did so there.
  const Deck d = lumpsAndComments(1000, 1000);
  std::vector<std::pair<std::string, std::string> > outputs = {{"--csv=x.csv", "x.csv"}};
#if !defined(TAKEOFF_TEST_NO_XLSX)
  outputs.push_back({"--xlsx=x.xlsx", "x.xlsx"});
#endif
#if !defined(TAKEOFF_TEST_NO_PDF)
  outputs.push_back({"--pdf=x.pdf", "x.pdf"});
#endif
  for (const auto& [option, file] : outputs) {
    rlim_t low = 1 << 20, high = rlim_t{1} << 31;
    int probes = 0, failures = 0, below = 0;
    rlim_t least = 0;  // the least limit found, once the halving is done
    while (high - low > (256 << 10) || below < 12) {
      Conditions limited;
      if (high - low > (256 << 10)) {
        limited.addressSpace = (low + high) / 2;
      } else {
        if (least == 0) least = high;
        limited.addressSpace = least - static_cast<rlim_t>(++below) * (128 << 10);
      }
      TempDir dir;
      writeFile(dir / "d.deck", d.cards);
      writeFile(dir / file, kFormer);
      const auto r = runTakeoff(dir.path, "d.deck\nq.out\nt.out\n", {option}, limited);
      const std::string why = option + " within " + std::to_string(limited.addressSpace);
      ++probes;
      if (r.status == 0) {
        if (least == 0) high = limited.addressSpace;
        EXPECT_NE(readFile(dir / file), kFormer) << why;
      } else {
        if (least == 0) low = limited.addressSpace;
        ++failures;
        EXPECT_EQ(r.status, 41) << why << ": " << r.err;
        EXPECT_EQ(r.err, "takeoff: insufficient virtual memory\n") << why;
        EXPECT_TRUE(sameBytes(readFile(dir / file), kFormer)) << why;
      }
      for (const auto& e : fs::directory_iterator(dir.path))
        EXPECT_EQ(e.path().filename().string().find(".takeoff-"), std::string::npos)
            << why << ": " << e.path();
    }
    EXPECT_GT(failures, 0) << option << ": no limit made the run run out of memory";
    EXPECT_GT(probes, 8) << option;
  }
#endif
}

}  // namespace
}  // namespace takeoff
