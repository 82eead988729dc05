// Draws the guide's pictures by the code that draws the PDF: the sketch of
// every bar type and a page of the bending schedule.
//
//   takeoff-sketches DIR TYPES TOUR
//                                 DIR/sketches/type-NN.svg for every bar type 1
//                                 to 59, with the dimension letters for labels,
//                                 each drawn for the first card of its type in
//                                 the deck TYPES; and DIR/schedule-page.png, the
//                                 first page of the schedule of the deck TOUR as
//                                 a run at 05-MAR-26 14:07:31 makes it
//   takeoff-sketches --sheet PNG DECK [FIRST [COUNT]]
//                                 the bar cards of DECK (all, or COUNT from
//                                 FIRST), with their values and with the
//                                 letters, on one picture to look at
#include <cairo-svg.h>
#include <cairo.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "bars/bar_card.h"
#include "driver/run.h"
#include "pdf/canvas.h"
#include "pdf/layout/feet_inches.h"
#include "pdf/layout/schedule.h"
#include "pdf/layout/schedule_pages.h"
#include "pdf/layout/sketch_input.h"
#include "pdf/pdf_document.h"
#include "records/clock/clock.h"
#include "records/files/files.h"

namespace {

using namespace takeoff;

// A file that cannot be opened gives an empty string here, not an error: barCards then finds no
// cards in it, and svgs reports each type as missing.
std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The deck's bar cards as measured, each with its line; cards that are
// refused are left out.
std::vector<bars::BarRecord> barCards(const std::string& path) {
  const std::string deck = readAll(path);
  std::vector<bars::BarRecord> bars;
  // The loop has no step of its own: nextLine moves pos past the line it returns.
  for (std::size_t pos = 0; pos < deck.size();) {
    std::string line(records::nextLine(deck, pos));
    // Every line is brought to exactly 80 columns, short ones filled with blanks and long ones
    // cut. This also makes line[0] readable on an empty line, which then counts as a blank card
    // and is left to measureBarCard.
    line.resize(80, ' ');
    if (line[0] != ' ' && line[0] != '0' && line[0] != 'S') continue;
    bars::BarRecord bar;
    if (bars::measureBarCard(line, bar).passed()) bars.push_back(bar);
  }
  return bars;
}

// The size of one sketch's cell, shared by svgs and sheet. In an SVG it is the whole picture, in
// points; on the sheet it is in units before scaling.
constexpr double kCellWidth = 330, kCellHeight = 96;

bool fontsFound(const pdf::Fonts& fonts) {
  if (fonts.missing().empty()) return true;
  std::fprintf(stderr, "takeoff-sketches: font %s not found\n", fonts.missing().c_str());
  return false;
}

// The schedule's first page, at 100 dots an inch.
int schedulePage(const std::string& png, const std::string& deck) {
  // The book fills up from the first pass's events while the deck runs, so laySchedule can only
  // come after runDeckInMemory. The clock is fixed so that the picture does not change with the
  // time of the build.
  pdf::ScheduleBook book;
  records::FixedClock clock(records::formatDate(5, 3, 2026), records::formatTime(14, 7, 31));
  const driver::MemoryRun run = driver::runDeckInMemory(readAll(deck), clock, {&book});
  const std::vector<pdf::SchedulePage> pages = pdf::laySchedule(book);
  // pages.front() below needs at least one page, so a run that ended well but laid out none is
  // refused as well.
  if (run.outcome.status != 0 || pages.empty()) {
    std::fprintf(stderr, "takeoff-sketches: %s makes no schedule\n", deck.c_str());
    return 1;
  }
  pdf::Fonts fonts;
  if (!fontsFound(fonts)) return 1;
  // Page lengths are in points, 72 to the inch, so 72 points become 100 pixels.
  constexpr double kScale = 100.0 / 72;
  const pdf::PageSize size;
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(size.width * kScale),
                                 static_cast<int>(size.height * kScale));
  cairo_t* cr = cairo_create(surface);
  // A new RGB24 surface is black, so it is painted white before anything is inked.
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_scale(cr, kScale, kScale);
  pdf::Ink ink;
  pdf::inkSchedulePage(ink, pages.front(), fonts);
  ink.draw(cr);
  cairo_destroy(cr);
  const cairo_status_t st = cairo_surface_write_to_png(surface, png.c_str());
  cairo_surface_destroy(surface);
  if (st != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "takeoff-sketches: cannot write %s\n", png.c_str());
    return 1;
  }
  return 0;
}

