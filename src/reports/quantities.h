// The records of the quantities report that frame a problem: page header,
// unit heading, unit line, subtotal line and grand total line.
#pragma once

#include <array>
#include <cstdint>

#include "records/clock/clock.h"
#include "records/text/format_list.h"
#include "records/text/record_writer.h"

namespace takeoff::reports {

using records::FormatList;

inline constexpr FormatList kPageHeader(
    "('0', 9A1, 13X, 'VELDORA STATE HIGHWAY ADMINISTRATION', 9X, 'PROB. NO. ', A4, /, ' ', 8A1, "
    "1X, 'VELDORA DESIGN BUREAU - OFFICE OF BRIDGE AND', ' CULVERT STANDARDS', /, ' ', 17X, "
    "'VELDORA STEEL BARS TAKEOFF AND COST TABULATION', 4X, /, 30X, 'REVISED:  JUNE 30, 2008')");
inline constexpr FormatList kUnitHeading(
    "('0', 4X, 17A4, /, /, '  NAME OF UNIT      WEIGHT/UNIT', 3X, 'NO. UN', 3X, "
    "'TOTAL WEIGHT   COST/LB.   TOTAL COST')");
inline constexpr FormatList kUnitLine(
    "('0', 4A4, I9, ' LBS.  X', 2X, I2, 2X, '=', I9, ' LBS. AT', F6.3, 2X, '= $', F10.2)");
inline constexpr FormatList kSubtotalLine(
    "('0', 13X, 4A4, ' SUBTOTAL =', I9, ' LBS.', 13X, '$', F10.2)");
inline constexpr FormatList kGrandTotalLine(
    "('0', 27X, 'GRAND TOTAL =', I9, ' LBS.', 13X, '$', F10.2)");

// A real converted to an integer by dropping its fraction; a value that is
// not finite or lies outside the 32-bit range gives -2147483648, as the
// processor's truncating conversion does.
inline std::int32_t truncateToInt(float v) {
  // Every single in [-2^31, 2^31) truncates into the range, and the cast
  // truncates; NaN fails the test.
  if (!(v >= -2147483648.0f && v < 2147483648.0f)) return INT32_MIN;
  return static_cast<std::int32_t>(v);
}

void writePageHeader(records::OutputChannel& qty, const records::DateText& date,
                     const std::array<char, 4>& PROBNO, const records::TimeText& time);
void writeUnitHeading(records::OutputChannel& qty, const std::array<char, 68>& TITLE);

// The unit's totals as the unit line computes them.
struct UnitTotals {
  float TOTWT;
  float TOTCST;
};

// Rounds UNITWT to whole pounds (it is replaced by the rounded value), prices
// NUNITS units at COSTLB and writes the unit line.
UnitTotals writeUnitLine(records::OutputChannel& qty, const std::array<char, 16>& UNITNM,
                         float& UNITWT, float NUNITS, float COSTLB);
void writeSubtotalLine(records::OutputChannel& qty, const std::array<char, 16>& SUBNM, float SUBWT,
                       float SUBCST);
void writeGrandTotalLine(records::OutputChannel& qty, float GRDWT, float GRDCST);

}  // namespace takeoff::reports
