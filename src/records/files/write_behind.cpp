#include "records/files/write_behind.h"

#include <utility>

namespace takeoff::records {

WriteBehindSink::WriteBehindSink(std::unique_ptr<ByteSink> target, WriteBehindPolicy policy)
    : target_(std::move(target)), policy_(policy) {}

WriteBehindSink::~WriteBehindSink() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  worker_.join();
}

bool WriteBehindSink::write(const char* data, std::size_t size) {
  if (!settle()) return false;
  if (target_->write(data, size)) return true;
  std::lock_guard<std::mutex> lock(mutex_);
  failed_ = true;
  return false;
}

bool WriteBehindSink::close() {
  settle();
  std::lock_guard<std::mutex> lock(mutex_);
  return closeTarget();
}

// With the lock held and nothing waiting.
bool WriteBehindSink::closeTarget() {
  if (!closed_) {
    closed_ = true;
    if (!target_->close()) failed_ = true;
  }
  return !failed_;
}

// With the lock held: the policy asks for a thread and the system grants one.
bool WriteBehindSink::startThread() {
  if (alone_ || failed_) return false;
  // A former report to cut off is work for the thread as well.
  if (writtenAtOnce_ + (writtenAtOnce_ == 0 ? target_->formerBytes() : 0) < policy_.startAfter)
    return false;
  if ((!policy_.anyCpus && usableCpus() < 2) || !worker_.tryStart([this] { work(); })) {
    alone_ = true;
    return false;
  }
  return true;
}

bool WriteBehindSink::handOver(ByteBuffer& buffer, std::size_t size, bool last) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!worker_.running() && (last || !startThread())) {
    if (!failed_ && size > 0 && !target_->write(buffer.data(), size)) failed_ = true;
    writtenAtOnce_ += size;
    return last ? closeTarget() : !failed_;
  }
  done_.wait(lock, [&] { return failed_ || waiting_ < kDepth; });
  if (failed_) return false;
  ByteBuffer next;  // a free buffer back, or none after the last bytes
  if (!last) {
    if (free_ > 0) {
      next = std::move(spares_[--free_]);
    } else {
      // The thread is behind by every buffer made so far: one more. There
      // are at most kMaxSpares, as at most kDepth wait and one is written.
      ++made_;
      lock.unlock();
      next = ByteBuffer(buffer.size());
      lock.lock();
    }
  }
  queue_[(head_ + waiting_) % kDepth] = Job{std::move(buffer), size, last, after_};
  after_ = nullptr;
  ++waiting_;
  buffer = std::move(next);
  lock.unlock();
  wake_.notify_one();
  return true;
}

bool WriteBehindSink::writeAfter(ByteSink& before) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!worker_.running() && !startThread()) return false;
  after_ = &before;
  return true;
}

bool WriteBehindSink::settle() {
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [&] { return waiting_ == 0 && !busy_; });
  return !failed_;
}

void WriteBehindSink::work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stop_ || waiting_ > 0; });
    if (waiting_ == 0) return;  // stopped, and everything written
    Job job = std::move(queue_[head_]);
    head_ = (head_ + 1) % kDepth;
    --waiting_;
    busy_ = true;
    lock.unlock();
    // The sink written before settles first: this thread waits for it, not
    // the run. Its failure stops this file before its first byte.
    const bool blocked = blocked_ || (job.after != nullptr && !job.after->settle());
    lock.lock();
    blocked_ = blocked;
    const bool skip = failed_ || blocked_;  // nothing after a failed write reaches the file
    lock.unlock();
    bool ok = skip || job.size == 0 || target_->write(job.bytes.data(), job.size);
    // The close follows the last write, as every write follows the one
    // before: both are the thread's.
    if (job.last) ok = target_->close() && ok;
    lock.lock();
    if (!ok) failed_ = true;
    if (job.last) closed_ = true;
    if (!job.last && free_ < kMaxSpares) spares_[free_++] = std::move(job.bytes);
    busy_ = false;
    done_.notify_all();
  }
}

}  // namespace takeoff::records
