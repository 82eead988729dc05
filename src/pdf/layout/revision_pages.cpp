/*
 * Lays out the comparison of two takeoffs as pages: a table of changed rows, then the old and new
 * sketch of each changed mark side by side. One Layout does the work for one call, moving a shared
 * cursor, y_, down the last page as it adds texts, rules and sketches. Column widths are settled
 * before anything is drawn, and a page must exist before text or rules are put on it. A page break
 * starts a new page with its heading and resets the cursor.
 */
#include "pdf/layout/revision_pages.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "pdf/layout/feet_inches.h"
#include "pdf/layout/sketch_input.h"

namespace takeoff::pdf {

namespace {

constexpr double kText = 7.5;  // the table's rows and headings
constexpr double kRow = 10.5;
constexpr double kPitch = LabelFont::kAdvance * kText;
constexpr double kGap = 14;  // between the old sketch and the new
constexpr std::size_t kColumns = 7;
constexpr std::array<const char*, kColumns> kHeads = {"PROBLEM", "UNIT",   "WHAT", "CHANGE",
                                                      "FIELD",   "BEFORE", "AFTER"};

// Text with what a report would not print (control bytes) made blanks.
std::string printable(std::string s) {
  // The cast matters: where char is signed, the bytes of a multi-byte character are negative and
  // would be blanked too.
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  return s;
}

// The text in at most `glyphs` characters, its start kept: a value cut
// ends in "...".
std::string keepStart(const std::string& utf8, std::size_t glyphs) {
  if (glyphCount(utf8) <= glyphs) return utf8;
  // Room for the dots comes out of the limit: at 10, a longer text keeps 7 characters and gets
  // three dots. At 3 or less only dots are left, as many as the limit.
  const std::size_t keep = glyphs > 3 ? glyphs - 3 : 0;
  std::size_t n = 0, at = 0;
  for (; at < utf8.size(); ++at)
    if ((static_cast<unsigned char>(utf8[at]) & 0xC0) != 0x80 && n++ == keep) break;
  return utf8.substr(0, at) + std::string(std::min<std::size_t>(glyphs, 3), '.');
}

std::array<std::string, kColumns> cellsOf(const RevisionRow& r) {
  return {r.problem, r.unit, r.what, r.change, r.field, r.before, r.after};
}

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// What a bar is, beside its sketch: its type (a given length is straight)
// and its length.
std::string barLine(const bars::BarRecord& b) {
  // A given length counts as straight only for types other than 1 and 12; those two print their
  // type number even with a length given.
  const bool given = b.GIVFT + b.GIVIN > 0 && b.ITYPE != 1 && b.ITYPE != 12;
  return cat({given ? "STRAIGHT" : cat({"TYPE ", std::to_string(b.ITYPE)}), ", ",
              feetInches(static_cast<long>(b.LENFT), static_cast<long>(b.LENIN))});
}

class Layout {
 public:
  Layout(const RevisionSheet& sheet, const PageSize& size) : sheet_(sheet), size_(size) {}

  std::vector<SchedulePage> run() {
    widths();
    newPage();
    if (sheet_.rows.empty()) {
      text(kMargin, y_ + 12, 9, true, "NO CHANGE: THE TAKEOFFS ARE THE SAME.");
      y_ += 18;
    } else {
      heads();
      std::string problem;
      for (const RevisionRow& r : sheet_.rows) {
        // A page break takes the place of the grey line between problems, since the repeated
        // headings already part them.
        if (y_ + kRow > bottom()) {
          newPage();
          heads();
        } else if (r.problem != problem && !problem.empty()) {
          rule(y_, 0.4, true);
        }
        problem = r.problem;
        text(kMargin, y_ + 8, kText, false, line(cellsOf(r)));
        y_ += kRow;
      }
      rule(y_, 0.8);
      y_ += 6;
    }
    if (!sheet_.marks.empty()) {
      need(30 + kSketchCell);
      text(kMargin, y_ + 12, 8.5, true, "CHANGED MARKS, OLD AND NEW");
      y_ += 18;
      for (const RevisionMark& m : sheet_.marks) mark(m);
    }
    // A member is not moved by a plain return. The pages are gone afterwards, so run serves once
    // per Layout.
    return std::move(pages_);
  }

 private:
  double bottom() const { return size_.height - kFooterBand; }
  double across() const { return size_.width - 2 * kMargin; }
  SchedulePage& page() { return pages_.back(); }

  void text(double x, double baseline, double size, bool bold, std::string t) {
    page().texts.push_back({{x, baseline}, size, bold, std::move(t)});
  }
  void rule(double y, double w, bool grey = false) {
    page().rules.push_back({{kMargin, y}, {size_.width - kMargin, y}, w, grey});
  }
  void need(double h) {
    if (y_ + h > bottom()) newPage();
  }

  // The page's heading, as the schedule's: what it is, and the two decks.
  void newPage() {
    const bool continued = !pages_.empty();
    pages_.emplace_back();
    page().width = size_.width;
    page().height = size_.height;
    y_ = kMargin;
    text(kMargin, y_ + 11, 11, true, continued ? "REVISIONS (CONTINUED)" : "REVISIONS");
    y_ += 16;
    // How many characters of 9 point text fit across; the 4 taken off below are the label and its
    // blank. Names lose their start, not their end.
    const auto chars = static_cast<std::size_t>(across() / (LabelFont::kAdvance * 9));
    text(kMargin, y_ + 9, 9, false, cat({"OLD ", keepEnd(printable(sheet_.oldName), chars - 4)}));
    y_ += 12;
    text(kMargin, y_ + 9, 9, false, cat({"NEW ", keepEnd(printable(sheet_.newName), chars - 4)}));
    y_ += 16;
  }

