// The bar card: decoding into the current bar record, the checks of its
// dimensions and size, and its length.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "bars/bar_fault.h"
#include "bars/bar_record.h"
#include "bars/cards.h"

namespace takeoff::bars {

// The numeric field check of bar cards: the first column (1-based) of an I
// or F field of the bar card's list (2 to 75, the mark columns 4 to 6
// aside) that holds neither a blank nor a digit; 0 when every column passes.
int firstNonNumericColumn(const std::array<char, 80>& card);

// The fields of a bar card left blank, as the exports print them: bit k for
// field k of BarCard::format, set when its columns hold only blanks (or lie
// past the card's end). A punched zero is not blank.
using BarBlanks = std::uint64_t;
static_assert(BarCard::End <= 64, "a bit for each field");
BarBlanks blankFields(std::string_view card);
constexpr bool isBlank(BarBlanks blanks, std::size_t field) { return (blanks >> field & 1) != 0; }

// Reads columns 1 to 75 of the card into the record's card fields.
void decodeBarCard(std::string_view card, BarRecord& bar);

// Measures one bar card whose numeric columns hold only digits and blanks.
// Decodes it (so ISIZE, MARK and NUMBAR are set even for a card that is then
// refused) and checks, in order: inches over 11, the bar size, a given
// length (taken as written, nothing further checked), the fractions, then
// the bar type's dispatch, checks and check total. Passes with BARLEN, LENFT
// and LENIN set, or names the fault and the card field at fault.
BarVerdict measureBarCard(std::string_view card, BarRecord& bar);

}  // namespace takeoff::bars
