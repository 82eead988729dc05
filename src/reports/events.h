// What the first pass finds, as plain values handed to its consumers in deck
// order: the quantities report prints them, the listing's bookkeeping keeps
// the marks, and the deck check, the spreadsheet export and the PDF take
// what they need. The pass computes every value here; a consumer only
// formats or keeps them.
//
// Each event is one call per consumer, with references that are valid for
// the call only: copy what must outlive it. No allocation, no per-field call.
#pragma once

#include <cstdint>
#include <string_view>

#include "bars/bar_record.h"
#include "records/clock/clock.h"

namespace takeoff::reports {

// Card columns at fault, 1-based and inclusive; first == 0 when no column is.
struct Columns {
  std::uint8_t first = 0;
  std::uint8_t last = 0;
};

// A card as the first pass read it.
struct CardSeen {
  std::int64_t line = 0;   // 1 is the deck's first line
  std::string_view image;  // its 80 columns, blank-padded, cut after column 80
};

// How the first pass took a card, by its code and where it was read.
enum class CardKind : std::uint8_t {
  Identification,  // "*" where an identification card may stand
  Unit,            // "U"
  Subtotal,        // "T"
  End,             // "Z"
  Bar,             // blank, "0", "S"
  Recall,          // "R"
  Vary,            // "V"
  Lump,            // "W"
  Comment,         // "C"
  Skip,            // "K"
  Illegal,         // any other code, or a card the read point does not take
};

// The current values an error line may carry, as they are at that moment.
struct Current {
  std::string_view PROBNO;  // 4 characters
  std::string_view UNITNM;  // 16 characters
  std::int32_t ISIZE = 0;
  std::string_view MARK;  // 3 characters
};

struct ProblemOpened {
  CardSeen card;
  std::int32_t problem = 0;  // NPROB after the card
  records::DateText date{};
  records::TimeText time{};
  std::string_view PROBNO;  // 4 characters
  std::string_view TITLE;   // 68 characters
  float DEFCST = 0;
};

struct UnitOpened {
  CardSeen card;
  std::string_view UNITNM;  // 16 characters
  float NUNITS = 0;
  float COSTLB = 0;         // after DEFCST stood in for a blank cost
  std::string_view UNITRM;  // 57 characters
};

// One weight added to the open unit's UNITWT: a bar, recall, vary bar or
// lump weight card.
struct WeightAdded {
  CardSeen card;
  CardKind kind = CardKind::Bar;
  char code = ' ';
  std::int32_t ISIZE = 0;
  std::string_view MARK;   // 3 characters
  float NUMBAR = 0;        // number of bars, or of lumps
  float BARLEN = 0;        // inches; 0 for a lump weight
  std::int32_t entry = 0;  // bar store entry made for the card, 0 for none
  std::int32_t LENFT = 0;  // the entry's feet and inches
  std::int32_t LENIN = 0;
  float LUMPWT = 0;                      // pounds of one lump (lump weights only)
  float BARWT = 0;                       // the weight added, number of bars included
  float UNITWT = 0;                      // the unit's weight after the addition
  bool countMissing = false;             // ERROR 14 follows: the weight stays
  const bars::BarRecord* bar = nullptr;  // the measured record of a bar card
};

// A vary bar line or lump weight line as the quantities report prints it,
// written as the card is read (before its checks).
struct VaryBarRead {
  CardSeen card;
  std::int32_t ISIZE = 0;
  std::string_view MARK;
  float length = 0;  // feet, as read
  std::int32_t number = 0;
};
struct LumpWeightRead {
  CardSeen card;
  float LUMPWT = 0;
  std::int32_t number = 0;
};

// A unit closed by a unit, subtotal or end card, with its totals.
struct UnitClosed {
  CardSeen card;  // the card that closed it
  std::string_view UNITNM;
  float weight = 0;         // UNITWT before its rounding
  std::int32_t UNITLB = 0;  // rounded weight of one unit
  float NUNITS = 0;
  float TOTWT = 0;
  float COSTLB = 0;
  float TOTCST = 0;
};

struct SubtotalClosed {
  CardSeen card;
  std::string_view SUBNM;  // 16 characters
  float SUBWT = 0;
  float SUBCST = 0;
};

struct GrandTotal {
  CardSeen card;
  std::int32_t problem = 0;
  float GRDWT = 0;
  float GRDCST = 0;
};

// A card error (ERROR 1 to 18): its line, the card echo and the mark on
// `problem` follow in the report.
struct CardRejected {
  CardSeen card;
  int error = 0;
  Columns columns;           // the field at fault
  Current current;           // what the error line carries
  std::int32_t problem = 0;  // the problem marked (0 before the first)
};

// The deck ended inside a problem.
struct PrematureEnd {
  std::int64_t line = 0;  // the deck's last line
  std::int32_t problem = 0;
};

// ERROR 19 or 20: written to the console; the run ends after it.
struct CapacityError {
  CardSeen card;
  int error = 0;
};

class PassEvents {
 public:
  virtual ~PassEvents() = default;
  virtual void cardRead(const CardSeen&, CardKind) {}
  virtual void problemOpened(const ProblemOpened&) {}
  virtual void unitOpened(const UnitOpened&) {}
  virtual void varyBarRead(const VaryBarRead&) {}
  virtual void lumpWeightRead(const LumpWeightRead&) {}
  virtual void weightAdded(const WeightAdded&) {}
  virtual void unitClosed(const UnitClosed&) {}
  virtual void subtotalClosed(const SubtotalClosed&) {}
  virtual void grandTotal(const GrandTotal&) {}
  virtual void cardRejected(const CardRejected&) {}
  virtual void prematureEnd(const PrematureEnd&) {}
  virtual void capacityError(const CapacityError&) {}
  virtual void passEnded() {}
};

}  // namespace takeoff::reports
