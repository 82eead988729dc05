#include "pdf/layout/schedule_pages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "pdf/layout/feet_inches.h"
#include "pdf/layout/sketch_input.h"
#include "records/text/record_writer.h"

namespace takeoff::pdf {

namespace {

constexpr double kText = 8;        // row text, points
constexpr double kHead = 7.5;      // column headings
constexpr double kUnitText = 8.5;  // unit headings
constexpr double kPitch = LabelFont::kAdvance;

// The columns: left edges, and the right edges of the figures set flush right.
struct Columns {
  double mark, size, countRight, length, weightRight, typeRight, sketch, right;
};

Columns columnsFor(const PageSize& page) {
  const double x = kMargin;
  return {x, x + 28, x + 84, x + 92, x + 190, x + 214, x + 222, page.width - kMargin};
}

std::string trimmed(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return s.substr(i);
}

// Text with what a report would not print (NUL and other control bytes)
// made blanks.
std::string printable(std::string s) {
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  return s;
}

std::string realText(float v, unsigned decimals) {
  char field[24];
  records::editReal(field, 20, decimals, v);
  return trimmed(std::string(field, 20));
}

// Pounds as the report prints a total: the fraction dropped.
std::string wholePounds(float v) {
  if (!(v > -2147483648.0f && v < 2147483648.0f)) return realText(v, 0);
  return std::to_string(static_cast<std::int32_t>(v));
}

std::string countText(float n) {
  if (n == std::floor(n) && std::fabs(n) < 1e9) return std::to_string(static_cast<long long>(n));
  return realText(n, 2);
}

double width(std::string_view text, double size) {
  return static_cast<double>(glyphCount(text)) * kPitch * size;
}

class Layout {
 public:
  Layout(const PageSize& size) : size_(size), cols_(columnsFor(size)) {}

  std::vector<SchedulePage> run(const std::vector<ScheduleProblem>& problems) {
    for (const ScheduleProblem& p : problems) problem(p);
    return std::move(pages_);
  }

 private:
  double bottom() const { return size_.height - kFooterBand; }

  void text(double x, double baseline, double size, bool bold, std::string t) {
    page().texts.push_back({{x, baseline}, size, bold, std::move(t)});
  }
  void right(double x, double baseline, double size, bool bold, const std::string& t) {
    text(x - width(t, size), baseline, size, bold, t);
  }
  void rule(double y, double w, bool grey = false) {
    page().rules.push_back({{kMargin, y}, {size_.width - kMargin, y}, w, grey});
  }
  SchedulePage& page() { return pages_.back(); }

  // A new page for the problem, headed by it.
  void newPage(const ScheduleProblem& p, bool continued) {
    pages_.emplace_back();
    page().problem = p.number;
    y_ = kMargin;
    text(kMargin, y_ + 11, 11, true, "BAR BENDING SCHEDULE");
    right(size_.width - kMargin, y_ + 11, 11, true, cat({"PROB. NO. ", printable(p.PROBNO)}));
    y_ += 16;
    text(kMargin, y_ + 9, 9, false,
         printable(trimmed(p.TITLE)) + (continued ? " (CONTINUED)" : ""));
    y_ += 12;
    std::string stamp(p.date.data(), p.date.size());
    stamp.append(" ").append(p.time.data(), p.time.size());
    text(kMargin, y_ + 8, 7.5, false, stamp);
    if (p.marked)
      right(size_.width - kMargin, y_ + 8, 7.5, true,
            "CARD ERRORS: SEE THE QUANTITIES REPORT. NOT IN THE BAR TABLE LISTING.");
    y_ += 14;
    columnHeads();
  }

  void columnHeads() {
    rule(y_, 0.8);
    const double b = y_ + 9;
    text(cols_.mark, b, kHead, true, "MARK");
    text(cols_.size, b, kHead, true, "SIZE");
    right(cols_.countRight, b, kHead, true, "NO.");
    text(cols_.length, b, kHead, true, "LENGTH");
    right(cols_.weightRight, b, kHead, true, "WEIGHT LB");
    right(cols_.typeRight, b, kHead, true, "TYPE");
    text(cols_.sketch, b, kHead, true, "SHAPE");
    y_ += 12;
    rule(y_, 0.8);
  }

  // Room for `h` more points on this page, or a new page continuing `p`.
  void need(double h, const ScheduleProblem& p) {
    if (y_ + h > bottom()) newPage(p, true);
  }

