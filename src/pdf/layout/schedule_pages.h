// The bending schedule laid out on US Letter or A4 pages: a heading for each
// problem, which begins a page of its own, a heading for each unit, and a
// row for each bar with its sketch in the last column, as tall as the
// sketch needs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "pdf/layout/geometry.h"
#include "pdf/layout/schedule.h"
#include "pdf/layout/sketch.h"

namespace takeoff::pdf {

struct TextRun {
  Point baseline;
  double size = 8;
  bool bold = false;
  std::string text;  // UTF-8, one glyph a character on the monospaced pitch
};

struct Rule {
  Point a, b;
  double width = 0.5;
  bool grey = false;
};

struct SketchCell {
  Box cell;
  Sketch sketch;
};

struct PageSize {
  double width = 612;  // US Letter, portrait
  double height = 792;
};
inline constexpr PageSize kLetter{612, 792};
inline constexpr PageSize kA4{595.276, 841.89};  // 210 by 297 mm

struct SchedulePage {
  std::vector<TextRun> texts;
  std::vector<Rule> rules;
  std::vector<SketchCell> sketches;
  std::int32_t problem = 0;  // 0 for the whole deck's summary
  records::HeldText<4> PROBNO;
  double width = kLetter.width;
  double height = kLetter.height;
};

// What the schedule part holds: the bars of each unit with their sketches,
// and the summaries by bar size, each problem's and the whole deck's.
struct ScheduleParts {
  bool schedule = true;
  bool summary = true;
};

// Where the schedule's body ends and the footer begins.
inline constexpr double kMargin = 36;
inline constexpr double kFooterBand = 40;

// The sketches one layout made, kept for the next: a deck edited a card at
// a time (the page in the browser) lays out again only the sketches of the
// cards changed. A sketch is the same for the same bar in the same cell, so
// what is kept never changes a page.
struct SketchCache {
  struct Kept {
    Sketch sketch;
    std::uint64_t layout = 0;  // the last layout that used it
  };
  std::unordered_map<std::string, Kept> sketches;
  std::uint64_t layouts = 0;
};

// Where the schedule's pages go, one at a time, as each is laid out.
using SchedulePageTake = std::function<void(SchedulePage&&)>;

// The schedule of a book laid out page by page, as often as asked: once to
// count the pages, once to draw them. The sketches are laid out on up to
// `threads` threads, a window of rows at a time. `cache`, when given, keeps
// them from layout to layout (those a layout did not use are let go once
// they outnumber those it did); without one they are kept from run to run
// while they are a few thousand.
class ScheduleLayout {
 public:
  ScheduleLayout(const ScheduleBook& book, const PageSize& size = {}, unsigned threads = 1,
                 const ScheduleParts& parts = {}, SketchCache* cache = nullptr);
  ScheduleLayout(const ScheduleLayout&) = delete;
  ScheduleLayout& operator=(const ScheduleLayout&) = delete;
  ~ScheduleLayout();
  void run(const SchedulePageTake& take);

 private:
  class Layout;
  ScheduleParts parts_;
  std::unique_ptr<Layout> layout_;
};

// Every page at once: for a book known to be small.
std::vector<SchedulePage> laySchedule(const ScheduleBook& book, const PageSize& size = {},
                                      unsigned threads = 1, const ScheduleParts& parts = {},
                                      SketchCache* cache = nullptr);

// The heights a sketch row may take: as a rule at most kSketchCell, and
// kSketchCellMax for a sketch whose labels need the room.
inline constexpr double kSketchCell = 60;
inline constexpr double kSketchCellMax = 92;
inline constexpr double kRowMin = 16;

}  // namespace takeoff::pdf
