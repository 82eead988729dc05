#include "check/layouts.h"

#include "bars/bar_types.h"

namespace takeoff::check {

namespace {

using reports::CardKind;

constexpr Cols pairsOf(std::span<const NumberField> fields) {
  Cols s;
  for (const NumberField& f : fields)
    for (int c = f.first; c < f.last; ++c) s.add(c);
  return s;
}

constexpr Cols unreadOf(std::span<const Region> regions) {
  Cols s;
  for (const Region& r : regions) s = s | Cols::range(r.first, r.last);
  return s;
}

constexpr NumberField I(int first, int last, std::string_view name) {
  return {static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(last), 0, true, false, name};
}
constexpr NumberField F(int first, int last, int decimals, std::string_view name,
                        bool zeroFilled = false) {
  return {static_cast<std::uint8_t>(first),
          static_cast<std::uint8_t>(last),
          static_cast<std::uint8_t>(decimals),
          false,
          zeroFilled,
          name};
}

// The bar card by its format list (A1, I2, A3, F3.0, F2.0, F4.0, F6.2, I2,
// 2I1, 6(2F2.0, 2F1.0), 4F2.0, 2F3.0); columns 16-21 mean nothing on it.
constexpr std::array kBarNumbers = {
    I(2, 3, "the bar size"),
    F(7, 9, 0, "the given feet"),
    F(10, 11, 0, "the given inches"),
    F(12, 15, 0, "the number of bars", true),
    I(22, 23, "the bar type"),
    I(24, 24, "the hook style at the first end"),
    I(25, 25, "the hook style at the second end"),
    F(26, 27, 0, "the feet of D1", true),
    F(28, 29, 0, "the inches of D1", true),
    F(30, 30, 0, "the numerator of D1"),
    F(31, 31, 0, "the denominator of D1"),
    F(32, 33, 0, "the feet of D2", true),
    F(34, 35, 0, "the inches of D2", true),
    F(36, 36, 0, "the numerator of D2"),
    F(37, 37, 0, "the denominator of D2"),
    F(38, 39, 0, "the feet of D3", true),
    F(40, 41, 0, "the inches of D3", true),
    F(42, 42, 0, "the numerator of D3"),
    F(43, 43, 0, "the denominator of D3"),
    F(44, 45, 0, "the feet of D4", true),
    F(46, 47, 0, "the inches of D4", true),
    F(48, 48, 0, "the numerator of D4"),
    F(49, 49, 0, "the denominator of D4"),
    F(50, 51, 0, "the feet of D5", true),
    F(52, 53, 0, "the inches of D5", true),
    F(54, 54, 0, "the numerator of D5"),
    F(55, 55, 0, "the denominator of D5"),
    F(56, 57, 0, "the feet of D6", true),
    F(58, 59, 0, "the inches of D6", true),
    F(60, 60, 0, "the numerator of D6"),
    F(61, 61, 0, "the denominator of D6"),
    F(62, 63, 0, "the feet of D7", true),
    F(64, 65, 0, "the inches of D7", true),
    F(66, 67, 0, "the feet of D8", true),
    F(68, 69, 0, "the inches of D8", true),
    F(70, 72, 0, "N"),
    F(73, 75, 0, "the angle"),
};
constexpr std::array kBarUnread = {Region{16, 21}};

// Recall cards read (A1, I2, A3, 5X, F4.0); the listing prints their
// columns 22-75 as a bar card's and their count with its zero fill.
constexpr std::array kRecallNumbers = {
    I(2, 3, "the bar size"),
    F(12, 15, 0, "the number of bars", true),
};
constexpr std::array kRecallUnread = {Region{7, 11}, Region{16, 21}};

// Vary bar cards: (A1, I2, A3, 5X, F4.0, F6.2); the listing prints columns
// 7-11 and 22-75 as punched.
constexpr std::array kVaryNumbers = {
    I(2, 3, "the bar size"),
    F(12, 15, 0, "the number of bars"),
    F(16, 21, 2, "the length in feet"),
};

// Lump weight cards: (A1, 10X, F4.0, F6.2); the listing prints nothing.
constexpr std::array kLumpNumbers = {
    F(12, 15, 0, "the number of lumps"),
    F(16, 21, 2, "the weight of one lump"),
};
constexpr std::array kLumpUnread = {Region{2, 11}, Region{22, 80}};

constexpr std::array kIdentNumbers = {F(9, 12, 3, "the default cost per pound")};
constexpr std::array kUnitNumbers = {
    F(18, 19, 0, "the number of units"),
    F(20, 23, 3, "the cost per pound"),
};
constexpr std::array kSubtotalUnread = {Region{18, 80}};
constexpr std::array kEndUnread = {Region{2, 80}};
// The listing reads a skip card's count with the bar card's I2 of columns 2-3.
constexpr std::array kSkipNumbers = {I(2, 3, "the number of blank lines")};
constexpr std::array kSkipUnread = {Region{4, 80}};

constexpr CardLayout layout(std::string_view card, std::span<const NumberField> numbers,
                            std::span<const Region> unread, std::string_view reads) {
  return {card, numbers, unread, reads, pairsOf(numbers), unreadOf(unread)};
}

constexpr CardLayout kBar = layout("a bar card", kBarNumbers, kBarUnread,
                                   "columns 1-15 and 22-75 (76-80 are free for notes)");
constexpr CardLayout kRecall =
    layout("a recall card", kRecallNumbers, kRecallUnread,
           "columns 1-6 and 12-15 (the listing shows 22-75 as punched; 76-80 are free "
           "for notes)");
constexpr CardLayout kVary = layout("a vary bar card", kVaryNumbers, {},
                                    "columns 1-6 and 12-21 (the listing shows 7-11 and 22-75)");
constexpr CardLayout kLump =
    layout("a lump weight card", kLumpNumbers, kLumpUnread, "columns 1 and 12-21");
constexpr CardLayout kIdent = layout("an identification card", kIdentNumbers, {}, "columns 1-80");
constexpr CardLayout kUnit = layout("a unit card", kUnitNumbers, {}, "columns 1-80");
constexpr CardLayout kSubtotal = layout("a subtotal card", {}, kSubtotalUnread, "columns 1-17");
constexpr CardLayout kEnd = layout("an end card", {}, kEndUnread, "column 1 only");
constexpr CardLayout kComment = layout("a comment card", {}, {}, "columns 1-80");
constexpr CardLayout kSkip = layout("a skip card", kSkipNumbers, kSkipUnread, "columns 1-3");
constexpr CardLayout kNone = layout("a card", {}, {}, "");

}  // namespace

const CardLayout& layoutOf(CardKind kind) {
  switch (kind) {
    case CardKind::Identification:
      return kIdent;
    case CardKind::Unit:
      return kUnit;
    case CardKind::Subtotal:
      return kSubtotal;
    case CardKind::End:
      return kEnd;
    case CardKind::Bar:
      return kBar;
    case CardKind::Recall:
      return kRecall;
    case CardKind::Vary:
      return kVary;
    case CardKind::Lump:
      return kLump;
    case CardKind::Comment:
      return kComment;
    case CardKind::Skip:
      return kSkip;
    case CardKind::Illegal:
      break;
  }
  return kNone;
}

const std::array<BarFieldInfo, kBarFields> kBarFieldInfo = {{
    {BarField::Hook1, 24, 24, "the hook style at the first end"},
    {BarField::Hook2, 25, 25, "the hook style at the second end"},
    {BarField::D1, 26, 31, "D1"},
    {BarField::D2, 32, 37, "D2"},
    {BarField::D3, 38, 43, "D3"},
    {BarField::D4, 44, 49, "D4"},
    {BarField::D5, 50, 55, "D5"},
    {BarField::D6, 56, 61, "D6"},
    {BarField::D7, 62, 65, "D7"},
    {BarField::D8, 66, 69, "D8"},
    {BarField::N, 70, 72, "N"},
    {BarField::Angle, 73, 75, "the angle"},
}};

namespace {

constexpr bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

constexpr std::uint16_t bitOf(BarField f) {
  return static_cast<std::uint16_t>(1u << static_cast<unsigned>(f));
}

// The fields a formula names: D1 to D8 and H1, H2 as words of their own, N
// where it is not part of a longer name, the angle wherever ANGLE or its
// cosine COSANG stands.
constexpr std::uint16_t namedIn(std::string_view formula) {
  std::uint16_t used = 0;
  for (std::size_t i = 0; i < formula.size(); ++i) {
    const char c = formula[i];
    const bool wordStart = i == 0 || !isLetter(formula[i - 1]);
    const char next = i + 1 < formula.size() ? formula[i + 1] : ' ';
    if (!wordStart) continue;
    if (c == 'D' && next >= '1' && next <= '8') used |= bitOf(static_cast<BarField>(next - '1'));
    if (c == 'H' && next == '1') used |= bitOf(BarField::Hook1);
    if (c == 'H' && next == '2') used |= bitOf(BarField::Hook2);
    if (c == 'N' && !isLetter(next)) used |= bitOf(BarField::N);
    if (formula.substr(i, 5) == "ANGLE" || formula.substr(i, 6) == "COSANG")
      used |= bitOf(BarField::Angle);
  }
  return used;
}

constexpr std::uint16_t checkedBy(bars::Checks checks) {
  using bars::Checks;
  switch (checks) {
    case Checks::Hk1:
      return bitOf(BarField::Hook1);
    case Checks::Hk2:
      return bitOf(BarField::Hook2);
    case Checks::Hks:
    case Checks::HksPos23:
    case Checks::HksPos23Pos14:
    case Checks::HksPos23Pos14Pos56:
      return bitOf(BarField::Hook1) | bitOf(BarField::Hook2);
    case Checks::Ang:
      return bitOf(BarField::Angle) | bitOf(BarField::N);
    case Checks::N:
      return bitOf(BarField::N);
    case Checks::None:
    case Checks::Pos23Pos14:
      break;
  }
  return 0;
}

constexpr std::array<std::uint16_t, 60> kUsed = [] {
  std::array<std::uint16_t, 60> used{};
  for (const bars::BarTypeInfo& t : bars::kBarTypes)
    used[static_cast<std::size_t>(t.type)] =
        static_cast<std::uint16_t>(namedIn(t.formula) | checkedBy(t.run));
  return used;
}();

// Spot checks of the reading of the formulas.
static_assert(kUsed[3] == (bitOf(BarField::D1) | bitOf(BarField::D2)));
static_assert(kUsed[10] == (bitOf(BarField::D1) | bitOf(BarField::Hook1) | bitOf(BarField::Hook2)));
static_assert(kUsed[11] == (bitOf(BarField::D1) | bitOf(BarField::D2) | bitOf(BarField::D3) |
                            bitOf(BarField::Angle)));
static_assert(kUsed[13] == (bitOf(BarField::D1) | bitOf(BarField::D2)));
static_assert(kUsed[43] == (bitOf(BarField::D1) | bitOf(BarField::D2) | bitOf(BarField::D3) |
                            bitOf(BarField::D4) | bitOf(BarField::D5) | bitOf(BarField::D6) |
                            bitOf(BarField::D7) | bitOf(BarField::D8) | bitOf(BarField::N)));
static_assert((kUsed[44] & bitOf(BarField::Angle)) != 0 && (kUsed[44] & bitOf(BarField::D8)) == 0);
static_assert(kUsed[45] == (bitOf(BarField::D1) | bitOf(BarField::D2) | bitOf(BarField::D3) |
                            bitOf(BarField::N)));

}  // namespace

std::uint16_t fieldsUsedBy(int type) {
  return type >= 1 && type < static_cast<int>(kUsed.size()) ? kUsed[static_cast<std::size_t>(type)]
                                                            : 0;
}

}  // namespace takeoff::check
