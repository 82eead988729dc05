#include "pdf/layout/schedule_pages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "pdf/layout/feet_inches.h"
#include "pdf/layout/sketch_input.h"
#include "records/base/text.h"
#include "records/base/threads.h"
#include "records/ends/run_end.h"
#include "records/text/record_writer.h"
#include "reports/size_summary.h"

namespace takeoff::pdf {

namespace {

constexpr double kText = 8;        // row text, points
constexpr double kHead = 7.5;      // column headings
constexpr double kUnitText = 8.5;  // unit headings
constexpr double kPitch = LabelFont::kAdvance;

// A row's figures stand in character columns of the row's monospaced text:
// where each begins, or where it ends when it is set flush right.
// The number and weight of a row are those of one piece (one unit) and of
// all the unit's units, which is what the shop makes.
constexpr std::size_t kMarkAt = 0, kSizeAt = 5, kCountEnd = 16, kTotalCountEnd = 24, kLengthAt = 26,
                      kWeightEnd = 48, kTotalWeightEnd = 58, kTypeEnd = 63, kRowChars = 64;
// A summary's figures: the bars as a row's, then the length and the weight,
// each of one piece and of all.
constexpr std::size_t kSummaryCountEnd = 16, kSummaryTotalCountEnd = 24, kFeetEnd = 35,
                      kTotalFeetEnd = 45, kSummaryWeightEnd = 56, kSummaryTotalEnd = 66;

double columnX(std::size_t c) { return kMargin + static_cast<double>(c) * kPitch * kText; }

// The columns in points: the figures' as the row's text sets them, and the
// sketch's cell after them.
struct Columns {
  double mark, size, countRight, totalCountRight, length, weightRight, totalWeightRight, typeRight,
      sketch, right;
};

Columns columnsFor(const PageSize& page) {
  return {columnX(kMarkAt),         columnX(kSizeAt),   columnX(kCountEnd),
          columnX(kTotalCountEnd),  columnX(kLengthAt), columnX(kWeightEnd),
          columnX(kTotalWeightEnd), columnX(kTypeEnd),  columnX(kRowChars),
          page.width - kMargin};
}

// One unit's product of two singles, worked in double and rounded to
// single, as the program works.
float times(float a, float b) { return static_cast<float>(static_cast<double>(a) * b); }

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

// Card text without the blanks around it, nor the zero bytes of a holder
// no card has filled.
std::string trimmed(std::string_view s) {
  return std::string(records::trimmed(records::withoutTrailing(s, std::string_view(" \0", 2))));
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

}  // namespace

class ScheduleLayout::Layout {
 public:
  Layout(const ScheduleBook& book, const PageSize& size, unsigned threads, SketchCache* cache)
      : book_(book),
        size_(size),
        cols_(columnsFor(size)),
        threads_(threads),
        cache_(cache != nullptr ? *cache : own_),
        bounded_(cache == nullptr) {
    layout_ = ++cache_.layouts;
  }

