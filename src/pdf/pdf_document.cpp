#include "pdf/pdf_document.h"

#include <cairo-pdf.h>

#include <algorithm>
#include <memory>
#include <new>
#include <string>

#include "pdf/layout/feet_inches.h"
#include "pdf/pdf_merge.h"
#include "records/base/threads.h"
#include "records/ends/interrupt.h"
#include "records/ends/run_end.h"

namespace takeoff::pdf {

namespace {

constexpr double kFooterSize = 7.5;
constexpr double kFooterGrey = 0.3;
constexpr double kFooterFromBottom = 20;
constexpr double kSideMargin = kMargin;

struct Part {
  const char* name;
  const char* bookmark;
};
constexpr Part kQuantities{"QUANTITIES REPORT", "Quantities report"};
constexpr Part kListing{"BAR TABLE LISTING", "Bar table listing"};
constexpr Part kSchedule{"BENDING SCHEDULE", "Bending schedule"};
constexpr Part kRevisions{"REVISIONS", "Revisions"};

// One page of the document and what it draws: a report's form on its
// sheet, a page of the schedule, or the word that there is nothing.
struct PageJob {
  const Part* part = nullptr;
  const FormSheet* sheet = nullptr;  // a report's form...
  PrintedPage form;
  bool isSchedule = false;  // ...or a page of the schedule
  SchedulePage schedule;
  std::int32_t problem = 0;
  ProblemNumber PROBNO;
  std::size_t cost = 0;  // about the work cairo has with it
};

// About what cairo spends on a page: its glyphs, and a stroke's pieces as a
// few glyphs each.
std::size_t costOf(const PrintedPage& p) {
  std::size_t n = 200;
  for (const PrintedLine& l : p.lines)
    for (const std::string& s : l.strikes)
      n += static_cast<std::size_t>(
          std::count_if(s.begin(), s.end(), [](char c) { return c != ' '; }));
  return n;
}

std::size_t costOf(const SchedulePage& p) {
  std::size_t n = 200;
  for (const TextRun& t : p.texts) n += t.text.size();
  for (const SketchCell& c : p.sketches) {
    for (const Label& l : c.sketch.labels) n += l.text.size();
    for (const Stroke& s : c.sketch.strokes) n += 6 * s.pieces.size();
  }
  return n;
}

// Where cairo's stream goes. No exception may cross cairo's C frames: out
// of memory is noted here, and cairo sees a failed write.
struct PartBytes {
  std::string& out;
  bool noMemory = false;
};

cairo_status_t appendTo(void* closure, const unsigned char* data, unsigned int length) {
  auto* part = static_cast<PartBytes*>(closure);
  try {
    part->out.append(reinterpret_cast<const char*>(data), length);
  } catch (const std::bad_alloc&) {
    part->noMemory = true;
    return CAIRO_STATUS_NO_MEMORY;
  }
  return CAIRO_STATUS_SUCCESS;
}

// Draws a run of the document's pages into a PDF of its own.
class PartWriter {
 public:
  PartWriter(const Document& doc, std::size_t total) : doc_(doc), total_(total) {}

  // Jobs [from, to) of a batch whose first page is page `first` of the
  // document (0-based). False when cairo failed; out of memory is the
  // run's (std::bad_alloc).
  bool run(Fonts& fonts, const std::vector<PageJob>& jobs, std::size_t first, std::size_t from,
           std::size_t to, std::string& out) {
    PartBytes bytes{out};
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(appendTo, &bytes, 612, 792);
    cairo_t* cr = cairo_create(surface);
    // A signal stops the drawing between two pages; no exception crosses
    // cairo's frames, so it is thrown once the surface is gone.
    bool stopped = false;
    for (std::size_t k = from; k < to; ++k) {
      if (records::interruptedBy() != 0) {
        stopped = true;
        break;
      }
      const PageJob& job = jobs[k];
      const double w = job.sheet != nullptr ? job.sheet->width
                       : job.isSchedule     ? job.schedule.width
                                            : PageSize{}.width;
      const double h = job.sheet != nullptr ? job.sheet->height
                       : job.isSchedule     ? job.schedule.height
                                            : PageSize{}.height;
      cairo_pdf_surface_set_size(surface, w, h);
      if (job.sheet != nullptr) {  // a report's page: its form and the sheet it is on
        const FormSheet& sheet = *job.sheet;
        for (std::size_t i = 0; i < job.form.lines.size(); ++i)
          for (std::string_view strike : job.form.lines[i].strikes)
            ink_.columns(fonts.regular, sheet.size, sheet.left,
                         sheet.baseline(static_cast<int>(i) + 1), sheet.pitch, strike);
      } else if (job.isSchedule) {
        inkSchedulePage(ink_, job.schedule, fonts);
      } else {
        ink_.text(fonts.regular, 10, {kSideMargin, 72}, "THE RUN WROTE NOTHING TO EITHER REPORT.");
      }
      footer(fonts, job, first + k + 1, w, h);
      ink_.draw(cr);
      cairo_show_page(cr);
    }
    const cairo_status_t drawn = cairo_status(cr);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    const cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (stopped) records::stopIfInterrupted();
    if (status == CAIRO_STATUS_NO_MEMORY || drawn == CAIRO_STATUS_NO_MEMORY || bytes.noMemory)
      throw std::bad_alloc();
    return status == CAIRO_STATUS_SUCCESS;
  }

