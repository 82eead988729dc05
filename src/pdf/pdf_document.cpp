#include "pdf/pdf_document.h"

#include <cairo-pdf.h>

#include <algorithm>
#include <string>

#include "pdf/layout/feet_inches.h"

namespace takeoff::pdf {

namespace {

constexpr double kFooterSize = 7.5;
constexpr double kFooterFromBottom = 20;
constexpr double kSideMargin = kMargin;

struct Part {
  const char* name;
  const char* outline;
};
constexpr Part kQuantities{"QUANTITIES REPORT", "Quantities report"};
constexpr Part kListing{"BAR TABLE LISTING", "Bar table listing"};
constexpr Part kSchedule{"BENDING SCHEDULE", "Bending schedule"};

class Writer {
 public:
  Writer(cairo_surface_t* surface, const Document& doc, Fonts& fonts)
      : surface_(surface), doc_(doc), fonts_(fonts) {
    total_ = doc.quantities.size() + doc.listing.size() + doc.schedule.size();
  }

  void run() {
    if (total_ == 0) {
      total_ = 1;
      emptyPage();
      return;
    }
    forms(doc_.quantities, kQuantities);
    forms(doc_.listing, kListing);
    if (!doc_.schedule.empty()) {
      outlineFor(kSchedule);
      std::int32_t last = -1;
      for (const SchedulePage& p : doc_.schedule) {
        start({});
        if (p.problem != last) problemOutline(p.problem);
        last = p.problem;
        drawSchedulePage(cr_, p, fonts_, text_);
        finishPage(kSchedule, p.problem);
      }
    }
  }

 private:
  void forms(const std::vector<PrintedPage>& pages, const Part& part) {
    if (pages.empty()) return;
    const FormSheet sheet = formSheetFor(widestLine(pages));
    outlineFor(part);
    std::int32_t last = -1;
    for (const PrintedPage& p : pages) {
      start({sheet.width, sheet.height});
      if (p.problem != last && p.problem != 0) problemOutline(p.problem);
      last = p.problem;
      for (std::size_t i = 0; i < p.lines.size(); ++i) {
        const double baseline = sheet.baseline(static_cast<int>(i) + 1);
        for (std::string_view strike : p.lines[i].strikes)
          text_.columns(cr_, fonts_.regular, sheet.size, sheet.left, baseline, sheet.pitch, strike);
      }
      finishPage(part, p.problem);
    }
  }

  void start(PageSize size) {
    cairo_pdf_surface_set_size(surface_, size.width, size.height);
    page_ = size;
    if (cr_ == nullptr) cr_ = cairo_create(surface_);
    cairo_set_source_rgb(cr_, 0, 0, 0);
    ++number_;
  }

  void finishPage(const Part& part, std::int32_t problem) {
    std::string left = doc_.deckName;
    left.append("   ").append(part.name);
    if (problem > 0 && static_cast<std::size_t>(problem) < doc_.probno.size())
      left.append("   PROB. NO. ").append(doc_.probno[static_cast<std::size_t>(problem)]);
    const std::string right =
        cat({"page ", std::to_string(number_), " of ", std::to_string(total_)});
    const double baseline = page_.height - kFooterFromBottom;
    cairo_set_source_rgb(cr_, 0.3, 0.3, 0.3);
    text_.text(cr_, fonts_.regular, kFooterSize, {kSideMargin, baseline}, left);
    const double w = static_cast<double>(glyphCount(right)) * LabelFont::kAdvance * kFooterSize;
    text_.text(cr_, fonts_.regular, kFooterSize, {page_.width - kSideMargin - w, baseline}, right);
    cairo_show_page(cr_);
  }

  void emptyPage() {
    start({});
    text_.text(cr_, fonts_.regular, 10, {kSideMargin, 72},
               "THE RUN WROTE NOTHING TO EITHER REPORT.");
    finishPage(kQuantities, 0);
  }

  // Bookmarks: a part, and under it each problem at its first page.
  void outlineFor(const Part& part) {
    const std::string link = cat({"page=", std::to_string(number_ + 1)});
    partOutline_ = cairo_pdf_surface_add_outline(surface_, CAIRO_PDF_OUTLINE_ROOT, part.outline,
                                                 link.c_str(), CAIRO_PDF_OUTLINE_FLAG_OPEN);
  }
  void problemOutline(std::int32_t problem) {
    if (problem <= 0 || static_cast<std::size_t>(problem) >= doc_.probno.size()) return;
    const std::string link = cat({"page=", std::to_string(number_)});
    const std::string name = cat({"PROB. NO. ", doc_.probno[static_cast<std::size_t>(problem)]});
    cairo_pdf_surface_add_outline(surface_, partOutline_, name.c_str(), link.c_str(),
                                  static_cast<cairo_pdf_outline_flags_t>(0));
  }

 public:
  ~Writer() {
    if (cr_ != nullptr) cairo_destroy(cr_);
  }

 private:
  cairo_surface_t* surface_;
  const Document& doc_;
  Fonts& fonts_;
  cairo_t* cr_ = nullptr;
  TextSetter text_;
  PageSize page_;
  std::size_t number_ = 0;
  std::size_t total_ = 0;
  int partOutline_ = CAIRO_PDF_OUTLINE_ROOT;
};

}  // namespace

void drawSchedulePage(cairo_t* cr, const SchedulePage& page, Fonts& fonts, TextSetter& text) {
  cairo_save(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  for (int grey = 0; grey < 2; ++grey) {
    for (const Rule& r : page.rules) {
      if (r.grey != (grey == 1)) continue;
      cairo_set_line_width(cr, r.width);
      if (grey == 1)
        cairo_set_source_rgb(cr, 0.75, 0.75, 0.75);
      else
        cairo_set_source_rgb(cr, 0, 0, 0);
      cairo_move_to(cr, r.a.x, r.a.y);
      cairo_line_to(cr, r.b.x, r.b.y);
      cairo_stroke(cr);
    }
  }
  cairo_set_source_rgb(cr, 0, 0, 0);
  for (const TextRun& t : page.texts)
    text.text(cr, t.bold ? fonts.bold : fonts.regular, t.size, t.baseline, t.text);
  const LabelFont font;
  for (const SketchCell& s : page.sketches) drawSketch(cr, s.sketch, fonts.regular, font, text);
  cairo_restore(cr);
}

void drawDocument(cairo_surface_t* pdf, const Document& doc, Fonts& fonts) {
  Writer(pdf, doc, fonts).run();
}

}  // namespace takeoff::pdf
