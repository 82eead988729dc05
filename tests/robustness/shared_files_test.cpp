// Files the run shares with the world: a file system that takes two
// spellings as one name, another run naming the same files at the same
// time, a process started without its standard descriptors, renames that
// fail or are interrupted while the exports go into place, long names and
// the former file's owner. Every file's bytes are compared before and after.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "records/files/file_identity.h"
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
using testing::kDeckPrompt;
using testing::kOverwriteQuestion;
using testing::kQtyPrompt;
using testing::kTablePrompt;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

const std::string kFormer = "FORMER\r\n\0\xff"s + std::string(50, 'F');
const std::string kCsvHeader = "problem,title,unit,";

// Every file of a folder and its bytes, hidden ones included (but for the
// test's own records of a run's console).
std::map<std::string, std::string> contents(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.starts_with(".run-")) continue;
    files[name] = fs::is_regular_file(e.path()) ? readFile(e.path()) : "";
  }
  return files;
}

struct Ended {
  int status = -1;  // 128 + the signal for a run ended by one
  std::string out;
  std::string err;
};

// A run started by the test itself: its standard input a pipe the test
// writes to, descriptors in `closed` not opened at all, its console and
// diagnostics kept in files named after `tag` in `cwd`. `command` comes
// before the program's own arguments (a tracer), the binary after it.
struct Started {
  pid_t pid = -1;
  int in = -1;
  fs::path cwd;
  std::string tag;

