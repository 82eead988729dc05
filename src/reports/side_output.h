// An output made beside the two reports from the first pass's events: the
// spreadsheet export and the PDF. It sees every event of the run and, once
// the reports are complete, writes its file whole (records::ReplacementFile),
// so that a failed run never leaves half an output under its name.
#pragma once

#include <span>
#include <string_view>

#include "reports/events.h"
#include "reports/listing_pages.h"

namespace takeoff::reports {

// What an output may need once the run's reports are complete.
struct FinishedRun {
  std::string_view deckName;                     // as the deck was opened
  std::string_view qty;                          // the quantities report's bytes, when asked for
  std::string_view table;                        // the bar table listing's bytes, when asked for
  std::span<const ListingPage> tablePages = {};  // where the listing's pages begin
};

class SideOutput : public PassEvents {
 public:
  // True when finish() needs the bytes of both reports.
  virtual bool needsReportBytes() const { return false; }
  // Writes the output whole under its temporary name; a failure ends the
  // run (records::RunEnd).
  virtual void finish(const FinishedRun& run) = 0;
  // Puts the finished output in place of its file. Called for every output
  // only once all of them are finished, so that a run stopped meanwhile puts
  // none in place.
  virtual void putInPlace() {}
};

}  // namespace takeoff::reports
