#include "records/files/output_channel.h"

#include "records/ends/run_end.h"

namespace takeoff::records {

namespace {

constexpr std::size_t kRecordSlack = 1024;

constexpr char LF = '\n';

}  // namespace

OutputChannel::OutputChannel(int unit, std::string name, Carriage carriage,
                             std::unique_ptr<ByteSink> sink, std::size_t flushAt)
    : unit_(unit),
      name_(std::move(name)),
      carriage_(carriage),
      sink_(std::move(sink)),
      flushAt_(flushAt) {
  buffer_.grow(flushAt_ + kRecordSlack, 0);
}

void OutputChannel::flush() {
  if (used_ == 0) return;
  if (failed_) {
    used_ = 0;
    return;
  }
  const bool ok = sink_->handOver(buffer_, used_, !closed_);
  used_ = 0;
  // A closed channel builds no more records: it needs no buffer back.
  if (!closed_) buffer_.grow(flushAt_ + kRecordSlack, 0);
  if (!ok) {
    failed_ = true;
    throw RunEnd::failure(Failure::WriteError, unit_, name_);
  }
}

void OutputChannel::settle() {
  if (failed_) return;
  if (!sink_->settle()) {
    failed_ = true;
    used_ = 0;
    throw RunEnd::failure(Failure::WriteError, unit_, name_);
  }
}

void OutputChannel::close() {
  if (closed_) return;
  closed_ = true;
  if (carriage_ == Carriage::PrinterControl && linePending_) {
    *reserve(1) = LF;
    ++used_;
  }
  flush();
  settle();
}

}  // namespace takeoff::records
