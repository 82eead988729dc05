// Linked as a part of the reports: declared by hand past the include roots,
// a function of the first pass, a layer above, is not there to call.
#include <array>

#include "reports/events.h"

namespace takeoff::deck {
int firstNonNumericColumn(const std::array<char, 80>& card);
}

int reportsCallingUp(const std::array<char, 80>& card) {
  return takeoff::deck::firstNonNumericColumn(card);
}
