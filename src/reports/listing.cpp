#include "reports/listing.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "bars/cards.h"
#include "records/ends/run_end.h"
#include "records/text/field_reader.h"
#include "records/text/format_list.h"
#include "records/text/record_writer.h"

namespace takeoff::reports {

namespace {

using bars::BarCard;
using bars::UnitCard;
using records::FormatList;
using records::Joined;
using records::Word;
using records::write;

// Records of the listing beside those of listing.h.
constexpr FormatList kEmptyRecord{"(A1)"};

constexpr std::size_t kCardColumns = 80;
constexpr std::size_t kIdColumns = 4;  // what a skipped card is read for

// Page counts: a page holds 60 counted records, 59 before a unit name line;
// a problem that ends within 33 of them gets the trailer.
constexpr std::int32_t kPageLines = 60;
constexpr std::int32_t kPageLinesBeforeUnit = 59;
constexpr std::int32_t kTrailerLines = 33;

constexpr Word kBlank = {' ', ' ', ' ', ' '};
constexpr Word kDash = {'-', ' ', ' ', ' '};
constexpr Word kSlash = {'/', ' ', ' ', ' '};
constexpr Word kVaryA = {'A', ' ', ' ', ' '};
constexpr Word kVaryV = {' ', 'V', ' ', ' '};  // feet punched "VA"

// The page's library (emscripten's) has no std::bit_cast; the compilers'
// builtin, which it is made of, does the same.
template <class To, class From>
constexpr To bitCast(const From& from) {
#if defined(__cpp_lib_bit_cast)
  return std::bit_cast<To>(from);
#else
  return __builtin_bit_cast(To, from);
#endif
}

// A holder is looked at as one machine word: a test of it is one
// comparison, not one per character.
constexpr std::uint32_t bits(const Word& w) { return bitCast<std::uint32_t>(w); }
// The characters of a holder of the first n kept, the others cleared.
constexpr std::uint32_t firstChars(std::size_t n) {
  Word keep{};
  for (std::size_t c = 0; c < n && c < keep.size(); ++c) keep[c] = '\xff';
  return bits(keep);
}
// By the number kept, 0 to 4: a table, so that a width known after
// unrolling still folds to a constant.
constexpr std::array<std::uint32_t, 5> kFirstChars = {firstChars(0), firstChars(1), firstChars(2),
                                                      firstChars(3), firstChars(4)};
constexpr std::uint32_t kBlankBits = bits(kBlank);
constexpr std::uint32_t kVA = bits({'V', 'A', '\0', '\0'});

constexpr bool isBlank(const Word& w) { return bits(w) == kBlankBits; }

// "1 " lists as "10": a two-column field punched left-justified.
void zeroFill(Word& w) {
  if (w[1] == ' ' && w[0] != ' ') w[1] = '0';
}

// A count punched left-justified: every blank after its first digit is a 0.
void zeroFillCount(Word& w) {
  for (std::size_t k = 1; k < w.size(); ++k)
    if (w[k] == ' ' && w[k - 1] != ' ') w[k] = '0';
}

constexpr bool isVA(const Word& w) { return (bits(w) & kFirstChars[2]) == kVA; }

Word dashOf(const Word& feet) { return isBlank(feet) ? kBlank : kDash; }
Word slashOf(const Word& numerator) { return isBlank(numerator) ? kBlank : kSlash; }

// The bar, recall and vary cards are listed from the bar card's fields as
// punched, each a holder of its columns; every one the listing shows (not a
// varying bar's length in columns 16-21) fits a holder.
constexpr bool fitsHolders() {
  for (std::size_t k = 0; k < BarCard::End; ++k)
    if (k != BarCard::VaryLength && BarCard::format.field(k).w > 4) return false;
  return true;
}
static_assert(fitsHolders() && BarCard::columns + 4 <= kCardColumns);

// The unit line's name and remark are runs of the card's columns, each word
// as wide on the card as in the record (the record side is checked where
// they are written); a comment's columns 2-80 are the comment line whole.
constexpr records::Columns kNameColumns =
    records::cardColumns(UnitCard::format, UnitCard::Name, UnitCard::Name + 3);
constexpr records::Columns kRemarkColumns =
    records::cardColumns(UnitCard::format, UnitCard::Remark, UnitCard::RemarkLast);
static_assert(records::textRun(UnitCard::format, UnitCard::Name, 4, 16, records::RunSide::Card) &&
              records::textRun(UnitCard::format, UnitCard::Remark, 15, 57, records::RunSide::Card));
std::string_view columnsOf(std::string_view card, records::Columns c) {
  return card.substr(c.first - 1u, std::size_t{c.last} - c.first + 1u);
}

class SecondPass {
 public:
  SecondPass(records::LineReader& deck, records::OutputChannel& table, const ListingBook& book,
             ListingPages* pages)
      : deck_(deck), table_(table), book_(book), marks_(book.marks), pages_(pages) {}
  SecondPass(const SecondPass&) = delete;
  SecondPass& operator=(const SecondPass&) = delete;

