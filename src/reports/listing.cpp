#include "reports/listing.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "records/field_reader.h"
#include "records/format_list.h"
#include "records/run_end.h"

namespace takeoff::reports {

namespace {

using records::FormatList;
using records::Target;
using records::Values;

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
constexpr FormatList kBarCard{
    "(A1, I2, A3, F3.0, F2.0, F4.0, F6.2, I2, 2I1, 6(2F2.0, 2F1.0), 4F2.0, 2F3.0)"};
// Data descriptors of a list: the values a write takes, the targets a decode fills.
constexpr std::size_t dataFields(const FormatList& format) {
  std::size_t n = 0;
  for (const records::Item& item : format)
    if (item.op == records::Op::A || item.op == records::Op::I || item.op == records::Op::F) ++n;
  return n;
}

constexpr std::size_t kBarTextColumns = 75;
constexpr std::size_t kUnitTextColumns = 80;
constexpr std::size_t kSkipColumns = 3;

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

// The text fields of a bar, recall or vary bar card.
struct BarText {
  static constexpr std::size_t kGroups = 6;
  char code = ' ';
  Word size{}, mark{}, lengthFt{}, lengthIn{}, count{}, type{}, hook1{}, hook2{};
  std::array<Word, kGroups> feet{}, inches{}, numerator{}, denominator{};
  std::array<Word, 2> feet78{}, inches78{};  // dimensions 7 and 8
  Word n{}, angle{};

  static constexpr std::size_t kFields = 9 + 4 * kGroups + 4 + 2;
  // Targets in the order of kBarText.
  std::array<Target, kFields> targets() {
    std::array<Target, kFields> t{};
    std::size_t k = 0;
    t[k++] = Target::cell(code);
    for (Word* w : {&size, &mark, &lengthFt, &lengthIn, &count, &type, &hook1, &hook2})
      t[k++] = Target::text(*w);
    for (std::size_t g = 0; g < kGroups; ++g)
      for (Word* w : {&feet[g], &inches[g], &numerator[g], &denominator[g]})
        t[k++] = Target::text(*w);
    for (std::size_t d = 0; d < 2; ++d)
      for (Word* w : {&feet78[d], &inches78[d]}) t[k++] = Target::text(*w);
    t[k++] = Target::text(n);
    t[k++] = Target::text(angle);
    return t;
  }
};

static_assert(dataFields(kBarText) == BarText::kFields);

// The text fields of a unit card.
struct UnitText {
  char code = ' ';
  std::array<char, 16> UNITNM{};
  Word units{};                   // the number-of-units text
  std::array<char, 60> UNITRM{};  // 14 words and column 80 in a 15th

  static constexpr std::size_t kFields = 1 + 4 + 1 + 15;
  std::array<Target, kFields> targets() {
    std::array<Target, kFields> t{};
    std::size_t k = 0;
    t[k++] = Target::cell(code);
    for (std::size_t p = 0; p < UNITNM.size(); p += 4) t[k++] = Target::text(&UNITNM[p], 4);
    t[k++] = Target::text(units);
    for (std::size_t p = 0; p < UNITRM.size(); p += 4) t[k++] = Target::text(&UNITRM[p], 4);
    return t;
  }
};

static_assert(dataFields(kUnitText) == UnitText::kFields);

class SecondPass {
 public:
  SecondPass(records::LineReader& deck, records::OutputChannel& table, const deck::BarStore& store,
             const deck::ProblemMarks& marks)
      : deck_(deck),
        table_(table),
        store_(store),
        marks_(marks),
        barTargets_(bar_.targets()),
        unitTargets_(unit_.targets()) {}
  SecondPass(const SecondPass&) = delete;  // the targets point into this object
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

  void decodeBar() {
    records::decode(kBarText, card(), kBarTextColumns, barTargets_.data(), barTargets_.size());
  }

  void pageCount(std::int32_t limit) {
    if (LINES >= limit) LINES = 0;
  }

  void barLine() {
    decodeBar();
    ++NBARS;
    BarText& b = bar_;
    for (std::size_t g = 0; g < BarText::kGroups; ++g) {
      zeroFill(b.feet[g]);
      zeroFill(b.inches[g]);
    }
    for (std::size_t d = 0; d < 2; ++d) {
      zeroFill(b.feet78[d]);
      zeroFill(b.inches78[d]);
    }
    zeroFillCount(b.count);

    Values v;
    v.t(text(b.size)).t(text(b.mark)).i(storedFeet()).i(storedInches());
    v.t(text(b.count)).t(text(b.type)).t(text(b.hook1)).t(text(b.hook2));
    for (std::size_t g = 0; g < BarText::kGroups; ++g) {
      v.t(text(b.feet[g])).t(dashOf(b.feet[g])).t(text(b.inches[g]));
      v.t(text(b.numerator[g])).t(slashOf(b.numerator[g])).t(text(b.denominator[g]));
    }
    for (std::size_t d = 0; d < 2; ++d)
      v.t(text(b.feet78[d])).t(dashOf(b.feet78[d])).t(text(b.inches78[d]));
    v.t(text(b.n)).t(text(b.angle));
    pageCount(kPageLines);
    records::write(table_, kBarLine, v);
    ++LINES;
  }

