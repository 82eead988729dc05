/*
 * Turns the column formats of the cards and the length formulas of the bar types into lookup
 * tables for the deck check. For each card kind, columns are sorted into those its format reads,
 * those that are merely shown or free, and the rest, and its number fields are given readable
 * names. For bar cards, further tables tell which shape fields each bar type uses and which
 * columns it leaves unused. Each table behind layoutOf, barFields and barColumns is built on the
 * first call and then shared unchanged. barColumns draws on barFields and on fieldsUsedBy, whose
 * own table is computed at compile time.
 */
#include "check/layouts.h"

#include "bars/bar_types.h"
#include "bars/cards.h"

namespace takeoff::check {

namespace {

using bars::BarCard;
using bars::IdentCard;
using bars::LumpCard;
using bars::UnitCard;
using bars::VaryCard;
using records::FormatList;
using records::Op;
using reports::CardKind;

constexpr int kCardColumns = 80;

Cols columnsOf(const FormatList& format, std::size_t k) {
  const records::Columns c = records::cardColumns(format, k);
  return Cols::range(c.first, c.last);
}

// The columns a card's list reads within its first `n`, the fields in
// `skipped` aside.
Cols readBy(const FormatList& format, std::size_t n, std::initializer_list<std::size_t> skipped) {
  // The walk stops at the first field that would end past column `n`, so the fields must stand in
  // column order. A field that straddles `n` is left out whole. This lets one format serve a
  // shorter card, as the unit format does for a subtotal card.
  Cols read;
  for (std::size_t k = 0; k < format.fieldCount(); ++k) {
    const records::Field& f = format.field(k);
    if (f.inColumn + f.w > n) break;
    bool skip = false;
    for (std::size_t s : skipped) skip = skip || s == k;
    if (!skip) read = read | columnsOf(format, k);
  }
  return read;
}

// "columns 1-15 and 22-75", "column 1".
std::string rangesText(Cols set) {
  std::vector<std::string> ranges;
  // Each pass takes one unbroken run of columns. For the set 1-15 and 22-75, c = 1 finds end = 15
  // and stores "1-15"; c then jumps to 15 and the loop's own step moves on to 16.
  for (int c = 1; c <= kCardColumns; ++c) {
    if (!set.has(c)) continue;
    int end = c;
    while (end < kCardColumns && set.has(end + 1)) ++end;
    ranges.push_back(c == end ? std::to_string(c) : std::to_string(c) + "-" + std::to_string(end));
    c = end;
  }
  // The singular is used only for one range of one column; "22-75" alone still takes the plural.
  // An empty set gives "columns " with nothing after it.
  std::string s =
      ranges.size() == 1 && ranges[0].find('-') == std::string::npos ? "column " : "columns ";
  // The last of several ranges is joined by "and", those between by commas: "1, 3-5 and 7".
  for (std::size_t i = 0; i < ranges.size(); ++i)
    s += (i == 0 ? "" : i + 1 == ranges.size() ? " and " : ", ") + ranges[i];
  return s;
}

// A name for each number field of a list, by the field's place in it.
using Namer = std::string (*)(std::size_t k);

// Collects the number fields that end within column `n`, in card order. `name` is given the
// field's index in the format, not its place in the result, since text and skipped fields leave
// gaps between the two.
std::vector<NumberField> numbersOf(const FormatList& format, std::size_t n, Namer name,
                                   std::initializer_list<std::size_t> skipped = {},
                                   std::initializer_list<std::size_t> zeroFilled = {}) {
  std::vector<NumberField> out;
  for (std::size_t k = 0; k < format.fieldCount(); ++k) {
    const records::Field& f = format.field(k);
    if (f.inColumn + f.w > n) break;
    // Text fields are passed over before `name` is called, so the naming functions need to cover
    // number fields only.
    if (f.op == Op::A) continue;
    bool skip = false, fill = false;
    for (std::size_t s : skipped) skip = skip || s == k;
    for (std::size_t z : zeroFilled) fill = fill || z == k;
    if (skip) continue;
    const records::Columns c = records::cardColumns(format, k);
    out.push_back({c.first, c.last, f.d, f.op == Op::I, fill, name(k)});
  }
  return out;
}

// Marks each column whose right-hand neighbour belongs to the same number field. A field in
// columns 7-11 marks 7 to 10, and a field of one column marks none, so a marked column c means
// that c and c + 1 are read as one number.
Cols pairsOf(const std::vector<NumberField>& fields) {
  Cols s;
  for (const NumberField& f : fields)
    for (int c = f.first; c < f.last; ++c) s.add(c);
  return s;
}

CardLayout layout(std::string_view card, std::vector<NumberField> numbers, Cols read, Cols shown,
                  std::string_view remark) {
  CardLayout l;
  l.card = card;
  // The pairs must be taken before the next line moves `numbers` away.
  l.pairs = pairsOf(numbers);
  l.numbers = std::move(numbers);
  // Column 1 is never counted as unread, even where neither set holds it. Columns in `shown` are
  // kept out of `unread` but are not listed in `reads`; the remark has to mention them.
  l.unread = ~(read | shown | Cols::range(1, 1));
  l.reads = rangesText(read) + std::string(remark);
  return l;
}

std::string barName(std::size_t k) {
  switch (k) {
    case BarCard::Size:
      return "the bar size";
    case BarCard::GivenFeet:
      return "the given feet";
    case BarCard::GivenInches:
      return "the given inches";
    case BarCard::Count:
      return "the number of bars";
    case BarCard::Type:
      return "the bar type";
    case BarCard::Hook1:
      return "the hook style at the first end";
    case BarCard::Hook2:
      return "the hook style at the second end";
    case BarCard::Dim7Feet:
      return "the feet of D7";
    case BarCard::Dim7Inches:
      return "the inches of D7";
    case BarCard::Dim8Feet:
      return "the feet of D8";
    case BarCard::Dim8Inches:
      return "the inches of D8";
    case BarCard::N:
      return "N";
    case BarCard::Angle:
      return "the angle";
    default:
      break;
  }
  static constexpr std::string_view kParts[] = {"the feet of D", "the inches of D",
                                                "the numerator of D", "the denominator of D"};
  // The remaining fields come in groups of four, one group for each of D1 onwards: feet, inches,
  // numerator, denominator. Index Group + 6 gives g = 1 and remainder 2, "the numerator of D2".
  // The subtraction is unsigned, so a number field before Group needs its own case above or it
  // would wrap to a huge number.
  const std::size_t g = (k - BarCard::Group) / 4;
  return std::string(kParts[(k - BarCard::Group) % 4]) + std::to_string(g + 1);
}

std::string varyName(std::size_t k) {
  switch (k) {
    case VaryCard::Size:
      return "the bar size";
    case VaryCard::Count:
      // The Layouts constructor compares against this exact text to find a recall card's count, so
      // the two must change together.
      return "the number of bars";
    default:
      return "the length in feet";
  }
}

std::string lumpName(std::size_t k) {
  return k == LumpCard::Count ? "the number of lumps" : "the weight of one lump";
}
// The index is ignored, so the name is right only while the identification format has a single
// number field. The same holds for skipName and the fields within a skip card's columns.
std::string identName(std::size_t) { return "the default cost per pound"; }
std::string unitName(std::size_t k) {
  return k == UnitCard::Count ? "the number of units" : "the cost per pound";
}
std::string skipName(std::size_t) { return "the number of blank lines"; }

// The listing prints a bar or recall card's count and the feet and inches
// of its dimensions with blanks after a digit filled with zeros.
std::vector<std::size_t> zeroFilledBarFields() {
  std::vector<std::size_t> z{BarCard::Count, BarCard::Dim7Feet, BarCard::Dim7Inches,
                             BarCard::Dim8Feet, BarCard::Dim8Inches};
  // Numerators and denominators are not added, so they keep zeroFilled false.
  for (std::size_t g = 0; g < BarCard::groups; ++g) {
    z.push_back(BarCard::feet(g));
    z.push_back(BarCard::inches(g));
  }
  return z;
}

// Decks carry a sequence number or an identification in columns 76-80 of
// every card, which no card kind reads.
constexpr std::string_view kFreeForNotes = " (76-80 are free for notes)";

// One layout per card kind, at the index of the kind's enum value. The constructor fills all 11
// slots; a new kind needs a larger array and a set call of its own.
struct Layouts {
  std::array<CardLayout, 11> byKind;