  void run() {
    NBARS = 0;
    NPROB = 0;
    NLIST = 0;
    if (!deck_.read(card_.data(), kIdColumns)) return cutShort();
    // The deck's first card must be the card the first pass took as problem 1.
    if (!atNextProblem()) return;
    for (;;) {
      if (!problem()) return;
      if (!skipToNextProblem()) return cutShort();
    }
  }

 private:
  // The card just read is the identification card the first pass accepted
  // as the next problem. Counting every "*B06" card instead would fall out of
  // step with the marks and the bar store wherever the first pass rejected one.
  bool atNextProblem() const {
    return NPROB < marks_.NPROB &&
           deck_.linesRead() == marks_.CARDLINE[static_cast<std::size_t>(NPROB) + 1];
  }

  // The end of the deck between problems: the deck is done if every
  // problem the first pass accepted was met again; if not, the deck was cut
  // short since the first pass read it, and the listing would silently lack
  // problems: the end-of-file failure.
  void cutShort() const {
    if (NPROB < marks_.NPROB)
      throw records::RunEnd::failure(records::Failure::EndOfFile, deck_.unit(), deck_.name());
  }

  // Skips cards up to the next accepted problem's card; false at the end of
  // the deck.
  bool skipToNextProblem() {
    while (deck_.read(card_.data(), kIdColumns))
      if (atNextProblem()) return true;
    return false;
  }

  // At a problem's identification card: skips a marked problem, lists an
  // unmarked one. False when a card outside the table ended the pass.
  bool problem() {
    LINES = 0;
    ++NPROB;
    const auto p = static_cast<std::size_t>(NPROB);
    NBARS = marks_.STARTBARS[p];
    if (marks_.PRBERR[p] == 1) return true;  // the next problem sets NBARS from its own count
    ++NLIST;
    if (NLIST > 1) emptyRecord();
    pageStarts();
    for (;;) {
      deck_.readOrFail(card_.data(), kCardColumns);
      const CardKind kind = kindOfCode(card_[0]);
      if (makesBarEntry(kind)) {
        barLine();
        continue;
      }
      switch (kind) {
        case CardKind::Vary:
          varyLine();
          break;
        case CardKind::Unit:
          unitLine();
          break;
        case CardKind::Comment:
          commentLine();
          break;
        case CardKind::Skip:
          skipRecords();
          break;
        case CardKind::Lump:
        case CardKind::Subtotal:
          break;
        case CardKind::End:
          if (LINES <= kTrailerLines) {
            write<kListingTrailer>(table_);
            ++written_;
            emptyRecord();
          }
          return true;
        default:
          return false;
      }
    }
  }

  std::string_view card() const { return {card_.data(), card_.size()}; }

  // Field k of the bar card as a holder: its card columns, then blanks.
  // The loops over fields are unrolled so that every column is a constant.
  [[gnu::always_inline]] Word bar(std::size_t k) const {
    const records::Field& f = BarCard::format.field(k);
    // Four columns at once: the fields end by column 75, so all four are
    // on the card; those past the field become blanks.
    std::uint32_t columns = 0;
    std::memcpy(&columns, card_.data() + f.inColumn, sizeof columns);
    const std::uint32_t keep = kFirstChars[f.w];
    return bitCast<Word>((columns & keep) | (kBlankBits & ~keep));
  }

  void pageCount(std::int32_t limit) {
    if (LINES >= limit) {
      LINES = 0;
      pageStarts();
    }
  }

