#include "pdf/layout/schedule_pages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "pdf/layout/feet_inches.h"
#include "pdf/layout/sketch_input.h"
#include "records/base/threads.h"
#include "records/text/record_writer.h"

namespace takeoff::pdf {

namespace {

constexpr double kText = 8;        // row text, points
constexpr double kHead = 7.5;      // column headings
constexpr double kUnitText = 8.5;  // unit headings
constexpr double kPitch = LabelFont::kAdvance;

// A row's figures stand in character columns of the row's monospaced text:
// where each begins, or where it ends when it is set flush right.
constexpr std::size_t kMarkAt = 0, kSizeAt = 6, kCountEnd = 17, kLengthAt = 19, kWeightEnd = 40,
                      kTypeEnd = 45, kRowChars = 46;

double columnX(std::size_t c) { return kMargin + static_cast<double>(c) * kPitch * kText; }

// The columns in points: the figures' as the row's text sets them, and the
// sketch's cell after them.
struct Columns {
  double mark, size, countRight, length, weightRight, typeRight, sketch, right;
};

Columns columnsFor(const PageSize& page) {
  return {columnX(kMarkAt),    columnX(kSizeAt),  columnX(kCountEnd), columnX(kLengthAt),
          columnX(kWeightEnd), columnX(kTypeEnd), columnX(kRowChars), page.width - kMargin};
}

// The row's text: each field at its column, flush left or right, and never
// over the field before it.
class RowText {
 public:
  RowText& at(std::size_t column, std::string_view field) { return put(column, field); }
  RowText& endingAt(std::size_t column, std::string_view field) {
    const std::size_t n = glyphCount(field);
    return put(column > n ? column - n : 0, field);
  }
  const std::string& text() const { return text_; }

 private:
  RowText& put(std::size_t column, std::string_view field) {
    const std::size_t used = glyphCount(text_);
    if (used > 0 && column < used + 1) column = used + 1;
    text_.append(column - used, ' ').append(field);
    return *this;
  }
  std::string text_;
};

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

