// The bar table listing: the second pass over the deck.
#pragma once

#include "deck/state.h"
#include "records/files.h"
#include "records/record_writer.h"

namespace takeoff::reports {

// Reads the rewound deck from its first card and lists every problem the
// first pass left unmarked. Returns at the end of the run's listing; an end
// of file inside a listed problem ends the run (status 24).
void secondPass(records::LineReader& deck, records::OutputChannel& table,
                const deck::BarStore& store, const deck::ProblemMarks& marks);

}  // namespace takeoff::reports
