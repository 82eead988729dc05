/*
 * Writes an error line through a private in-memory channel and cuts the record down to its text.
 */
#include "reports/error_text.h"

#include "records/files/output_channel.h"
#include "reports/errors.h"

namespace takeoff::reports {

ErrorText::ErrorText() {
  auto sink = std::make_unique<records::MemorySink>();
  // Taken before the sink moves into the channel, which owns it from then on.
  bytes_ = sink.get();
  channel_ =
      std::make_unique<records::OutputChannel>(0, "", records::Carriage::Plain, std::move(sink));
}

ErrorText::~ErrorText() = default;

std::string ErrorText::text(int error, const Current& c) {
  // The sink is reused, so the previous call's bytes must go first.
  bytes_->bytes.clear();
  writeError(*channel_, errorMessage(error), c);
  channel_->flush();
  // One plain record: its carriage control first, CR LF last.
  std::string_view record = bytes_->bytes;
  record.remove_suffix(2);
  record.remove_prefix(1);
  const std::size_t last = record.find_last_not_of(' ');
  return std::string(last == std::string_view::npos ? std::string_view()
                                                    : record.substr(0, last + 1));
}

}  // namespace takeoff::reports