  // The next record begins a page.
  void pageStarts() {
    if (pages_ != nullptr) pages_->push_back({written_, NPROB});
  }

  // A line of the page count written.
  void counted() {
    ++LINES;
    ++written_;
  }

  // A feet or inches text after its zero fill.
  Word filled(std::size_t k) const {
    Word w = bar(k);
    zeroFill(w);
    return w;
  }

  // The feet and inches of dimensions 1 to 8, each field read once.
  struct Dimensions {
    std::array<Word, 8> feet, inches;
  };
  template <bool fill>
  [[gnu::always_inline]] Dimensions dimensions() const {
    Dimensions d;
#pragma GCC unroll 8
    for (std::size_t g = 0; g < 8; ++g) {
      const std::size_t ft =
          g < BarCard::groups ? BarCard::feet(g) : BarCard::Dim7Feet + 2 * (g - 6);
      d.feet[g] = fill ? filled(ft) : bar(ft);
      d.inches[g] = fill ? filled(ft + 1) : bar(ft + 1);
    }
    return d;
  }

  // Text i of a bar line after the stored length: the count, the type, the
  // hooks, the six groups, dimensions 7 and 8, N and the angle.
  Word barText(const Dimensions& d, std::size_t i) const {
    if (i == 0) {
      Word count = bar(BarCard::Count);
      zeroFillCount(count);
      return count;
    }
    if (i < 4) return bar(i == 1 ? BarCard::Type : i == 2 ? BarCard::Hook1 : BarCard::Hook2);
    if (i < 4 + 6 * BarCard::groups) {
      const std::size_t g = (i - 4) / 6;
      switch ((i - 4) % 6) {
        case 0:
          return d.feet[g];
        case 1:
          return dashOf(d.feet[g]);
        case 2:
          return d.inches[g];
        case 3:
          return bar(BarCard::numerator(g));
        case 4:
          return slashOf(bar(BarCard::numerator(g)));
        default:
          return bar(BarCard::denominator(g));
      }
    }
    if (i < 4 + 6 * BarCard::groups + 6) {
      const std::size_t g = 6 + (i - 4 - 6 * BarCard::groups) / 3;
      switch ((i - 4 - 6 * BarCard::groups) % 3) {
        case 0:
          return d.feet[g];
        case 1:
          return dashOf(d.feet[g]);
        default:
          return d.inches[g];
      }
    }
    return bar(i == 46 ? BarCard::N : BarCard::Angle);
  }

  void barLine() {
    ++NBARS;
    pageCount(kPageLines);
    const Dimensions d = dimensions<true>();
    write<kBarLine>(table_, records::each<2>([this](std::size_t i) {
                      return bar(i == 0 ? BarCard::Size : BarCard::Mark);
                    }),
                    storedFeet(), storedInches(),
                    records::each<48>([this, &d](std::size_t i) { return barText(d, i); }));
    counted();
  }

  // Entry NBARS of the bar store. The first pass made one for every bar and
  // recall card of an unmarked problem, so in step it is always there.
  std::int32_t storedFeet() const { return inStore() ? book_.BARFT[entry()] : 0; }
  std::int32_t storedInches() const { return inStore() ? book_.BARIN[entry()] : 0; }
  bool inStore() const { return NBARS >= 1 && NBARS <= book_.NBARS; }
  std::size_t entry() const { return static_cast<std::size_t>(NBARS); }

