// Report bytes written behind the run: a thread of the sink's own writes
// each buffer handed over, in order, while the run goes on building records.
// A failed write is reported at the next hand-over or settle, as the failure
// of that report, and nothing handed over after it is written, so the file
// holds what it would have held had the run stopped at the failed write.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "records/files/output_channel.h"

namespace takeoff::records {

class WriteBehindSink : public ByteSink {
 public:
  explicit WriteBehindSink(std::unique_ptr<ByteSink> target) : target_(std::move(target)) {}
  WriteBehindSink(const WriteBehindSink&) = delete;
  WriteBehindSink& operator=(const WriteBehindSink&) = delete;
  // Writes what was handed over, then stops the thread. A file whose last
  // bytes were handed over is closed by the thread itself, so that two
  // reports' closes, which may cost the system a flush each, overlap.
  ~WriteBehindSink() override;

  // Settles, then writes these bytes itself.
  bool write(const char* data, std::size_t size) override;
  bool handOver(ByteBuffer& buffer, std::size_t size, bool more) override;
  bool settle() override;

 private:
  struct Job {
    ByteBuffer bytes;
    std::size_t size;
    bool last;  // no more bytes follow: the file is let go once written
  };
  static constexpr std::size_t kDepth = 4;  // buffers waiting at most
  // Buffers besides the channel's own: the waiting ones and the one being
  // written. All are made at the first hand-over that asks for one back and
  // are used in turn, so that every one is filled once a report has run
  // through them all, whatever the pace of the writes.
  static constexpr std::size_t kSpares = kDepth + 1;

  void work();

  std::unique_ptr<ByteSink> target_;
  std::mutex mutex_;
  std::condition_variable wake_;     // a job came, or the end
  std::condition_variable written_;  // a job was done
  std::deque<Job> queue_;
  std::deque<ByteBuffer> spare_;  // buffers free for the channel, oldest first
  bool pooled_ = false;           // the spares were made
  bool busy_ = false;             // a job is being written
  bool letGo_ = false;            // the file is being closed
  bool failed_ = false;
  bool stop_ = false;
  bool alone_ = false;  // no thread could be started: the writes are made at once
  std::thread worker_;  // started at the first hand-over that more bytes follow
};

}  // namespace takeoff::records
