// What the first pass keeps, by how long it lives: the run, the problem,
// the unit and the card. Each is reset by one assignment, where the deck's
// rules reset it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "bars/bar_card.h"
#include "bars/bar_record.h"

namespace takeoff::deck {

inline constexpr std::int32_t kMaxBars = 2000;   // bar store entries per run
inline constexpr std::int32_t kMaxStored = 998;  // stored bars per problem

// Feet and inches of every bar and recall card entered in the run, in deck
// order; entries 1 to NBARS. The tables, like the stored bars', are read
// only up to their count, so a state made without clearing them
// (new FirstPassState) need not touch their pages; an entry's fields stand
// together, so that a small deck touches a table's first page and no more.
struct BarStore {
  struct Entry {
    std::int32_t BARFT;
    std::int32_t BARIN;
  };
  std::int32_t NBARS = 0;
  std::array<Entry, kMaxBars + 1> entry;
};

// Stored bars ("S" cards) of the problem: entries 1 to the problem's
// NSTORE; emptied by setting that count to zero.
struct StoredBars {
  struct Entry {
    std::int32_t STSIZE;
    std::array<char, 3> STMARK;
    std::int32_t STBAR;  // the bar store entry that holds its length
  };
  std::array<Entry, kMaxStored + 1> entry;
};

// The whole run: never reset.
struct RunState {
  std::int32_t NPROB = 0;    // identification cards accepted
  std::int32_t units = 0;    // unit cards read
  bool firstOpened = false;  // the deck's first card opened problem 1: the listing can be made
  std::int32_t listing = 0;  // the problem whose cards the listing reads now, 0 for none
  BarStore store;
  StoredBars stored;  // the current problem's, up to its NSTORE
  // The stored bars' records as measured and their cards' blank fields,
  // entries 1 to NSTORE, kept only when a consumer takes the weights (a
  // recall's event carries its bar).
  struct StoredRecord {
    bars::BarRecord bar;
    bars::BarBlanks blanks = 0;
  };
  std::vector<StoredRecord> storedRecords;
};

// The last identification card read, accepted or not: a refused one has
// replaced these too. Text fields start as zero bytes.
struct Identification {
  std::array<char, 4> PROBNO{};
  float DEFCST = 0;
  std::array<char, 68> TITLE{};
};

// The sums since the identification card or the last subtotal card.
struct Subtotal {
  float SUBWT = 0;
  float SUBCST = 0;
};

// Reset when an identification card is accepted.
struct ProblemState {
  float GRDWT = 0;
  float GRDCST = 0;
  Subtotal sub;  // reset again after each subtotal
  bool UNITOPEN = false;
  bool marked = false;      // a card of it refused, or the deck ended inside it
  std::int32_t NSTORE = 0;  // stored bars of the problem
};

// Set by each unit card, and only by it: the card's fields and a weight of
// zero. A new identification card leaves the unit in force.
struct UnitState {
  std::array<char, 16> UNITNM{};
  float NUNITS = 0;
  float COSTLB = 0;
  std::array<char, 60> UNITRM{};  // 15 words, the last column 80 and three blanks
  float UNITWT = 0;
  std::int64_t line = 0;  // of the unit card; 0 before the first
};

// The card being read and the values a card sets, which keep their values
// until a later card sets them again.
struct CardState {
  std::array<char, 80> CARD{};
  bars::BarRecord bar;  // ISIZE, MARK, NUMBAR, BARLEN, LENFT, LENIN of the last card
  float LUMPWT = 0;
  float BARWT = 0;
  std::int32_t RECALLED = 0;  // a recall card's stored bar: its bar store entry
};

// The small states first, on the page that the run's tables start on.
struct FirstPassState {
  Identification ident;
  ProblemState problem;
  UnitState unit;
  CardState card;
  RunState run;
};

}  // namespace takeoff::deck
