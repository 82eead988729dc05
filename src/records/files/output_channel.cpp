/*
 * Moves a channel's buffered records to its sink and keeps the channels of one run in step. Before
 * bytes are handed over, clear() has the shared WriteOrder check that the other channels' bytes
 * have settled. A failure is held in the channel's flag and the order's, and either one turns
 * later flushes into discards. finish() hands over the last bytes together with the close, and
 * close() also waits for the outcome.
 */
#include "records/files/output_channel.h"

#include <algorithm>
#include <cassert>

#include "records/ends/run_end.h"

namespace takeoff::records {

namespace {

constexpr char LF = '\n';

}  // namespace

void WriteOrder::join(OutputChannel* channel) {
  for (OutputChannel*& slot : channels_) {
    if (slot == nullptr) {
      slot = channel;
      return;
    }
  }
}

void WriteOrder::leave(OutputChannel* channel) {
  // Another channel's bytes may be waiting, on its own thread, for this
  // one's sink to settle (ByteSink::writeAfter): they are written first.
  for (OutputChannel*& slot : channels_) {
    if (slot == channel) {
      slot = nullptr;
    } else if (slot != nullptr) {
      slot->sink_->settle();
    }
  }
}

bool WriteOrder::clearFor(OutputChannel* channel) {
  if (failed_) return false;
  for (OutputChannel* other : channels_) {
    if (other == nullptr || other == channel) continue;
    if (!other->settledFor(channel)) {
      // Set before the throw, so that a channel flushed or finished while the run unwinds drops
      // its bytes instead of throwing again.
      failed_ = true;
      throw RunEnd::failure(Failure::WriteError, other->unit_, other->name_);
    }
  }
  return true;
}

OutputChannel::OutputChannel(int unit, std::string name, Carriage carriage,
                             std::unique_ptr<ByteSink> sink, std::size_t flushAt, WriteOrder* order)
    : unit_(unit),
      name_(std::move(name)),
      carriage_(carriage),
      sink_(std::move(sink)),
      flushAt_(flushAt),
      order_(order) {
  assert(unit >= 0 && unit <= 4 && "a channel is one of the run's units 1-4, or 0 for none");
  // With the default flushAt_ this is min(65536 + 1024, 1024) = 1024 bytes; reserve() grows it
  // from there.
  buffer_.grow(std::min(flushAt_ + kRecordSlack, kFirstBuffer), 0);
  if (order_ != nullptr) order_->join(this);
}

OutputChannel::~OutputChannel() {
  if (order_ != nullptr) order_->leave(this);
}

bool OutputChannel::clear() {
  if (failed_) return false;
  return order_ == nullptr || order_->clearFor(this);
}

bool OutputChannel::settled() {
  // A failure is reported by one false only: close() after it finds true here and does not throw
  // twice.
  if (failed_ || (closed_ && settledClosed_)) return true;  // met already, or nothing to wait for
  if (closed_) settledClosed_ = true;
  if (sink_->settle()) return true;
  failed_ = true;
  used_ = 0;
  return false;
}

bool OutputChannel::settledFor(OutputChannel* next) {
  if (failed_ || (closed_ && settledClosed_)) return true;
  // settledClosed_ stays unset on this path, so this channel's own close() still waits and meets
  // the failure.
  if (closed_ && next->sink_->writeAfter(*sink_)) return true;
  return settled();
}

void OutputChannel::fail() {
  failed_ = true;
  if (order_ != nullptr) order_->failed_ = true;
  throw RunEnd::failure(Failure::WriteError, unit_, name_);
}

void OutputChannel::flush() {
  if (used_ == 0) return;
  if (!clear()) {
    used_ = 0;
    return;
  }
  const bool ok = sink_->handOver(buffer_, used_, false);
  used_ = 0;
  // The sink may have kept the buffer and given back a smaller one, or none.
  buffer_.grow(std::min(flushAt_ + kRecordSlack, kFirstBuffer), 0);
  if (!ok) fail();
}

void OutputChannel::finish() {
  if (closed_) return;
  // Set before anything can throw, so a repeated finish() never hands the close over twice.
  closed_ = true;
  if (!clear()) {
    used_ = 0;  // the sink lets the file go, untouched by these bytes
    return;
  }
  if (carriage_ == Carriage::PrinterControl && linePending_) {
    *reserve(1) = LF;
    ++used_;
  }
  // Called even with no bytes buffered, because the close travels with this call.
  const bool ok = sink_->handOver(buffer_, used_, true);
  used_ = 0;
  if (!ok) fail();
}

void OutputChannel::close() {
  finish();
  if (!settled()) fail();
}

}  // namespace takeoff::records