  // Each column as wide as its widest value; when the table is wider than
  // the page, the widest columns give way, their values cut.
  void widths() {
    for (std::size_t k = 0; k < kColumns; ++k) width_[k] = glyphCount(kHeads[k]);
    for (const RevisionRow& r : sheet_.rows) {
      const auto cells = cellsOf(r);
      for (std::size_t k = 0; k < kColumns; ++k)
        width_[k] = std::max(width_[k], glyphCount(printable(cells[k])));
    }
    const auto room = static_cast<std::size_t>(across() / kPitch);
    auto total = [&] {
      // Two blanks stand between neighbouring columns, 12 in all for seven.
      std::size_t n = 2 * (kColumns - 1);
      for (std::size_t w : width_) n += w;
      return n;
    };
    // One character at a time comes off the widest column, the leftmost on a tie. With room for
    // 100 and widths 7, 4, 4, 6, 5, 30 and 40, the total is 108, so the last column shrinks to 32.
    // The loop stops once the widest is down to its heading, even if the table is still too wide,
    // so headings are never cut.
    while (total() > room) {
      std::size_t widest = 0;
      for (std::size_t k = 1; k < kColumns; ++k)
        if (width_[k] > width_[widest]) widest = k;
      if (width_[widest] <= glyphCount(kHeads[widest])) break;
      --width_[widest];
    }
  }

  std::string line(const std::array<std::string, kColumns>& cells) const {
    std::string out;
    for (std::size_t k = 0; k < kColumns; ++k) {
      const std::string v = keepStart(printable(cells[k]), width_[k]);
      out += v;
      // Padding is counted in characters so that accented text lines up. The subtraction cannot
      // wrap below zero, because keepStart has held the value to the column's width.
      if (k + 1 < kColumns) out.append(width_[k] - glyphCount(v) + 2, ' ');
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
  }

  void heads() {
    rule(y_, 0.8);
    std::array<std::string, kColumns> cells;
    for (std::size_t k = 0; k < kColumns; ++k) cells[k] = kHeads[k];
    // Headings go through the same line() as the rows, which is what keeps them over their
    // columns.
    text(kMargin, y_ + 9, kText, true, line(cells));
    y_ += 12;
    rule(y_, 0.8);
  }

  // One changed mark: its heading, then the old bar's sketch and the new
  // one's, each in half the page's width.
  void mark(const RevisionMark& m) {
    const double half = (across() - kGap) / 2;
    std::array<Sketch, 2> sketches;
    double h = 0;
    for (int k = 0; k < 2; ++k) {
      if (!(k == 0 ? m.inOld : m.inNew)) continue;
      const SketchInput in = sketchInputOf(k == 0 ? m.old : m.now);
      // Both sketches are laid out before anything is drawn, because the taller one sets the
      // height the page must have free. One that does not fit the usual cell is tried again in the
      // larger.
      Sketch sk = layOutSketch(in, Box::of(0, 0, half, kSketchCell), font_, true);
      if (!sk.fits) sk = layOutSketch(in, Box::of(0, 0, half, kSketchCellMax), font_);
      h = std::max(h, std::min(std::ceil(sk.bounds().height() + 6), kSketchCellMax));
      sketches[static_cast<std::size_t>(k)] = std::move(sk);
    }
    h = std::max(h, kRowMin);
    // The same sum y_ moves by below: 14 for the heading, 11 for the captions, the sketches, and 6
    // beneath. Asked for at once, it keeps a mark on one page.
    need(14 + 11 + h + 6);
    rule(y_, 0.4, true);
    const std::string head = cat({printable(m.problem), "  ", printable(m.unit), "  ",
                                  upper(printable(m.what)), "  ", upper(m.change)});
    text(kMargin, y_ + 10, 8, true, head);
    y_ += 14;
    for (int k = 0; k < 2; ++k) {
      const double x = kMargin + k * (half + kGap);
      const bool has = k == 0 ? m.inOld : m.inNew;
      const bars::BarRecord& bar = k == 0 ? m.old : m.now;
      const char* side = k == 0 ? "OLD" : "NEW";
      text(x, y_ + 8, kText, true,
           has ? cat({side, "  ", barLine(bar)})
               : cat({side, "  ", k == 0 ? "NOT IN THE OLD DECK" : "NOT IN THE NEW DECK"}));
      if (!has) continue;
      Sketch& sk = sketches[static_cast<std::size_t>(k)];
      const Box cell = Box::of(x, y_ + 11, x + half, y_ + 11 + h);
      const Box b = sk.bounds();
      // The sketch was laid out from the origin and is now centred in its place on the page. Empty
      // bounds are left alone, as an empty box may have infinite sides and no usable centre.
      if (!b.empty()) sk.shift(cell.center() - b.center());
      page().sketches.push_back({cell, std::move(sk)});
    }
    y_ += 11 + h + 6;
  }

  // Held by reference, so the sheet must outlive the Layout.
  const RevisionSheet& sheet_;
  PageSize size_;
  LabelFont font_;
  // In characters, without the blanks between columns.
  std::array<std::size_t, kColumns> width_{};
  std::vector<SchedulePage> pages_;
  double y_ = 0;
};

}  // namespace

std::vector<SchedulePage> layRevisions(const RevisionSheet& sheet, const PageSize& size) {
  return Layout(sheet, size).run();
}

}  // namespace takeoff::pdf
