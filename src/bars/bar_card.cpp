#include "bars/bar_card.h"

#include <array>
#include <cstdint>

#include "bars/bar_types.h"
#include "bars/chkdim.h"
#include "records/text/field_reader.h"

namespace takeoff::bars {
namespace {

using Card = BarCard;

constexpr records::Columns field(std::size_t k) { return records::cardColumns(Card::format, k); }

// The first inches field over 11, in card order, refuses the card: its field,
// or none.
std::size_t inchesOverEleven(const BarRecord& b) {
  for (std::size_t g = 0; g < Card::groups; ++g)
    if (b.DIMIN[g] > 11.0f) return Card::inches(g);
  if (b.DIM7IN > 11.0f) return Card::Dim7Inches;
  if (b.DIM8IN > 11.0f) return Card::Dim8Inches;
  return Card::End;
}

}  // namespace

void decodeBarCard(std::string_view card, BarRecord& bar) {
  using records::Target;
  // The card code stays in the card image; a varying bar's length shares
  // columns 16-21 and means nothing on a bar card.
  char code = ' ';
  float varyLength = 0;
  std::array<Target, 40> targets;
  std::size_t n = 0;
  targets[n++] = Target::cell(code);
  targets[n++] = Target::of(bar.ISIZE);
  targets[n++] = Target::text(bar.MARK);
  targets[n++] = Target::of(bar.GIVFT);
  targets[n++] = Target::of(bar.GIVIN);
  targets[n++] = Target::of(bar.NUMBAR);
  targets[n++] = Target::of(varyLength);
  targets[n++] = Target::of(bar.ITYPE);
  targets[n++] = Target::of(bar.IHK1);
  targets[n++] = Target::of(bar.IHK2);
  for (std::size_t i = 0; i < 6; ++i) {
    targets[n++] = Target::of(bar.DIMFT[i]);
    targets[n++] = Target::of(bar.DIMIN[i]);
    targets[n++] = Target::of(bar.DIMNUM[i]);
    targets[n++] = Target::of(bar.DIMDEN[i]);
  }
  targets[n++] = Target::of(bar.DIM7FT);
  targets[n++] = Target::of(bar.DIM7IN);
  targets[n++] = Target::of(bar.DIM8FT);
  targets[n++] = Target::of(bar.DIM8IN);
  targets[n++] = Target::of(bar.N);
  targets[n++] = Target::of(bar.ANGLE);
  records::decode(Card::format, card, Card::columns, targets.data(), n);
}

BarVerdict measureBarCard(std::string_view card, BarRecord& bar) {
  decodeBarCard(card, bar);
  if (const std::size_t k = inchesOverEleven(bar); k != Card::End)
    return {BarFault::InchesOverEleven, field(k)};
  if (!checkSize(bar)) return {BarFault::Size, field(Card::Size)};

  // A given length is taken as punched: inches of 12 or more are not carried
  // into the feet, and nothing else on the card is looked at.
  if (double{bar.GIVFT} + bar.GIVIN > 0) {
    bar.BARLEN = static_cast<float>(12.0 * bar.GIVFT + bar.GIVIN);
    bar.LENFT = static_cast<std::int32_t>(bar.GIVFT);
    bar.LENIN = static_cast<std::int32_t>(bar.GIVIN);
    return {};
  }

  bar.DIM7 = static_cast<float>(12.0 * bar.DIM7FT + bar.DIM7IN);
  bar.DIM8 = static_cast<float>(12.0 * bar.DIM8FT + bar.DIM8IN);
  // A fraction is two digits, numerator first; either both or neither is
  // zero. The numerator may exceed the denominator ("91" is 9 inches).
  for (std::size_t i = 0; i < 6; ++i) {
    const float num = bar.DIMNUM[i];
    const float den = bar.DIMDEN[i];
    if ((den == 0.0f) != (num == 0.0f))
      return {BarFault::Fraction,
              records::cardColumns(Card::format, Card::numerator(i), Card::denominator(i))};
    const float FRAC = den != 0.0f ? static_cast<float>(double{num} / den) : 0.0f;
    bar.DIM[i] = static_cast<float>(12.0 * bar.DIMFT[i] + bar.DIMIN[i] + FRAC);
  }
  return measureBarType(bar);
}

}  // namespace takeoff::bars
