// The text of an error's line as the quantities report (or the console)
// prints it, laid out by the error catalogue: without its carriage control,
// trailing blanks removed. For the outputs that show an error apart from
// the report (the deck check, the exports' table of refused cards).
#pragma once

#include <memory>
#include <string>

#include "reports/events.h"

namespace takeoff::records {
class OutputChannel;
class MemorySink;
}  // namespace takeoff::records

namespace takeoff::reports {

class ErrorText {
 public:
  ErrorText();
  ~ErrorText();
  std::string text(int error, const Current& current);

 private:
  records::MemorySink* bytes_;  // owned by the channel
  std::unique_ptr<records::OutputChannel> channel_;
};

}  // namespace takeoff::reports