  Layouts() {
    const Cols notes = Cols::range(76, 80);
    const Cols all = Cols::range(1, kCardColumns);
    const FormatList& bar = BarCard::format;
    const FormatList& vary = VaryCard::format;

    // VaryLength is left out here and from the read set below, so its columns fall into the bar
    // card's `unread`.
    std::vector<NumberField> barNumbers =
        numbersOf(bar, BarCard::columns, barName, {BarCard::VaryLength});
    // Fields are matched by their first column because the list has already dropped some fields,
    // so a position in it is no longer an index into the format.
    for (NumberField& f : barNumbers)
      for (std::size_t k : zeroFilledBarFields())
        if (records::cardColumns(bar, k).first == f.first) f.zeroFilled = true;
    // A bar card's columns 16-21 are read but mean nothing on it.
    set(CardKind::Bar,
        layout("a bar card", barNumbers, readBy(bar, BarCard::columns, {BarCard::VaryLength}),
               notes, kFreeForNotes));

    // The listing prints a recall card as a bar card: its columns 22-75 as
    // punched, its count zero-filled, the stored length in place of 7-11.
    std::vector<NumberField> recallNumbers = numbersOf(vary, VaryCard::recallColumns, varyName);
    for (NumberField& f : recallNumbers) f.zeroFilled = f.name == "the number of bars";
    // The bar type through the angle. Recall and vary cards do not read these columns, but the
    // listing prints them, so both pass them as shown to keep them out of `unread`.
    const Cols listedShape = Cols::range(records::cardColumns(bar, BarCard::Type).first,
                                         records::cardColumns(bar, BarCard::Angle).last);
    set(CardKind::Recall,
        layout("a recall card", recallNumbers, readBy(vary, VaryCard::recallColumns, {}),
               listedShape | notes,
               " (the listing shows 22-75 as punched; 76-80 are free for notes)"));
    // A vary bar card's columns 7-11 and 22-75 are printed as punched.
    set(CardKind::Vary, layout("a vary bar card", numbersOf(vary, VaryCard::columns, varyName),
                               readBy(vary, VaryCard::columns, {}),
                               Cols::range(columnsOf(bar, BarCard::GivenFeet).first(),
                                           columnsOf(bar, BarCard::GivenInches).last()) |
                                   listedShape | notes,
                               " (the listing shows 7-11 and 22-75)"));
    set(CardKind::Lump,
        layout("a lump weight card", numbersOf(LumpCard::format, LumpCard::columns, lumpName),
               readBy(LumpCard::format, LumpCard::columns, {}), notes, kFreeForNotes));
    set(CardKind::Identification,
        layout("an identification card",
               numbersOf(IdentCard::format, IdentCard::columns, identName),
               readBy(IdentCard::format, IdentCard::columns, {}), {}, ""));
    set(CardKind::Unit,
        layout("a unit card", numbersOf(UnitCard::format, UnitCard::columns, unitName),
               readBy(UnitCard::format, UnitCard::columns, {}), {}, ""));
    set(CardKind::Subtotal,
        layout("a subtotal card", {}, readBy(UnitCard::format, UnitCard::subtotalColumns, {}),
               notes, kFreeForNotes));
    set(CardKind::End,
        layout("an end card", {}, Cols::range(1, 1), notes, " only (76-80 are free for notes)"));
    // The listing prints a comment card's columns 2-80.
    set(CardKind::Comment, layout("a comment card", {}, all, {}, ""));
    set(CardKind::Skip, layout("a skip card", numbersOf(bar, BarCard::skipColumns, skipName),
                               readBy(bar, BarCard::skipColumns, {}), notes, kFreeForNotes));
    set(CardKind::Illegal, layout("a card", {}, all, {}, ""));
  }

