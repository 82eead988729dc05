// Report bytes written behind the run, and the order of the run's channels:
// what reaches each file, on which thread, in which buffers, and how a
// failed write or close ends the run.
#include "records/files/write_behind.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "records/base/threads.h"
#include "records/ends/run_end.h"
#include "records/files/output_channel.h"

namespace takeoff::records {
namespace {

// A file that keeps what it is given and how: which buffers the bytes came
// in and on which thread. It may take its time, fail from its `failAt`-th
// write on (0 for never), fail its close, or hold its writes until opened.
struct File {
  std::mutex mutex;
  std::condition_variable gateOpened;
  std::string bytes;
  std::vector<const char*> buffers;      // the buffer of each write
  std::vector<std::thread::id> writers;  // the thread of each write
  int writes = 0;
  int failAt = 0;
  bool failClose = false;
  bool closed = false;
  bool gate = true;       // writes wait while false
  bool closeGate = true;  // and the close
  std::chrono::microseconds pace{0};

  void open() {
    std::lock_guard<std::mutex> lock(mutex);
    gate = closeGate = true;
    gateOpened.notify_all();
  }
};

class FileSink : public ByteSink {
 public:
  explicit FileSink(File& file) : file_(file) {}
  bool write(const char* data, std::size_t size) override {
    std::unique_lock<std::mutex> lock(file_.mutex);
    file_.gateOpened.wait(lock, [&] { return file_.gate; });
    if (file_.pace.count() > 0) std::this_thread::sleep_for(file_.pace);
    ++file_.writes;
    file_.buffers.push_back(data);
    file_.writers.push_back(std::this_thread::get_id());
    if (file_.failAt != 0 && file_.writes >= file_.failAt) return false;
    file_.bytes.append(data, size);
    return true;
  }
  bool close() override {
    std::unique_lock<std::mutex> lock(file_.mutex);
    file_.gateOpened.wait(lock, [&] { return file_.closeGate; });
    file_.closed = true;
    return !file_.failClose;
  }

