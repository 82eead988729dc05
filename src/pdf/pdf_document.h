// The PDF of a run: the quantities report as printed, the bar table
// listing as printed, then the bending schedule, each page with a footer of
// the deck, the problem and "page N of M".
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

#include "pdf/canvas.h"
#include "pdf/layout/printed_pages.h"
#include "pdf/layout/schedule_pages.h"

namespace takeoff::pdf {

struct Document {
  std::string deckName;
  std::vector<PrintedPage> quantities;
  std::vector<PrintedPage> listing;
  std::vector<SchedulePage> schedule;
  std::vector<std::string> probno;  // PROBNO by problem number (index 0 unused)
};

// Draws every page of `doc` onto a PDF surface.
void drawDocument(cairo_surface_t* pdf, const Document& doc, Fonts& fonts);

// One page of the schedule onto any surface (the guide's picture).
void drawSchedulePage(cairo_t* cr, const SchedulePage& page, Fonts& fonts, TextSetter& text);

}  // namespace takeoff::pdf
