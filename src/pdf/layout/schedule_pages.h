// The bending schedule laid out on US Letter or A4 pages: a heading for each
// problem, which begins a page of its own, a heading for each unit, and a
// row for each bar with its sketch in the last column, as tall as the
// sketch needs.
#pragma once

#include <string>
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

// The sketches are laid out on up to `threads` threads.
std::vector<SchedulePage> laySchedule(const std::vector<ScheduleProblem>& problems,
                                      const PageSize& size = {}, unsigned threads = 1,
                                      const ScheduleParts& parts = {});

// The heights a sketch row may take: as a rule at most kSketchCell, and
// kSketchCellMax for a sketch whose labels need the room.
inline constexpr double kSketchCell = 60;
inline constexpr double kSketchCellMax = 92;
inline constexpr double kRowMin = 16;

}  // namespace takeoff::pdf