 private:
  File& file_;
};

std::unique_ptr<WriteBehindSink> behind(File& file, WriteBehindPolicy policy) {
  return std::make_unique<WriteBehindSink>(std::make_unique<FileSink>(file), policy);
}

// A listing-like channel of small buffers, so that records cross many
// hand-overs while the writes lag behind.
std::unique_ptr<OutputChannel> channelOver(
    File& file, WriteBehindPolicy policy = WriteBehindPolicy::fromTheStart(),
    WriteOrder* order = nullptr, int unit = 3, const char* name = "t.out") {
  return std::make_unique<OutputChannel>(unit, name, Carriage::Plain, behind(file, policy), 4096,
                                         order);
}

std::string record(std::mt19937& rng, int k) {
  std::string r = std::to_string(k) + ' ';
  r.append(rng() % 130, static_cast<char>('A' + k % 26));
  return r;
}

struct Ended {
  int status = 0;
  std::string message;
};

template <typename F>
Ended endOf(F&& f) {
  try {
    f();
  } catch (const RunEnd& end) {
    return {end.status, end.message};
  }
  return {};
}

TEST(WriteBehind, BytesArriveWholeAndInOrder) {
  for (const auto pace : {std::chrono::microseconds(0), std::chrono::microseconds(200)}) {
    File file;
    file.pace = pace;
    std::string expected;
    auto ch = channelOver(file);
    std::mt19937 rng(7);
    for (int k = 0; k < 3000; ++k) {
      const std::string r = record(rng, k);
      ch->emit(r, false);
      expected += r + "\r\n";
    }
    ch->close();
    // Closing waits for the last write and the close: the file is complete
    // when it returns.
    std::lock_guard<std::mutex> lock(file.mutex);
    EXPECT_TRUE(file.closed);
    EXPECT_EQ(file.bytes, expected);
    EXPECT_GT(file.writes, 50);
    for (const std::thread::id writer : file.writers)
      EXPECT_NE(writer, std::this_thread::get_id()) << "written behind";
    // However the thread lags, the channel's buffer and at most five spares.
    EXPECT_LE(std::set<const char*>(file.buffers.begin(), file.buffers.end()).size(), 6u);
  }
}

// Hands `n` buffers of `size` bytes straight to the sink, waiting for each
// to be written when `wait`.
void handOver(WriteBehindSink& sink, ByteBuffer& buffer, int n, bool wait, char fill = 'x') {
  for (int k = 0; k < n; ++k) {
    std::memset(buffer.data(), fill, buffer.size());
    ASSERT_TRUE(sink.handOver(buffer, buffer.size(), false));
    ASSERT_EQ(buffer.size(), 8192u) << "a buffer of the same size back";
    if (wait) {
      ASSERT_TRUE(sink.settle());
    }
  }
}

TEST(WriteBehind, SparesAreMadeOnlyWhenTheThreadLagsAndTheLastWrittenComesBackFirst) {
  File file;
  auto sink = behind(file, WriteBehindPolicy::fromTheStart());
  ByteBuffer buffer(8192);
  // A thread that keeps up needs one spare: the channel's buffer and it
  // take turns.
  handOver(*sink, buffer, 20, true);
  {
    std::lock_guard<std::mutex> lock(file.mutex);
    EXPECT_EQ(std::set<const char*>(file.buffers.begin(), file.buffers.end()).size(), 2u);
    file.gate = false;  // the file stops taking bytes
  }
  // Held up, the thread makes the run take more: one per buffer waiting,
  // four at most, and one being written.
  std::thread run([&] { handOver(*sink, buffer, 8, false, 'y'); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  file.open();
  run.join();
  ASSERT_TRUE(sink->settle());
  const char* lastWritten;
  {
    std::lock_guard<std::mutex> lock(file.mutex);
    const std::set<const char*> all(file.buffers.begin(), file.buffers.end());
    EXPECT_GT(all.size(), 2u);
    EXPECT_LE(all.size(), 6u);
    lastWritten = file.buffers.back();
  }
  // The next hand-over gives back the buffer written last, so the one after
  // it writes from that very buffer.
  handOver(*sink, buffer, 2, true);
  std::lock_guard<std::mutex> lock(file.mutex);
  EXPECT_EQ(file.buffers.back(), lastWritten);
  EXPECT_EQ(file.bytes.size(), 30u * 8192u);
}

TEST(WriteBehind, TheThreadStartsOnlyPastItsThresholdAndWithMoreThanOneCpu) {
  const std::size_t buffers = 4;  // hand-overs of 8192 bytes written at once first
  File file;
  {
    auto sink = behind(file, {buffers * 8192, true});
    ByteBuffer buffer(8192);
    handOver(*sink, buffer, 10, true);
    EXPECT_TRUE(sink->handOver(buffer, 0, true));
  }
  ASSERT_EQ(file.writers.size(), 10u);
  for (std::size_t k = 0; k < file.writers.size(); ++k)
    EXPECT_EQ(file.writers[k] == std::this_thread::get_id(), k < buffers) << k;
  // Pinned to one CPU, the same report is written at once throughout.
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  cpu_set_t one;
  CPU_ZERO(&one);
  for (int c = 0; c < CPU_SETSIZE; ++c) {
    if (CPU_ISSET(c, &all)) {
      CPU_SET(c, &one);
      break;
    }
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  EXPECT_EQ(usableCpus(), 1u);
  File alone;
  {
    auto sink = behind(alone, WriteBehindPolicy{0, false});
    ByteBuffer buffer(8192);
    handOver(*sink, buffer, 10, false);
  }
  sched_setaffinity(0, sizeof all, &all);
  EXPECT_EQ(alone.writes, 10);
  for (const std::thread::id writer : alone.writers) EXPECT_EQ(writer, std::this_thread::get_id());
}

TEST(WriteBehind, AFailedWriteIsTheEndAndNothingAfterItIsWritten) {
  for (const int failAt : {1, 2, 5}) {
    File file;
    file.failAt = failAt;
    file.pace = std::chrono::microseconds(200);
    auto ch = channelOver(file);
    std::mt19937 rng(11);
    const Ended end = endOf([&] {
      for (int k = 0; k < 3000; ++k) ch->emit(record(rng, k), false);
      ch->close();
    });
    EXPECT_EQ(end.status, 38) << failAt;
    EXPECT_EQ(end.message, "error during write, unit 3, file t.out") << failAt;
    ch->close();  // the run's end closes it again: nothing more is written
    std::lock_guard<std::mutex> lock(file.mutex);
    EXPECT_EQ(file.writes, failAt) << "no write is tried after the failed one";
    // Exactly the hand-overs before the failed one reached the file.
    std::mt19937 again(11);
    std::string head;
    for (int k = 0; head.size() < file.bytes.size(); ++k) head += record(again, k) + "\r\n";
    EXPECT_EQ(head.size(), file.bytes.size()) << "whole records only";
    EXPECT_EQ(file.bytes, head.substr(0, file.bytes.size()));
  }
}

TEST(WriteBehind, AFailedCloseIsAFailedWrite) {
  // Written behind and closed by the thread, or written at once (within
  // its first buffer, or under a threshold it never reaches).
  for (const WriteBehindPolicy policy :
       {WriteBehindPolicy::fromTheStart(), WriteBehindPolicy{std::size_t{1} << 30, true}})
    for (const int records : {1, 500}) {
      File file;
      file.failClose = true;
      auto ch = channelOver(file, policy);
      for (int k = 0; k < records; ++k) ch->emit("RECORD", false);
      const Ended end = endOf([&] { ch->close(); });
      EXPECT_EQ(end.status, 38) << records;
      EXPECT_EQ(end.message, "error during write, unit 3, file t.out") << records;
      std::lock_guard<std::mutex> lock(file.mutex);
      EXPECT_TRUE(file.closed);
      EXPECT_EQ(file.bytes.size(), 8u * records) << "every byte was written before the close";
    }
}

// The console and both reports of one run, the quantities report written
// behind through small buffers.
struct ThreeChannels {
  File qtyFile, tableFile, consoleFile;
  WriteOrder order;
  std::unique_ptr<OutputChannel> console, qty, table;
  ThreeChannels() {
    console = std::make_unique<OutputChannel>(1, "stdout", Carriage::Plain,
                                              std::make_unique<FileSink>(consoleFile),
                                              OutputChannel::kDefaultFlushAt, &order);
    qty = channelOver(qtyFile, WriteBehindPolicy::fromTheStart(), &order, 2, "q.out");
    table = channelOver(tableFile, WriteBehindPolicy::fromTheStart(), &order, 3, "t.out");
  }
};

TEST(WriteOrder, AReportsFailedWriteIsMetBeforeAnyLaterOutput) {
  for (const bool console : {true, false}) {
    ThreeChannels run;
    run.qtyFile.failAt = 3;
    // Held up until the run has gone on, the third write fails behind it.
    run.qtyFile.gate = false;
    for (int k = 0; k < 200; ++k) run.qty->emit(std::string(100, 'Q'), false);  // 4 buffers
    run.qtyFile.open();
    const Ended end = endOf([&] {
      if (console) {
        run.console->emit("0ERROR 19, TOO MANY BARS; BREAK INTO TWO RUNS.", false);
        run.console->close();
      } else {
        for (int k = 0; k < 100; ++k) run.table->emit(std::string(100, 'T'), false);
      }
    });
    EXPECT_EQ(end.status, 38) << console;
    EXPECT_EQ(end.message, "error during write, unit 2, file q.out") << console;
    // Closed at the run's end, nothing more reaches any file.
    for (OutputChannel* ch : {run.qty.get(), run.table.get(), run.console.get()})
      EXPECT_NO_THROW(ch->close());
    EXPECT_EQ(run.qtyFile.writes, 3);
    EXPECT_EQ(run.tableFile.writes, 0) << "the listing's file untouched";
    EXPECT_EQ(run.consoleFile.writes, 0);
  }
}

TEST(WriteOrder, AFailedCloseOfTheQuantitiesReportLeavesTheListingUntouched) {
  ThreeChannels run;
  run.qtyFile.failClose = true;
  for (int k = 0; k < 200; ++k) run.qty->emit(std::string(100, 'Q'), false);
  const Ended end = endOf([&] { run.qty->close(); });
  EXPECT_EQ(end.status, 38);
  EXPECT_EQ(end.message, "error during write, unit 2, file q.out");
  for (int k = 0; k < 100; ++k) run.table->emit(std::string(100, 'T'), false);
  EXPECT_NO_THROW(run.table->close());
  EXPECT_NO_THROW(run.console->close());
  EXPECT_EQ(run.qtyFile.bytes.size(), 200u * 102u);
  EXPECT_EQ(run.tableFile.writes, 0);
  EXPECT_FALSE(run.tableFile.closed) << "let go by the sink, unwritten";
}

TEST(WriteOrder, TheListingWaitsForTheFinishedReportOnItsOwnThread) {
  // The quantities report is finished, its close held up; the listing goes
  // on and hands its buffers over without waiting, but no byte reaches its
  // file before that close is done, and none at all when it fails.
  for (const bool closeFails : {false, true}) {
    ThreeChannels run;
    run.qtyFile.failClose = closeFails;
    run.qtyFile.closeGate = false;
    for (int k = 0; k < 200; ++k) run.qty->emit(std::string(100, 'Q'), false);
    run.qty->finish();
    auto listing = std::async(std::launch::async, [&] {
      for (int k = 0; k < 200; ++k) run.table->emit(std::string(100, 'T'), false);
    });
    ASSERT_EQ(listing.wait_for(std::chrono::seconds(10)), std::future_status::ready)
        << "the run waited for the quantities report's close";
    listing.get();
    {
      std::lock_guard<std::mutex> lock(run.tableFile.mutex);
      EXPECT_EQ(run.tableFile.writes, 0);
    }
    run.qtyFile.open();
    const Ended end = endOf([&] { run.qty->close(); });
    EXPECT_EQ(end.status, closeFails ? 38 : 0);
    EXPECT_NO_THROW(run.table->close());
    EXPECT_EQ(run.qtyFile.bytes.size(), 200u * 102u);
    EXPECT_EQ(run.tableFile.bytes.size(), closeFails ? 0u : 200u * 102u);
    if (closeFails) {
      EXPECT_EQ(run.tableFile.writes, 0);
    }
  }
}

}  // namespace
}  // namespace takeoff::records
