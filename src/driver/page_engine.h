// The whole program for the page in the browser, in one call: a deck's bytes
// in, everything the page shows out. The same passes, reports, check, export
// and schedule as the program's own, with no file and no thread.
#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "model/deck_model.h"
#include "pdf/layout/schedule_pages.h"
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
//   bars.csv, units.csv, sizes.csv, rejected.csv, cards.csv
//               the CSV export's files (nothing after a failure)
//   model       per card, what the page needs to show it (JSON)
//   sheets      the number of the schedule's pages and the index of the
//               first one written, in digits, a blank between
//   schedule    the bending schedule's pages of the window asked for as
//               SVG, a form feed between two
// `name` is the deck's name as the check and a failure show it. Without
// `withSchedule` the schedule is not laid out and both its sections are
// empty: laying it out is most of a large deck's time, and the page asks
// for it only while it is shown.

// The schedule's pages to write: the page in the browser asks for those in
// view and near it, and for the rest as they are scrolled to.
struct SheetWindow {
  std::size_t first = 0;
  std::size_t count = std::numeric_limits<std::size_t>::max();
};

// What the page's engine keeps from one run to the next: the deck model,
// for hovers asked for later, the schedule as laid out, for its pages asked
// for later, and the sketches, which the next layout takes again.
struct PageSession {
  model::DeckModel model{std::string()};
  std::vector<pdf::SchedulePage> sheets;
  pdf::SketchCache sketches;
};

std::string runForPage(std::string_view deck, std::string_view name, records::DateText date,
                       records::TimeText time, PageSession* keep = nullptr,
                       bool withSchedule = true, SheetWindow window = {});

// The schedule's pages of the window from the session's last run, as SVG,
// a form feed between two.
std::string sheetsOf(const PageSession& session, SheetWindow window);

// The date and time texts of a clock read in the browser or by a test.
records::DateText pageDate(int day, int month, int year);
records::TimeText pageTime(int hours, int minutes, int seconds);

}  // namespace takeoff::driver
