// Report bytes written behind the run: once a report has grown past a few
// mebibytes (or from the start where it replaces a former report of that
// size), and where the process has more than one CPU, a thread of the sink's
// own writes each buffer handed over, in order, while the run goes on
// building records. Before that, and on one CPU, every write is made at once:
// there a thread would only cost.
//
// A failed write or close is reported at the next hand-over or settle, as
// the failure of that report, and nothing handed over after it is written,
// so the file holds what it would have held had the run stopped at the
// failed write. Spare buffers are made only when the thread lags behind,
// and the one written last is handed back first: its pages are the ones
// most likely still in the processor's caches.
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>

#include "records/base/threads.h"
#include "records/files/output_channel.h"

namespace takeoff::records {

struct WriteBehindPolicy {
  // Bytes written at once before a thread may start: below this a report
  // gains less from the thread than its start and a spare buffer cost. A
  // former file that the first write cuts off counts with its size: freeing
  // its pages is the system's work too, and as long as writing that many.
  std::size_t startAfter = 0;
  // Start the thread even with one CPU available (tests, the fuzzer).
  bool anyCpus = false;

  static constexpr std::size_t kStartAfter = std::size_t{4} << 20;
  static WriteBehindPolicy whereItGains() { return {kStartAfter, false}; }
  static WriteBehindPolicy fromTheStart() { return {0, true}; }
};

class WriteBehindSink : public ByteSink {
 public:
  WriteBehindSink(std::unique_ptr<ByteSink> target, WriteBehindPolicy policy);
  WriteBehindSink(const WriteBehindSink&) = delete;
  WriteBehindSink& operator=(const WriteBehindSink&) = delete;
  // Writes what was handed over, then stops the thread; a file not closed
  // by then is let go unchecked.
  ~WriteBehindSink() override;

  // Settles, then writes these bytes at once.
  bool write(const char* data, std::size_t size) override;
  // Settles, then closes the file.
  bool close() override;
  bool handOver(ByteBuffer& buffer, std::size_t size, bool last) override;
  bool settle() override;
  // Where the thread runs (or may start now): the next job waits for
  // `before` on it.
  bool writeAfter(ByteSink& before) override;

 private:
  struct Job {
    ByteBuffer bytes;
    std::size_t size = 0;
    bool last = false;          // the file is closed once these bytes are written
    ByteSink* after = nullptr;  // settled before these bytes are written
  };
  static constexpr std::size_t kDepth = 4;  // buffers waiting at most
  // Besides the channel's own: the waiting ones and the one being written.
  static constexpr std::size_t kMaxSpares = kDepth + 1;

  bool startThread();
  bool closeTarget();
  void work();

  std::unique_ptr<ByteSink> target_;
  WriteBehindPolicy policy_;
  std::size_t writtenAtOnce_ = 0;
  std::mutex mutex_;
  std::condition_variable wake_;  // a job came, or the end
  std::condition_variable done_;  // a job was done
  std::array<Job, kDepth> queue_;
  std::size_t head_ = 0;  // the oldest job waiting
  std::size_t waiting_ = 0;
  std::array<ByteBuffer, kMaxSpares> spares_;  // free buffers, the last written on top
  std::size_t free_ = 0;
  std::size_t made_ = 0;  // spares made so far
  bool busy_ = false;     // a job is being written
  bool failed_ = false;
  bool blocked_ = false;       // a sink written before failed: nothing more is written
  ByteSink* after_ = nullptr;  // for the next job
  bool closed_ = false;
  bool stop_ = false;
  bool alone_ = false;  // no thread, ever: too few CPUs, or the system grants none
  Thread worker_;
};

}  // namespace takeoff::records
