// `takeoff --check` as a user runs it: the exit statuses, several decks, a
// deck that cannot be read, JSON, colour, the rule switches, and that it
// writes no file, reads no standard input and asks nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/deck_text.h"
#include "support/process.h"

namespace takeoff {
namespace {

using testing::card;
using testing::deck;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

const std::string kClean =
    deck({card({{1, "*B06F0010500FIRST DECK"}}), card({{1, "UFOOTING A"}, {19, "2"}}),
          card({{3, "5"}, {4, "A01"}, {8, "12"}, {11, "6"}, {14, "10"}}), "Z"});
// A number one column to the left: a warning, no error.
const std::string kWarned =
    deck({card({{1, "*B06F0010500FIRST DECK"}}), card({{1, "UFOOTING A"}, {19, "2"}}),
          card({{3, "5"}, {4, "A01"}, {8, "12"}, {11, "6"}, {13, "10"}}), "Z"});
// A bar card with no count: ERROR 14.
const std::string kError =
    deck({card({{1, "*B06F0010500FIRST DECK"}}), card({{1, "UFOOTING A"}, {19, "2"}}),
          card({{3, "5"}, {4, "A01"}, {8, "12"}, {11, "6"}}), "Z"});
// The X in column 15 falls in the count columns of a recall card and cannot be read as a number.
// That ends the deck with status 64, where an ordinary deck error gives 1.
const std::string kBadNumber =
    deck({card({{1, "*B06F0010500FIRST DECK"}}), card({{1, "UFOOTING A"}, {19, "2"}}),
          card({{1, "R"}, {3, "5"}, {4, "A01"}, {15, "X"}}), "Z"});

// The -1 defaults are values no finished run reports, so a field left unset cannot pass for a good
// result.
struct Result {
  int status = -1;
  std::string out;
  std::string err;
  off_t stdinOffset = -1;  // where standard input stood when the run ended
};

// Runs the binary in `cwd` with `stdinBytes` on a standard input whose offset
// is seen afterwards, and standard output to `stdoutPath` (a file of the
// folder's own when empty).
Result run(const std::filesystem::path& cwd, const std::vector<std::string>& args,
           const std::string& stdoutPath = "") {
  // The captured streams live in a folder apart from `cwd`, so they never show up when a test
  // compares the contents of `cwd` before and after.
  TempDir io;
  writeFile(io / "in", "deck.deck\nq\nt\n");
  const std::string out = stdoutPath.empty() ? (io / "out").string() : stdoutPath;
  // Opened before the fork so that parent and child share one open file description, and with it
  // one offset. Whatever the binary reads moves the offset the parent queries after the run.
  const int in = open((io / "in").c_str(), O_RDONLY);
  const pid_t pid = fork();
  if (pid == 0) {
    // A new session has no controlling terminal, so the binary cannot get round the redirected
    // standard input by asking on /dev/tty.
    setsid();
    // Deck names in `args` are relative to `cwd`. The child leaves with _exit, which skips the
    // exit handlers and the stdio buffers it inherited from the test process.
    if (chdir(cwd.c_str()) != 0) _exit(127);
    // Opened after the chdir, so a relative `stdoutPath` would be taken from `cwd`.
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = open((io / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(o, 1);
    dup2(e, 2);
    // execv wants pointers to writable characters, and `args` is const. The copy must not grow
    // once its pointers are in `argv`, or they would dangle.
    std::vector<std::string> copy = args;
    std::string bin = TAKEOFF_BINARY;
    std::vector<char*> argv{bin.data()};
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(bin.c_str(), argv.data());
    // Reached only when execv fails; 127 is the shell's status for a command that could not be
    // run.
    _exit(127);
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  Result r;
  // A run killed by a signal gets 128 plus the signal number, as in a shell: a segmentation fault
  // (11) becomes 139, which matches no status expected here.
  r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  r.stdinOffset = lseek(in, 0, SEEK_CUR);
  close(in);
  // Output sent elsewhere is not read back, so `out` stays empty. Reading /dev/full would yield
  // zero bytes without end.
  if (stdoutPath.empty()) r.out = readFile(io / "out");
  r.err = readFile(io / "err");
  return r;
}

// Only text closed by a newline counts as a line: "a\nb" gives just "a", and an empty text gives
// no lines.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> v;
  std::size_t from = 0;
  for (std::size_t nl = text.find('\n'); nl != std::string::npos; nl = text.find('\n', from)) {
    v.push_back(text.substr(from, nl - from));
    from = nl + 1;
  }
  return v;
}

// The search resumes one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa".
std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(CheckCommand, ExitStatuses) {
  TempDir dir;
  writeFile(dir / "clean.deck", kClean);
  writeFile(dir / "warned.deck", kWarned);
  writeFile(dir / "error.deck", kError);
  writeFile(dir / "bad.deck", kBadNumber);
  writeFile(dir / "empty.deck", "");
  // A directory with a deck's name exists but cannot be read as a deck, which separates status 30
  // from the 29 of a missing file.
  std::filesystem::create_directory(dir / "folder.deck");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;  // standard error, whole
  };
  // With several decks the highest status wins, whatever their order: 1, 29, 64 and 0 give 64, and
  // 24 followed by 29 gives 29. Standard error keeps the order of the command line. Deck errors
  // and warnings leave it empty, since diagnostics go to standard output.
  const std::vector<Case> cases = {
      {{"--check", "clean.deck"}, 0, ""},
      {{"--check", "warned.deck"}, 0, ""},
      {{"--check", "error.deck"}, 1, ""},
      {{"--check", "clean.deck", "error.deck", "warned.deck"}, 1, ""},
      {{"--check", "nope.deck"}, 29, "takeoff: file not found, unit 4, file nope.deck\n"},
      {{"--check", "empty.deck"},
       24,
       "takeoff: end-of-file during read, unit 4, file empty.deck\n"},
      {{"--check", "folder.deck"}, 30, "takeoff: open failure, unit 4, file folder.deck\n"},
      {{"--check", "bad.deck"}, 64, "takeoff: input conversion error, unit 4, file bad.deck\n"},
      // Every deck is checked, and the worst status counts.
      {{"--check", "error.deck", "nope.deck", "bad.deck", "warned.deck"},
       64,
       "takeoff: file not found, unit 4, file nope.deck\n"
       "takeoff: input conversion error, unit 4, file bad.deck\n"},
      {{"--check", "empty.deck", "nope.deck", "clean.deck"},
       29,
       "takeoff: end-of-file during read, unit 4, file empty.deck\n"
       "takeoff: file not found, unit 4, file nope.deck\n"},
      {{"--check", "error.deck", "nope.deck"},
       29,
       "takeoff: file not found, unit 4, file nope.deck\n"},
      {{"error.deck", "--check"}, 1, ""},
      {{"--check", "--", "error.deck"}, 1, ""},
      {{"--check"},
       2,
       "takeoff: '--check' needs at least one DECK to check\n"
       "Try 'takeoff --help' for more information.\n"},
      {{"--check", "--no-warn=tabs", "clean.deck"},
       2,
       "takeoff: invalid argument 'tabs' for '--no-warn' (valid arguments: 'all', 'long-line', "
       "'tab', 'non-ascii', 'control-char', 'empty-line', 'number-blanks', 'number-justify', "
       "'inches', 'fraction', 'denominator', 'unread-columns', 'unused-field', 'after-end', "
       "'not-listed', 'no-length', 'stock-length', 'shape', 'no-end-card')\n"
       "Try 'takeoff --help' for more information.\n"},
      {{"--check", "--stock-length=0", "clean.deck"},
       2,
       "takeoff: invalid argument '0' for '--stock-length' (a length in feet greater than 0)\n"
       "Try 'takeoff --help' for more information.\n"},
      {{"--check", "--stock-length=60ft", "clean.deck"},
       2,
       "takeoff: invalid argument '60ft' for '--stock-length' (a length in feet greater than 0)\n"
       "Try 'takeoff --help' for more information.\n"},
      {{"--stock-length=40", "clean.deck"},
       2,
       "takeoff: option '--stock-length' goes only with '--check'\n"
       "Try 'takeoff --help' for more information.\n"},
      {{"--check", "--format=xml", "clean.deck"},
       2,
       "takeoff: invalid argument 'xml' for '--format' (valid arguments: 'text', 'json')\n"
       "Try 'takeoff --help' for more information.\n"},
  };
  for (const Case& c : cases) {
    std::string what;
    for (const auto& a : c.args) what += a + " ";
    SCOPED_TRACE(what);
    const Result r = run(dir.path, c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.stdinOffset, 0) << "standard input was read";
  }
  // The decks after one that cannot be read are still checked.
  const Result r = run(dir.path, {"--check", "error.deck", "nope.deck", "bad.deck", "warned.deck"});
  // Column 12 is where the count field starts, not where the faulty character stands: the X is in
  // column 15, yet the position is 3:12.
  EXPECT_EQ(count(r.out, "error.deck:3:12: error: ERROR 14"), 1u);
  EXPECT_EQ(count(r.out, "bad.deck:3:12: error: input conversion error"), 1u);
  EXPECT_EQ(count(r.out, "warned.deck:3:12: warning:"), 1u);

  // A 70 ft bar is too long for the mill's 60 ft, not for stock of 72.5 ft.
  writeFile(dir / "long.deck", "*B06P0010500X\nUWALL             1\n  5A01 70 0   2\nZ\n");
  // The count 2 sits in column 15, right-justified, so the length is all there is to warn about.
  // The empty output of the next run confirms it.
  EXPECT_EQ(count(run(dir.path, {"--check", "long.deck"}).out, "[-Wstock-length]"), 1u);
  const Result longer = run(dir.path, {"--check", "--stock-length", "72.5", "long.deck"});
  EXPECT_EQ(longer.status, 0);
  EXPECT_EQ(longer.out, "");
}

// What the folder holds, with each file's size and modification time.
std::map<std::string, std::string> listing(const std::filesystem::path& dir) {
  // Keyed by path, so a file added or removed changes the map as surely as one altered. The folder
  // itself is not an entry, only what lies below it.
  std::map<std::string, std::string> m;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    struct stat st {};
    stat(e.path().c_str(), &st);
    // The nanoseconds reveal a file rewritten with the same bytes, which its size would not. The
    // mode catches a change of permissions.
    m[e.path().string()] = std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) +
                           "." + std::to_string(st.st_mtim.tv_nsec) + " " +
                           std::to_string(st.st_mode);
  }
  return m;
}

TEST(CheckCommand, WritesNothingAndAsksNothing) {
  for (const bool readOnly : {false, true}) {
    SCOPED_TRACE(readOnly ? "read-only folder" : "empty folder");
    // Two folders, because files could be left either where the command runs or beside the deck.
    // The deck is named by its full path, as it is not in the working folder.
    TempDir dir;
    TempDir decks;
    writeFile(decks / "deck.deck", kError);
    writeFile(decks / "q", "old");
    if (readOnly) chmod(dir.path.c_str(), 0555);
    const auto before = listing(dir.path), decksBefore = listing(decks.path);
    // The second "--check" shows that repeating the option is accepted: the status is still the 1
    // of the deck's error, not the 2 of a usage error.
    const Result r = run(dir.path, {"--check", (decks / "deck.deck").string(), "--check"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.out.find("error: ERROR 14"), std::string::npos);
    EXPECT_EQ(r.out.find("ENTER"), std::string::npos) << "a question was asked";
    EXPECT_EQ(r.stdinOffset, 0) << "standard input was read";
    EXPECT_EQ(listing(dir.path), before);
    EXPECT_EQ(listing(decks.path), decksBefore);
    // Makes the folder writable again before its TempDir goes. The expectations above do not
    // return on failure, so this line is reached even then.
    chmod(dir.path.c_str(), 0755);
  }
}

TEST(CheckCommand, FailedWritesOfTheDiagnostics) {
  TempDir dir;
  writeFile(dir / "error.deck", kError);
  // Every write to /dev/full fails for want of space. The resulting 38 outranks the 1 that the
  // deck's own error would give.
  const Result r = run(dir.path, {"--check", "error.deck"}, "/dev/full");
  EXPECT_EQ(r.status, 38);
  EXPECT_EQ(r.err, "takeoff: error during write, unit 1, file stdout\n");
  // Nothing to write is no failure.
  writeFile(dir / "clean.deck", kClean);
  EXPECT_EQ(run(dir.path, {"--check", "clean.deck"}, "/dev/full").status, 0);
}

TEST(CheckCommand, JsonLines) {
  TempDir dir;
  // The deck text already ends in a newline, so one more makes an empty fifth line after the end
  // card.
  writeFile(dir / "d.deck", kWarned + "\n");
  const Result r = run(dir.path, {"--check", "--format", "json", "d.deck"});
  EXPECT_EQ(r.status, 1);
  const std::vector<std::string> got = lines(r.out);
  // Fatal on a mismatch, because the checks below index up to got[3].
  ASSERT_EQ(got.size(), 4u) << r.out;
  EXPECT_EQ(got[0],
            "{\"file\":\"d.deck\",\"line\":3,\"column\":12,\"endColumn\":15,\"severity\":"
            "\"warning\",\"error\":null,\"rule\":\"number-justify\",\"message\":\"the number of "
            "bars ' 10 ' in columns 12-15 is not right-justified: blanks are ignored, so it reads "
            "10, and the bar table listing prints it as ' 100'\",\"note\":\"right-justify the "
            "number; where decimals are implied, punch all of them ('0450' for $0.450) or a "
            "decimal point\"}");
  // The empty line after the end card: a blank bar card (ERROR 5, its size
  // 0 and the mark left by the last bar card), then its two warnings.
  EXPECT_EQ(got[1].substr(0, got[1].find(",\"note\"")),
            "{\"file\":\"d.deck\",\"line\":5,\"column\":2,\"endColumn\":3,\"severity\":\"error\","
            "\"error\":5,\"rule\":null,\"message\":\"ERROR 5, ILLEGAL BAR SIZE, PROBLEM F001 "
            "FOOTING A        BAR  0\"");
  EXPECT_NE(got[2].find("\"line\":5,\"column\":1,\"endColumn\":1,\"severity\":\"warning\","
                        "\"error\":null,\"rule\":\"empty-line\""),
            std::string::npos);
  EXPECT_NE(got[3].find("\"rule\":\"after-end\""), std::string::npos);
}

TEST(CheckCommand, ColourAndRuleSwitches) {
  TempDir dir;
  writeFile(dir / "d.deck", kWarned);
  const std::string plain = run(dir.path, {"--check", "d.deck"}).out;
  EXPECT_EQ(plain.find('\033'), std::string::npos);  // not a terminal: no colour
  EXPECT_EQ(run(dir.path, {"--check", "--color=never", "d.deck"}).out, plain);
  EXPECT_EQ(run(dir.path, {"--check", "--color=auto", "d.deck"}).out, plain);
  const std::string coloured = run(dir.path, {"--check", "--color=always", "d.deck"}).out;
  // Bold magenta around the word "warning:", with an erase to the end of the line after each
  // colour change.
  EXPECT_NE(coloured.find("\033[01;35m\033[Kwarning:\033[m\033[K"), std::string::npos);
  // A bare "--color" means "always" and does not take the deck name after it as its value.
  EXPECT_EQ(run(dir.path, {"--check", "--color", "d.deck"}).out, coloured);
  EXPECT_EQ(count(plain, "[-Wnumber-justify]"), 1u);
  // The deck earns this one warning, so switching off its rule leaves nothing to print, while
  // switching off an unrelated rule, as in the last check, changes nothing.
  EXPECT_EQ(run(dir.path, {"--check", "--no-warn=number-justify", "d.deck"}).out, "");
  EXPECT_EQ(run(dir.path, {"--check", "--no-warn=all", "d.deck"}).out, "");
  EXPECT_EQ(run(dir.path, {"--check", "--no-warn=tab", "d.deck"}).out, plain);
}

}  // namespace
}  // namespace takeoff
