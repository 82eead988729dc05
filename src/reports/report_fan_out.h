// The fan-out of a run that writes the reports: the quantities report, the
// console lines of the capacity errors and the listing's bookkeeping lead,
// in that order, each called directly; the outputs beside the reports are
// added to it at run time.
#pragma once

#include "reports/console_errors.h"
#include "reports/events.h"
#include "reports/listing.h"
#include "reports/quantities.h"

namespace takeoff::reports {

using ReportFanOut = FanOut<QuantitiesReport, ConsoleErrors, ListingBook>;

}  // namespace takeoff::reports
