// The whole program for the page in the browser, in one call: a deck's bytes
// in, everything the page shows out. The same passes, reports, check, export
// and schedule as the program's own, with no file and no thread.
#pragma once

#include <string>
#include <string_view>

#include "model/deck_model.h"
#include "records/clock/clock.h"

namespace takeoff::driver {

// Everything a run of `deck` makes, as named byte sections one after the
// other, each "NAME LENGTH\n" then its bytes then "\n":
//   status      the exit status, in digits
//   message     the failure's diagnostic line ("takeoff: ..."), or nothing
//   console     what the run wrote to the console
//   quantities  the quantities report, listing  the bar table listing
//   check       the deck check's diagnostics, one JSON object a line, as
//               `takeoff --check --format=json NAME` writes them
//   bars.csv, units.csv, sizes.csv, rejected.csv
//               the CSV export's files (nothing after a failure)
//   model       per card, what the page needs to show it (JSON)
//   schedule    the bending schedule's pages as SVG, a form feed between two
// `name` is the deck's name as the check and a failure show it; `keep`,
// when given, receives the deck model, for hovers asked for later. Without
// `withSchedule` the schedule section is empty: laying it out is most of a
// large deck's time, and the page asks for it only while it is shown.
std::string runForPage(std::string_view deck, std::string_view name, records::DateText date,
                       records::TimeText time, model::DeckModel* keep = nullptr,
                       bool withSchedule = true);

// The date and time texts of a clock read in the browser or by a test.
records::DateText pageDate(int day, int month, int year);
records::TimeText pageTime(int hours, int minutes, int seconds);

}  // namespace takeoff::driver
