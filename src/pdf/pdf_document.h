// The PDF of a run: the quantities report as printed, the bar table
// listing as printed, then the bending schedule, each page with a footer of
// the deck, the problem and "page N of M"; or the revision pages of two
// decks compared.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "pdf/canvas.h"
#include "pdf/layout/printed_pages.h"
#include "pdf/layout/schedule_pages.h"
#include "pdf/pdf_merge.h"

namespace takeoff::pdf {

// The pages of a part of the document, each handed to `take` as it is
// laid out, in order, as often as asked (once to count them, once to draw
// them).
template <class Page>
using PageSource = std::function<void(const std::function<void(Page&&)>&)>;

struct Document {
  std::string deckName;
  PageSource<PrintedPage> quantities;  // none where empty
  PageSource<PrintedPage> listing;
  PageSource<SchedulePage> schedule;
  std::vector<SchedulePage> revisions;  // the pages of two revisions compared
  std::string created;                  // the PDF's creation date, D:YYYYMMDDHHmmSSZ
  PageSize paper = kLetter;             // the reports' forms are laid on it, turned where they need
};

// The document's bytes to `write`, a piece at a time. The pages are counted
// first, for their footers ("page N of M"); then drawn in batches of a few
// hundred, each by up to `threads` threads at once, each a run of
// consecutive pages, and joined into the file as each batch is done. False,
// and nothing more written, when cairo failed. Out of memory, on any of the
// threads, is std::bad_alloc here.
bool renderDocument(const Document& doc, unsigned threads, const PdfBytes& write);

// What one page of the schedule draws, for any surface (the guide's picture).
void inkSchedulePage(Ink& ink, const SchedulePage& page, Fonts& fonts);

}  // namespace takeoff::pdf
