/*
 * Builds the column layout of each card kind and answers lookups in those layouts. A Builder takes
 * fields by their place in a card's format list, then sorts them and fills the gaps, so that a
 * finished layout accounts for columns 1 to 80. Layouts does this for the card kinds in turn and
 * files each result under the kind's enumeration value. The bar card needs one more step, in which
 * its dimensions are split into finer tokens. layoutOf makes the table on its first call and hands
 * out references into it, which fieldAt then searches by column.
 */
#include "model/card_fields.h"

#include <algorithm>

#include "bars/cards.h"

namespace takeoff::model {

namespace {

using bars::BarCard;
using bars::IdentCard;
using bars::LumpCard;
using bars::UnitCard;
using bars::VaryCard;
using records::FormatList;
using reports::CardKind;

constexpr int kCardColumns = 80;
constexpr std::string_view kNotRead = "(not read)";
constexpr std::string_view kListingOnly = "(listing only)";

// Fields may be added in any order, since done() sorts them, but they must not overlap: nothing
// checks for it. Names are kept as string views, so pass literals or other text that outlives the
// layout. done() moves the layout out, so a Builder serves for one card kind.
struct Builder {
  CardLayout out;

  // Fields first..last of the list as one field of the guide.
  Builder& field(const FormatList& f, std::size_t first, std::size_t last, std::string_view name,
                 TokenKind kind, bool number) {
    // first and last are positions in the format list, both included, not card columns.
    const records::Columns c = records::cardColumns(f, first, last);
    out.fields.push_back({name, c.first, c.last, kind, number});
    return *this;
  }
  Builder& field(const FormatList& f, std::size_t k, std::string_view name, TokenKind kind,
                 bool number) {
    return field(f, k, k, name, kind, number);
  }
  // Columns the pass does not read but the listing prints as punched.
  Builder& shown(int first, int last) {
    out.fields.push_back({kListingOnly, first, last, TokenKind::Text, false});
    return *this;
  }
  // Sorts the fields and fills every gap up to column 80 as not read.
  CardLayout done() {
    std::sort(out.fields.begin(), out.fields.end(),
              [](const FieldInfo& a, const FieldInfo& b) { return a.first < b.first; });
    // next is the first column not yet covered. If one field ends at column 15 and the following
    // one starts at 18, next is 16 and an unread field 16-17 goes in between. This works only on
    // fields already sorted by first column.
    std::vector<FieldInfo> all;
    int next = 1;
    for (const FieldInfo& f : out.fields) {
      if (f.first > next) all.push_back({kNotRead, next, f.first - 1, TokenKind::Unread, false});
      all.push_back(f);
      next = f.last + 1;
    }
    if (next <= kCardColumns)
      all.push_back({kNotRead, next, kCardColumns, TokenKind::Unread, false});
    out.fields = std::move(all);
    // Without tokens of its own a layout gets one per field, the unread stretches included.
    if (out.tokens.empty())
      for (const FieldInfo& f : out.fields) out.tokens.push_back({f.first, f.last, f.kind});
    // out is a member, so a plain return would copy it; the move avoids that.
    return std::move(out);
  }
};

// Makes the bar card's layout in two passes: first each dimension as a single field for naming,
// then the token list over again with the dimensions cut into their parts.
CardLayout barLayout() {
  const FormatList& f = BarCard::format;
  Builder b;
  b.field(f, BarCard::Code, "card code", TokenKind::CardCode, false)
      .field(f, BarCard::Size, "size", TokenKind::Size, true)
      .field(f, BarCard::Mark, "mark", TokenKind::Mark, false)
      .field(f, BarCard::GivenFeet, "given feet", TokenKind::Feet, true)
      .field(f, BarCard::GivenInches, "given inches", TokenKind::Inches, true)
      .field(f, BarCard::Count, "number of bars", TokenKind::Count, true)
      .field(f, BarCard::Type, "bar type", TokenKind::BarType, true)
      .field(f, BarCard::Hook1, "hook style, first end", TokenKind::Hook, true)
      .field(f, BarCard::Hook2, "hook style, second end", TokenKind::Hook, true);
  static constexpr std::string_view kDims[] = {"D1", "D2", "D3", "D4", "D5", "D6", "D7", "D8"};
  for (std::size_t g = 0; g < BarCard::groups; ++g)
    b.field(f, BarCard::feet(g), BarCard::denominator(g), kDims[g], TokenKind::Feet, true);
  // The seventh and eighth dimensions have feet and inches but no fraction, so they stand outside
  // the loop over the groups.
  b.field(f, BarCard::Dim7Feet, BarCard::Dim7Inches, kDims[6], TokenKind::Feet, true)
      .field(f, BarCard::Dim8Feet, BarCard::Dim8Inches, kDims[7], TokenKind::Feet, true)
      .field(f, BarCard::N, "N", TokenKind::Count, true)
      .field(f, BarCard::Angle, "angle", TokenKind::Angle, true);
  // A dimension is coloured by its parts: feet, inches, fraction.
  CardLayout l = b.done();
  // done() has already made one token per field; they are dropped here, or the dimensions would be
  // listed twice.
  l.tokens.clear();
  for (const FieldInfo& fi : l.fields) {
    // A dimension is known by its name alone: two characters, the first a 'D'. Another bar field
    // with such a name would be split as well.
    if (fi.name.size() != 2 || fi.name[0] != 'D') {
      l.tokens.push_back({fi.first, fi.last, fi.kind});
      continue;
    }
    // "D3" gives g = 2, the third fraction group; "D7" gives 6 and "D8" gives 7.
    const std::size_t g = static_cast<std::size_t>(fi.name[1] - '1');
    const bool fraction = g < BarCard::groups;
    const std::size_t feet = fraction ? BarCard::feet(g)
                             : g == 6 ? BarCard::Dim7Feet
                                      : BarCard::Dim8Feet;
    const records::Columns ft = records::cardColumns(f, feet);
    // Relies on the inches standing right after the feet in the format list, for the fraction
    // groups and for D7 and D8 alike.
    const records::Columns in = records::cardColumns(f, feet + 1);
    l.tokens.push_back({ft.first, ft.last, TokenKind::Feet});
    l.tokens.push_back({in.first, in.last, TokenKind::Inches});
    if (fraction) {
      const records::Columns fr =
          records::cardColumns(f, BarCard::numerator(g), BarCard::denominator(g));
      l.tokens.push_back({fr.first, fr.last, TokenKind::Fraction});
    }
  }
  return l;
}

// The array is indexed by CardKind, so a new kind needs both a larger array and a set() call;
// without the call its layout stays empty and fieldAt finds nothing in it.
struct Layouts {
  std::array<CardLayout, 11> byKind;