  Started(const fs::path& dir, const std::vector<std::string>& args, const std::string& name = "a",
          const std::set<int>& closed = {}, const std::vector<std::string>& command = {})
      : cwd(dir), tag(".run-" + name) {
    int p[2];
    EXPECT_EQ(::pipe2(p, O_CLOEXEC), 0);
    const std::string out = (cwd / (tag + ".out")).string();
    const std::string err = (cwd / (tag + ".err")).string();
    std::vector<std::string> all = command;
    all.push_back(TAKEOFF_BINARY);
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid = ::fork();
    if (pid == 0) {
      ::setsid();
      if (::chdir(cwd.c_str()) != 0) ::_exit(127);
      ::dup2(p[0], 0);
      const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(o, 1);
      ::dup2(e, 2);
      ::close(o);
      ::close(e);
      for (const int fd : closed) ::close(fd);
      ::execvp(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(p[0]);
    in = p[1];
  }
  ~Started() {
    if (in >= 0) ::close(in);
    if (pid > 0) ::waitpid(pid, nullptr, 0);
  }
  void say(const std::string& text) {
    EXPECT_EQ(::write(in, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  std::string out() const { return readFile(cwd / (tag + ".out")); }
  // Waits (up to 5 s) until the run has written `text` to its console.
  bool waitsAfter(const std::string& text) const {
    for (int k = 0; k < 500; ++k) {
      if (out().ends_with(text)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  // Says the rest, ends the input and waits for the end.
  Ended finish(const std::string& rest = "") {
    if (!rest.empty()) say(rest);
    ::close(in);
    in = -1;
    int w = 0;
    ::waitpid(pid, &w, 0);
    pid = -1;
    Ended e{WIFEXITED(w) ? WEXITSTATUS(w) : 128 + WTERMSIG(w), out(),
            readFile(cwd / (tag + ".err"))};
    fs::remove(cwd / (tag + ".out"));
    fs::remove(cwd / (tag + ".err"));
    return e;
  }
};

bool succeeds(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

std::string output(const std::string& command) {
  std::string text;
  if (FILE* p = ::popen(command.c_str(), "r"); p != nullptr) {
    char buf[256];
    while (std::fgets(buf, sizeof buf, p) != nullptr) text += buf;
    ::pclose(p);
  }
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// An exFAT image on a loop device, mounted through FUSE: a file system that
// ignores case, where one file shows an inode of its own under each
// spelling. Empty `why` when mounted.
struct FoldingMount {
  TempDir dir;
  fs::path at = dir / "mnt";
  std::string loop;
  std::string why;

  FoldingMount() {
    if (::geteuid() != 0) {
      why = "mounting an exFAT image needs root";
      return;
    }
    for (const char* tool : {"mkfs.exfat", "mount.exfat-fuse", "losetup"})
      if (!succeeds("command -v "s + tool)) {
        why = "no "s + tool + " (Debian: exfatprogs, exfat-fuse, mount)";
        return;
      }
    const std::string image = (dir / "exfat.img").string();
    fs::create_directory(at);
    if (!succeeds("truncate -s 8M " + image) || !succeeds("mkfs.exfat " + image)) {
      why = "could not make an exFAT image";
      return;
    }
    loop = output("losetup -f --show " + image + " 2>/dev/null");
    if (loop.empty() || !succeeds("mount.exfat-fuse " + loop + " " + at.string())) {
      why = "could not mount an exFAT image through FUSE (no loop device or /dev/fuse)";
      return;
    }
  }
  ~FoldingMount() {
    if (why.empty()) succeeds("umount " + at.string() + " || fusermount -u " + at.string());
    if (!loop.empty()) succeeds("losetup -d " + loop);
  }
};

TEST(FoldingFileSystem, TwoSpellingsOfOneFileAreOneFile) {
  FoldingMount mount;
  if (!mount.why.empty()) GTEST_SKIP() << mount.why;
  const std::string deck = joined(smallCards(), "\n");
  struct Case {
    const char* what;
    std::map<std::string, std::string> before;
    std::vector<std::string> args;
    std::string answers;
    int status;
    std::string console;
    std::string diagnostic;
    std::map<std::string, std::string> made;  // beside the files before
  };
  std::vector<Case> cases = {
      {"a quantities report typed as the deck in another case",
       {{"D.deck", deck}},
       {},
       "D.deck\nd.deck\ny\nt.tbl\ny\n",
       10,
       kDeckPrompt + kQtyPrompt,
       "cannot overwrite existing file, unit 2, file d.deck: the quantities report and the "
       "takeoff deck (D.deck) are one file",
       {}},
      {"the CSV export and a former quantities report",
       {{"D.deck", deck}, {"r.csv", kFormer}},
       {"--csv=R.CSV"},
       "D.deck\nr.csv\ny\nt.tbl\ny\n",
       10,
       kDeckPrompt + kQtyPrompt,
       "cannot overwrite existing file, unit 2, file r.csv: the quantities report and the CSV "
       "export (R.CSV) are one file",
       {}},
      {"the listing and the quantities report just made",
       {{"D.deck", deck}},
       {},
       "D.deck\nn.qty\nN.QTY\ny\n",
       10,
       kDeckPrompt + kQtyPrompt + kTablePrompt,
       "cannot overwrite existing file, unit 3, file N.QTY: the bar table listing and the "
       "quantities report (n.qty) are one file",
       {{"n.qty", ""}}},
      {"names of their own in one folder are files of their own",
       {{"D.deck", deck}},
       {"--csv=a.csv"},
       "D.deck\nq.qty\nt.tbl\n",
       0,
       kDeckPrompt + kQtyPrompt + kTablePrompt,
       "",
       {{"q.qty", smallQty()}, {"t.tbl", smallTable()}}},
  };
#if !defined(TAKEOFF_TEST_NO_XLSX)
  cases.push_back({"two exports, neither there yet",
                   {{"D.deck", deck}},
                   {"--no-reports", "--csv=N.out", "--xlsx=n.out", "D.deck"},
                   "",
                   10,
                   "",
                   "cannot overwrite existing file, XLSX export, file n.out: the XLSX export and "
                   "the CSV export (N.out) are one file",
                   {}});
  cases.push_back({"two exports, one there",
                   {{"D.deck", deck}, {"Z.out", kFormer}},
                   {"--no-reports", "--csv=Z.out", "--xlsx=z.out", "D.deck"},
                   "",
                   10,
                   "",
                   "cannot overwrite existing file, XLSX export, file z.out: the XLSX export and "
                   "the CSV export (Z.out) are one file",
                   {}});
#endif
  int n = 0;
  for (const Case& c : cases) {
    const fs::path dir = mount.at / ("case" + std::to_string(n++));
    fs::create_directory(dir);
    for (const auto& [name, bytes] : c.before) writeFile(dir / name, bytes);
    const Ended r = Started(dir, c.args).finish(c.answers);
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_EQ(r.out, c.console) << c.what;
    EXPECT_EQ(r.err, c.diagnostic.empty() ? "" : "takeoff: " + c.diagnostic + "\n") << c.what;
    std::map<std::string, std::string> want = c.before;
    for (const auto& [name, bytes] : c.made) want[name] = bytes;
    auto got = contents(dir);
    for (auto& [name, bytes] : got)
      if (name.ends_with(".qty")) bytes = atTestClock(bytes);
    if (c.status == 0) {
      // The CSV's cells are held by the export's own tests; here, that it
      // is there, under its name, beside everything else.
      ASSERT_TRUE(got.contains("a.csv")) << c.what;
      EXPECT_TRUE(got["a.csv"].starts_with(kCsvHeader)) << c.what;
      for (const char* beside : {"a.units.csv", "a.sizes.csv", "a.rejected.csv", "a.cards.csv"}) {
        EXPECT_TRUE(got.contains(beside)) << c.what << ": " << beside;
        got.erase(beside);
      }
      got.erase("a.csv");
    }
    EXPECT_EQ(got, want) << c.what;
  }

  // The file system itself is asked, and keeps nothing of the asking.
  const auto before = contents(mount.at);
  EXPECT_TRUE(records::oneNameIn(mount.at.string(), "Deck.txt", "DECK.TXT", false));
  EXPECT_FALSE(records::oneNameIn(mount.at.string(), "Deck.txt", "Deck2.txt", true));
  EXPECT_EQ(contents(mount.at), before);
  TempDir plain;
  EXPECT_FALSE(records::oneNameIn(plain.path.string(), "Deck.txt", "DECK.TXT", true))
      << "the test's temporary folder is taken to tell case apart";
  EXPECT_TRUE(fs::is_empty(plain.path));
}

// Batch mode names each deck's outputs after the deck: two decks whose
// names differ in case alone write one file where the file system folds
// case. Both are refused before anything is written, --force or not, as
// two decks of one name are.
TEST(FoldingFileSystem, TwoDecksWhoseOutputsAreOneFileAreBothRefused) {
  FoldingMount mount;
  if (!mount.why.empty()) GTEST_SKIP() << mount.why;
  const std::string deck = joined(smallCards(), "\n");
  for (const char* folder : {"one", "two", "out"}) fs::create_directory(mount.at / folder);
  writeFile(mount.at / "one" / "A.deck", deck);
  writeFile(mount.at / "two" / "a.deck", deck);
  const Ended r =
      Started(mount.at, {"--batch", "--force", "--output-dir=out", "one/A.deck", "two/a.deck"})
          .finish();
  EXPECT_EQ(r.status, 10);
  const std::string why = ": the decks one/A.deck and two/a.deck would both write it\n";
  EXPECT_EQ(r.out,
            "one/A.deck: failed (status 10): cannot overwrite existing file, unit 2, file "
            "out/A.qty" +
                why +
                "two/a.deck: failed (status 10): cannot overwrite existing file, unit 2, file "
                "out/a.qty" +
                why);
  EXPECT_TRUE(fs::is_empty(mount.at / "out"));
}

// A user who may start no more processes or threads (a limit of one, as
// uid 65534: root is not held to it) still gets every output: the work is
// done on the calling thread, and no temporary file stays.
TEST(NoThreads, EveryOutputIsMadeWhereNoThreadCanBe) {
  if (::geteuid() != 0) GTEST_SKIP() << "running as another user needs root";
  for (const char* tool : {"setpriv", "prlimit"})
    if (!succeeds("command -v "s + tool)) GTEST_SKIP() << "no " << tool << " (Debian: util-linux)";
  TempDir dir;
  fs::permissions(dir.path, fs::perms::all);
  writeFile(dir / "d.deck", joined(smallCards(), "\n"));
  std::vector<std::string> args = {"--no-reports", "--csv=o.csv"};
#if !defined(TAKEOFF_TEST_NO_XLSX)
  args.emplace_back("--xlsx=o.xlsx");
#endif
#if !defined(TAKEOFF_TEST_NO_PDF)
  args.emplace_back("--pdf=o.pdf");
#endif
  args.emplace_back("d.deck");
  const Ended r = Started(dir.path, args, "a", {},
                          {"env", "LSAN_OPTIONS=detect_leaks=0", "setpriv", "--reuid=65534",
                           "--regid=65534", "--clear-groups", "prlimit", "--nproc=1:1"})
                      .finish();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const auto files = contents(dir.path);
  ASSERT_TRUE(files.contains("o.csv"));
  EXPECT_TRUE(files.at("o.csv").starts_with(kCsvHeader));
#if !defined(TAKEOFF_TEST_NO_XLSX)
  ASSERT_TRUE(files.contains("o.xlsx"));
  EXPECT_TRUE(files.at("o.xlsx").starts_with("PK"));
#endif
#if !defined(TAKEOFF_TEST_NO_PDF)
  ASSERT_TRUE(files.contains("o.pdf"));
  EXPECT_TRUE(files.at("o.pdf").starts_with("%PDF-"));
#endif
  for (const auto& [name, bytes] : files) EXPECT_EQ(name.find(".takeoff-"), std::string::npos);
}

TEST(TwoRuns, ASecondRunNamingAFileTheFirstWritesIsRefusedAndTouchesNothing) {
  // The first run is held at its dialogue, both reports named and its CSV
  // export's temporary files made: each file it will write is its own
  // until it ends. The second is refused at once, before any question that
  // file would bring, and leaves every file as it was; the first then ends
  // as if alone.
  const std::string toB = kDeckPrompt + kQtyPrompt + kOverwriteQuestion;
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string answers;
    std::string console;
    std::string diagnostic;
  } cases[] = {
      {"its quantities report",
       {},
       "d.deck\no.qty\ny\n",
       kDeckPrompt + kQtyPrompt,
       "cannot overwrite existing file, unit 2, file o.qty: in use by another run"},
      {"its listing",
       {},
       "d.deck\nb.qty\ny\no.tbl\ny\n",
       toB + kTablePrompt,
       "cannot overwrite existing file, unit 3, file o.tbl: in use by another run"},
      {"its report, as the deck",
       {},
       "o.qty\n",
       kDeckPrompt,
       "cannot overwrite existing file, unit 4, file o.qty: in use by another run"},
      {"its report, as an export",
       {"--csv=o.qty"},
       "d.deck\n",
       "",
       "cannot overwrite existing file, CSV export, file o.qty: in use by another run"},
      {"its export",
       {"--csv=x.csv"},
       "d.deck\n",
       "",
       "cannot overwrite existing file, CSV export, file x.csv: in use by another run"},
      {"its export's units file",
       {"--no-reports", "--csv=x.units.csv", "d.deck"},
       "",
       "",
       "cannot overwrite existing file, CSV export, file x.units.csv: in use by another run"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    writeFile(dir / "d.deck", joined(smallCards(), "\n"));
    for (const char* f : {"o.qty", "o.tbl", "b.qty", "x.csv", "x.units.csv"})
      writeFile(dir / f, kFormer);
    Started first(dir.path, {"--csv=x.csv"}, "first");
    first.say("d.deck\no.qty\ny\no.tbl\n");
    // Held at the listing's overwrite question, after both were taken.
    ASSERT_TRUE(first.waitsAfter(kTablePrompt + kOverwriteQuestion)) << c.what;
    const auto before = contents(dir.path);
    const Ended second = Started(dir.path, c.args, "second").finish(c.answers);
    EXPECT_EQ(second.status, 10) << c.what;
    EXPECT_EQ(second.out, c.console) << c.what;
    EXPECT_EQ(second.err, "takeoff: " + c.diagnostic + "\n") << c.what;
    EXPECT_EQ(contents(dir.path), before) << c.what;
    const Ended r = first.finish("y\n");
    EXPECT_EQ(r.status, 0) << c.what;
    EXPECT_EQ(r.err, "") << c.what;
    EXPECT_EQ(atTestClock(readFile(dir / "o.qty")), smallQty()) << c.what;
    EXPECT_EQ(readFile(dir / "o.tbl"), smallTable()) << c.what;
    EXPECT_TRUE(readFile(dir / "x.csv").starts_with(kCsvHeader)) << c.what;
    EXPECT_EQ(readFile(dir / "b.qty"), kFormer) << c.what;
  }
}

// Batch mode is a run beside the others too: a deck whose outputs another
// run holds is refused, even with --force, and touches nothing; the run
// that holds them ends as if alone.
TEST(TwoRuns, ABatchReplacingAReportAnotherRunHoldsIsRefused) {
  TempDir dir;
  writeFile(dir / "d.deck", joined(smallCards(), "\n"));
  fs::create_directory(dir / "b");
  writeFile(dir / "b" / "o.deck", joined(smallCards(), "\n"));
  for (const char* f : {"o.qty", "o.tbl"}) writeFile(dir / f, kFormer);
  Started first(dir.path, {}, "first");
  first.say("d.deck\no.qty\ny\no.tbl\n");
  ASSERT_TRUE(first.waitsAfter(kTablePrompt + kOverwriteQuestion));
  const auto before = contents(dir.path);
  const Ended batch =
      Started(dir.path, {"--batch", "--force", "--output-dir=.", "b/o.deck"}, "second").finish();
  EXPECT_EQ(batch.status, 10);
  EXPECT_EQ(batch.out,
            "b/o.deck: failed (status 10): cannot overwrite existing file, unit 2, file ./o.qty: "
            "in use by another run\n");
  EXPECT_EQ(contents(dir.path), before);
  const Ended r = first.finish("y\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(atTestClock(readFile(dir / "o.qty")), smallQty());
  EXPECT_EQ(readFile(dir / "o.tbl"), smallTable());
}

TEST(StandardDescriptors, ARunStartedWithoutThemWritesNoPromptIntoAFile) {
  // A descriptor the process was started without is taken by no file: the
  // dialogue's prompts and the diagnostics go nowhere, the reports and the
  // export hold their own bytes, as in a run with every descriptor open.
  struct Case {
    const char* what;
    std::set<int> closed;
    std::vector<std::string> args;
  } cases[] = {
      {"standard output", {1}, {"--csv=o.csv"}},
      {"standard output and error", {1, 2}, {"--csv=o.csv"}},
      {"all three", {0, 1, 2}, {"--no-reports", "--csv=o.csv", "d.deck"}},
  };
  for (const Case& c : cases) {
    TempDir open, closed;
    for (const TempDir* d : {&open, &closed})
      writeFile(d->path / "d.deck", joined(smallCards(), "\n"));
    const std::string answers = "d.deck\nq.qty\nt.tbl\n";
    const Ended withAll = Started(open.path, c.args).finish(answers);
    const Ended without = Started(closed.path, c.args, "a", c.closed).finish(answers);
    EXPECT_EQ(withAll.status, 0) << c.what;
    EXPECT_EQ(without.status, 0) << c.what;
    EXPECT_EQ(without.out, "") << c.what;
    // The two runs' clocks may differ by a second.
    auto files = contents(closed.path);
    auto reference = contents(open.path);
    for (auto* set : {&files, &reference})
      for (auto& [name, bytes] : *set) bytes = atTestClock(bytes);
    EXPECT_EQ(files, reference) << c.what;
    ASSERT_TRUE(files.contains("o.csv")) << c.what;
    EXPECT_TRUE(files.at("o.csv").starts_with(kCsvHeader)) << c.what;
    if (!c.closed.contains(0)) {
      EXPECT_EQ(files.at("q.qty"), smallQty()) << c.what;
      EXPECT_EQ(files.at("t.tbl"), smallTable()) << c.what;
    }
  }
}

// Whether strace can trace and inject faults here (ptrace may be refused).
bool canInject() {
  return succeeds("strace -f -qq -o /dev/null -e trace=getpid -e inject=getpid:retval=1 true");
}

// The program under strace with `inject` for its renames, without the
// sanitizers' leak check, which cannot stop a traced process's threads
// and would fail the run's end instead.
// `calls` are the ones traced; with `path`, only those on that file.
std::vector<std::string> underStrace(const std::string& inject, const std::string& calls = "rename",
                                     const std::string& path = "") {
  std::vector<std::string> c = {"env", "LSAN_OPTIONS=detect_leaks=0", "strace", "-f", "-qq"};
  for (const char* a : {"-o", "/dev/null", "-e"}) c.emplace_back(a);
  c.push_back("trace=" + calls);
  if (!path.empty()) {
    c.emplace_back("-P");
    c.push_back(path);
  }
  c.emplace_back("-e");
  c.push_back(inject);
  return c;
}

TEST(ReportsDurable, AFailedSyncOrLastCloseIsTheReportsWriteError) {
  if (!canInject()) GTEST_SKIP() << "strace cannot trace here";
  // Each report is made durable, then its folder's entry, before the run
  // goes on: the quantities report's file and folder first, then the
  // listing's. A sync or a close that fails is that report's write error
  // (38), and by the write order a failure of the quantities report leaves
  // the listing's former file as it was.
  struct Case {
    const char* what;
    std::string inject;
    std::string calls;
    std::string path;  // in the run's folder
    int unit;
  } cases[] = {
      {"the quantities report's sync", "inject=fsync:error=EIO:when=1", "fsync", "", 2},
      {"its folder's sync", "inject=fsync:error=EIO:when=2", "fsync", "", 2},
      {"the listing's sync", "inject=fsync:error=ENOSPC:when=3", "fsync", "", 3},
      {"the listing's folder's sync", "inject=fsync:error=EIO:when=4", "fsync", "", 3},
      {"the quantities report's last close", "inject=close:error=EIO", "close", "q.qty", 2},
      {"the listing's last close", "inject=close:error=EDQUOT", "close", "t.tbl", 3},
  };
  for (const Case& c : cases) {
    TempDir dir;
    writeFile(dir / "d.deck", joined(smallCards(), "\n"));
    writeFile(dir / "q.qty", kFormer);
    writeFile(dir / "t.tbl", kFormer);
    const std::string path = c.path.empty() ? "" : (dir / c.path).string();
    const Ended r = Started(dir.path, {}, "a", {}, underStrace(c.inject, c.calls, path))
                        .finish("d.deck\nq.qty\ny\nt.tbl\ny\n");
    EXPECT_EQ(r.status, 38) << c.what;
    const std::string file = c.unit == 2 ? "q.qty" : "t.tbl";
    EXPECT_EQ(r.err, "takeoff: error during write, unit " + std::to_string(c.unit) + ", file " +
                         file + "\n")
        << c.what;
    auto files = contents(dir.path);
    EXPECT_EQ(files.size(), 3u) << c.what;
    EXPECT_EQ(atTestClock(files["q.qty"]), smallQty()) << c.what;
    EXPECT_EQ(atTestClock(files["t.tbl"]), c.unit == 2 ? kFormer : smallTable()) << c.what;
  }
  // Without a fault the same run ends 0 with both reports.
  TempDir dir;
  writeFile(dir / "d.deck", joined(smallCards(), "\n"));
  const Ended r = Started(dir.path, {}).finish("d.deck\nq.qty\nt.tbl\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(atTestClock(readFile(dir / "t.tbl")), smallTable());
}

// Batch mode writes a deck's reports in a hidden folder and renames them
// into the output folder: that folder is synced then, as a single run
// syncs its reports' folder, and a sync that fails is the quantities
// report's write error (38), the reports left in place.
TEST(ReportsDurable, ABatchsOutputFolderIsSyncedOnceTheReportsAreInPlace) {
  if (!canInject()) GTEST_SKIP() << "strace cannot trace here";
  TempDir dir;
  writeFile(dir / "d.deck", joined(smallCards(), "\n"));
  fs::create_directory(dir / "out");
  const Ended r = Started(dir.path, {"--batch", "--output-dir=out", "d.deck"}, "a", {},
                          underStrace("inject=fsync:error=EIO", "fsync", (dir / "out").string()))
                      .finish();
  EXPECT_EQ(r.status, 38);
  EXPECT_EQ(r.out, "d.deck: failed (status 38): error during write, unit 2, file out/d.qty\n");
  auto files = contents(dir / "out");
  EXPECT_EQ(files.size(), 2u);
  EXPECT_EQ(atTestClock(files["d.qty"]), smallQty());
  EXPECT_EQ(atTestClock(files["d.tbl"]), smallTable());
}

TEST(ExportsInPlace, AFailedRenameLeavesEveryFormerExportAsItWas) {
  if (!canInject()) GTEST_SKIP() << "strace cannot trace here";
  // The CSV export, its units file and (where built) the workbook go into
  // place together. The n-th rename fails with EIO: the ones in place
  // already are taken back, so that every former file holds its bytes, a
  // file that was not there is not, and no temporary file is left.
  std::vector<std::string> exports = {"x.csv", "x.units.csv"};
  std::vector<std::string> args = {"--no-reports", "--csv=x.csv"};
#if !defined(TAKEOFF_TEST_NO_XLSX)
  exports.push_back("x.xlsx");
  args.push_back("--xlsx=x.xlsx");
#endif
  args.push_back("d.deck");
  for (const bool formerFiles : {true, false}) {
    for (std::size_t n = 1; n <= exports.size(); ++n) {
      const std::string why =
          "rename " + std::to_string(n) + (formerFiles ? ", former files" : ", no former files");
      TempDir dir;
      writeFile(dir / "d.deck", joined(smallCards(), "\n"));
      if (formerFiles)
        for (const auto& f : exports) writeFile(dir / f, kFormer + f);
      const auto before = contents(dir.path);
      const Ended r = Started(dir.path, args, "a", {},
                              underStrace("inject=rename:error=EIO:when=" + std::to_string(n)))
                          .finish();
      EXPECT_EQ(r.status, 38) << why;
      EXPECT_TRUE(r.err.starts_with("takeoff: error during write, ")) << why << ": " << r.err;
      EXPECT_TRUE(r.err.ends_with(": Input/output error\n")) << why << ": " << r.err;
      EXPECT_EQ(contents(dir.path), before) << why;
    }
  }
}

TEST(ExportsInPlace, ASignalWhileTheyGoInPlaceTakesThemBack) {
  if (!canInject()) GTEST_SKIP() << "strace cannot trace here";
  // The first rename is held for three seconds after it is made: the CSV
  // is in place, its units file not yet. SIGTERM then, and again more than
  // a second later (which would end a run stuck on its file at once): the
  // CSV is taken back, both former files hold their bytes, no temporary
  // file is left, and the run ends by the signal.
  TempDir dir;
  writeFile(dir / "d.deck", joined(smallCards(), "\n"));
  for (const char* f : {"x.csv", "x.units.csv"}) writeFile(dir / f, kFormer + f);
  const auto before = contents(dir.path);
  Started run(dir.path, {"--no-reports", "--csv=x.csv", "d.deck"}, "a", {},
              underStrace("inject=rename:delay_exit=3000000:when=1"));
  bool placed = false;
  for (int k = 0; k < 500 && !placed; ++k) {
    placed = readFile(dir / "x.csv").starts_with(kCsvHeader);
    if (!placed) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(placed) << "the CSV's rename was not made";
  // The signals go to the traced program, not to its tracer.
  const std::string children = output("cat /proc/" + std::to_string(run.pid) + "/task/*/children");
  const pid_t traced = static_cast<pid_t>(std::atol(children.c_str()));
  ASSERT_GT(traced, 0);
  ::kill(traced, SIGTERM);
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  ::kill(traced, SIGTERM);
  const Ended r = run.finish();
  EXPECT_EQ(r.status, 128 + SIGTERM);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(contents(dir.path), before);
}

TEST(ExportsInPlace, NamesUpToTheFoldersLongestAndTheFormerOwner) {
  // A rejected cards file name of 255 bytes, the longest a folder here
  // takes, is made, and a units file beside it replaced: the temporary
  // names are short. A former file keeps its owner, group and mode where
  // the user may give them (root may).
  const std::string stem(242, 's');
  const std::string units = stem + ".units.csv";
  ASSERT_EQ((stem + ".rejected.csv").size(), 255u);
  TempDir dir;
  writeFile(dir / "d.deck", joined(smallCards(), "\n"));
  writeFile(dir / units, kFormer);
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown((dir / units).c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod((dir / units).c_str(), 0640), 0);
  }
  const Ended r = Started(dir.path, {"--no-reports", "--csv=" + stem + ".csv", "d.deck"}).finish();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  const auto files = contents(dir.path);
  EXPECT_EQ(files.size(), 6u);
  EXPECT_TRUE(files.contains(stem + ".rejected.csv"));
  ASSERT_TRUE(files.contains(units));
  EXPECT_TRUE(files.at(units).starts_with("kind,")) << files.at(units).substr(0, 40);
  EXPECT_TRUE(files.at(stem + ".csv").starts_with(kCsvHeader));
  struct stat st {};
  ASSERT_EQ(::stat((dir / units).c_str(), &st), 0);
  if (root) {
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
  }
}

}  // namespace
}  // namespace takeoff
