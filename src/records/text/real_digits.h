// The decimal digits of a real, as the editors need them: a fixed number of
// decimals of the exact binary value, and the fewest digits that read back
// as the same single. Where the standard library has no floating-point
// std::to_chars (the WebAssembly build's libc++), the C library's exact
// conversions and strtof give the same digits.
#pragma once

#include <cstdint>
#include <cstring>

namespace takeoff::records {

// v with `decimals` decimals, rounded half to even on its exact value, at
// [first, last): the end of the text, or nullptr when it does not fit.
char* fixedDigits(char* first, char* last, double v, int decimals);

// The fewest significant digits that read back as v (finite, not zero):
// `count` digits with the point after the first, times ten to `exponent`;
// of two such digit strings, the nearer to v.
struct ShortestDigits {
  char digits[12];
  int count;
  int exponent;
  bool negative;
};
ShortestDigits shortestDigits(float v);

// The same, by the C library alone: what the functions above use where
// std::to_chars has no floating-point form, kept apart so that both can be
// held to the same bytes.
namespace portable {
char* fixedDigits(char* first, char* last, double v, int decimals);
ShortestDigits shortestDigits(float v);
}  // namespace portable

// The bits of a single, for telling apart values that compare equal.
inline std::uint32_t bitsOf(float v) {
  std::uint32_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

}  // namespace takeoff::records
