#include "check/raw_lines.h"

namespace takeoff::check {

std::string_view RawLines::next() { return records::nextLine(buf_, pos_); }

}  // namespace takeoff::check