  // Entry NBARS of the bar store. The first pass made one for every bar and
  // recall card of an unmarked problem, so in step it is always there.
  std::int32_t storedFeet() const { return inStore() ? store_.BARFT[entry()] : 0; }
  std::int32_t storedInches() const { return inStore() ? store_.BARIN[entry()] : 0; }
  bool inStore() const { return NBARS >= 1 && NBARS <= deck::kMaxBars; }
  std::size_t entry() const { return static_cast<std::size_t>(NBARS); }

  // A vary bar has no bar store entry: columns 7-11 stand where the length
  // would, and nothing is zero-filled.
  void varyLine() {
    decodeBar();
    BarText& b = bar_;
    Values v;
    v.t(text(b.size)).t(text(b.mark)).t(text(b.lengthFt)).t(text(b.lengthIn));
    v.t(text(b.count)).t(text(b.type)).t(text(b.hook1)).t(text(b.hook2));
    for (std::size_t g = 0; g < BarText::kGroups; ++g) {
      // Feet punched "VA" print as " VA" ahead of the inches and the
      // fraction's two digits.
      if (isVA(b.feet[g])) {
        b.feet[g] = {' ', 'V', ' ', ' '};
        v.t(text(b.feet[g])).t(kVaryA).t(text(b.inches[g]));
        v.t(text(b.numerator[g])).t(text(b.denominator[g])).t(kBlank).t(kBlank);
      } else {
        v.t(text(b.feet[g])).t(dashOf(b.feet[g])).t(text(b.inches[g]));
        v.t(kBlank).t(text(b.numerator[g])).t(slashOf(b.numerator[g]));
        v.t(text(b.denominator[g]));
      }
    }
    for (std::size_t d = 0; d < 2; ++d) {
      if (isVA(b.feet78[d])) {
        b.feet78[d] = {' ', 'V', ' ', ' '};
        v.t(text(b.feet78[d])).t(kVaryA);
      } else {
        v.t(text(b.feet78[d])).t(dashOf(b.feet78[d]));
      }
      v.t(text(b.inches78[d]));
    }
    v.t(text(b.n)).t(text(b.angle));
    pageCount(kPageLines);
    records::write(table_, kVaryLine, v);
    ++LINES;
  }

  void unitLine() {
    records::decode(kUnitText, card(), kUnitTextColumns, unitTargets_.data(), unitTargets_.size());
    Values v;
    v.words({unit_.UNITNM.data(), unit_.UNITNM.size()}, 4).t(text(unit_.units));
    v.words({unit_.UNITRM.data(), unit_.UNITRM.size()}, 4);
    pageCount(kPageLinesBeforeUnit);
    records::write(table_, kUnitLine, v);
    ++LINES;
  }

  void commentLine() {
    Values v;
    v.words(card().substr(1), 4);
    pageCount(kPageLines);
    records::write(table_, kCommentLine, v);
    ++LINES;
  }

  void skipRecords() {
    char code = ' ';
    std::int32_t NSKIP = 0;
    try {
      records::decode(kBarCard, card(), kSkipColumns, {Target::cell(code), Target::of(NSKIP)});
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
  const deck::BarStore& store_;
  const deck::ProblemMarks& marks_;

  std::array<char, kCardColumns> card_{};
  BarText bar_;
  UnitText unit_;
  std::array<Target, BarText::kFields> barTargets_;
  std::array<Target, UnitText::kFields> unitTargets_;

  std::int32_t NPROB = 0;  // problems met so far, as the first pass numbered them
  std::int32_t NBARS = 0;  // bar store entries walked so far
  std::int32_t NLIST = 0;  // problems listed so far
  std::int32_t LINES = 0;  // counted records on the current page of the problem
};

}  // namespace

void secondPass(records::LineReader& deck, records::OutputChannel& table,
                const deck::BarStore& store, const deck::ProblemMarks& marks) {
  SecondPass pass(deck, table, store, marks);
  pass.run();
}

}  // namespace takeoff::reports
