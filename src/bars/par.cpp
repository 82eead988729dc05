#include "bars/par.h"

#include <cmath>

namespace takeoff::bars {

// 0.5 sqrt(S² + 4H²) + (S² / 4H) ln((2H + sqrt(S² + 4H²)) / S), taken in
// steps that are each rounded to single precision; the root and logarithms
// are the correctly rounded single ones of single arguments.
float PAR(float S, float H) {
  const float TWOH = static_cast<float>(2.0 * H);
  const float SS = static_cast<float>(double{S} * S);
  const float RTARG = static_cast<float>(4.0 * H * H + SS);
  const float RT = static_cast<float>(std::sqrt(double{RTARG}));
  const float A = static_cast<float>(double{RT} * S / TWOH);
  const float B = static_cast<float>(double{SS} / TWOH);
  const float LNARG = static_cast<float>(double{S} + A);
  const float LN1 = static_cast<float>(std::log(double{LNARG}));
  const float LN2 = static_cast<float>(std::log(double{B}));
  return static_cast<float>((double{B} * (double{LN1} - LN2) + RT) * 0.5);
}

}  // namespace takeoff::bars