  void run(const ScheduleParts& parts, const SchedulePageTake& take) {
    parts_ = parts;
    take_ = &take;
    open_ = false;
    prepared_ = 0;
    records::HeldList<ScheduleProblem>::Reader problems(book_.problems());
    records::HeldList<ScheduleUnit>::Reader units(book_.units());
    records::HeldList<ScheduleRow>::Reader rows(book_.rows());
    records::HeldList<ScheduleRow>::Reader ahead(book_.rows());
    units_ = &units;
    rows_ = &rows;
    ahead_ = &ahead;
    reports::SizeSummary deck;
    for (std::size_t k = 0; k < book_.problems().size(); ++k) {
      records::stopIfInterrupted();
      const ScheduleProblem p = problems[k];
      reports::SizeSummary sizes;
      problem(p, sizes);
      if (parts.summary) summary(p, sizes, !parts.schedule);
      deck.add(sizes);
    }
    // One problem's summary is the deck's.
    if (parts.summary && book_.problems().size() > 1) deckSummary(deck);
    if (open_) take(std::move(page_));
    open_ = false;
    units_ = nullptr;
    rows_ = nullptr;
    ahead_ = nullptr;
    letGoUnused();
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
  SchedulePage& page() { return page_; }

  // A new page for the problem, headed by it; the page before it is done.
  void newPage(const ScheduleProblem& p, bool continued) {
    if (open_) (*take_)(std::move(page_));
    page_ = SchedulePage{};
    open_ = true;
    page().problem = p.number;
    page().PROBNO = p.PROBNO;
    page().width = size_.width;
    page().height = size_.height;
    y_ = kMargin;
    const bool deck = p.number == 0;  // the whole deck's summary
    text(kMargin, y_ + 11, 11, true, "BAR BENDING SCHEDULE");
    if (!deck)  // the whole deck's summary has no number
      right(size_.width - kMargin, y_ + 11, 11, true,
            cat({"PROB. NO. ", printable(std::string(p.PROBNO.view()))}));
    y_ += 16;
    text(kMargin, y_ + 9, 9, false,
         printable(trimmed(p.TITLE.view())) + (continued && !deck ? " (CONTINUED)" : ""));
    y_ += 12;
    // The run's stamp and the problem's state on its first page.
    if (!continued && !deck) {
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
    if (summaryHeads_) {
      summaryHeads(summaryTitle_);
      return;
    }
    columnHeads();
    // A page that goes on with a unit says so, with the unit's heading.
    if (continuing_) unitHeading(continued_, true);
  }

  void columnHeads() {
    rule(y_, 0.8);
    const double b = y_ + 9;
    text(cols_.mark, b, kHead, true, "MARK");
    text(cols_.size, b, kHead, true, "SIZE");
    right(cols_.countRight, b, kHead, true, "PER PC");
    right(cols_.totalCountRight, b, kHead, true, "TO MAKE");
    text(cols_.length, b, kHead, true, "LENGTH");
    right(cols_.weightRight, b, kHead, true, "LB PER PC");
    right(cols_.totalWeightRight, b, kHead, true, "LB TOTAL");
    right(cols_.typeRight, b, kHead, true, "TYPE");
    text(cols_.sketch, b, kHead, true, "SHAPE");
    y_ += 12;
    rule(y_, 0.8);
  }

  // Room for `h` more points on this page, or a new page continuing `p`.
  void need(double h, const ScheduleProblem& p) {
    if (y_ + h > bottom()) newPage(p, true);
  }

  // The problem's schedule, where it is printed, and its sums by size.
  void problem(const ScheduleProblem& p, reports::SizeSummary& sizes) {
    if (parts_.schedule) newPage(p, false);
    for (std::uint64_t k = p.firstUnit; k < p.firstUnit + p.units; ++k) {
      records::stopIfInterrupted();
      const ScheduleUnit u = (*units_)[k];
      unit(p, u, sizes);
    }
    if (p.totalled) sizes.grandTotal(p.GRDLB);
    if (p.totalled && parts_.schedule) {
      need(16, p);
      RowText t;
      t.at(kMarkAt, "GRAND TOTAL, LB").endingAt(kTotalWeightEnd, wholePounds(p.GRDWT));
      text(cols_.mark, y_ + 11, kText, true, t.text());
      y_ += 16;
    }
  }

  void unitHeading(const ScheduleUnit& u, bool continued) {
    std::string head = cat({"UNIT ", printable(trimmed(u.UNITNM.view()))});
    if (continued) head.append(" (CONTINUED)");
    head.append(", ").append(countText(u.NUNITS)).append(u.NUNITS == 1 ? " UNIT" : " UNITS");
    if (u.closed) head.append(", ").append(std::to_string(u.UNITLB)).append(" LB EACH");
    text(cols_.mark, y_ + 12, kUnitText, true, head);
    const std::string remark = printable(trimmed(u.UNITRM.view()));
    if (!remark.empty() && !continued) right(cols_.right, y_ + 12, 7.5, false, remark);
    y_ += 16;
    rule(y_, 0.4);
  }

  // What a unit's total row sums of its rows.
  struct UnitSums {
    double bars = 0, barsAll = 0, weight = 0, weightAll = 0;
  };

  void unit(const ScheduleProblem& p, const ScheduleUnit& u, reports::SizeSummary& sizes) {
    if (parts_.schedule) {
      // A unit heading never stands alone at the foot of a page.
      need(18 + kRowMin, p);
      unitHeading(u, false);
      continuing_ = true;
      continued_ = u;
    }
    UnitSums sums;
    for (std::uint64_t k = u.firstRow; k < u.firstRow + u.rows; ++k) {
      const ScheduleRow r = (*rows_)[k];
      // The bars by size, as the export's sizes table sums them.
      sizes.weight(r.kind, r.ISIZE, r.NUMBAR, r.kind == reports::CardKind::Lump ? 0.0f : r.BARLEN,
                   r.BARWT, r.allUnits, u.NUNITS);
      if (r.kind != reports::CardKind::Lump) {
        sums.bars += r.NUMBAR;
        sums.barsAll += times(r.NUMBAR, u.NUNITS);
      }
      sums.weight += r.BARWT;
      sums.weightAll += r.allUnits;
      if (parts_.schedule && r.listed) row(p, u, r, k);
    }
    if (u.closed) sizes.unitLine(u.UNITLB, u.TOTLB);
    if (parts_.schedule) unitTotal(p, u, sums);
    continuing_ = false;
  }

  // Under the unit's rows, its totals: the bars of one piece and to make,
  // and its weight as the unit line prints it, of one piece and of all.
  void unitTotal(const ScheduleProblem& p, const ScheduleUnit& u, const UnitSums& s) {
    need(16, p);
    rule(y_, 0.4, true);
    const double b = y_ + 11;
    RowText t;
    t.at(kMarkAt, "UNIT TOTAL")
        .endingAt(kCountEnd, countText(static_cast<float>(s.bars)))
        .endingAt(kTotalCountEnd, countText(static_cast<float>(s.barsAll)));
    if (u.closed)
      t.endingAt(kWeightEnd, std::to_string(u.UNITLB))
          .endingAt(kTotalWeightEnd, wholePounds(u.TOTWT));
    else
      t.endingAt(kWeightEnd, realText(static_cast<float>(s.weight), 2))
          .endingAt(kTotalWeightEnd, realText(static_cast<float>(s.weightAll), 2));
    text(cols_.mark, b, kText, true, t.text());
    y_ += 16;
  }

  void summaryHeads(const std::string& title) {
    text(cols_.mark, y_ + 11, kUnitText, true, title);
    y_ += 15;
    rule(y_, 0.8);
    const double b = y_ + 9;
    RowText t;
    t.at(kMarkAt, "BARS")
        .endingAt(kSummaryCountEnd, "PER PC")
        .endingAt(kSummaryTotalCountEnd, "TO MAKE")
        .endingAt(kFeetEnd, "FT PER PC")
        .endingAt(kTotalFeetEnd, "FT TOTAL")
        .endingAt(kSummaryWeightEnd, "LB PER PC")
        .endingAt(kSummaryTotalEnd, "LB TOTAL");
    text(cols_.mark, b, kHead, true, t.text());
    y_ += 12;
    rule(y_, 0.8);
  }

  void summaryLines(const reports::SizeSummary& s, const ScheduleProblem& p) {
    for (const reports::SizeLine& l : s.lines()) {
      need(14, p);
      const reports::SizeSums& x = l.sums;
      std::string what;
      switch (l.kind) {
        case reports::SizeKind::Bars:
          what = "SIZE " + std::to_string(l.size);
          break;
        case reports::SizeKind::Vary:
          what = "VARY SIZE " + std::to_string(l.size);
          break;
        case reports::SizeKind::Lump:
          what = "LUMP WEIGHTS";
          break;
        case reports::SizeKind::Rounding:
          what = "ROUNDING";
          break;
        case reports::SizeKind::Total:
          what = "TOTAL";
          break;
      }
      const bool total = l.kind == reports::SizeKind::Total;
      if (total) rule(y_, 0.4, true);
      RowText t;
      t.at(kMarkAt, what);
      if (l.counted)
        t.endingAt(kSummaryCountEnd, countText(static_cast<float>(x.bars)))
            .endingAt(kSummaryTotalCountEnd, countText(static_cast<float>(x.barsAll)))
            .endingAt(kFeetEnd, realText(static_cast<float>(x.length), 2))
            .endingAt(kTotalFeetEnd, realText(static_cast<float>(x.lengthAll), 2));
      // The total's weights are the report's, in whole pounds.
      t.endingAt(kSummaryWeightEnd, total ? wholePounds(static_cast<float>(x.weight))
                                          : realText(static_cast<float>(x.weight), 2))
          .endingAt(kSummaryTotalEnd, total ? wholePounds(static_cast<float>(x.weightAll))
                                            : realText(static_cast<float>(x.weightAll), 2));
      text(cols_.mark, y_ + 10, kText, total, t.text());
      y_ += 14;
    }
  }

  // A problem's summary by size, after its schedule (or on a page of its
  // own when the schedule is not printed).
  void summary(const ScheduleProblem& p, const reports::SizeSummary& s, bool ownPage) {
    summaryTitle_ =
        cat({"SUMMARY BY BAR SIZE, PROB. NO. ", printable(std::string(p.PROBNO.view()))});
    if (ownPage) {
      summaryHeads_ = true;
      newPage(p, false);
    } else {
      need(30 + 14 * 3, p);
      y_ += 8;
      summaryHeads_ = true;
      summaryHeads(summaryTitle_);
    }
    summaryLines(s, p);
    summaryHeads_ = false;
  }

  // The whole deck's summary, on a page of its own.
  void deckSummary(const reports::SizeSummary& s) {
    ScheduleProblem deck;  // number 0, no number of its own
    deck.TITLE = std::string_view("WHOLE DECK");
    summaryTitle_ = "SUMMARY BY BAR SIZE, WHOLE DECK";
    summaryHeads_ = true;
    newPage(deck, true);
    summaryLines(s, deck);
    summaryHeads_ = false;
  }

  void row(const ScheduleProblem& p, const ScheduleUnit& u, const ScheduleRow& r,
           std::uint64_t index) {
    const bool lump = r.kind == reports::CardKind::Lump;
    Sketch sk;
    double h = kRowMin;
    if (!lump) {
      prepare(index);
      // A sketch as tall as it reads well; taller only where its labels
      // need the room.
      sk = *rowSketches_[nextRow_++];
      const Box b = sk.bounds();
      h = std::max(kRowMin, std::ceil(b.height() + 6));
      h = std::min(h, kSketchCellMax);
    }
    need(h, p);
    const double top = y_;
    const double base = top + h / 2 + kText * 0.35;
    // The figures as one line of text: one run for cairo to set, not six.
    RowText t;
    const std::string total = realText(r.allUnits, 2);
    if (lump) {
      t.at(kMarkAt, "LUMP WEIGHT")
          .endingAt(kCountEnd, countText(r.NUMBAR))
          .endingAt(kTotalCountEnd, countText(times(r.NUMBAR, u.NUNITS)))
          .at(kLengthAt, cat({realText(r.LUMPWT, 2), " LB"}))
          .endingAt(kWeightEnd, realText(r.BARWT, 2))
          .endingAt(kTotalWeightEnd, total);
    } else {
      t.at(kMarkAt, printable(std::string(r.MARK.data(), 3)))
          .at(kSizeAt, std::to_string(r.ISIZE))
          .endingAt(kCountEnd, countText(r.NUMBAR))
          .endingAt(kTotalCountEnd, countText(times(r.NUMBAR, u.NUNITS)))
          .at(kLengthAt, lengthOf(r))
          .endingAt(kWeightEnd, realText(r.BARWT, 2))
          .endingAt(kTotalWeightEnd, total)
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
  // unit of a kind. Before row `index` is laid, the sketches of the rows
  // from it to the end of its window are laid out in the row's usual cell,
  // and in the tall one where that is too small; each distinct one once, on
  // the layout's threads. The rows take them in their order (rowSketches_).
  // Past a few thousand, the sketches kept go first.
  void prepare(std::uint64_t index) {
    if (index < prepared_) return;
    if (bounded_ && cache_.sketches.size() > kSketchesKept) cache_.sketches.clear();
    const std::uint64_t end = std::min<std::uint64_t>(index + kWindow, book_.rows().size());
    struct Work {
      std::string key;
      SketchInput in;
      Box cell;
      Sketch sketch;
    };
    struct Wanted {
      SketchInput in;
      std::string key;   // in the usual cell
      std::string tall;  // in the tall one, where the usual is too small
    };
    auto distinct = [&](const std::vector<Wanted>& wanted, std::string Wanted::*key,
                        const Box& cell) {
      std::vector<Work> work;
      std::unordered_map<std::string, std::size_t> seen;
      for (const Wanted& w : wanted) {
        const std::string& k = w.*key;
        if (k.empty() || seen.contains(k) || kept(k) != nullptr) continue;
        seen.emplace(k, work.size());
        work.push_back({k, w.in, cell, {}});
      }
      return work;
    };
    auto layOut = [&](std::vector<Work>& work) {
      const std::size_t n =
          std::clamp<std::size_t>(threads_, 1, std::max<std::size_t>(work.size() / 64, 1));
      records::runInParts(n, [&](std::size_t from) {
        for (std::size_t i = from; i < work.size(); i += n) {
          if (i % 256 == from % 256) records::stopIfInterrupted();
          work[i].sketch = layOutSketch(work[i].in, work[i].cell, font_, tidyIn(work[i].cell));
        }
      });
      for (Work& w : work)
        cache_.sketches.insert_or_assign(std::move(w.key),
                                         SketchCache::Kept{std::move(w.sketch), layout_});
    };
    const Box usual = Box::of(cols_.sketch, 0, cols_.right, kSketchCell);
    const Box tall = Box::of(cols_.sketch, 0, cols_.right, kSketchCellMax);
    std::vector<Wanted> wanted;
    for (std::uint64_t k = index; k < end; ++k) {
      const ScheduleRow& r = (*ahead_)[k];
      if (r.kind != reports::CardKind::Lump && r.listed) {
        SketchInput in = sketchOf(r);
        std::string key = keyOf(in, usual);
        wanted.push_back({std::move(in), std::move(key), {}});
      }
    }
    std::vector<Work> work = distinct(wanted, &Wanted::key, usual);
    layOut(work);
    for (Wanted& w : wanted)
      if (!kept(w.key)->fits) w.tall = keyOf(w.in, tall);
    std::vector<Work> more = distinct(wanted, &Wanted::tall, tall);
    layOut(more);
    // Nothing is added to the cache from here on, to the window's end:
    // what it holds stays put.
    rowSketches_.clear();
    rowSketches_.reserve(wanted.size());
    for (const Wanted& w : wanted) rowSketches_.push_back(kept(w.tall.empty() ? w.key : w.tall));
    nextRow_ = 0;
    prepared_ = end;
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
    for (double v : {in.N, in.angle, in.length, in.hook1Length, in.hook2Length}) put(&v, sizeof v);
    return key;
  }

  // The sketch laid out for `key`, by this layout or an earlier one, marked
  // as used by this one.
  const Sketch* kept(const std::string& key) {
    const auto it = cache_.sketches.find(key);
    if (it == cache_.sketches.end()) return nullptr;
    it->second.layout = layout_;
    return &it->second.sketch;
  }

  void letGoUnused() {
    std::size_t used = 0;
    for (const auto& [key, k] : cache_.sketches) used += k.layout == layout_ ? 1 : 0;
    if (cache_.sketches.size() - used <= used) return;
    std::erase_if(cache_.sketches, [&](const auto& k) { return k.second.layout != layout_; });
  }

  static SketchInput sketchOf(const ScheduleRow& r) {
    // A recall's shape is the stored bar the pass says it recalls.
    if (r.hasShape) return sketchInputOf(r.shape);
    SketchInput in;
    in.length = r.BARLEN;
    in.lengthText = lengthOf(r);
    if (r.kind == reports::CardKind::Vary) in.lengthText.append(" VARYING");
    return in;
  }

  // The rows whose sketches are laid out ahead at once, and how many
  // sketches are kept for the rows after them (and for the next run).
  static constexpr std::uint64_t kWindow = 2048;
  static constexpr std::size_t kSketchesKept = 4096;

  const ScheduleBook& book_;
  PageSize size_;
  Columns cols_;
  unsigned threads_;
  ScheduleParts parts_;
  const SchedulePageTake* take_ = nullptr;
  records::HeldList<ScheduleUnit>::Reader* units_ = nullptr;
  records::HeldList<ScheduleRow>::Reader* rows_ = nullptr;
  records::HeldList<ScheduleRow>::Reader* ahead_ = nullptr;  // the rows being prepared
  std::uint64_t prepared_ = 0;  // rows before this one have their sketches laid out
  bool continuing_ = false;     // a unit's rows are being laid: `continued_`
  ScheduleUnit continued_;
  bool summaryHeads_ = false;  // a new page heads a summary
  std::string summaryTitle_;
  LabelFont font_;
  SchedulePage page_;
  bool open_ = false;  // `page_` is begun and not yet handed on
  SketchCache own_;    // when the caller keeps none
  SketchCache& cache_;
  bool bounded_;  // the cache is the layout's own: a few thousand sketches at most
  std::uint64_t layout_ = 0;
  std::vector<const Sketch*> rowSketches_;  // each listed bar's, in the rows' order
  std::size_t nextRow_ = 0;
  double y_ = 0;
};

ScheduleLayout::ScheduleLayout(const ScheduleBook& book, const PageSize& size, unsigned threads,
                               const ScheduleParts& parts, SketchCache* cache)
    : parts_(parts), layout_(std::make_unique<Layout>(book, size, threads, cache)) {}

ScheduleLayout::~ScheduleLayout() = default;

void ScheduleLayout::run(const SchedulePageTake& take) { layout_->run(parts_, take); }

std::vector<SchedulePage> laySchedule(const ScheduleBook& book, const PageSize& size,
                                      unsigned threads, const ScheduleParts& parts,
                                      SketchCache* cache) {
  std::vector<SchedulePage> pages;
  ScheduleLayout(book, size, threads, parts, cache).run([&](SchedulePage&& page) {
    pages.push_back(std::move(page));
  });
  return pages;
}

}  // namespace takeoff::pdf
