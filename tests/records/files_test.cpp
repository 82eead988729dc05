#include "records/files/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <string>
#include <vector>

#include "records/base/text.h"
#include "records/clock/clock.h"
#include "records/ends/run_end.h"
#include "records/files/write_all.h"

namespace takeoff::records {
namespace {

using Lines = std::vector<std::string>;

Lines cards(std::string bytes, std::size_t n = 5) {
  LineReader r(4, "deck", std::make_unique<MemorySource>(std::move(bytes)));
  Lines out;
  std::string cells(n, '?');
  while (r.read(cells.data(), n)) out.push_back(cells);
  return out;
}

TEST(LineReader, LinesIntoCells) {
  EXPECT_EQ(cards("ABC\n"), (Lines{"ABC  "}));
  EXPECT_EQ(cards("ABC\r\nDEF\n"), (Lines{"ABC  ", "DEF  "}));
  EXPECT_EQ(cards("ABCDEFG\nX\n"), (Lines{"ABCDE", "X    "}));  // long line cut
  EXPECT_EQ(cards("\n\n"), (Lines{"     ", "     "}));
  EXPECT_EQ(cards("AB"), (Lines{"AB   "}));       // a last line without its LF
  EXPECT_EQ(cards("A\rB\n"), (Lines{"A\rB  "}));  // a CR counts only before an LF
  EXPECT_EQ(cards("AB\r"), (Lines{"AB\r  "}));
  EXPECT_EQ(cards(std::string("A\tB\0C\n", 6)), (Lines{std::string("A\tB\0C", 5)}));
  EXPECT_EQ(cards(""), (Lines{}));
}

TEST(LineReader, LinesLongerThanTheBuffer) {
  // The CR of a CR LF may fall on the buffer's edge; the line after stays whole.
  for (std::size_t len : {65535u, 65536u, 65537u, 200000u}) {
    std::string deck(len, 'x');
    deck[0] = 'A';
    deck += "\r\nNEXT\n";
    EXPECT_EQ(cards(deck), (Lines{"Axxxx", "NEXT "})) << len;
  }
  std::string crAtEdge(65535, 'y');
  crAtEdge += "\rZ\n";  // a CR not before an LF is kept, far beyond the cells
  EXPECT_EQ(cards(crAtEdge, 3), (Lines{"yyy"}));
}

TEST(LineReader, LinesOfEveryLengthAcrossManyRefills) {
  // Lines of 0 to 130 bytes, some ending in CR LF, over many buffer fills:
  // each read gives its line cut or padded to the cells, whatever bytes an
  // earlier fill left behind the buffer's end.
  std::mt19937 rng(96);
  std::string deck;
  std::vector<std::string> lines;
  while (deck.size() < 400000) {
    std::string line(rng() % 131, ' ');
    for (char& c : line) c = static_cast<char>(rng() % 3 == 0 ? '\n' + 1 : 'A' + rng() % 26);
    // A CR inside the line is kept: only one right before the LF is dropped.
    if (rng() % 7 == 0 && line.size() >= 2) line[(line.size() - 1) / 2] = '\r';
    lines.push_back(line);
    deck += line;
    deck += rng() % 4 == 0 ? "\r\n" : "\n";
  }
  for (const std::size_t n : {std::size_t{4}, std::size_t{80}}) {
    std::vector<std::string> expected;
    for (std::string line : lines) {
      line.resize(n, ' ');
      expected.push_back(line);
    }
    EXPECT_EQ(cards(deck, n), expected) << n;
  }
}

TEST(LineReader, RewindAndCount) {
  LineReader r(4, "deck", std::make_unique<MemorySource>("1\n2\n"));
  char c[1];
  ASSERT_TRUE(r.read(c, 1));
  ASSERT_TRUE(r.read(c, 1));
  EXPECT_EQ(r.linesRead(), 2);
  EXPECT_FALSE(r.read(c, 1));
  r.rewind();
  EXPECT_EQ(r.linesRead(), 0);
  ASSERT_TRUE(r.read(c, 1));
  EXPECT_EQ(c[0], '1');
}

TEST(LineReader, EndOfFileWithoutBranchEndsTheRun) {
  LineReader r(4, "empty.dat", std::make_unique<MemorySource>(""));
  char c[80];
  try {
    r.readOrFail(c, 80);
    FAIL();
  } catch (const RunEnd& end) {
    EXPECT_EQ(end.status, 24);
    EXPECT_EQ(end.message, "end-of-file during read, unit 4, file empty.dat");
  }
}

TEST(ClockTexts, DateAndTime) {
  auto s = [](const auto& a) { return std::string(a.begin(), a.end()); };
  EXPECT_EQ(s(formatDate(5, 3, 2008)), "05-MAR-08");
  EXPECT_EQ(s(formatDate(1, 1, 2000)), "01-JAN-00");
  EXPECT_EQ(s(formatDate(31, 12, 2026)), "31-DEC-26");
  EXPECT_EQ(s(formatTime(9, 5, 3)), "09:05:03");
  EXPECT_EQ(s(formatTime(13, 5, 9)), "13:05:09");
  EXPECT_EQ(s(formatTime(23, 59, 59)), "23:59:59");
}

// The system's write as a script: each step takes that many bytes, or is
// interrupted (-1); past the script every byte is taken.
class ScriptedWrites : public FileCalls {
 public:
  explicit ScriptedWrites(std::vector<long> steps) : steps_(std::move(steps)) {}
  long write(int, const char* data, std::size_t size) const override {
    long n = static_cast<long>(size);
    if (next_ < steps_.size()) {
      n = steps_[next_++];
      if (n < 0) {
        errno = EINTR;
        return -1;
      }
      n = std::min(n, static_cast<long>(size));
    }
    taken_.append(data, static_cast<std::size_t>(n));
    return n;
  }
  int close(int) const override { return 0; }
  const std::string& taken() const { return taken_; }