  void set(CardKind kind, CardLayout l) { byKind[static_cast<std::size_t>(kind)] = std::move(l); }
};

}  // namespace

// The reference stays good for the rest of the program. The kind is used directly as an index, so
// it must be one of the enumerators set above.
const CardLayout& layoutOf(CardKind kind) {
  static const Layouts layouts;
  return layouts.byKind[static_cast<std::size_t>(kind)];
}

// The slots do not follow the enum values: D1 has value 0, yet the hooks come first here. Look an
// entry up by its `field` member, not by indexing with a BarField.
const std::array<BarFieldInfo, kBarFields>& barFields() {
  static const std::array<BarFieldInfo, kBarFields> fields = [] {
    // One entry may span several format fields: D1 runs from its feet to its denominator.
    auto of = [&](BarField field, std::size_t first, std::size_t last, std::string_view name) {
      const records::Columns c = records::cardColumns(BarCard::format, first, last);
      return BarFieldInfo{field, c.first, c.last, name, Cols::range(c.first, c.last)};
    };
    static constexpr std::string_view kDims[] = {"D1", "D2", "D3", "D4", "D5", "D6"};
    std::array<BarFieldInfo, kBarFields> a{};
    std::size_t n = 0;
    a[n++] = of(BarField::Hook1, BarCard::Hook1, BarCard::Hook1, "the hook style at the first end");
    a[n++] =
        of(BarField::Hook2, BarCard::Hook2, BarCard::Hook2, "the hook style at the second end");
    // Relies on D1 to D6 being the enum values 0 to 5, in the order of the groups and of kDims.
    for (std::size_t g = 0; g < BarCard::groups; ++g)
      a[n++] = of(static_cast<BarField>(g), BarCard::feet(g), BarCard::denominator(g), kDims[g]);
    a[n++] = of(BarField::D7, BarCard::Dim7Feet, BarCard::Dim7Inches, "D7");
    a[n++] = of(BarField::D8, BarCard::Dim8Feet, BarCard::Dim8Inches, "D8");
    a[n++] = of(BarField::N, BarCard::N, BarCard::N, "N");
    a[n++] = of(BarField::Angle, BarCard::Angle, BarCard::Angle, "the angle");
    return a;
  }();
  return fields;
}

const BarColumns& barColumns() {
  static const BarColumns columns = [] {
    const FormatList& f = BarCard::format;
    BarColumns b{};
    const records::Columns feet = records::cardColumns(f, BarCard::GivenFeet);
    const records::Columns inches = records::cardColumns(f, BarCard::GivenInches);
    const records::Columns type = records::cardColumns(f, BarCard::Type);
    b.given = Cols::range(feet.first, inches.last);
    b.givenFeetFirst = feet.first;
    b.givenFeetLast = feet.last;
    b.givenInchesFirst = inches.first;
    b.givenInchesLast = inches.last;
    b.typeFirst = type.first;
    b.typeLast = type.last;
    // Starts at the first hook, so the bar type's own columns are not part of the shape.
    b.shape = Cols::range(records::cardColumns(f, BarCard::Hook1).first,
                          records::cardColumns(f, BarCard::Angle).last);
    for (std::size_t g = 0; g < BarCard::groups; ++g)
      b.fraction[g] = records::cardColumns(f, BarCard::numerator(g)).first;
    // Slot 0 stays empty. Type 3 uses D1 and D2 only, so unusedBy[3] gathers the columns of the
    // hooks, D3 to D8, N and the angle. A type with no entry in the bar type table uses no field,
    // so all the shape fields count as unused by it.
    for (int type = 1; type < 60; ++type) {
      const std::uint16_t used = fieldsUsedBy(type);
      for (const BarFieldInfo& field : barFields())
        if ((used >> static_cast<int>(field.field) & 1) == 0)
          b.unusedBy[static_cast<std::size_t>(type)] =
              b.unusedBy[static_cast<std::size_t>(type)] | field.cols;
      // Bits 0 to 5 of `used` are D1 to D6, so a group's number is also its bit. Each group in use
      // adds two columns, the numerator's first and the one after it.
      for (std::size_t g = 0; g < BarCard::groups; ++g)
        if ((used >> g & 1) != 0)
          b.fractionsOf[static_cast<std::size_t>(type)] =
              b.fractionsOf[static_cast<std::size_t>(type)] |
              Cols::range(b.fraction[g], b.fraction[g] + 1);
    }
    return b;
  }();
  return columns;
}

namespace {

// Written out because std::isalpha cannot run at compile time, where kUsed is built.
constexpr bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The enum value is the bit's position, and barColumns shifts by the same value to test it.
// Sixteen bits set the limit on the number of fields.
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
    // Only a letter before it keeps a character from starting a word; a digit or sign does not.
    // That is why the N inside ANGLE is not taken for the field N.
    const bool wordStart = i == 0 || !isLetter(formula[i - 1]);
    // A blank stands in past the end, so an N that closes the formula still counts.
    const char next = i + 1 < formula.size() ? formula[i + 1] : ' ';
    if (!wordStart) continue;
    // D1 to D8 must be consecutive enum values from 0: "D3" gives '3' - '1' = 2, the value of D3.
    if (c == 'D' && next >= '1' && next <= '8') used |= bitOf(static_cast<BarField>(next - '1'));
    if (c == 'H' && next == '1') used |= bitOf(BarField::Hook1);
    if (c == 'H' && next == '2') used |= bitOf(BarField::Hook2);
    if (c == 'N' && !isLetter(next)) used |= bitOf(BarField::N);
    if (formula.substr(i, 5) == "ANGLE" || formula.substr(i, 6) == "COSANG")
      used |= bitOf(BarField::Angle);
  }
  return used;
}