  std::vector<SchedulePage> run(const std::vector<ScheduleProblem>& problems, unsigned threads) {
    layOutSketches(problems, threads);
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
    // The run's stamp and the problem's state on its first page.
    if (!continued) {
      std::string stamp(p.date.data(), p.date.size());
      stamp.append(" ").append(p.time.data(), p.time.size());
      text(kMargin, y_ + 8, 7.5, false, stamp);
      if (p.marked)
        right(size_.width - kMargin, y_ + 8, 7.5, true,
              "CARD ERRORS: SEE THE QUANTITIES REPORT. NOT IN THE BAR TABLE LISTING.");
      y_ += 14;
    } else {
      y_ += 4;
    }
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
    if (!lump) {
      // A sketch as tall as it reads well; taller only where its labels
      // need the room.
      const SketchInput in = sketchOf(r);
      sk = sketchFor(in, Box::of(cols_.sketch, 0, cols_.right, kSketchCell));
      if (!sk.fits) sk = sketchFor(in, Box::of(cols_.sketch, 0, cols_.right, kSketchCellMax));
      const Box b = sk.bounds();
      h = std::max(kRowMin, std::ceil(b.height() + 6));
      h = std::min(h, kSketchCellMax);
    }
    need(h, p);
    const double top = y_;
    const double base = top + h / 2 + kText * 0.35;
    // The figures as one line of text: one run for cairo to set, not six.
    RowText t;
    if (lump) {
      t.at(kMarkAt, "LUMP WEIGHT")
          .endingAt(kCountEnd, countText(r.NUMBAR))
          .at(kLengthAt, cat({realText(r.LUMPWT, 2), " LB"}))
          .endingAt(kWeightEnd, realText(r.BARWT, 2));
    } else {
      t.at(kMarkAt, printable(std::string(r.MARK.data(), 3)))
          .at(kSizeAt, std::to_string(r.ISIZE))
          .endingAt(kCountEnd, countText(r.NUMBAR))
          .at(kLengthAt, lengthOf(r))
          .endingAt(kWeightEnd, realText(r.BARWT, 2))
          .endingAt(kTypeEnd, typeOf(r));
    }
    text(cols_.mark, base, kText, false, t.text());
    if (!lump) {
      // The sketch, moved from its trial cell to the middle of the row's.
      const Box cell = Box::of(cols_.sketch, top, cols_.right, top + h);
      const Box b = sk.bounds();
      if (!b.empty()) sk.shift(cell.center() - b.center());
      page().sketches.push_back({cell, std::move(sk)});
    }
    y_ += h;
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

  // Bars alike are laid out once: a recalled bar, the same mark in every
  // unit of a kind.
  // Every bar's sketch in the row's usual cell, and in the tall one where
  // that is too small; each distinct one once, on `threads` threads.
  void layOutSketches(const std::vector<ScheduleProblem>& problems, unsigned threads) {
    struct Work {
      std::string key;
      SketchInput in;
      Box cell;
      Sketch sketch;
    };
    auto distinct = [&](const std::vector<std::pair<SketchInput, Box>>& wanted) {
      std::vector<Work> work;
      std::unordered_map<std::string, std::size_t> seen;
      for (const auto& [in, cell] : wanted) {
        std::string key = keyOf(in, cell);
        if (sketches_.contains(key) || seen.contains(key)) continue;
        seen.emplace(key, work.size());
        work.push_back({std::move(key), in, cell, {}});
      }
      return work;
    };
    auto layOut = [&](std::vector<Work>& work) {
      const std::size_t n =
          std::clamp<std::size_t>(threads, 1, std::max<std::size_t>(work.size() / 64, 1));
      records::runInParts(n, [&](std::size_t from) {
        for (std::size_t i = from; i < work.size(); i += n)
          work[i].sketch = layOutSketch(work[i].in, work[i].cell, font_, tidyIn(work[i].cell));
      });
      for (Work& w : work) sketches_.emplace(std::move(w.key), std::move(w.sketch));
    };
    const Box usual = Box::of(cols_.sketch, 0, cols_.right, kSketchCell);
    const Box tall = Box::of(cols_.sketch, 0, cols_.right, kSketchCellMax);
    std::vector<std::pair<SketchInput, Box>> wanted;
    for (const ScheduleProblem& p : problems)
      for (const ScheduleUnit& u : p.units)
        for (const ScheduleRow& r : u.rows)
          if (r.kind != reports::CardKind::Lump) wanted.emplace_back(sketchOf(r), usual);
    std::vector<Work> work = distinct(wanted);
    layOut(work);
    std::vector<std::pair<SketchInput, Box>> taller;
    for (const auto& [in, cell] : wanted)
      if (!sketches_.at(keyOf(in, cell)).fits) taller.emplace_back(in, tall);
    std::vector<Work> more = distinct(taller);
    layOut(more);
  }

  // In the usual cell every label stands by what it labels; a sketch that
  // cannot have that there takes the tall cell.
  static bool tidyIn(const Box& cell) { return cell.height() < kSketchCellMax; }

  static std::string keyOf(const SketchInput& in, const Box& cell) {
    std::string key;
    auto put = [&](const void* p, std::size_t n) { key.append(static_cast<const char*>(p), n); };
    put(&cell, sizeof cell);
    put(&in.type, sizeof in.type);
    put(in.dim.data(), sizeof in.dim);
    for (const std::string& t : in.dimText) key.append(t).push_back('\0');
    key.push_back(static_cast<char>((in.hook1 ? 1 : 0) | (in.hook2 ? 2 : 0)));
    for (const std::string* t :
         {&in.hook1Text, &in.hook2Text, &in.nText, &in.angleText, &in.lengthText})
      key.append(*t).push_back('\0');
    for (double v : {in.N, in.angle, in.length}) put(&v, sizeof v);
    return key;
  }

  Sketch sketchFor(const SketchInput& in, const Box& cell) {
    std::string key = keyOf(in, cell);
    const auto it = sketches_.find(key);
    if (it != sketches_.end()) return it->second;
    Sketch sk = layOutSketch(in, cell, font_, tidyIn(cell));
    sketches_.emplace(std::move(key), sk);
    return sk;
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
  std::unordered_map<std::string, Sketch> sketches_;
  double y_ = 0;
};

}  // namespace

std::vector<SchedulePage> laySchedule(const std::vector<ScheduleProblem>& problems,
                                      const PageSize& size, unsigned threads) {
  return Layout(size).run(problems, threads);
}

}  // namespace takeoff::pdf
