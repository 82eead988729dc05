#include "deck/first_pass.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "bars/bar_card.h"
#include "bars/bar_tables.h"
#include "bars/chkdim.h"
#include "records/ends/run_end.h"
#include "records/text/field_reader.h"
#include "reports/errors.h"
#include "reports/quantities.h"

namespace takeoff::deck {

namespace {

using records::FormatList;
using records::Target;
using records::Values;
using reports::Carries;
using reports::ErrorMessage;
using reports::errorMessage;

constexpr FormatList kIdentCard("(A1, A3, A4, F4.3, 17A4)");
constexpr FormatList kUnitCard("(A1, 4A4, F2.0, F4.3, 14A4, A1)");
// Its fields by place: the name's words, the number of units and the cost,
// the remark's words.
constexpr std::size_t kUnitName = 1;
constexpr std::size_t kUnitCount = 5;
constexpr std::size_t kUnitRemark = 7;
constexpr std::size_t kRemarkRun = std::size_t{14} * 4;
static_assert(records::textRun(kUnitCard, kUnitName, 4, 16, records::RunSide::Card) &&
              records::textRun(kUnitCard, kUnitRemark, 14, kRemarkRun, records::RunSide::Card) &&
              kUnitCard.fieldCount() == kUnitRemark + 15);
constexpr FormatList kVaryCard("(A1, I2, A3, 5X, F4.0, F6.2)");  // recall cards share it
constexpr FormatList kLumpCard("(A1, 10X, F4.0, F6.2)");

constexpr FormatList kEcho("(' ', 80A1)");
constexpr FormatList kPrematureEnd("(' PREMATURE END OF FILE')");
constexpr FormatList kVaryLine("('0', 'VARY BAR ', I2, A3, 4X, F7.2, ' LEN.  X', I4)");
constexpr FormatList kLumpLine("('0', 'LUMP WEIGHT', 7X, F7.2, ' LBS.  X', I4)");
// Built in place: one record each, a value for every field.
static_assert(kVaryLine.placed() && kVaryLine.recordCount() == 1 && kVaryLine.fieldCount() == 4);
static_assert(kLumpLine.placed() && kLumpLine.recordCount() == 1 && kLumpLine.fieldCount() == 2);

constexpr std::array<char, 4> kDeckId = {'B', '0', '6', ' '};

template <std::size_t N>
std::string_view sv(const std::array<char, N>& a) {
  return std::string_view(a.data(), N);
}

// Where the next card is read; each differs in what an end of file means.
enum class ReadPoint {
  FirstCard,     // end of file not caught
  UnitExpected,  // premature end
  Ordinary,      // premature end
  AfterEcho,     // the first pass ends quietly
};

class Pass {
 public:
  Pass(records::Channels& ch, records::Clock& clock, BarStore& store, ProblemMarks& marks,
       FirstPassState& s)
      : ch_(ch), clock_(clock), store_(store), marks_(marks), s_(s) {}

  void run() {
    ReadPoint point = ReadPoint::FirstCard;
    for (;;) {
      if (!ch_.deck->read(s_.CARD.data(), s_.CARD.size())) {
        switch (point) {
          case ReadPoint::FirstCard:
            throw records::RunEnd::failure(records::Failure::EndOfFile, ch_.deck->unit(),
                                           ch_.deck->name());
          case ReadPoint::UnitExpected:
          case ReadPoint::Ordinary:
            prematureEnd();
            return;
          case ReadPoint::AfterEcho:
            return;
        }
      }
      point = onCard(point);
    }
  }

 private:
  char code() const { return s_.CARD[0]; }

  ReadPoint onCard(ReadPoint point) {
    switch (point) {
      case ReadPoint::FirstCard:
        if (code() == '*') return identificationCard();
        return reject(1);
      case ReadPoint::UnitExpected:
        return unitExpectedCard();
      case ReadPoint::Ordinary:
        return dispatch();
      case ReadPoint::AfterEcho:
        if (code() == '*') return identificationCard();
        return dispatch();
    }
    return ReadPoint::Ordinary;
  }

  // Dispatch by card code inside a problem.
  ReadPoint dispatch() {
    switch (code()) {
      case ' ':
      case '0':
      case 'S':
        return barCard();
      case 'V':
        return varyBarCard();
      case 'W':
        return lumpWeightCard();
      case 'R':
        return recallCard();
      case 'U':
      case 'T':
        return unitTotal();
      case 'C':
      case 'K':
        return ReadPoint::Ordinary;
      case 'Z':
        return endCard();
      default:
        return reject(4);
    }
  }

  // ---- errors, echo and marks

  void errorLine(int number) {
    const ErrorMessage& e = errorMessage(number);
    Values v;
    if (e.carries != Carries::Nothing) v.t(sv(s_.PROBNO));
    if (e.carries == Carries::ProblemUnit || e.carries == Carries::ProblemUnitBar)
      v.words(sv(s_.UNITNM), 4);
    if (e.carries == Carries::ProblemUnitBar) v.i(s_.bar.ISIZE).t(sv(s_.bar.MARK));
    // A report write that failed before this line ends the run first.
    if (e.console) ch_.qty->settle();
    write(e.console ? *ch_.console : *ch_.qty, e.format, v);
  }