int svgs(const std::string& dir, const std::string& deck) {
  std::map<int, bars::BarRecord> byType;
  // emplace keeps the first card of a type and ignores later ones. Cards with a nonzero GIVFT +
  // GIVIN are passed over, except for types 1 and 12.
  for (const bars::BarRecord& b : barCards(deck))
    if (b.GIVFT + b.GIVIN == 0 || b.ITYPE == 1 || b.ITYPE == 12) byType.emplace(b.ITYPE, b);
  pdf::Fonts fonts;
  if (!fontsFound(fonts)) return 1;
  pdf::Ink ink;
  const pdf::LabelFont font;
  int status = 0;
  for (int type = 1; type <= 59; ++type) {
    const auto it = byType.find(type);
    if (it == byType.end()) {
      // A missing type does not stop the loop: the other pictures are still written and the exit
      // status becomes 1.
      std::fprintf(stderr, "takeoff-sketches: %s has no card of bar type %d\n", deck.c_str(), type);
      status = 1;
      continue;
    }
    const pdf::Box cell = pdf::Box::of(0, 0, kCellWidth, kCellHeight);
    pdf::SketchInput input = pdf::sketchInputOf(it->second, pdf::Labels::Letters);
    // For types 1 and 12 the sketch is held to the type in the file's name, whatever type
    // sketchInputOf chose for the card.
    if (type == 1 || type == 12) input.type = type;
    const pdf::Sketch sk = pdf::layOutSketch(input, cell, font);
    char name[32];
    std::snprintf(name, sizeof name, "/type-%02d.svg", type);
    const std::string path = dir + name;
    cairo_surface_t* surface = cairo_svg_surface_create(path.c_str(), kCellWidth, kCellHeight);
    cairo_t* cr = cairo_create(surface);
    ink.sketch(sk, fonts.regular, font);
    ink.draw(cr);
    cairo_destroy(cr);
    // Finishing the surface writes out the rest of the SVG, so the status is read after it and
    // before the surface is destroyed; asked earlier, it could miss a failed write.
    cairo_surface_finish(surface);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
      std::fprintf(stderr, "takeoff-sketches: cannot write %s\n", path.c_str());
      status = 1;
    }
    cairo_surface_destroy(surface);
  }
  return status;
}

int sheet(const std::string& png, const std::string& deck, std::size_t first, std::size_t count) {
  std::vector<bars::BarRecord> cards = barCards(deck);
  // FIRST counts from 0 and is held to the number of cards, so that the erase stays in range. With
  // 10 cards, FIRST 8 and COUNT 5, the last two are drawn.
  if (first >= cards.size()) first = cards.size();
  cards.erase(cards.begin(), cards.begin() + static_cast<std::ptrdiff_t>(first));
  if (cards.size() > count) cards.resize(count);
  pdf::Fonts fonts;
  if (!fontsFound(fonts)) return 1;
  pdf::Ink ink;
  const pdf::LabelFont font;
  const double scale = 2;
  // Two cells side by side, and a row of 110 units for each card. Three cards make 740 by 330
  // units, or 1480 by 661 pixels at scale 2; the added pixel keeps the height above zero when
  // there are no cards.
  const double w = 2 * (kCellWidth + 40),
               h = (kCellHeight + 14) * static_cast<double>(cards.size());
  cairo_surface_t* surface = cairo_image_surface_create(
      CAIRO_FORMAT_RGB24, static_cast<int>(w * scale), static_cast<int>(h * scale) + 1);
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, scale, scale);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  double y = 0;
  for (const bars::BarRecord& bar : cards) {
    // The left cell shows the card's values, the right one the letters. They start at x = 30 and x
    // = 400, and the 12 units above each cell hold its title.
    for (int k = 0; k < 2; ++k) {
      const double x = k * (kCellWidth + 40) + 30;
      const pdf::Box cell = pdf::Box::of(x, y + 12, x + kCellWidth, y + 12 + kCellHeight);
      const pdf::Sketch sk = pdf::layOutSketch(
          pdf::sketchInputOf(bar, k == 0 ? pdf::Labels::Values : pdf::Labels::Letters), cell, font);
      // The frame is pale blue where the sketch fits its cell and red where it does not. It is
      // stroked before ink.draw, so the sketch lies on top of it.
      cairo_set_source_rgb(cr, sk.fits ? 0.8 : 1, sk.fits ? 0.8 : 0, sk.fits ? 1 : 0);
      cairo_set_line_width(cr, 0.3);
      cairo_rectangle(cr, cell.x0, cell.y0, cell.width(), cell.height());
      cairo_stroke(cr);
      ink.sketch(sk, fonts.regular, font);
      const std::string title = "TYPE " + std::to_string(bar.ITYPE) + " " +
                                std::string(bar.MARK.data(), 3) +
                                (sk.fits ? "" : " (DOES NOT FIT)");
      ink.text(fonts.bold, 7, {x, y + 9}, title);
      ink.draw(cr);
    }
    y += kCellHeight + 14;
  }
  cairo_destroy(cr);
  const cairo_status_t st = cairo_surface_write_to_png(surface, png.c_str());
  cairo_surface_destroy(surface);
  return st == CAIRO_STATUS_SUCCESS ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // This form is tested first because "--sheet PNG DECK" also has an argc of 4 and would otherwise
  // be taken for DIR TYPES TOUR.
  if (argc >= 4 && argc <= 6 && std::string(argv[1]) == "--sheet")
    return sheet(argv[2], argv[3], argc > 4 ? std::stoul(argv[4]) : 0,
                 argc > 5 ? std::stoul(argv[5]) : 1000000);
  if (argc == 4) {
    const std::string dir = argv[1];
    std::error_code ec;
    // This makes DIR as well, where the schedule's PNG goes. A failure does not throw; it shows
    // when the pictures cannot be written.
    std::filesystem::create_directories(dir + "/sketches", ec);
    // The schedule page is made even when some sketches failed; the exit status is the first that
    // is not zero.
    const int a = svgs(dir + "/sketches", argv[2]);
    const int b = schedulePage(dir + "/schedule-page.png", argv[3]);
    return a != 0 ? a : b;
  }
  std::fprintf(stderr,
               "usage: takeoff-sketches DIR TYPES TOUR\n"
               "       takeoff-sketches --sheet PNG DECK [FIRST [COUNT]]\n");
  return 2;
}
