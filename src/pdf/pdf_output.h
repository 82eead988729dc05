// --pdf: the PDF beside the reports, made from the first pass's events and
// both reports' bytes once the run's reports are complete.
#pragma once

#include <memory>
#include <string>

#include "reports/side_output.h"

namespace takeoff::pdf {

// Makes the PDF's temporary file at once: a name that cannot be made ends
// the run before anything is asked.
std::unique_ptr<reports::SideOutput> makePdfOutput(const std::string& name);

}  // namespace takeoff::pdf
