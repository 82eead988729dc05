// The bar card: decoding into the current bar record, the checks of its
// dimensions and size, and its length.
#pragma once

#include <string_view>

#include "bars/bar_record.h"
#include "records/text/format_list.h"

namespace takeoff::bars {

// Columns 1 to 75: card code, size, mark, given length, number of bars, a
// varying bar's length (unused here), type, hook styles, six dimension groups
// of feet, inches and fraction, dimensions 7 and 8, N and the angle.
inline constexpr records::FormatList kBarCard(
    "(A1, I2, A3, F3.0, F2.0, F4.0, F6.2, I2, 2I1, 6(2F2.0, 2F1.0), 4F2.0, 2F3.0)");
inline constexpr std::size_t kBarCardColumns = 75;

// Reads columns 1 to 75 of the card into the record's card fields.
void decodeBarCard(std::string_view card, BarRecord& bar);

// Measures one bar card whose numeric columns hold only digits and blanks.
// Decodes it (so ISIZE, MARK and NUMBAR are set even for a card that is then
// refused) and checks, in order: inches over 11 (ERROR 17), the bar size
// (ERROR 5), a given length (taken as written, nothing further checked), the
// fractions (ERROR 6), then the bar type's dispatch, checks and check total.
// Returns 0 with BARLEN, LENFT and LENIN set, or the error number.
int measureBarCard(std::string_view card, BarRecord& bar);

}  // namespace takeoff::bars
