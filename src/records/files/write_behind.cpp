#include "records/files/write_behind.h"

#include <system_error>
#include <utility>

namespace takeoff::records {

WriteBehindSink::~WriteBehindSink() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  if (worker_.joinable()) worker_.join();
}

bool WriteBehindSink::write(const char* data, std::size_t size) {
  std::unique_lock<std::mutex> lock(mutex_);
  written_.wait(lock, [&] { return queue_.empty() && !busy_ && !letGo_; });
  if (failed_) return false;
  if (target_ != nullptr && target_->write(data, size)) return true;
  failed_ = true;
  return false;
}

bool WriteBehindSink::handOver(ByteBuffer& buffer, std::size_t size, bool more) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!worker_.joinable()) {
    // A report that fits its first buffer is written at its close, at once:
    // no thread for it. Where the system grants no thread, every write is
    // made at once.
    if (more && !alone_) {
      try {
        worker_ = std::thread(&WriteBehindSink::work, this);
      } catch (const std::system_error&) {
        alone_ = true;
      }
    }
    if (!worker_.joinable()) {
      if (!failed_ && !target_->write(buffer.data(), size)) failed_ = true;
      return !failed_;
    }
  }
  if (more && !pooled_) {
    pooled_ = true;
    for (std::size_t k = 0; k < kSpares; ++k) spare_.emplace_back(buffer.size());
  }
  written_.wait(lock, [&] { return failed_ || queue_.size() < kDepth; });
  if (failed_) return false;
  ByteBuffer next;  // a free buffer back, or none when no more bytes follow
  if (more && !spare_.empty()) {
    next = std::move(spare_.front());
    spare_.pop_front();
  }
  queue_.push_back(Job{std::move(buffer), size, !more});
  buffer = std::move(next);
  lock.unlock();
  wake_.notify_one();
  return true;
}

bool WriteBehindSink::settle() {
  std::unique_lock<std::mutex> lock(mutex_);
  written_.wait(lock, [&] { return queue_.empty() && !busy_; });
  return !failed_;
}

void WriteBehindSink::work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopped, and everything written
    Job job = std::move(queue_.front());
    queue_.pop_front();
    busy_ = true;
    const bool skip = failed_;  // nothing after a failed write reaches the file
    lock.unlock();
    const bool ok = skip || (target_ != nullptr && target_->write(job.bytes.data(), job.size));
    lock.lock();
    if (!ok) failed_ = true;
    spare_.push_back(std::move(job.bytes));
    busy_ = false;
    letGo_ = job.last;
    written_.notify_all();
    if (job.last) {
      lock.unlock();
      target_.reset();
      lock.lock();
      letGo_ = false;
      written_.notify_all();
    }
  }
}

}  // namespace takeoff::records