  // Text i of a vary line: the card's first eight fields as punched, then
  // the groups (feet punched "VA" print as " VA" ahead of the inches and the
  // fraction's two digits), dimensions 7 and 8, N and the angle. A vary bar
  // has no bar store entry: columns 7-11 stand where the length would, and
  // nothing is zero-filled.
  Word varyText(const Dimensions& d, std::size_t i) const {
    if (i < 8) return bar(BarCard::Size + i + (i >= BarCard::VaryLength - 1 ? 1 : 0));
    if (i < 8 + 7 * BarCard::groups) {
      const std::size_t g = (i - 8) / 7;
      const bool va = isVA(d.feet[g]);
      switch ((i - 8) % 7) {
        case 0:
          return va ? kVaryV : d.feet[g];
        case 1:
          return va ? kVaryA : dashOf(d.feet[g]);
        case 2:
          return d.inches[g];
        case 3:
          return va ? bar(BarCard::numerator(g)) : kBlank;
        case 4:
          return va ? bar(BarCard::denominator(g)) : bar(BarCard::numerator(g));
        case 5:
          return va ? kBlank : slashOf(bar(BarCard::numerator(g)));
        default:
          return va ? kBlank : bar(BarCard::denominator(g));
      }
    }
    if (i < 8 + 7 * BarCard::groups + 6) {
      const std::size_t g = 6 + (i - 8 - 7 * BarCard::groups) / 3;
      const bool va = isVA(d.feet[g]);
      switch ((i - 8 - 7 * BarCard::groups) % 3) {
        case 0:
          return va ? kVaryV : d.feet[g];
        case 1:
          return va ? kVaryA : dashOf(d.feet[g]);
        default:
          return d.inches[g];
      }
    }
    return bar(i == 56 ? BarCard::N : BarCard::Angle);
  }

  void varyLine() {
    pageCount(kPageLines);
    const Dimensions d = dimensions<false>();
    write<kVaryLine>(table_,
                     records::each<58>([this, &d](std::size_t i) { return varyText(d, i); }));
    counted();
  }

  // The name in four words, the number of units, the remark in fifteen:
  // each a run of card columns read as words of their own width.
  void unitLine() {
    const records::Columns units = records::cardColumns(UnitCard::format, UnitCard::Count);
    pageCount(kPageLinesBeforeUnit);
    write<kListingUnitLine>(table_, Joined<4>(columnsOf(card(), kNameColumns)),
                            columnsOf(card(), units),
                            Joined<15>(columnsOf(card(), kRemarkColumns)));
    counted();
  }

  // Columns 2-80 in words: 19 of four and the last three columns.
  void commentLine() {
    pageCount(kPageLines);
    write<kCommentLine>(table_, Joined<20>(card().substr(1)));
    counted();
  }

  void skipRecords() {
    char code = ' ';
    std::int32_t NSKIP = 0;
    try {
      records::decode<BarCard::format, BarCard::skipColumns>(card(), code, NSKIP);
    } catch (const records::ConversionError&) {
      throw records::RunEnd::failure(records::Failure::InputConversion, deck_.unit(), deck_.name());
    }
    if (NSKIP == 0) NSKIP = 1;
    for (std::int32_t k = 0; k < NSKIP; ++k) {
      pageCount(kPageLines);
      emptyRecord();
      ++LINES;
    }
  }

  void emptyRecord() {
    write<kEmptyRecord>(table_);
    ++written_;
  }

  records::LineReader& deck_;
  records::OutputChannel& table_;
  const ListingBook& book_;
  const ProblemMarks& marks_;
  ListingPages* pages_;
  std::int64_t written_ = 0;  // records written to the listing

  std::array<char, kCardColumns> card_{};

  std::int32_t NPROB = 0;  // problems met so far, as the first pass numbered them
  std::int32_t NBARS = 0;  // bar store entries walked so far
  std::int32_t NLIST = 0;  // problems listed so far
  std::int32_t LINES = 0;  // counted records on the current page of the problem
};

}  // namespace

ListingBook::ListingBook() {
  // A run's bar store holds up to 2000 entries. A small deck's fit in the
  // first tables made, which share the pages of the run's other small
  // ones; a large run's double a few times.
  BARFT.reserve(64);
  BARIN.reserve(64);
}

void ListingBook::accept(std::int64_t line) {
  ++marks.NPROB;
  marks.PRBERR.push_back(0);
  marks.CARDLINE.push_back(line);
  marks.STARTBARS.push_back(NBARS);
}

void ListingBook::mark() { marks.PRBERR[static_cast<std::size_t>(marks.NPROB)] = 1; }

bool ListingBook::anyClean() const {
  for (std::int32_t p = 1; p <= marks.NPROB; ++p)
    if (marks.PRBERR[static_cast<std::size_t>(p)] == 0) return true;
  return false;
}

void secondPass(records::LineReader& deck, records::OutputChannel& table, const ListingBook& book,
                ListingPages* pages) {
  SecondPass pass(deck, table, book, pages);
  pass.run();
}

}  // namespace takeoff::reports
