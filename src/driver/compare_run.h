// --compare OLD NEW: both decks taken off by the first pass, nothing
// written but the changes between them, nothing asked.
#pragma once

#include <memory>
#include <string>

#include "driver/options.h"
#include "records/files/files.h"
#include "spreadsheet/revisions.h"

namespace takeoff::driver {

// The takeoff of one deck as the export's tables hold it, or how reading
// it ended: a failure's status and diagnostic.
struct DeckTables {
  spreadsheet::TakeoffTables tables;
  int status = 0;
  std::string message;
};
DeckTables takeOffTables(const std::string& name);
DeckTables takeOffTables(const std::string& name, std::unique_ptr<records::ByteSource> source);

// Compares the two decks of `options.names` and writes the changes to
// standard output in `options.format`; returns 0 when the takeoffs are the
// same, 1 when they differ, or the status of a deck that could not be read.
int compareRun(const Options& options);

}  // namespace takeoff::driver
