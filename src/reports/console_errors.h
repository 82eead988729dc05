// ERROR 19 and ERROR 20: the console lines of the capacity errors, which end
// the run.
#pragma once

#include "records/files/output_channel.h"
#include "reports/events.h"

namespace takeoff::reports {

class ConsoleErrors final : public Consumer<ConsoleErrors> {
 public:
  explicit ConsoleErrors(records::OutputChannel& console) : console_(console) {}
  void capacityError(const CapacityError& e) override;

 private:
  records::OutputChannel& console_;
};

}  // namespace takeoff::reports