// Adds the fields a type's checks look at, which its formula need not name. Only hooks, N and the
// angle are added; the Pos parts of a check contribute nothing. There is no default case, so a
// compiler can warn when a new check is not handled.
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

// Indexed by bar type, with 0 for a type that has no entry. A type of 60 or more in kBarTypes
// would index past the array, which stops the build since this is evaluated at compile time.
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
// Type 43 uses every field but the hooks and the angle. Editing a checked type's formula or checks
// so that its fields change stops the build here, and the expected set must then be changed with
// it.
static_assert(kUsed[43] == (bitOf(BarField::D1) | bitOf(BarField::D2) | bitOf(BarField::D3) |
                            bitOf(BarField::D4) | bitOf(BarField::D5) | bitOf(BarField::D6) |
                            bitOf(BarField::D7) | bitOf(BarField::D8) | bitOf(BarField::N)));
// Looser than the others: it pins down only that type 44 uses the angle and does not use D8.
static_assert((kUsed[44] & bitOf(BarField::Angle)) != 0 && (kUsed[44] & bitOf(BarField::D8)) == 0);
static_assert(kUsed[45] == (bitOf(BarField::D1) | bitOf(BarField::D2) | bitOf(BarField::D3) |
                            bitOf(BarField::N)));

}  // namespace

// Types outside 1 to 59 give 0, the same answer as a type without an entry, so a caller cannot
// tell the two apart. The size is cast to int so that a negative type is compared as negative.
std::uint16_t fieldsUsedBy(int type) {
  return type >= 1 && type < static_cast<int>(kUsed.size()) ? kUsed[static_cast<std::size_t>(type)]
                                                            : 0;
}

}  // namespace takeoff::check
