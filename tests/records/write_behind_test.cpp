#include "records/files/write_behind.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>

#include "records/ends/run_end.h"
#include "records/text/record_writer.h"

namespace takeoff::records {
namespace {

// A file that takes its time, fails from its `failAt`-th write on (0 for
// never), and keeps what it was given.
struct SlowFile {
  std::mutex mutex;
  std::string bytes;
  int writes = 0;
  int failAt = 0;
};

class SlowSink : public ByteSink {
 public:
  explicit SlowSink(SlowFile& file) : file_(file) {}
  bool write(const char* data, std::size_t size) override {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    std::lock_guard<std::mutex> lock(file_.mutex);
    ++file_.writes;
    if (file_.failAt != 0 && file_.writes >= file_.failAt) return false;
    file_.bytes.append(data, size);
    return true;
  }

 private:
  SlowFile& file_;
};

// A listing-like channel of small buffers, so that records cross many
// hand-overs while the slow writes lag behind.
std::unique_ptr<OutputChannel> channelOver(SlowFile& file) {
  return std::make_unique<OutputChannel>(
      3, "t.out", Carriage::Plain,
      std::make_unique<WriteBehindSink>(std::make_unique<SlowSink>(file)), 4096);
}

std::string record(std::mt19937& rng, int k) {
  std::string r = std::to_string(k) + ' ';
  r.append(rng() % 130, static_cast<char>('A' + k % 26));
  return r;
}

TEST(WriteBehind, BytesArriveWholeAndInOrder) {
  SlowFile file;
  std::string expected;
  {
    auto ch = channelOver(file);
    std::mt19937 rng(7);
    for (int k = 0; k < 3000; ++k) {
      const std::string r = record(rng, k);
      ch->emit(r, false);
      expected += r + "\r\n";
    }
    ch->close();
    // Closing waits for the last write: the file is complete before the run goes on.
    std::lock_guard<std::mutex> lock(file.mutex);
    EXPECT_EQ(file.bytes, expected);
    EXPECT_GT(file.writes, 50);
  }
  EXPECT_EQ(file.bytes, expected);
}

TEST(WriteBehind, AFailedWriteIsTheEndAndNothingAfterItIsWritten) {
  for (const int failAt : {1, 2, 5}) {
    SlowFile file;
    file.failAt = failAt;
    auto ch = channelOver(file);
    std::mt19937 rng(11);
    int status = 0;
    std::string message;
    try {
      for (int k = 0; k < 3000; ++k) ch->emit(record(rng, k), false);
      ch->close();
    } catch (const RunEnd& end) {
      status = end.status;
      message = end.message;
    }
    EXPECT_EQ(status, 38) << failAt;
    EXPECT_EQ(message, "error during write, unit 3, file t.out") << failAt;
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

TEST(WriteBehind, AReportWithinItsFirstBufferIsWrittenAtItsClose) {
  for (const int failAt : {0, 1}) {
    SlowFile file;
    file.failAt = failAt;
    auto ch = channelOver(file);
    ch->emit("SMALL", false);
    int status = 0;
    try {
      ch->close();
    } catch (const RunEnd& end) {
      status = end.status;
    }
    EXPECT_EQ(status, failAt == 0 ? 0 : 38);
    std::lock_guard<std::mutex> lock(file.mutex);
    EXPECT_EQ(file.writes, 1);
    EXPECT_EQ(file.bytes, failAt == 0 ? "SMALL\r\n" : "");
  }
}

TEST(WriteBehind, SettleReportsAFailureNotYetMet) {
  SlowFile file;
  file.failAt = 1;
  auto ch = channelOver(file);
  for (int k = 0; k < 100; ++k) ch->emit(std::string(100, 'X'), false);  // one hand-over
  try {
    ch->settle();
    FAIL() << "settle should meet the failed write";
  } catch (const RunEnd& end) {
    EXPECT_EQ(end.status, 38);
  }
  EXPECT_NO_THROW(ch->settle());  // met once; the channel is failed now
  EXPECT_NO_THROW(ch->close());
}

}  // namespace
}  // namespace takeoff::records
