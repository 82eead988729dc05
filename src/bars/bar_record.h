// The current bar record: the fields of one bar card and the values derived
// from them, overwritten by every bar card.
#pragma once

#include <array>
#include <cstdint>

namespace takeoff::bars {

// Dimension group i of the card (1 to 6) is held at index i - 1.
// A value-initialised record is the state before the first bar card: size 0
// and a mark of three zero bytes.
struct BarRecord {
  std::int32_t ISIZE = 0;         // bar size number
  std::array<char, 3> MARK{};     // bar mark, any characters
  float GIVFT = 0;                // feet of a given length
  float GIVIN = 0;                // inches of a given length
  float NUMBAR = 0;               // number of bars of this mark
  std::int32_t ITYPE = 0;         // bar type number
  std::int32_t IHK1 = 0;          // hook style at the first end
  std::int32_t IHK2 = 0;          // hook style at the second end
  std::array<float, 6> DIMFT{};   // feet of dimensions 1 to 6
  std::array<float, 6> DIMIN{};   // inches of dimensions 1 to 6
  std::array<float, 6> DIMNUM{};  // fraction numerators
  std::array<float, 6> DIMDEN{};  // fraction denominators
  float DIM7FT = 0;               // feet of dimension 7
  float DIM7IN = 0;               // inches of dimension 7
  float DIM8FT = 0;               // feet of dimension 8
  float DIM8IN = 0;               // inches of dimension 8
  float N = 0;                    // a count; a second angle in degrees for type 18
  float ANGLE = 0;                // an angle in degrees

  std::array<float, 6> DIM{};  // dimensions 1 to 6, inches
  float DIM7 = 0;              // inches, no fraction
  float DIM8 = 0;              // inches, no fraction
  float HKEXT1 = 0;            // hook extension at the first end, inches
  float HKEXT2 = 0;            // hook extension at the second end, inches
  float RADANG = 0;            // ANGLE in radians
  float COSANG = 0;            // cosine of RADANG
  float BARLEN = 0;            // the bar's length, inches; whole inches once measured
  std::int32_t LENFT = 0;      // BARLEN as whole feet...
  std::int32_t LENIN = 0;      // ...and the inches left over
};

}  // namespace takeoff::bars
