/*
 * Hands a capacity error's catalogue line to the console; empty current values suffice, none being
 * carried.
 */
#include "reports/console_errors.h"

#include "records/text/record_writer.h"
#include "reports/errors.h"

namespace takeoff::reports {

void ConsoleErrors::capacityError(const CapacityError& e) {
  writeError(console_, errorMessage(e.error), {});
}

}  // namespace takeoff::reports
