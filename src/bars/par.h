// PAR: the length of a parabolic arc.
#pragma once

namespace takeoff::bars {

// Length of the parabola y = H (x / S)^2 from its vertex to x = S, that is of
// a half parabola of run S and rise H; S and H must be greater than zero
// (CHKPOS). A symmetric arch of span W is 2 x PAR(W / 2, H).
float PAR(float S, float H);

}  // namespace takeoff::bars