 private:
  std::vector<long> steps_;
  mutable std::size_t next_ = 0;
  mutable std::string taken_;
};

TEST(FdSink, AWriteIsCarriedOnUntilTheFileTakesNoMore) {
  // Short and interrupted writes go on where they stopped; a file that takes
  // no byte at all is a failed write, not a run that waits for ever.
  struct Case {
    const char* why;
    std::vector<long> steps;
    bool ok;
    std::string taken;
  } cases[] = {
      {"all at once", {}, true, "0123456789"},
      {"short writes", {3, 4}, true, "0123456789"},
      {"interrupted", {-1, 5, -1}, true, "0123456789"},
      {"takes no more bytes", {3, 0}, false, "012"},
      {"takes none", {0}, false, ""},
  };
  for (const Case& c : cases) {
    const ScriptedWrites calls(c.steps);
    FdSink sink(1001, false, false, calls);
    EXPECT_EQ(sink.write("0123456789", 10), c.ok) << c.why;
    EXPECT_EQ(calls.taken(), c.taken) << c.why;
  }
}

// The calls a report's close makes, in order, each failing where the case
// says: the file's sync, its close, the folder's open, sync and close.
class ScriptedClose : public FileCalls {
 public:
  ScriptedClose(std::string failing, int err) : failing_(std::move(failing)), err_(err) {}
  int sync(int fd) const override { return step(fd == kFolder ? "sync folder" : "sync file"); }
  int close(int fd) const override { return step(fd == kFolder ? "close folder" : "close file"); }
  int openFolder(const std::string& folder) const override {
    this->folder = folder;
    return step("open folder") == 0 ? kFolder : -1;
  }
  mutable std::string calls;
  mutable std::string folder;
  static constexpr int kFolder = 2002;

