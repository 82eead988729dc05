#include "records/files/output_channel.h"

#include "records/ends/run_end.h"

namespace takeoff::records {

namespace {

constexpr std::size_t kRecordSlack = 1024;

constexpr char LF = '\n';
constexpr char CR = '\r';
constexpr char FF = '\f';

}  // namespace

OutputChannel::OutputChannel(int unit, std::string name, Carriage carriage,
                             std::unique_ptr<ByteSink> sink, std::size_t flushAt)
    : unit_(unit),
      name_(std::move(name)),
      carriage_(carriage),
      sink_(std::move(sink)),
      flushAt_(flushAt) {
  buffer_.grow(flushAt_ + kRecordSlack, 0);
  scratch_.reserve(512);
}

// Room for n more bytes. The buffer is flushed at flushAt_, so the slack
// behind it holds any record but one longer than the slack, for which the
// buffer grows.
char* OutputChannel::reserve(std::size_t n) {
  buffer_.grow(used_ + n, used_);
  return buffer_.data() + used_;
}

void OutputChannel::emitAny(std::string_view record, bool prompt) {
  char* const start = reserve(record.size() + 3);
  char* out = start;
  if (carriage_ == Carriage::Plain) {
    if (!record.empty())
      std::memcpy(out, record.data(), record.size());  // an empty one may be null
    out += record.size();
    if (prompt) {
      used_ += static_cast<std::size_t>(out - start);
      flush();
      return;
    }
    *out++ = CR;
    *out++ = LF;
    used_ += static_cast<std::size_t>(out - start);
    if (used_ >= flushAt_) flush();
    return;
  }
  const char control = record.empty() ? ' ' : record[0];
  const std::string_view rest = record.empty() ? std::string_view{} : record.substr(1);
  const bool pending = linePending_;
  bool suffix = true;
  switch (control) {
    case '0':
      *out++ = LF;
      if (pending) *out++ = LF;
      break;
    case '1':
      *out++ = FF;
      break;
    case '+':
      break;
    case '$':
      if (pending) *out++ = LF;
      suffix = false;
      break;
    case '\0':
      suffix = false;
      break;
    default:
      if (pending) *out++ = LF;
      break;
  }
  if (!rest.empty()) std::memcpy(out, rest.data(), rest.size());
  out += rest.size();
  if (suffix) *out++ = CR;
  used_ += static_cast<std::size_t>(out - start);
  linePending_ = true;
  if (used_ >= flushAt_) flush();
  if (prompt) flush();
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
