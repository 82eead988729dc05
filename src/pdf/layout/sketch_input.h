// What a bar's sketch shows, from the bar's measured record: its type, its
// dimensions in inches with their values as labels, and the hooks it has.
// The guide's drawings take the dimension letters for labels instead.
#pragma once

#include "bars/bar_record.h"
#include "pdf/layout/sketch.h"

namespace takeoff::pdf {

enum class Labels { Values, Letters };

// The sketch of a bar card's record. A bar whose length was given on the
// card is a straight bar of that length, whatever its type columns hold.
SketchInput sketchInputOf(const bars::BarRecord& bar, Labels labels = Labels::Values);

// True when the type adds a hook at its first (1) or second (2) end.
bool hookAt(int type, int end);

}  // namespace takeoff::pdf
