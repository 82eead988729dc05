// --compare OLD NEW: both decks taken off by the first pass, nothing
// written but the changes between them (and with --pdf their revision
// pages), nothing asked.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "bars/bar_record.h"
#include "driver/options.h"
#include "records/files/files.h"
#include "spreadsheet/revisions.h"

namespace takeoff::driver {

// The takeoff of one deck as the export's tables hold it, or how reading
// it ended: a failure's status and diagnostic.
// With `keepBars`, also the bar each weight was added for (a recall's: the
// bar it recalls), by the line of its card.
struct DeckTables {
  spreadsheet::TakeoffTables tables;
  std::map<std::int64_t, bars::BarRecord> bars;
  int status = 0;
  std::string message;
};
DeckTables takeOffTables(const std::string& name, bool keepBars = false);
DeckTables takeOffTables(const std::string& name, std::unique_ptr<records::ByteSource> source,
                         bool keepBars = false);

// What the revision pages are drawn from: the decks' names, the changes and
// each deck's bars by their lines.
struct Revision {
  const std::string& oldName;
  const std::string& newName;
  const std::vector<spreadsheet::Change>& changes;
  const std::map<std::int64_t, bars::BarRecord>& oldBars;
  const std::map<std::int64_t, bars::BarRecord>& newBars;
};
// The revision pages as a PDF's bytes (empty when they could not be drawn),
// made where the PDF's libraries are.
using RevisionPdf = std::string (*)(const Revision& revision, const Options& options);

// Compares the two decks of `options.names` and writes the changes to
// standard output in `options.format`, and with --pdf the revision pages
// to its file by `pdf`; returns 0 when the takeoffs are the same, 1 when
// they differ, or the status of a deck that could not be read or a file
// that could not be written.
int compareRun(const Options& options, RevisionPdf pdf = nullptr);

}  // namespace takeoff::driver
