// The bar table listing: the second pass over the deck.
#pragma once

#include "deck/state.h"
#include "records/files/files.h"
#include "records/text/record_writer.h"

namespace takeoff::reports {

// Reads the rewound deck from its first card and lists every problem the
// first pass left unmarked, opening problem p only at the card the first pass
// accepted as problem p. Returns at the end of the deck, when the first card
// is not problem 1's card, or at a card code the listing does not know. An
// end of file inside a listed problem ends the run (status 24), a skip count
// that is not a number ends it with the input conversion failure (64).
void secondPass(records::LineReader& deck, records::OutputChannel& table,
                const deck::BarStore& store, const deck::ProblemMarks& marks);

}  // namespace takeoff::reports