  Layouts() {
    const FormatList& bar = BarCard::format;
    const FormatList& vary = VaryCard::format;
    const FormatList& unit = UnitCard::format;
    // The bar card's columns from type to angle, shown as listing-only on recall and vary cards.
    const int shapeFirst = records::cardColumns(bar, BarCard::Type).first;
    const int shapeLast = records::cardColumns(bar, BarCard::Angle).last;

    set(CardKind::Bar, barLayout());
    {
      Builder b;
      b.field(vary, VaryCard::Code, "card code", TokenKind::CardCode, false)
          .field(vary, VaryCard::Size, "size", TokenKind::Size, true)
          .field(vary, VaryCard::Mark, "mark", TokenKind::Mark, false)
          .field(vary, VaryCard::Count, "number of bars", TokenKind::Count, true)
          .shown(shapeFirst, shapeLast);
      // Recall cards are laid out from the vary card's list as far as the count. The assertion
      // stops the build if their width changes, so that this block is looked at again.
      static_assert(VaryCard::recallColumns == 15);
      set(CardKind::Recall, b.done());
    }
    {
      const records::Columns given =
          records::cardColumns(bar, BarCard::GivenFeet, BarCard::GivenInches);
      Builder b;
      b.field(vary, VaryCard::Code, "card code", TokenKind::CardCode, false)
          .field(vary, VaryCard::Size, "size", TokenKind::Size, true)
          .field(vary, VaryCard::Mark, "mark", TokenKind::Mark, false)
          .shown(given.first, given.last)
          .field(vary, VaryCard::Count, "number of bars", TokenKind::Count, true)
          .field(vary, VaryCard::Length, "length in feet", TokenKind::Feet, true)
          .shown(shapeFirst, shapeLast);
      set(CardKind::Vary, b.done());
    }
    {
      const FormatList& f = LumpCard::format;
      Builder b;
      b.field(f, LumpCard::Code, "card code", TokenKind::CardCode, false)
          .field(f, LumpCard::Count, "number of lumps", TokenKind::Count, true)
          .field(f, LumpCard::Weight, "weight of one lump", TokenKind::Number, true);
      set(CardKind::Lump, b.done());
    }
    {
      const FormatList& f = IdentCard::format;
      Builder b;
      b.field(f, IdentCard::Code, "card code", TokenKind::CardCode, false)
          .field(f, IdentCard::DeckId, "deck identifier", TokenKind::Text, false)
          .field(f, IdentCard::ProbNo, "problem number", TokenKind::Text, false)
          .field(f, IdentCard::DefCost, "default cost per pound", TokenKind::Number, true)
          .field(f, IdentCard::Title, IdentCard::End - 1, "title", TokenKind::Text, false);
      set(CardKind::Identification, b.done());
    }
    {
      Builder b;
      b.field(unit, UnitCard::Code, "card code", TokenKind::CardCode, false)
          .field(unit, UnitCard::Name, UnitCard::Count - 1, "unit name", TokenKind::Text, false)
          .field(unit, UnitCard::Count, "number of units", TokenKind::Count, true)
          .field(unit, UnitCard::Cost, "cost per pound", TokenKind::Number, true)
          .field(unit, UnitCard::Remark, UnitCard::RemarkLast, "remark", TokenKind::Text, false);
      set(CardKind::Unit, b.done());
    }
    {
      static_assert(UnitCard::subtotalColumns == 17);
      Builder b;
      b.field(unit, UnitCard::Code, "card code", TokenKind::CardCode, false)
          .field(unit, UnitCard::Name, UnitCard::Count - 1, "subtotal label", TokenKind::Text,
                 false);
      set(CardKind::Subtotal, b.done());
    }
    {
      Builder b;
      b.field(bar, BarCard::Code, "card code", TokenKind::CardCode, false);
      set(CardKind::End, b.done());
      Builder k;
      k.field(bar, BarCard::Code, "card code", TokenKind::CardCode, false)
          .field(bar, BarCard::Size, "number of blank lines", TokenKind::Count, true);
      // A skip card's number sits in the bar card's size columns, hence the bar list here.
      static_assert(BarCard::skipColumns == 3);
      set(CardKind::Skip, k.done());
      Builder i;
      i.field(bar, BarCard::Code, "card code", TokenKind::CardCode, false);
      set(CardKind::Illegal, i.done());
    }
    {
      // The listing prints a comment card's columns 2-80 as a line.
      Builder b;
      b.field(bar, BarCard::Code, "card code", TokenKind::CardCode, false);
      // Added directly, not through shown(), so that the field carries its own name instead of the
      // listing-only one.
      b.out.fields.push_back({"comment", 2, kCardColumns, TokenKind::Text, false});
      set(CardKind::Comment, b.done());
    }
  }

  void set(CardKind kind, CardLayout l) { byKind[static_cast<std::size_t>(kind)] = std::move(l); }
};

}  // namespace

// Indexed by TokenKind: a kind inserted in the enumeration needs its name at the same place here,
// or later names shift.
const std::array<std::string_view, kTokenKinds> kTokenKindNames = {
    "cardCode", "size", "mark",  "count",  "barType", "feet",  "inches",
    "fraction", "hook", "angle", "number", "text",    "unread"};

const CardLayout& layoutOf(CardKind kind) {
  // The static is initialized once, even with several threads calling, and lives until the program
  // ends, so callers may keep the reference.
  static const Layouts layouts;
  return layouts.byKind[static_cast<std::size_t>(kind)];
}

const FieldInfo* fieldAt(const CardLayout& layout, int column) {
  // Both ends count as inside. As a finished layout has no gaps, null means a column outside 1 to
  // 80. The pointer is good as long as the layout is.
  for (const FieldInfo& f : layout.fields)
    if (column >= f.first && column <= f.last) return &f;
  return nullptr;
}

}  // namespace takeoff::model
