#include "reports/listing.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "bars/cards.h"
#include "records/ends/run_end.h"
#include "records/text/field_reader.h"
#include "records/text/format_list.h"
#include "records/text/record_writer.h"

namespace takeoff::reports {

namespace {

using records::FormatList;
using records::PlacedRecord;
using records::Target;

// Records of the listing.
constexpr FormatList kBarLine{
    "(21X, A2, A3, 1X, I3, '-', I2, 1X, A4, 2X, A2, 2X, 2(A1, 1X), "
    "6(A2, A1, A2, 1X, 3A1, 1X), 2(A2, A1, A2, 1X), A3, 1X, A3)"};
constexpr FormatList kVaryLine{
    "(21X, A2, A3, 1X, A3, A2, 2X, A4, 2X, A2, 2X, 2(A1, 1X), "
    "6(A2, A1, A2, 4A1, 1X), 2(A2, A1, A2, 1X), A3, 1X, A3)"};
constexpr FormatList kUnitLine{"(4A4, 1X, A2, 29X, 14A4, A1)"};
constexpr FormatList kCommentLine{"(19A4, A3)"};
constexpr FormatList kEmptyRecord{"(A1)"};
constexpr FormatList kTrailer{"(' E', 63X, 'J', 63X, 'S')"};

// Card decodes: bar, recall and vary cards as text; unit cards as text; the
// skip card's count through the bar card's own list.
constexpr FormatList kBarText{"(A1, A2, 2A3, A2, A4, 6X, A2, 2A1, 6(2A2, 2A1), 4A2, 2A3)"};
constexpr FormatList kUnitText{"(A1, 4A4, A2, 4X, 14A4, A1)"};
constexpr std::size_t kBarTextColumns = 75;
constexpr std::size_t kUnitTextColumns = 80;

constexpr std::size_t kCardColumns = 80;
constexpr std::size_t kIdColumns = 4;  // what a skipped card is read for

// Page counts: a page holds 60 counted records, 59 before a unit name line;
// a problem that ends within 33 of them gets the trailer.
constexpr std::int32_t kPageLines = 60;
constexpr std::int32_t kPageLinesBeforeUnit = 59;
constexpr std::int32_t kTrailerLines = 33;

constexpr std::string_view kBlank = " ";
constexpr std::string_view kDash = "-";
constexpr std::string_view kSlash = "/";
constexpr std::string_view kVaryA = "A";

// A text holder: a card field of up to four columns, left-justified and
// padded with blanks.
using Word = std::array<char, 4>;

std::string_view text(const Word& w) { return {w.data(), w.size()}; }

bool isBlank(const Word& w) {
  for (char c : w)
    if (c != ' ') return false;
  return true;
}

// "1 " lists as "10": a two-column field punched left-justified.
void zeroFill(Word& w) {
  if (w[1] == ' ' && w[0] != ' ') w[1] = '0';
}

// A count punched left-justified: every blank after its first digit is a 0.
void zeroFillCount(Word& w) {
  for (std::size_t k = 1; k < w.size(); ++k)
    if (w[k] == ' ' && w[k - 1] != ' ') w[k] = '0';
}

bool isVA(const Word& w) { return w[0] == 'V' && w[1] == 'A'; }

std::string_view dashOf(const Word& feet) { return isBlank(feet) ? kBlank : kDash; }
std::string_view slashOf(const Word& numerator) { return isBlank(numerator) ? kBlank : kSlash; }

// The text fields of a bar, recall or vary bar card, by their place in
// kBarText. Each lists exactly as punched, so it is taken straight from its
// card columns rather than decoded into a holder first.
constexpr std::size_t kGroups = 6;
enum BarField : std::size_t {
  kCode,
  kSize,
  kMark,
  kLengthFt,
  kLengthIn,
  kCount,
  kType,
  kHook1,
  kHook2,
  kGroup0
};
constexpr std::size_t feetField(std::size_t g) { return kGroup0 + 4 * g; }
constexpr std::size_t inchesField(std::size_t g) { return kGroup0 + 4 * g + 1; }
constexpr std::size_t numeratorField(std::size_t g) { return kGroup0 + 4 * g + 2; }
constexpr std::size_t denominatorField(std::size_t g) { return kGroup0 + 4 * g + 3; }
constexpr std::size_t feet78Field(std::size_t d) { return kGroup0 + 4 * kGroups + 2 * d; }
constexpr std::size_t inches78Field(std::size_t d) { return kGroup0 + 4 * kGroups + 2 * d + 1; }
constexpr std::size_t kNField = kGroup0 + 4 * kGroups + 4;
constexpr std::size_t kAngleField = kNField + 1;

static_assert(kBarText.placed() && kBarText.fieldCount() == kAngleField + 1);
// Every field read as text is at most a holder wide and within the columns read.
constexpr bool fitsHolders(const FormatList& format, std::size_t columns) {
  for (std::size_t k = 0; k < format.fieldCount(); ++k)
    if (format.field(k).op != records::Op::A || format.field(k).w > 4 ||
        format.field(k).inColumn + format.field(k).w > columns)
      return false;
  return true;
}
static_assert(fitsHolders(kBarText, kBarTextColumns));

// The unit card's text fields: the name in four words, the number of units,
// the remark in fourteen words and column 80 in a fifteenth.
constexpr std::size_t kUnitName = 1;
constexpr std::size_t kUnits = 5;
constexpr std::size_t kUnitRemark = 6;
static_assert(kUnitText.placed() && kUnitText.fieldCount() == kUnitRemark + 15);
static_assert(fitsHolders(kUnitText, kUnitTextColumns));
// The card columns of n text fields of `format` from field k on.
struct Span {
  std::size_t from;
  std::size_t size;
};
constexpr Span cardSpan(const FormatList& format, std::size_t k, std::size_t n) {
  const records::Field& last = format.field(k + n - 1);
  const std::size_t from = format.field(k).inColumn;
  return {from, std::size_t{last.inColumn} + last.w - from};
}
// The unit line's name and remark are runs of the card's columns, each
// word as wide on the card as in the record; a comment's columns 2-80 are
// the comment line whole.
using records::RunSide;
using records::textRun;
constexpr Span kNameColumns = cardSpan(kUnitText, kUnitName, 4);
constexpr Span kRemarkColumns = cardSpan(kUnitText, kUnitRemark, 15);
static_assert(textRun(kUnitText, kUnitName, 4, kNameColumns.size, RunSide::Card) &&
              textRun(kUnitLine, 0, 4, kNameColumns.size, RunSide::Record) &&
              kNameColumns.size == 16);
static_assert(textRun(kUnitText, kUnitRemark, 15, kRemarkColumns.size, RunSide::Card) &&
              textRun(kUnitLine, 5, 15, kRemarkColumns.size, RunSide::Record) &&
              kRemarkColumns.size == 57);
static_assert(textRun(kCommentLine, 0, 20, kCardColumns - 1, RunSide::Record));

// Listing records: one record each, a value for every field.
constexpr bool oneRecord(const FormatList& format, std::size_t fields) {
  return format.placed() && format.recordCount() == 1 && !format.prompt() &&
         format.fieldCount() == fields;
}
static_assert(oneRecord(kBarLine, 52) && oneRecord(kVaryLine, 58) && oneRecord(kUnitLine, 20) &&
              oneRecord(kCommentLine, 20));

class SecondPass {
 public:
  SecondPass(records::LineReader& deck, records::OutputChannel& table, const ListingBook& book)
      : deck_(deck), table_(table), book_(book), marks_(book.marks) {}
  SecondPass(const SecondPass&) = delete;
  SecondPass& operator=(const SecondPass&) = delete;

