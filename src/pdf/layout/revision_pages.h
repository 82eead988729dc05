// The revision page: what changed between two revisions of a deck, as a
// table, and the sketch of each changed mark as each deck has it, old and
// new side by side, laid out on the schedule's pages.
#pragma once

#include <string>
#include <vector>

#include "bars/bar_record.h"
#include "pdf/layout/schedule_pages.h"

namespace takeoff::pdf {

// One line of the table: a field of a change, the values as the export
// shows them.
struct RevisionRow {
  std::string problem, unit, what, change, field, before, after;
};

// A changed mark: the bar each deck's pass measured for it, where the deck
// has it (a recall's is the bar it recalls).
struct RevisionMark {
  std::string problem, unit, what, change;
  bool inOld = false, inNew = false;
  bars::BarRecord old, now;
};

struct RevisionSheet {
  std::string oldName, newName;  // the decks, as named on the command line
  std::vector<RevisionRow> rows;
  std::vector<RevisionMark> marks;
};

std::vector<SchedulePage> layRevisions(const RevisionSheet& sheet, const PageSize& size = {});

}  // namespace takeoff::pdf
