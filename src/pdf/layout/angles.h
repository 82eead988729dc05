// The sketches' sine, cosine, tangent, arctangent and vector length, worked
// by this code alone in plain double arithmetic, so that a sketch is drawn
// to the same last bit by every C library and in the browser's build: the
// C libraries' functions differ there in the last bit, which is enough to
// move a label to another place. Each is worked in twice the precision of
// a double and rounded once, so it gives the correctly rounded result but
// in cases too rare to meet (the C library's own, where that is correctly
// rounded too).
#pragma once

namespace takeoff::pdf {

// Of an angle x in radians.
double sine(double x);
double cosine(double x);
double tangent(double x);
// The angle of (x, y) in radians, -pi to pi, the signs of zeros as atan2's.
double arcTangent2(double y, double x);
// The angle whose sine is s, -1 <= s <= 1; NaN outside.
double arcSine(double s);
// The angle whose cosine is c, 0 to pi, -1 <= c <= 1; NaN outside.
double arcCosine(double c);
// The length of (x, y), without overflow on the way.
double hypotenuse(double x, double y);

}  // namespace takeoff::pdf
