// An output made beside the two reports from the first pass's events: the
// spreadsheet export and the PDF. It sees every event of the run and, once
// the reports are complete, writes its file whole (records::ReplacementFile),
// so that a failed run never leaves half an output under its name.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "records/files/replace_file.h"
#include "records/files/spool.h"
#include "reports/events.h"
#include "reports/listing_pages.h"

namespace takeoff::reports {

// What an output may need once the run's reports are complete.
struct FinishedRun {
  std::string_view deckName;                     // as the deck was opened
  const records::HeldBytes* qty = nullptr;       // the quantities report's bytes, when asked for
  const records::HeldBytes* table = nullptr;     // the bar table listing's bytes, when asked for
  std::span<const ListingPage> tablePages = {};  // where the listing's pages begin
};

class SideOutput : public PassEvents {
 public:
  // True when finish() needs the bytes of both reports.
  virtual bool needsReportBytes() const { return false; }
  // Writes the output whole under its temporary name; a failure ends the
  // run (records::RunEnd).
  virtual void finish(const FinishedRun& run) = 0;
  // Adds the files the finished output puts in place of its names. They go
  // in with every other output's, all or none (records::commitAll), only
  // once all outputs are finished, so that a run stopped meanwhile puts
  // none in place.
  virtual void filesToPlace(std::vector<records::ReplacementFile*>&) {}
  // This output alone put in place, its files all or none.
  void putInPlace() {
    std::vector<records::ReplacementFile*> files;
    filesToPlace(files);
    records::commitAll(files);
  }
};

}  // namespace takeoff::reports
