#include "reports/listing.h"

namespace takeoff::reports {

void secondPass(records::LineReader&, records::OutputChannel&, const deck::BarStore&,
                const deck::ProblemMarks&) {}

}  // namespace takeoff::reports
