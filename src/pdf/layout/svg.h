// The bending schedule as SVG, for the page in the browser: a schedule page
// as the PDF prints it, each sketch in a group that names its cell (so that
// it can be taken alone). The geometry is the layout's; only the drawing
// differs.
#pragma once

#include <string>

#include "pdf/layout/schedule_pages.h"

namespace takeoff::pdf {

std::string svgOfPage(const SchedulePage& page, const PageSize& size = {});

}  // namespace takeoff::pdf
