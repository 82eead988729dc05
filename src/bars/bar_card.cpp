#include "bars/bar_card.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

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

// 0x80 under each column a bar card must hold in digits or blanks: those
// of its I and F fields (the code and the bar mark may hold anything).
constexpr std::array<unsigned char, 80> kNumericColumns = [] {
  std::array<unsigned char, 80> m{};
  for (std::size_t k = 0; k < BarCard::End; ++k) {
    const records::Field& f = BarCard::format.field(k);
    if (f.op == records::Op::A) continue;
    for (std::size_t c = f.inColumn; c < std::size_t{f.inColumn} + f.w; ++c) m[c] = 0x80;
  }
  return m;
}();

// The field of the bar card's list each card column belongs to; the columns
// past the list's, to a bit past its fields.
constexpr std::array<std::uint8_t, 80> kFieldOfColumn = [] {
  std::array<std::uint8_t, 80> of{};
  of.fill(BarCard::End);
  for (std::size_t k = 0; k < BarCard::End; ++k) {
    const records::Field& f = BarCard::format.field(k);
    for (std::size_t c = f.inColumn; c < std::size_t{f.inColumn} + f.w; ++c)
      of[c] = static_cast<std::uint8_t>(k);
  }
  return of;
}();
constexpr BarBlanks kEveryField = (BarBlanks{1} << BarCard::End) - 1;

}  // namespace

BarBlanks blankFields(std::string_view card) {
  BarBlanks punched = 0;
  if (card.size() < kFieldOfColumn.size() || std::endian::native != std::endian::little) {
    for (std::size_t c = 0; c < card.size(); ++c)
      if (card[c] != ' ') punched |= BarBlanks{1} << kFieldOfColumn[c];
    return kEveryField & ~punched;
  }
  // Eight columns at a time, column k + i in byte i: only the punched ones
  // are looked up, and a bar card leaves most of its columns blank.
  constexpr std::uint64_t k01 = 0x0101010101010101ULL;
  for (std::size_t k = 0; k < kFieldOfColumn.size(); k += 8) {
    std::uint64_t x;
    std::memcpy(&x, card.data() + k, 8);
    const std::uint64_t z = x ^ (k01 * ' ');  // a blank becomes 0
    std::uint64_t notBlank = (((z & (k01 * 0x7F)) + k01 * 0x7F) | z) & (k01 * 0x80);
    for (; notBlank != 0; notBlank &= notBlank - 1) {
      const std::size_t c = k + static_cast<std::size_t>(std::countr_zero(notBlank) / 8);
      punched |= BarBlanks{1} << kFieldOfColumn[c];
    }
  }
  return kEveryField & ~punched;
}

int firstNonNumericColumn(const std::array<char, 80>& card) {
  // Eight columns at a time, as bytes of a word: a byte is bad when it is
  // neither a digit nor a blank. Only a card with a bad column is searched
  // column by column for the first.
  constexpr std::uint64_t k01 = 0x0101010101010101ULL;
  std::uint64_t bad = 0;
  for (std::size_t k = 0; k < card.size(); k += 8) {
    std::uint64_t x, mask;
    std::memcpy(&x, card.data() + k, 8);
    std::memcpy(&mask, kNumericColumns.data() + k, 8);
    const std::uint64_t y = x ^ (k01 * 0x30);  // digits become 0-9, a blank 0x10
    const std::uint64_t notDigit = ((y & (k01 * 0x7F)) + k01 * 0x76) | y;
    const std::uint64_t z = y ^ (k01 * 0x10);  // a blank becomes 0
    const std::uint64_t notBlank = ((z & (k01 * 0x7F)) + k01 * 0x7F) | z;
    bad |= notDigit & notBlank & mask;
  }
  if (bad == 0) return 0;
  for (std::size_t c = 0; c < card.size(); ++c) {
    const char ch = card[c];
    if (kNumericColumns[c] != 0 && ch != ' ' && !(ch >= '0' && ch <= '9'))
      return static_cast<int>(c) + 1;
  }
  return 0;
}

void decodeBarCard(std::string_view card, BarRecord& bar) {
  // The card code stays in the card image; a varying bar's length shares
  // columns 16-21 and means nothing on a bar card.
  char code = ' ';
  float varyLength = 0;
  BarRecord& b = bar;
  records::decode<Card::format, Card::columns>(
      card, code, b.ISIZE, b.MARK, b.GIVFT, b.GIVIN, b.NUMBAR, varyLength, b.ITYPE, b.IHK1, b.IHK2,
      b.DIMFT[0], b.DIMIN[0], b.DIMNUM[0], b.DIMDEN[0], b.DIMFT[1], b.DIMIN[1], b.DIMNUM[1],
      b.DIMDEN[1], b.DIMFT[2], b.DIMIN[2], b.DIMNUM[2], b.DIMDEN[2], b.DIMFT[3], b.DIMIN[3],
      b.DIMNUM[3], b.DIMDEN[3], b.DIMFT[4], b.DIMIN[4], b.DIMNUM[4], b.DIMDEN[4], b.DIMFT[5],
      b.DIMIN[5], b.DIMNUM[5], b.DIMDEN[5], b.DIM7FT, b.DIM7IN, b.DIM8FT, b.DIM8IN, b.N, b.ANGLE);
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