  // A capacity error: its line on the console, then the run ends.
  [[noreturn]] void capacityError(int number) {
    errorLine(number);
    throw records::RunEnd::stop();
  }

  // The card's error line, its echo and the problem's mark.
  ReadPoint reject(int number) {
    errorLine(number);
    write(*ch_.qty, kEcho, Values().cells(sv(s_.CARD)));
    marks_.mark(store_.NBARS);
    return ReadPoint::AfterEcho;
  }

  void prematureEnd() {
    write(*ch_.qty, kPrematureEnd);
    marks_.mark(store_.NBARS);
  }

  // ---- the problem frame

  ReadPoint identificationCard() {
    char c;
    std::array<char, 4> deckId{};
    std::array<Target, 21> t;
    t[0] = Target::cell(c);
    t[1] = Target::text(deckId);
    t[2] = Target::text(s_.PROBNO);
    t[3] = Target::of(s_.DEFCST);
    for (std::size_t k = 0; k < 17; ++k) t[4 + k] = Target::text(s_.TITLE.data() + 4 * k, 4);
    records::decode(kIdentCard, sv(s_.CARD), 80, t.data(), t.size());
    if (deckId != kDeckId) return reject(1);

    marks_.accept(ch_.deck->linesRead(), store_.NBARS);
    const records::DateText date = clock_.date();
    const records::TimeText time = clock_.time();
    reports::writePageHeader(*ch_.qty, date, s_.PROBNO, time);
    reports::writeUnitHeading(*ch_.qty, s_.TITLE);
    s_.NSTORE = 0;
    s_.UNITOPEN = false;
    s_.GRDWT = 0;
    s_.GRDCST = 0;
    return unitExpected();
  }

  ReadPoint unitExpected() {
    s_.SUBWT = 0;
    s_.SUBCST = 0;
    return ReadPoint::UnitExpected;
  }

  ReadPoint unitExpectedCard() {
    switch (code()) {
      case 'C':
      case 'K':
        return ReadPoint::UnitExpected;
      case 'Z':
        return endCard();
      case 'U':
        return unitCard();
      default:
        return reject(2);
    }
  }

  // The name's four words and the first fourteen of the remark are runs
  // of card columns, each word as wide as its holder; the remark's last
  // word is column 80 alone.
  ReadPoint unitCard() {
    const std::string_view card = sv(s_.CARD);
    records::readRun(kUnitCard, card, 80, kUnitName, s_.UNITNM.data(), s_.UNITNM.size());
    records::decode(kUnitCard, card, 80, {Target::of(s_.NUNITS), Target::of(s_.COSTLB)},
                    kUnitCount);
    records::readRun(kUnitCard, card, 80, kUnitRemark, s_.UNITRM.data(), kRemarkRun);
    records::decode(kUnitCard, card, 80, {Target::text(s_.UNITRM.data() + kRemarkRun, 4)},
                    kUnitRemark + 14);
    s_.UNITWT = 0;
    s_.UNITOPEN = true;
    if (!(s_.NUNITS > 0)) return reject(3);  // the unit stays open
    if (!(s_.COSTLB > 0)) s_.COSTLB = s_.DEFCST;
    return ReadPoint::Ordinary;
  }

  // Closes the unit in force: its line, then the sums, in this order.
  void closeUnit() {
    const reports::UnitTotals u =
        reports::writeUnitLine(*ch_.qty, s_.UNITNM, s_.UNITWT, s_.NUNITS, s_.COSTLB);
    s_.GRDWT = s_.GRDWT + u.TOTWT;
    s_.GRDCST = s_.GRDCST + u.TOTCST;
    s_.SUBWT = s_.SUBWT + u.TOTWT;
    s_.SUBCST = s_.SUBCST + u.TOTCST;
  }

  ReadPoint unitTotal() {
    closeUnit();
    if (code() == 'U') return unitCard();
    std::array<char, 16> SUBNM;
    records::readRun(kUnitCard, sv(s_.CARD), 17, kUnitName, SUBNM.data(), SUBNM.size());
    reports::writeSubtotalLine(*ch_.qty, SUBNM, s_.SUBWT, s_.SUBCST);
    s_.UNITOPEN = false;
    return unitExpected();
  }

  ReadPoint endCard() {
    if (s_.UNITOPEN) closeUnit();
    reports::writeGrandTotalLine(*ch_.qty, s_.GRDWT, s_.GRDCST);
    marks_.PRBEND[static_cast<std::size_t>(marks_.NPROB)] = store_.NBARS;
    return ReadPoint::AfterEcho;
  }

  // ---- steel: bar, recall, vary bar and lump weight cards

  ReadPoint barCard() {
    if (firstNonNumericColumn(s_.CARD) != 0) return reject(18);
    const int error = bars::measureBarCard(sv(s_.CARD), s_.bar);
    if (error != 0) return reject(error);
    barStoreStep();
    weightStep();
    return accumulate();
  }