  void run() {
    NBARS = 0;
    NPROB = 0;
    NLIST = 0;
    if (!deck_.read(card_.data(), kIdColumns)) return;
    // The deck's first card must be the card the first pass took as problem 1.
    if (!atNextProblem()) return;
    for (;;) {
      if (!problem()) return;
      if (!skipToNextProblem()) return;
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
    if (marks_.PRBERR[p] == 1) {
      // Past the marked problem's last entry; the next problem start sets
      // NBARS again from its own recorded count.
      NBARS = marks_.PRBEND[p];
      return true;
    }
    ++NLIST;
    if (NLIST > 1) emptyRecord();
    for (;;) {
      deck_.readOrFail(card_.data(), kCardColumns);
      switch (card_[0]) {
        case ' ':
        case '0':
        case 'S':
        case 'R':
          barLine();
          break;
        case 'V':
          varyLine();
          break;
        case 'U':
          unitLine();
          break;
        case 'C':
          commentLine();
          break;
        case 'K':
          skipRecords();
          break;
        case 'W':
        case 'T':
          break;
        case 'Z':
          if (LINES <= kTrailerLines) {
            records::write(table_, kTrailer);
            emptyRecord();
          }
          return true;
        default:
          return false;
      }
    }
  }

  std::string_view card() const { return {card_.data(), card_.size()}; }

  // Text field k of `format` as a holder: its card columns, then blanks.
  // The loops over fields are unrolled so that every column is a constant.
  Word holder(const FormatList& format, std::size_t k) const {
    Word w = {' ', ' ', ' ', ' '};
    const records::Field& f = format.field(k);
    for (std::size_t c = 0; c < f.w; ++c) w[c] = card_[f.inColumn + c];
    return w;
  }
  Word bar(std::size_t k) const { return holder(kBarText, k); }

  void pageCount(std::int32_t limit) {
    if (LINES >= limit) LINES = 0;
  }

  void barLine() {
    ++NBARS;
    Word count = bar(kCount);
    zeroFillCount(count);
    PlacedRecord r(table_, kBarLine);
    r.t(text(bar(kSize))).t(text(bar(kMark))).i(storedFeet()).i(storedInches());
    r.t(text(count)).t(text(bar(kType))).t(text(bar(kHook1))).t(text(bar(kHook2)));
#pragma GCC unroll 20
    for (std::size_t g = 0; g < kGroups; ++g) {
      Word feet = bar(feetField(g)), inches = bar(inchesField(g));
      const Word numerator = bar(numeratorField(g));
      zeroFill(feet);
      zeroFill(inches);
      r.t(text(feet)).t(dashOf(feet)).t(text(inches));
      r.t(text(numerator)).t(slashOf(numerator)).t(text(bar(denominatorField(g))));
    }
#pragma GCC unroll 20
    for (std::size_t d = 0; d < 2; ++d) {
      Word feet = bar(feet78Field(d)), inches = bar(inches78Field(d));
      zeroFill(feet);
      zeroFill(inches);
      r.t(text(feet)).t(dashOf(feet)).t(text(inches));
    }
    r.t(text(bar(kNField))).t(text(bar(kAngleField)));
    pageCount(kPageLines);
    r.emit();
    ++LINES;
  }

  // Entry NBARS of the bar store. The first pass made one for every bar and
  // recall card of an unmarked problem, so in step it is always there.
  std::int32_t storedFeet() const { return inStore() ? book_.BARFT[entry()] : 0; }
  std::int32_t storedInches() const { return inStore() ? book_.BARIN[entry()] : 0; }
  bool inStore() const { return NBARS >= 1 && NBARS <= book_.NBARS; }
  std::size_t entry() const { return static_cast<std::size_t>(NBARS); }

  // A vary bar has no bar store entry: columns 7-11 stand where the length
  // would, and nothing is zero-filled.
  void varyLine() {
    PlacedRecord r(table_, kVaryLine);
    r.t(text(bar(kSize))).t(text(bar(kMark))).t(text(bar(kLengthFt))).t(text(bar(kLengthIn)));
    r.t(text(bar(kCount))).t(text(bar(kType))).t(text(bar(kHook1))).t(text(bar(kHook2)));
#pragma GCC unroll 20
    for (std::size_t g = 0; g < kGroups; ++g) {
      Word feet = bar(feetField(g));
      const Word numerator = bar(numeratorField(g));
      const Word denominator = bar(denominatorField(g));
      // Feet punched "VA" print as " VA" ahead of the inches and the
      // fraction's two digits.
      if (isVA(feet)) {
        feet = {' ', 'V', ' ', ' '};
        r.t(text(feet)).t(kVaryA).t(text(bar(inchesField(g))));
        r.t(text(numerator)).t(text(denominator)).t(kBlank).t(kBlank);
      } else {
        r.t(text(feet)).t(dashOf(feet)).t(text(bar(inchesField(g))));
        r.t(kBlank).t(text(numerator)).t(slashOf(numerator));
        r.t(text(denominator));
      }
    }
#pragma GCC unroll 20
    for (std::size_t d = 0; d < 2; ++d) {
      Word feet = bar(feet78Field(d));
      if (isVA(feet)) {
        feet = {' ', 'V', ' ', ' '};
        r.t(text(feet)).t(kVaryA);
      } else {
        r.t(text(feet)).t(dashOf(feet));
      }
      r.t(text(bar(inches78Field(d))));
    }
    r.t(text(bar(kNField))).t(text(bar(kAngleField)));
    pageCount(kPageLines);
    r.emit();
    ++LINES;
  }

  // The name in four words, the number of units, the remark in fifteen:
  // each a run of card columns read as words of their own width.
  void unitLine() {
    PlacedRecord r(table_, kUnitLine);
    r.run(card().substr(kNameColumns.from, kNameColumns.size), 4);
    r.t(text(holder(kUnitText, kUnits)));
    r.run(card().substr(kRemarkColumns.from, kRemarkColumns.size), 15);
    pageCount(kPageLinesBeforeUnit);
    r.emit();
    ++LINES;
  }

  // Columns 2-80 in words: 19 of four and the last three columns.
  void commentLine() {
    PlacedRecord r(table_, kCommentLine);
    r.run(card().substr(1), 20);
    pageCount(kPageLines);
    r.emit();
    ++LINES;
  }

  void skipRecords() {
    char code = ' ';
    std::int32_t NSKIP = 0;
    try {
      records::decode(bars::BarCard::format, card(), bars::BarCard::skipColumns,
                      {Target::cell(code), Target::of(NSKIP)});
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

  void emptyRecord() { records::write(table_, kEmptyRecord); }

  records::LineReader& deck_;
  records::OutputChannel& table_;
  const ListingBook& book_;
  const ProblemMarks& marks_;

  std::array<char, kCardColumns> card_{};

  std::int32_t NPROB = 0;  // problems met so far, as the first pass numbered them
  std::int32_t NBARS = 0;  // bar store entries walked so far
  std::int32_t NLIST = 0;  // problems listed so far
  std::int32_t LINES = 0;  // counted records on the current page of the problem
};

}  // namespace

ListingBook::ListingBook() {
  // A run's bar store holds 2000 entries: made once, not per card.
  BARFT.reserve(2048);
  BARIN.reserve(2048);
}

EventSet ListingBook::wanted() const {
  return eventSet({Event::ProblemOpened, Event::BarEntered, Event::CardRejected,
                   Event::PrematureEnd, Event::GrandTotal});
}

void ListingBook::accept(std::int64_t line) {
  ++marks.NPROB;
  marks.PRBERR.push_back(0);
  marks.PRBEND.push_back(NBARS);
  marks.CARDLINE.push_back(line);
  marks.STARTBARS.push_back(NBARS);
}

void ListingBook::mark() {
  marks.PRBERR[static_cast<std::size_t>(marks.NPROB)] = 1;
  marks.PRBEND[static_cast<std::size_t>(marks.NPROB)] = NBARS;
}

void ListingBook::endProblem() { marks.PRBEND[static_cast<std::size_t>(marks.NPROB)] = NBARS; }

bool ListingBook::anyClean() const {
  for (std::int32_t p = 1; p <= marks.NPROB; ++p)
    if (marks.PRBERR[static_cast<std::size_t>(p)] == 0) return true;
  return false;
}

void secondPass(records::LineReader& deck, records::OutputChannel& table, const ListingBook& book) {
  SecondPass pass(deck, table, book);
  pass.run();
}

}  // namespace takeoff::reports
