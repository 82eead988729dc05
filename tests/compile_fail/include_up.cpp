// Compiled as a part of the reports: the first pass is a layer above, so
// its header is not found.
#include "deck/first_pass.h"
#include "reports/events.h"
