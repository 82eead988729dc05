// The run: console dialogue, opening of the deck and both reports, the two
// passes and the end of the run with its exit status.
#pragma once

namespace takeoff::driver {

// The process entry: maps the command line to a run and the run's end to an
// exit status.
int mainEntry(int argc, char** argv);

}  // namespace takeoff::driver
