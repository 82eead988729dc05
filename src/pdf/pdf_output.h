// --pdf: the PDF beside the reports, made from the first pass's events and
// both reports' bytes once the run's reports are complete.
#pragma once

#include <memory>
#include <string>

#include "pdf/layout/revision_pages.h"
#include "reports/side_output.h"

namespace takeoff::pdf {

// What the PDF prints: the two reports as printed, the schedule of the
// bars with their sketches, the summaries by bar size; on Letter or A4.
struct PdfChoice {
  bool reports = true;
  bool schedule = true;
  bool summary = true;
  bool a4 = false;
};

// Makes the PDF's temporary file at once: a name that cannot be made ends
// the run before anything is asked.
std::unique_ptr<reports::SideOutput> makePdfOutput(const std::string& name,
                                                   const PdfChoice& choice = {});

// The revision pages of two decks compared, as a PDF's bytes; empty when
// cairo failed. Fonts that are not there end the run.
std::string revisionPdf(const RevisionSheet& sheet, bool a4);

}  // namespace takeoff::pdf
