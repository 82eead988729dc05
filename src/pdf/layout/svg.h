// The bending schedule as SVG, for the page in the browser: a schedule page
// as the PDF prints it, and one bar's sketch alone. The geometry is the
// layout's; only the drawing differs.
#pragma once

#include <string>

#include "pdf/layout/schedule_pages.h"

namespace takeoff::pdf {

std::string svgOfPage(const SchedulePage& page, const PageSize& size = {});
std::string svgOfSketch(const SketchCell& cell);

}  // namespace takeoff::pdf
