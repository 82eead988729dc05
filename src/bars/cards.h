// The deck's card layouts: one format list per card kind, read by the first
// pass, the listing and anything else that looks at a card. Each card's
// fields are named once, by their place in its list; their columns come
// from the list (records::cardColumns).
#pragma once

#include <cstddef>

#include "records/text/format_list.h"

namespace takeoff::bars {

using records::FormatList;

// "*": the deck identifier must read "B06"; the title is 17 words.
struct IdentCard {
  static constexpr FormatList format{"(A1, A3, A4, F4.3, 17A4)"};
  static constexpr std::size_t columns = 80;
  enum Field : std::size_t { Code, DeckId, ProbNo, DefCost, Title, End = Title + 17 };
};

// "U": the name in four words, the number of units, the cost per pound, the
// remark in fourteen words and column 80 alone. A subtotal card ("T") is
// read with the same list as far as the name (columns 1-17).
struct UnitCard {
  static constexpr FormatList format{"(A1, 4A4, F2.0, F4.3, 14A4, A1)"};
  static constexpr std::size_t columns = 80;
  static constexpr std::size_t subtotalColumns = 17;
  enum Field : std::size_t {
    Code,
    Name,
    Count = Name + 4,
    Cost,
    Remark,
    RemarkLast = Remark + 14,  // column 80
    End
  };
};

// "V", and "R" as far as the count (columns 1-15): size, mark, number of
// bars, and a varying bar's length in feet.
struct VaryCard {
  static constexpr FormatList format{"(A1, I2, A3, 5X, F4.0, F6.2)"};
  static constexpr std::size_t columns = 21;
  static constexpr std::size_t recallColumns = 15;
  enum Field : std::size_t { Code, Size, Mark, Count, Length, End };
};

// "W": the number of lumps and the weight of one.
struct LumpCard {
  static constexpr FormatList format{"(A1, 10X, F4.0, F6.2)"};
  static constexpr std::size_t columns = 21;
  enum Field : std::size_t { Code, Count, Weight, End };
};

// Blank, "0" and "S", columns 1 to 75: card code, size, mark, given length,
// number of bars, a varying bar's length (unused on a bar card), type, hook
// styles, six dimension groups of feet, inches and fraction, dimensions 7
// and 8, N and the angle. The listing lists the same fields as punched, and
// a skip card's count is its size field.
struct BarCard {
  static constexpr FormatList format{
      "(A1, I2, A3, F3.0, F2.0, F4.0, F6.2, I2, 2I1, 6(2F2.0, 2F1.0), 4F2.0, 2F3.0)"};
  static constexpr std::size_t columns = 75;
  static constexpr std::size_t skipColumns = 3;
  static constexpr std::size_t groups = 6;
  enum Field : std::size_t {
    Code,
    Size,
    Mark,
    GivenFeet,
    GivenInches,
    Count,
    VaryLength,
    Type,
    Hook1,
    Hook2,
    Group,  // group g's feet, inches, numerator, denominator from Group + 4g
    Dim7Feet = Group + 4 * groups,
    Dim7Inches,
    Dim8Feet,
    Dim8Inches,
    N,
    Angle,
    End
  };
  static constexpr std::size_t feet(std::size_t g) { return Group + 4 * g; }
  static constexpr std::size_t inches(std::size_t g) { return Group + 4 * g + 1; }
  static constexpr std::size_t numerator(std::size_t g) { return Group + 4 * g + 2; }
  static constexpr std::size_t denominator(std::size_t g) { return Group + 4 * g + 3; }
};

// Every list has exactly the fields its names count, and reaches no
// further than the columns it is read from.
template <typename Card>
constexpr bool namesCover() {
  const FormatList& f = Card::format;
  if (!f.placed() || f.fieldCount() != Card::End) return false;
  const records::Field& last = f.field(Card::End - 1);
  return last.inColumn + last.w == Card::columns;
}
static_assert(namesCover<IdentCard>() && namesCover<UnitCard>() && namesCover<VaryCard>() &&
              namesCover<LumpCard>() && namesCover<BarCard>());

}  // namespace takeoff::bars