  void problem(const ScheduleProblem& p) {
    newPage(p, false);
    for (const ScheduleUnit& u : p.units) unit(p, u);
    if (p.totalled) {
      need(16, p);
      right(cols_.weightRight, y_ + 11, kUnitText, true, wholePounds(p.GRDWT) + " LB");
      text(cols_.mark, y_ + 11, kUnitText, true, "GRAND TOTAL");
      y_ += 16;
    }
  }

  void unit(const ScheduleProblem& p, const ScheduleUnit& u) {
    // A unit heading never stands alone at the foot of a page.
    need(18 + kRowMin, p);
    std::string head = cat({"UNIT ", printable(trimmed(u.UNITNM))});
    head.append(", ").append(countText(u.NUNITS)).append(u.NUNITS == 1 ? " UNIT" : " UNITS");
    if (u.closed) head.append(", ").append(std::to_string(u.UNITLB)).append(" LB EACH");
    text(cols_.mark, y_ + 12, kUnitText, true, head);
    const std::string remark = printable(trimmed(u.UNITRM));
    if (!remark.empty()) right(cols_.right, y_ + 12, 7.5, false, remark);
    y_ += 16;
    rule(y_, 0.4);
    for (const ScheduleRow& r : u.rows) row(p, r);
  }

  void row(const ScheduleProblem& p, const ScheduleRow& r) {
    const bool lump = r.kind == reports::CardKind::Lump;
    Sketch sk;
    double h = kRowMin;
    const Box full = Box::of(cols_.sketch, 0, cols_.right, kSketchCellMax);
    if (!lump) {
      sk = layOutSketch(sketchOf(r), full, font_);
      const Box b = sk.bounds();
      h = std::max(kRowMin, std::ceil(b.height() + 8));
      h = std::min(h, kSketchCellMax);
    }
    need(h, p);
    const double top = y_;
    const double base = top + h / 2 + kText * 0.35;
    if (lump) {
      text(cols_.mark, base, kText, false, "LUMP WEIGHT");
      text(cols_.length, base, kText, false, realText(r.LUMPWT, 2) + " LB");
    } else {
      text(cols_.mark, base, kText, false, printable(std::string(r.MARK.data(), 3)));
      text(cols_.size, base, kText, false, std::to_string(r.ISIZE));
      text(cols_.length, base, kText, false, lengthOf(r));
      right(cols_.typeRight, base, kText, false, typeOf(r));
    }
    right(cols_.countRight, base, kText, false, countText(r.NUMBAR));
    right(cols_.weightRight, base, kText, false, realText(r.BARWT, 2));
    if (!lump) {
      // The sketch, moved from its trial cell to the middle of the row's.
      const Box cell = Box::of(cols_.sketch, top, cols_.right, top + h);
      const Box b = sk.bounds();
      if (!b.empty()) sk.shift(cell.center() - b.center());
      page().sketches.push_back({cell, std::move(sk)});
    }
    y_ += h;
    rule(y_, 0.3, true);
  }

  static std::string lengthOf(const ScheduleRow& r) {
    if (r.kind == reports::CardKind::Vary) return feetInches(static_cast<double>(r.BARLEN));
    return feetInches(static_cast<double>(12.0 * r.LENFT + r.LENIN));
  }

  static std::string typeOf(const ScheduleRow& r) {
    std::string t;
    if (r.kind == reports::CardKind::Recall) t = "R ";
    if (r.kind == reports::CardKind::Vary) return "V";
    if (!r.hasShape) return t;
    if (r.shape.GIVFT + r.shape.GIVIN > 0 && r.shape.ITYPE != 1 && r.shape.ITYPE != 12)
      return t + "-";
    return t + std::to_string(r.shape.ITYPE);
  }

  static SketchInput sketchOf(const ScheduleRow& r) {
    if (r.hasShape) {
      SketchInput in = sketchInputOf(r.shape);
      // A recalled bar's length is its own store entry's.
      return in;
    }
    SketchInput in;
    in.length = r.BARLEN;
    in.lengthText = lengthOf(r);
    if (r.kind == reports::CardKind::Vary) in.lengthText.append(" VARYING");
    return in;
  }

  PageSize size_;
  Columns cols_;
  LabelFont font_;
  std::vector<SchedulePage> pages_;
  double y_ = 0;
};

}  // namespace

std::vector<SchedulePage> laySchedule(const std::vector<ScheduleProblem>& problems,
                                      const PageSize& size) {
  return Layout(size).run(problems);
}

}  // namespace takeoff::pdf
