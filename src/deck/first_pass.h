// The first pass: reads the deck card by card, dispatches each card by its
// code and writes the quantities report.
#pragma once

#include <array>
#include <cstdint>

#include "bars/bar_record.h"
#include "deck/state.h"
#include "records/clock/clock.h"
#include "records/files/channels.h"

namespace takeoff::deck {

// Everything the first pass keeps between cards. Text fields start as zero
// bytes and reals as zero until a card sets them.
struct FirstPassState {
  std::array<char, 80> CARD{};
  bars::BarRecord bar;  // ISIZE, MARK, NUMBAR, BARLEN, LENFT, LENIN of the last card

  // Problem, from the identification card.
  std::array<char, 4> PROBNO{};
  float DEFCST = 0;
  std::array<char, 68> TITLE{};
  float GRDWT = 0, GRDCST = 0, SUBWT = 0, SUBCST = 0;
  bool UNITOPEN = false;

  // Unit, from the unit card.
  std::array<char, 16> UNITNM{};
  float NUNITS = 0, COSTLB = 0;
  std::array<char, 60> UNITRM{};
  float UNITWT = 0;

  // Stored bars of the problem.
  std::int32_t NSTORE = 0;
  std::array<std::int32_t, kMaxStored + 1> STSIZE{};
  std::array<std::array<char, 3>, kMaxStored + 1> STMARK{};
  std::array<std::int32_t, kMaxStored + 1> STBAR{};

  float LUMPWT = 0;
  float BARWT = 0;
};

// Runs the first pass from the deck's first card to its end. The bar store
// and the problem marks are left for the second pass. Capacity errors end the
// run by throwing records::RunEnd; a malformed number throws
// records::ConversionError.
void firstPass(records::Channels& channels, records::Clock& clock, BarStore& store,
               ProblemMarks& marks, FirstPassState& state);

// The numeric field check of bar cards: the first column (1-based) of 2 to 75,
// the mark columns 4 to 6 aside, that holds neither a blank nor a digit; 0
// when every column passes.
int firstNonNumericColumn(const std::array<char, 80>& card);

}  // namespace takeoff::deck