 private:
  void footer(Fonts& fonts, const PageJob& job, std::size_t number, double width, double height) {
    std::string part = cat({"   ", job.part->name});
    if (job.problem > 0) part.append("   PROB. NO. ").append(job.PROBNO.view());
    const std::string right =
        cat({"page ", std::to_string(number), " of ", std::to_string(total_)});
    // A long path gives way to the rest, from its start: three blanks at
    // least before the page number.
    const auto across =
        static_cast<std::size_t>((width - 2 * kSideMargin) / (LabelFont::kAdvance * kFooterSize));
    const std::size_t taken = glyphCount(part) + 3 + glyphCount(right);
    const std::string left = keepEnd(doc_.deckName, across > taken ? across - taken : 0) + part;
    const double baseline = height - kFooterFromBottom;
    ink_.text(fonts.regular, kFooterSize, {kSideMargin, baseline}, left, kFooterGrey);
    const double w = static_cast<double>(glyphCount(right)) * LabelFont::kAdvance * kFooterSize;
    ink_.text(fonts.regular, kFooterSize, {width - kSideMargin - w, baseline}, right, kFooterGrey);
  }

  const Document& doc_;
  std::size_t total_;
  Ink ink_;
};

}  // namespace

// The pages drawn at once at most: a few hundred, each thread a run of
// them, so that what is held of the document is a batch's pages and PDF.
constexpr std::size_t kBatchPages = 512;

bool renderDocument(const Document& doc, unsigned threads, const PdfBytes& write) {
  // The pages counted, and the widest line of each report, without drawing.
  std::size_t total = doc.revisions.size();
  std::size_t qtyWidest = 0;
  std::size_t tableWidest = 0;
  auto count = [&](std::size_t& widest) {
    return [&](PrintedPage&& p) {
      ++total;
      widest = std::max(widest, widestLine(p));
    };
  };
  if (doc.quantities) doc.quantities(count(qtyWidest));
  records::stopIfInterrupted();
  if (doc.listing) doc.listing(count(tableWidest));
  records::stopIfInterrupted();
  if (doc.schedule) doc.schedule([&](SchedulePage&&) { ++total; });
  const bool blank = total == 0;
  if (blank) total = 1;

  const FormSheet qtySheet = formSheetFor(qtyWidest, kFormLines, doc.paper.width, doc.paper.height);
  const FormSheet tableSheet =
      formSheetFor(tableWidest, kFormLines, doc.paper.width, doc.paper.height);
  PdfJoiner joiner(write);
  Bookmarks bookmarks;
  std::vector<PageJob> jobs;
  std::size_t first = 0;  // the batch's first page in the document
  bool failed = false;
  // Each run of a batch's pages is drawn with the fonts of its place among
  // the runs, loaded once for the document.
  std::vector<std::unique_ptr<Fonts>> fonts(std::max(threads, 1U));
  // The batch drawn in runs of pages of about equal cost, one a thread,
  // and joined on.
  auto drawBatch = [&] {
    if (jobs.empty() || failed) return;
    std::size_t sum = 0;
    for (const PageJob& j : jobs) sum += j.cost;
    const std::size_t parts = std::clamp<std::size_t>(threads, 1, jobs.size());
    std::vector<std::size_t> bounds{0};
    std::size_t upTo = 0;
    for (std::size_t k = 0; k < jobs.size(); ++k) {
      upTo += jobs[k].cost;
      if (bounds.size() < parts && upTo * parts >= sum * bounds.size() && k + 1 < jobs.size())
        bounds.push_back(k + 1);
    }
    bounds.push_back(jobs.size());
    std::vector<std::string> out(bounds.size() - 1);
    std::vector<char> ok(out.size(), 0);
    records::runInParts(out.size(), [&](std::size_t i) {
      // The fonts were found before the pages were begun: one not loaded
      // now is memory that ran out.
      if (!fonts[i]) fonts[i] = std::make_unique<Fonts>();
      if (!fonts[i]->missing().empty()) throw std::bad_alloc();
      PartWriter writer(doc, total);
      ok[i] = writer.run(*fonts[i], jobs, first, bounds[i], bounds[i + 1], out[i]) ? 1 : 0;
    });
    if (std::find(ok.begin(), ok.end(), 0) != ok.end()) {
      failed = true;
      return;
    }
    // A part cairo called complete that does not parse was cut short by an
    // allocation cairo did not report: it ran out of memory.
    if (!joiner.add(out)) throw std::bad_alloc();
    first += jobs.size();
    jobs.clear();
    records::stopIfInterrupted();
  };
  auto push = [&](PageJob&& job) {
    jobs.push_back(std::move(job));
    if (jobs.size() >= kBatchPages) drawBatch();
  };
  auto mark = [&](std::string_view title, int depth) {
    Bookmark b;
    b.title = title;
    b.page = first + jobs.size();
    b.depth = depth;
    bookmarks.push_back(b);
  };
  auto problemName = [](const ProblemNumber& p) { return cat({"PROB. NO. ", p.view()}); };

  // The part's bookmark at its first page, a problem's at its first page
  // in the part.
  auto forms = [&](const PageSource<PrintedPage>& pages, const Part& part, const FormSheet& sheet) {
    if (!pages) return;
    bool begun = false;
    std::int32_t last = -1;
    pages([&](PrintedPage&& p) {
      if (failed) return;
      if (!begun) mark(part.bookmark, 0);
      begun = true;
      if (p.problem != last && p.problem > 0) mark(problemName(p.PROBNO), 1);
      last = p.problem;
      PageJob job;
      job.part = &part;
      job.sheet = &sheet;
      job.problem = p.problem;
      job.PROBNO = p.PROBNO;
      job.cost = costOf(p);
      job.form = std::move(p);
      push(std::move(job));
    });
  };
  forms(doc.quantities, kQuantities, qtySheet);
  forms(doc.listing, kListing, tableSheet);
  if (doc.schedule) {
    bool begun = false;
    std::int32_t last = -1;
    doc.schedule([&](SchedulePage&& p) {
      if (failed) return;
      if (!begun) mark(kSchedule.bookmark, 0);
      begun = true;
      if (p.problem != last) mark(p.problem == 0 ? "WHOLE DECK" : problemName(p.PROBNO), 1);
      last = p.problem;
      PageJob job;
      job.part = &kSchedule;
      job.isSchedule = true;
      job.problem = p.problem;
      job.PROBNO = p.PROBNO;
      job.cost = costOf(p);
      job.schedule = std::move(p);
      push(std::move(job));
    });
  }
  if (!doc.revisions.empty()) mark(kRevisions.bookmark, 0);
  for (const SchedulePage& p : doc.revisions) {
    PageJob job;
    job.part = &kRevisions;
    job.isSchedule = true;
    job.cost = costOf(p);
    job.schedule = p;
    push(std::move(job));
  }
  if (blank) {
    PageJob job;
    job.part = &kQuantities;
    job.cost = 1;
    push(std::move(job));
  }
  drawBatch();
  if (failed) return false;
  joiner.finish(bookmarks, {doc.deckName, "takeoff " TAKEOFF_VERSION,
                            cat({"cairo ", cairo_version_string()}), doc.created});
  return true;
}

void inkSchedulePage(Ink& ink, const SchedulePage& page, Fonts& fonts) {
  for (const Rule& r : page.rules) ink.line(r.a, r.b, r.width, r.grey ? 0.75 : 0);
  for (const TextRun& t : page.texts)
    ink.text(t.bold ? fonts.bold : fonts.regular, t.size, t.baseline, t.text);
  const LabelFont font;
  for (const SketchCell& s : page.sketches) ink.sketch(s.sketch, fonts.regular, font);
}

}  // namespace takeoff::pdf
