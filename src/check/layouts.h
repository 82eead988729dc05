// What each card kind reads, as the deck check sees it: its number fields
// (columns, implied decimals, whether the bar table listing fills blanks
// after a digit with zeros) and the columns that nothing reads. The columns
// come from the card layouts the pass reads with (bars/cards.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check/columns.h"
#include "reports/events.h"

namespace takeoff::check {

struct NumberField {
  int first;
  int last;
  unsigned decimals;  // implied decimals of an F field
  bool integer;       // read with I: no point, no exponent
  bool zeroFilled;    // the listing prints a blank after a digit as 0
  std::string name;   // "the number of bars"
};

struct CardLayout {
  std::string_view card;             // "a bar card"
  std::vector<NumberField> numbers;  // in column order, as they are decoded
  Cols unread;                       // columns nothing reads
  std::string reads;                 // which columns are read, in words
  Cols pairs;                        // column c when c and c + 1 are in one number field
};

// The layout of a card taken as `kind`; a card the pass did not take as any
// kind (an illegal code) has no fields.
const CardLayout& layoutOf(reports::CardKind kind);

// Bar cards: the hooks, the six dimension groups, dimensions 7 and 8, N and
// the angle, as the bar types use them.
enum class BarField : std::uint8_t { D1, D2, D3, D4, D5, D6, D7, D8, Hook1, Hook2, N, Angle };
inline constexpr int kBarFields = 12;

struct BarFieldInfo {
  BarField field;
  int first;
  int last;
  std::string_view name;  // "D1", "the hook style at the first end"
  Cols cols;
};

// In column order.
const std::array<BarFieldInfo, kBarFields>& barFields();

// Bar card columns by what they hold.
struct BarColumns {
  Cols given;  // the given length's feet and inches
  int givenFeetFirst, givenFeetLast, givenInchesFirst, givenInchesLast;
  int typeFirst, typeLast;
  Cols shape;                   // what a given length leaves unused: hooks to angle
  std::array<int, 6> fraction;  // first column (the numerator) of each group's fraction
  // By bar type: the columns of the fields it does not use, and those of
  // the fractions of the groups it does.
  std::array<Cols, 60> unusedBy;
  std::array<Cols, 60> fractionsOf;
};
const BarColumns& barColumns();

// The fields a bar type 2 to 59 uses, bit i for BarField i: the dimensions,
// hooks, N and angle its formula and checks read.
std::uint16_t fieldsUsedBy(int type);

}  // namespace takeoff::check
