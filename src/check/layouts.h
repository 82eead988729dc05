// What each card kind reads, as the deck check sees it: its number fields
// (columns, implied decimals, whether the bar table listing fills blanks
// after a digit with zeros) and the columns that nothing reads.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "check/columns.h"
#include "reports/events.h"

namespace takeoff::check {

struct NumberField {
  std::uint8_t first;
  std::uint8_t last;
  std::uint8_t decimals;  // implied decimals of an F field
  bool integer;           // read with I: no point, no exponent
  bool zeroFilled;        // the listing prints a blank after a digit as 0
  std::string_view name;  // "the number of bars"
};

struct Region {
  std::uint8_t first;
  std::uint8_t last;
};

struct CardLayout {
  std::string_view card;                 // "a bar card"
  std::span<const NumberField> numbers;  // in column order, as they are decoded
  std::span<const Region> unread;        // columns nothing reads
  std::string_view reads;                // which columns are read, in words
  Cols pairs;                            // column c when c and c + 1 are in the same number field
  Cols unreadCols;
};

// The layout of a card taken as `kind`; a card the pass did not take as any
// kind (an illegal code) has no fields.
const CardLayout& layoutOf(reports::CardKind kind);

// Bar cards: the six dimension groups, dimensions 7 and 8, the hooks, N and
// the angle, as the bar types use them.
enum class BarField : std::uint8_t { D1, D2, D3, D4, D5, D6, D7, D8, Hook1, Hook2, N, Angle };
inline constexpr int kBarFields = 12;

struct BarFieldInfo {
  BarField field;
  std::uint8_t first;
  std::uint8_t last;
  std::string_view name;  // "D1", "the hook style at the first end"
};

// In column order.
extern const std::array<BarFieldInfo, kBarFields> kBarFieldInfo;

// The fields a bar type 2 to 59 uses, bit i for BarField i: the dimensions,
// hooks, N and angle its formula and checks read.
std::uint16_t fieldsUsedBy(int type);

}  // namespace takeoff::check