  void barStoreStep() {
    if (store_.NBARS >= kMaxBars) capacityError(19);
    ++store_.NBARS;
    store_.BARFT[static_cast<std::size_t>(store_.NBARS)] = s_.bar.LENFT;
    store_.BARIN[static_cast<std::size_t>(store_.NBARS)] = s_.bar.LENIN;
  }

  void weightStep() {
    const bars::BarRecord& b = s_.bar;
    s_.BARWT = static_cast<float>(static_cast<double>(b.BARLEN) *
                                  bars::WTFT[static_cast<std::size_t>(b.ISIZE)] * b.NUMBAR / 12);
  }

  ReadPoint accumulate() {
    s_.UNITWT = s_.UNITWT + s_.BARWT;
    if (!(s_.bar.NUMBAR > 0)) return reject(14);
    if (code() == 'S') {
      if (s_.NSTORE >= kMaxStored) capacityError(20);
      const auto i = static_cast<std::size_t>(++s_.NSTORE);
      s_.STBAR[i] = store_.NBARS;
      s_.STSIZE[i] = s_.bar.ISIZE;
      s_.STMARK[i] = s_.bar.MARK;
    }
    return ReadPoint::Ordinary;
  }

  ReadPoint varyBarCard() {
    bars::BarRecord& b = s_.bar;
    char c;
    records::decode(kVaryCard, sv(s_.CARD), 21,
                    {Target::cell(c), Target::of(b.ISIZE), Target::text(b.MARK),
                     Target::of(b.NUMBAR), Target::of(b.BARLEN)});
    records::PlacedRecord(*ch_.qty, kVaryLine)
        .i(b.ISIZE)
        .t(sv(b.MARK))
        .r(b.BARLEN)
        .i(reports::truncateToInt(b.NUMBAR))
        .emit();
    b.BARLEN = static_cast<float>(static_cast<double>(b.BARLEN) * 12);
    int flag = 0;
    bars::CHKSIZ(b, flag);
    if (flag != 0) return reject(5);
    if (!(b.BARLEN > 0)) return reject(7);
    weightStep();
    return accumulate();
  }

  ReadPoint lumpWeightCard() {
    char c;
    records::decode(kLumpCard, sv(s_.CARD), 21,
                    {Target::cell(c), Target::of(s_.bar.NUMBAR), Target::of(s_.LUMPWT)});
    if (s_.LUMPWT == 0) return reject(15);
    records::PlacedRecord(*ch_.qty, kLumpLine)
        .r(s_.LUMPWT)
        .i(reports::truncateToInt(s_.bar.NUMBAR))
        .emit();
    s_.BARWT = static_cast<float>(static_cast<double>(s_.LUMPWT) * s_.bar.NUMBAR);
    return accumulate();
  }

  ReadPoint recallCard() {
    bars::BarRecord& b = s_.bar;
    char c;
    records::decode(
        kVaryCard, sv(s_.CARD), 15,
        {Target::cell(c), Target::of(b.ISIZE), Target::text(b.MARK), Target::of(b.NUMBAR)});
    std::int32_t found = 0;
    for (std::int32_t i = 1; i <= s_.NSTORE; ++i) {
      const auto k = static_cast<std::size_t>(i);
      if (s_.STSIZE[k] == b.ISIZE && s_.STMARK[k] == b.MARK) {
        found = i;
        break;
      }
    }
    if (found == 0) return reject(16);
    const auto entry = static_cast<std::size_t>(s_.STBAR[static_cast<std::size_t>(found)]);
    b.LENFT = store_.BARFT[entry];
    b.LENIN = store_.BARIN[entry];
    b.BARLEN = static_cast<float>(12 * static_cast<std::int64_t>(b.LENFT) + b.LENIN);
    barStoreStep();
    weightStep();
    return accumulate();
  }

  records::Channels& ch_;
  records::Clock& clock_;
  BarStore& store_;
  ProblemMarks& marks_;
  FirstPassState& s_;
};

}  // namespace

namespace {

// 0x80 under each column a bar card must hold in digits or blanks: 2-3 and
// 7-75 (the bar mark in 4-6 may hold anything).
constexpr std::array<unsigned char, 80> kNumericColumns = [] {
  std::array<unsigned char, 80> m{};
  for (int c = 2; c <= 75; ++c)
    if (c < 4 || c > 6) m[static_cast<std::size_t>(c - 1)] = 0x80;
  return m;
}();

}  // namespace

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
  for (int c = 2; c <= 75; ++c) {
    if (c >= 4 && c <= 6) continue;  // the bar mark may hold anything
    const char ch = card[static_cast<std::size_t>(c - 1)];
    if (ch != ' ' && !(ch >= '0' && ch <= '9')) return c;
  }
  return 0;
}

void firstPass(records::Channels& channels, records::Clock& clock, BarStore& store,
               ProblemMarks& marks, FirstPassState& state) {
  Pass(channels, clock, store, marks, state).run();
}

}  // namespace takeoff::deck