 private:
  int step(const char* call) const {
    calls += std::string(call) + ";";
    if (failing_ != call) return 0;
    errno = err_;
    return -1;
  }
  std::string failing_;
  int err_;
};

TEST(FdSink, AReportIsCompleteOnceItAndItsFolderAreOnTheDisk) {
  struct Case {
    const char* failing;
    int err;
    bool ok;
    const char* calls;
  } cases[] = {
      {"", 0, true, "sync file;close file;open folder;sync folder;close folder;"},
      {"sync file", EIO, false, "sync file;close file;"},
      {"sync file", ENOSPC, false, "sync file;close file;"},
      // A file or folder that cannot be synchronised has nothing to wait for.
      {"sync file", EINVAL, true, "sync file;close file;open folder;sync folder;close folder;"},
      {"sync folder", EROFS, true, "sync file;close file;open folder;sync folder;close folder;"},
      {"close file", EIO, false, "sync file;close file;"},
      {"close file", EDQUOT, false, "sync file;close file;"},
      {"close file", EINTR, true, "sync file;close file;open folder;sync folder;close folder;"},
      {"open folder", EACCES, true, "sync file;close file;open folder;"},
      {"sync folder", EIO, false, "sync file;close file;open folder;sync folder;close folder;"},
  };
  for (const Case& c : cases) {
    ScriptedClose calls(c.failing, c.err);
    FdSink sink(1001, true, false, calls);
    sink.syncAtClose("reports/may");
    errno = 0;
    EXPECT_EQ(sink.close(), c.ok) << c.failing << " " << c.err;
    if (!c.ok) {
      EXPECT_EQ(errno, c.err) << c.failing;
    }
    EXPECT_EQ(calls.calls, c.calls) << c.failing << " " << c.err;
    if (std::string(c.calls).find("folder") != std::string::npos) {
      EXPECT_EQ(calls.folder, "reports/may");
    }
  }
  // A device or a pipe is closed alone.
  ScriptedClose calls("", 0);
  FdSink device(1001, true, false, calls);
  EXPECT_TRUE(device.close());
  EXPECT_EQ(calls.calls, "close file;");
}

TEST(WriteAll, EveryWriterEndsOnTheSameError) {
  // The reports, the exports' files, the workbook's temporary files and the
  // check's diagnostics all write through this loop: a file that takes no
  // byte is a full one, whatever the writer.
  struct Case {
    const char* why;
    std::vector<long> steps;  // bytes taken by each call; -1 interrupted, -2 refused
    int err;
    std::size_t taken;
  } cases[] = {
      {"all at once", {10}, 0, 10},
      {"short and interrupted", {-1, 3, -1, 7}, 0, 10},
      {"takes no byte", {4, 0}, ENOSPC, 4},
      {"refused", {2, -2}, EBADF, 2},
  };
  for (const Case& c : cases) {
    std::size_t call = 0;
    std::size_t taken = 0;
    auto put = [&](const char*, std::size_t size) -> long {
      const long n = call < c.steps.size() ? c.steps[call++] : static_cast<long>(size);
      if (n < 0) {
        errno = n == -1 ? EINTR : EBADF;
        return -1;
      }
      taken += static_cast<std::size_t>(n);
      return n;
    };
    EXPECT_EQ(writeAll(put, "0123456789", 10), c.err) << c.why;
    EXPECT_EQ(taken, c.taken) << c.why;
  }
}

TEST(Text, Trimmed) {
  EXPECT_EQ(trimmed("  deck.txt   "), "deck.txt");
  EXPECT_EQ(trimmed("    "), "");
  EXPECT_EQ(trimmed("a b"), "a b");
  // Other bytes where a caller names them; the inner ones stay.
  EXPECT_EQ(trimmed("\t a\tb \t", " \t"), "a\tb");
  EXPECT_EQ(withoutTrailing(std::string_view(" x \0 \0", 6), std::string_view(" \0", 2)), " x");
}

// Lines split as the deck's reader splits them: a CR only before its LF
// belongs to the line end.
TEST(Text, NextLine) {
  const std::string_view text = "a\r\n\r\nb\rc\n\nlast\r";
  std::vector<std::string_view> lines;
  for (std::size_t pos = 0; pos < text.size();) lines.push_back(nextLine(text, pos));
  EXPECT_EQ(lines, (std::vector<std::string_view>{"a", "", "b\rc", "", "last\r"}));
}

}  // namespace
}  // namespace takeoff::records
