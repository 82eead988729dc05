// The fields of each card kind as an editor names and colours them: the
// guide's names, the columns from the card's format list (bars/cards.h), a
// token kind for each, and the columns nothing reads.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "reports/events.h"

namespace takeoff::model {

// What a run of columns holds, one colour each in an editor.
enum class TokenKind : std::uint8_t {
  CardCode,
  Size,
  Mark,
  Count,
  BarType,
  Feet,
  Inches,
  Fraction,
  Hook,
  Angle,
  Number,  // another number: a cost per pound, a lump's weight
  Text,
  Unread,  // columns the card kind does not read
};
inline constexpr std::size_t kTokenKinds = 13;
// The kinds' names as a client's legend lists them, in the enumeration's order.
extern const std::array<std::string_view, kTokenKinds> kTokenKindNames;

struct Token {
  int first = 1;  // card columns, inclusive
  int last = 1;
  TokenKind kind = TokenKind::Text;
};

// One field of a card, as the guide names it.
struct FieldInfo {
  std::string_view name;  // "D1", "number of bars", "(not read)"
  int first = 1;          // card columns, inclusive
  int last = 1;
  TokenKind kind = TokenKind::Text;
  bool number = false;  // read as a number
};

// Columns 1 to 80 in fields, in column order, without a gap; the tokens
// split a dimension into its feet, inches and fraction.
struct CardLayout {
  std::vector<FieldInfo> fields;
  std::vector<Token> tokens;
};

const CardLayout& layoutOf(reports::CardKind kind);
const FieldInfo* fieldAt(const CardLayout& layout, int column);

}  // namespace takeoff::model
