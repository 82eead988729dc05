#include "pdf/pdf_document.h"

#include <cairo-pdf.h>

#include <algorithm>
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

// One page of the document and what it draws from.
struct PageJob {
  const Part* part = nullptr;
  const PrintedPage* form = nullptr;  // a report's form...
  const FormSheet* sheet = nullptr;
  const SchedulePage* schedule = nullptr;  // ...or a page of the schedule
  std::int32_t problem = 0;
  std::size_t cost = 0;  // about the work cairo has with it
};

// About what cairo spends on a page: its glyphs, and a stroke's pieces as a
// few glyphs each.
std::size_t costOf(const PrintedPage& p) {
  std::size_t n = 200;
  for (const PrintedLine& l : p.lines)
    for (std::string_view s : l.strikes)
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

  // False when cairo failed; out of memory is the run's (std::bad_alloc).
  bool run(const std::vector<PageJob>& jobs, std::size_t from, std::size_t to, std::string& out) {
    // The fonts were found before the pages were begun: one not loaded now
    // is memory that ran out.
    Fonts fonts;
    if (!fonts.missing().empty()) throw std::bad_alloc();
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
      const double w = job.sheet != nullptr      ? job.sheet->width
                       : job.schedule != nullptr ? job.schedule->width
                                                 : PageSize{}.width;
      const double h = job.sheet != nullptr      ? job.sheet->height
                       : job.schedule != nullptr ? job.schedule->height
                                                 : PageSize{}.height;
      cairo_pdf_surface_set_size(surface, w, h);
      if (job.sheet != nullptr) {  // a report's page: its form and the sheet it is on
        const FormSheet& sheet = *job.sheet;
        for (std::size_t i = 0; i < job.form->lines.size(); ++i)
          for (std::string_view strike : job.form->lines[i].strikes)
            ink_.columns(fonts.regular, sheet.size, sheet.left,
                         sheet.baseline(static_cast<int>(i) + 1), sheet.pitch, strike);
      } else if (job.schedule != nullptr) {
        inkSchedulePage(ink_, *job.schedule, fonts);
      } else {
        ink_.text(fonts.regular, 10, {kSideMargin, 72}, "THE RUN WROTE NOTHING TO EITHER REPORT.");
      }
      footer(fonts, job, k + 1, w, h);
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
    if (job.problem > 0 && static_cast<std::size_t>(job.problem) < doc_.probno.size())
      part.append("   PROB. NO. ").append(doc_.probno[static_cast<std::size_t>(job.problem)]);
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

bool renderDocument(const Document& doc, unsigned threads, const PdfBytes& write) {
  std::vector<PageJob> jobs;
  std::vector<Bookmark> bookmarks;
  const FormSheet qtySheet =
      formSheetFor(widestLine(doc.quantities), kFormLines, doc.paper.width, doc.paper.height);
  const FormSheet tableSheet =
      formSheetFor(widestLine(doc.listing), kFormLines, doc.paper.width, doc.paper.height);
  auto problemName = [&](std::int32_t p) {
    return cat({"PROB. NO. ", p > 0 && static_cast<std::size_t>(p) < doc.probno.size()
                                  ? doc.probno[static_cast<std::size_t>(p)]
                                  : std::string()});
  };
  // The part's bookmark at its first page, a problem's at its first page
  // in the part.
  auto forms = [&](const std::vector<PrintedPage>& pages, const Part& part,
                   const FormSheet& sheet) {
    if (pages.empty()) return;
    bookmarks.push_back({part.bookmark, jobs.size(), 0});
    std::int32_t last = -1;
    for (const PrintedPage& p : pages) {
      if (p.problem != last && p.problem > 0)
        bookmarks.push_back({problemName(p.problem), jobs.size(), 1});
      last = p.problem;
      jobs.push_back({&part, &p, &sheet, nullptr, p.problem, costOf(p)});
    }
  };
  forms(doc.quantities, kQuantities, qtySheet);
  forms(doc.listing, kListing, tableSheet);
  if (!doc.schedule.empty()) {
    bookmarks.push_back({kSchedule.bookmark, jobs.size(), 0});
    std::int32_t last = -1;
    for (const SchedulePage& p : doc.schedule) {
      if (p.problem != last)
        bookmarks.push_back(
            {p.problem == 0 ? std::string("WHOLE DECK") : problemName(p.problem), jobs.size(), 1});
      last = p.problem;
      jobs.push_back({&kSchedule, nullptr, nullptr, &p, p.problem, costOf(p)});
    }
  }
  if (!doc.revisions.empty()) bookmarks.push_back({kRevisions.bookmark, jobs.size(), 0});
  for (const SchedulePage& p : doc.revisions)
    jobs.push_back({&kRevisions, nullptr, nullptr, &p, 0, costOf(p)});
  if (jobs.empty()) jobs.push_back({&kQuantities, nullptr, nullptr, nullptr, 0, 1});

  // Runs of pages of about equal cost, one a thread.
  std::size_t total = 0;
  for (const PageJob& j : jobs) total += j.cost;
  const std::size_t parts = std::clamp<std::size_t>(threads, 1, jobs.size());
  std::vector<std::size_t> bounds{0};
  std::size_t sum = 0;
  for (std::size_t k = 0; k < jobs.size(); ++k) {
    sum += jobs[k].cost;
    if (bounds.size() < parts && sum * parts >= total * bounds.size() && k + 1 < jobs.size())
      bounds.push_back(k + 1);
  }
  bounds.push_back(jobs.size());

  std::vector<std::string> out(bounds.size() - 1);
  std::vector<char> ok(out.size(), 0);
  records::runInParts(out.size(), [&](std::size_t i) {
    PartWriter writer(doc, jobs.size());
    ok[i] = writer.run(jobs, bounds[i], bounds[i + 1], out[i]) ? 1 : 0;
  });
  if (std::find(ok.begin(), ok.end(), 0) != ok.end()) return false;
  // A part cairo called complete that does not parse was cut short by an
  // allocation cairo did not report: it ran out of memory.
  if (!mergePdfParts(out, bookmarks,
                     {doc.deckName, "takeoff " TAKEOFF_VERSION,
                      cat({"cairo ", cairo_version_string()}), doc.created},
                     write))
    throw std::bad_alloc();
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
