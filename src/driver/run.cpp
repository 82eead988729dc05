#include "driver/run.h"

namespace takeoff::driver {

int mainEntry(int, char**) { return 0; }

}  // namespace takeoff::driver
