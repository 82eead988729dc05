// The pages of the bar table listing as its own page count makes them: a
// page for every listed problem, and a new one wherever the count of a
// problem's lines starts again.
#pragma once

#include <cstdint>
#include <vector>

namespace takeoff::reports {

struct ListingPage {
  std::int64_t record = 0;   // records of the listing before the page's first
  std::int32_t problem = 0;  // the problem listed on it, as the first pass numbered it
};

using ListingPages = std::vector<ListingPage>;

}  // namespace takeoff::reports
