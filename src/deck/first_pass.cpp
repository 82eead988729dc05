/*
 * Reads a deck card by card as a small state machine: the read point says which codes are taken
 * and what an end of file means, and the handler of a card returns the next read point. Handlers
 * decode into the shared FirstPassState, update it and report results as events. Steel cards that
 * pass their checks end in accumulate, which adds to the open unit; closing a unit feeds the
 * subtotal and the grand total. A refused card marks the problem and reading goes on, while a full
 * store ends the run by an exception.
 */
#include "deck/first_pass.h"

#include <cassert>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "bars/bar_card.h"
#include "bars/bar_tables.h"
#include "bars/cards.h"
#include "bars/chkdim.h"
#include "records/ends/run_end.h"
#include "records/text/edit_fields.h"
#include "records/text/field_reader.h"
#include "reports/errors.h"

namespace takeoff::deck {

namespace {

using bars::BarCard;
using bars::IdentCard;
using bars::LumpCard;
using bars::UnitCard;
using bars::VaryCard;
using records::cardColumns;
using records::Chars;
using records::Columns;
using records::TextRun;
using reports::CardKind;
using reports::Event;
namespace error = reports::error;

// All four characters are compared, so the blank after B06 is part of the match.
constexpr std::array<char, 4> kDeckId = {'B', '0', '6', ' '};

// The unit card's name and the first fourteen words of its remark are runs
// of card columns, each word as wide as its holder.
constexpr std::size_t kRemarkRun = std::size_t{14} * 4;

// A view of the full width, trailing blanks included. It copies nothing, so text taken from the
// card buffer changes when the next card is read.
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

using reports::kindOfCode;

// How a read point takes a card.
CardKind kindAt(ReadPoint point, char code) {
  // Used only to tell the CardRead event how the card will be taken. It has to make the same
  // choices as onCard and unitExpectedCard, or consumers are told another kind than the one acted
  // on.
  switch (point) {
    case ReadPoint::FirstCard:
      return code == '*' ? CardKind::Identification : CardKind::Illegal;
    case ReadPoint::UnitExpected:
      switch (code) {
        case 'C':
        case 'K':
        case 'Z':
        case 'U':
          return kindOfCode(code);
        default:
          return CardKind::Illegal;
      }
    case ReadPoint::Ordinary:
      return kindOfCode(code);
    case ReadPoint::AfterEcho:
      return code == '*' ? CardKind::Identification : kindOfCode(code);
  }
  return CardKind::Illegal;
}

// The event type is a template parameter, so the same pass serves both fan-outs. Whether weights
// are taken is asked once, at construction, because it is tested for the steel cards that reach
// accumulate.
template <class Events>
class Pass {
 public:
  Pass(records::LineReader& deck, records::Clock& clock, const Events& events, FirstPassState& s)
      : deck_(deck),
        clock_(clock),
        events_(events),
        s_(s),
        weightsTaken_(events.taken(Event::WeightAdded)) {}

  void run() {
    ReadPoint point = ReadPoint::FirstCard;
    const bool cardsTaken = events_.taken(Event::CardRead);
    for (;;) {
      // Each read overwrites the card buffer that the views from seen() point into, so an event's
      // consumer must copy any card text it wants to keep.
      if (!deck_.read(s_.card.CARD.data(), s_.card.CARD.size())) {
        switch (point) {
          case ReadPoint::FirstCard:
            throw records::RunEnd::failure(records::Failure::EndOfFile, deck_.unit(), deck_.name());
          case ReadPoint::UnitExpected:
          case ReadPoint::Ordinary:
            prematureEnd();
            break;
          case ReadPoint::AfterEcho:
            break;
        }
        // The breaks above leave only the switch, so a premature end also comes here. Its mark is
        // already set by then, and settle reports it before the pass is declared over.
        settle();
        events_.passEnded();
        return;
      }
      if (cardsTaken) {
        // Sent before the card is acted on, so the listing number is the one in force before it:
        // an identification card still carries the number left by the cards before it, and an end
        // card carries its own problem's.
        events_.cardRead(seen(), kindAt(point, code()), s_.run.listing);
        if (code() == 'Z') s_.run.listing = 0;  // the listing's problem ends at its end card
      }
      point = onCard(point);
    }
  }

 private:
  char code() const { return s_.card.CARD[0]; }
  reports::CardSeen seen() const { return {deck_.linesRead(), sv(s_.card.CARD)}; }

  [[gnu::always_inline]] ReadPoint onCard(ReadPoint point) {
    switch (point) {
      case ReadPoint::FirstCard:
        if (code() == '*') return identificationCard();
        return reject(error::NoIdentificationCard, records::column(1));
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

  // Dispatch by card code inside a problem: in the loop over the cards,
  // as most cards come through here.
  [[gnu::always_inline]] ReadPoint dispatch() {
    // Comment and skip cards return Ordinary even when the read point was AfterEcho. An end of
    // file right after an end card is quiet, but after a comment that follows the end card it is
    // premature.
    switch (kindOfCode(code())) {
      case CardKind::Bar:
        return barCard();
      case CardKind::Vary:
        return varyBarCard();
      case CardKind::Lump:
        return lumpWeightCard();
      case CardKind::Recall:
        return recallCard();
      case CardKind::Unit:
      case CardKind::Subtotal:
        return unitTotal();
      case CardKind::Comment:
      case CardKind::Skip:
        return ReadPoint::Ordinary;
      case CardKind::End:
        return endCard();
      // An identification card gets here only from Ordinary, where it is refused. At AfterEcho
      // onCard takes it first, so a new problem can open only after an end card or a refused card.
      case CardKind::Identification:
      case CardKind::Illegal:
        break;
    }
    return reject(error::IllegalCode, records::column(1));
  }

  // ---- errors and marks

  reports::Current current() const {
    // These are the values the last decoded cards left in the state. For an error on a card that
    // holds no bar, size and mark are therefore those of an earlier card.
    return {sv(s_.ident.PROBNO), sv(s_.unit.UNITNM), s_.card.bar.ISIZE, sv(s_.card.bar.MARK)};
  }

  // A card error: its consumers write the error line and the echo and mark
  // the problem.
  ReadPoint reject(int number, Columns columns, const bars::BarRecord* bar = nullptr) {
    // Returning AfterEcho lets the deck go on with a new problem, with more cards of this one, or
    // with a quiet end of file.
    s_.problem.marked = true;
    events_.cardRejected({seen(), number, columns, current(), s_.run.NPROB, bar});
    return ReadPoint::AfterEcho;
  }

  // A capacity error: its console line, then the run ends.
  [[noreturn]] void capacityError(int number) {
    // The run stops by exception and never reaches the end of the loop, so the problem has to be
    // settled here, before the capacity event.
    settle();
    events_.capacityError({seen(), number});
    throw records::RunEnd::stop();
  }

  void prematureEnd() {
    s_.problem.marked = true;
    events_.prematureEnd({deck_.linesRead(), s_.run.NPROB});
  }

  // The open problem's marks are final. The listing lists a problem only
  // when the deck's first card opened problem 1, and then every problem
  // without a mark.
  void settle() {
    // Reads the problem number and the mark of the problem being left, so it must run before
    // either is changed. Before the first identification card the number is below 1 and nothing is
    // listed.
    const std::int32_t p = s_.run.NPROB;
    const bool marked = s_.problem.marked;
    events_.problemSettled({p, marked, p >= 1 && !marked && s_.run.firstOpened});
  }

  // ---- the problem frame

  ReadPoint identificationCard() {
    Identification& id = s_.ident;
    char c;
    std::array<char, 4> deckId{};
    records::decode<IdentCard::format, IdentCard::columns>(
        sv(s_.card.CARD), c, deckId, id.PROBNO, id.DEFCST, TextRun<17, 68>(id.TITLE.data()));
    // The fields are already decoded into the state at this point, so the error reports this
    // card's own problem number text. The problem count and the sums are untouched.
    if (deckId != kDeckId)
      return reject(error::NoIdentificationCard, cardColumns(IdentCard::format, IdentCard::DeckId));

    // The old problem is settled first: the next lines raise the count and later clear the mark
    // that settle reads.
    settle();
    ++s_.run.NPROB;
    if (s_.run.NPROB == 1 && deck_.linesRead() == 1) s_.run.firstOpened = true;
    s_.run.listing = s_.run.firstOpened ? s_.run.NPROB : 0;
    const records::DateText date = clock_.date();
    const records::TimeText time = clock_.time();
    // Marks, sums and the count of stored bars start afresh here. The bar store and the unit
    // number belong to the run and go on counting across problems.
    s_.problem = ProblemState{};
    events_.problemOpened({seen(), s_.run.NPROB, date, time, sv(id.PROBNO), sv(id.TITLE), id.DEFCST,
                           s_.run.firstOpened});
    return unitExpected();
  }

  ReadPoint unitExpected() {
    // Only the subtotal is cleared; the problem's grand totals keep growing across subtotals.
    s_.problem.sub = Subtotal{};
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
        return reject(error::NoUnitCard, records::column(1));
    }
  }

  // The name's four words and the first fourteen of the remark are runs
  // of card columns; the remark's last word is column 80 alone.
  ReadPoint unitCard() {
    UnitState& u = s_.unit;
    const records::FormatList& f = UnitCard::format;
    records::decode<UnitCard::format, UnitCard::columns, UnitCard::Name>(
        sv(s_.card.CARD), TextRun<4, 16>(u.UNITNM.data()), u.NUNITS, u.COSTLB,
        TextRun<14, kRemarkRun>(u.UNITRM.data()), Chars<4>(u.UNITRM.data() + kRemarkRun));
    // Bar weights are added to this as the cards come, so it must start at zero for each unit. The
    // line number is kept for the event at closing, when the card itself is gone.
    u.UNITWT = 0;  // the card has set every other field of the unit
    u.line = deck_.linesRead();
    ++s_.run.units;
    s_.problem.UNITOPEN = true;
    // Written as a negation so that a NaN is refused too. UNITOPEN is already set, so an end card
    // still closes this unit, and the opening is reported before the error.
    if (!(u.NUNITS > 0)) {  // the unit stays open
      unitOpened();
      return reject(error::NoUnits, cardColumns(f, UnitCard::Count));
    }
    // A blank or zero cost takes the default from the identification card. This comes before
    // unitOpened so that the event shows the cost really used.
    if (!(u.COSTLB > 0)) u.COSTLB = s_.ident.DEFCST;
    unitOpened();
    return ReadPoint::Ordinary;
  }

  void unitOpened() {
    if (!events_.taken(Event::UnitOpened)) return;
    const UnitState& u = s_.unit;
    events_.unitOpened(
        {seen(), s_.run.units, sv(u.UNITNM), u.NUNITS, u.COSTLB, sv(u.UNITRM).substr(0, 57)});
  }

  // Closes the unit in force: the piece weight rounded half up to whole
  // pounds once, which replaces it; the totals are the rounded weight times
  // the units, at single precision, and go into the sums in this order.
  void closeUnit() {
    UnitState& u = s_.unit;
    ProblemState& p = s_.problem;
    // The unrounded weight is saved for the event, because the rounded one replaces it in the
    // state below.
    const float weight = u.UNITWT;
    // Adding 0.5 and truncating rounds: 123.5 gives 124 and 123.4 gives 123. With 2 units at 0.50
    // a pound, 123.5 comes to 248 pounds and 124.00 in cost.
    const float t = static_cast<float>(static_cast<double>(u.UNITWT) + 0.5);
    const std::int32_t UNITLB = records::truncateToInt(t);
    u.UNITWT = static_cast<float>(UNITLB);
    const float TOTWT = static_cast<float>(static_cast<double>(u.UNITWT) * u.NUNITS);
    const float TOTCST = static_cast<float>(static_cast<double>(TOTWT) * u.COSTLB);
    events_.unitClosed({seen(), s_.run.units, sv(u.UNITNM), weight, UNITLB, u.NUNITS, TOTWT,
                        u.COSTLB, TOTCST, records::truncateToInt(u.NUNITS),
                        records::truncateToInt(TOTWT), u.line, sv(u.UNITRM).substr(0, 57)});
    p.GRDWT = p.GRDWT + TOTWT;
    p.GRDCST = p.GRDCST + TOTCST;
    p.sub.SUBWT = p.sub.SUBWT + TOTWT;
    p.sub.SUBCST = p.sub.SUBCST + TOTCST;
  }

  ReadPoint unitTotal() {
    // The unit is closed before the new card is decoded, since unitCard overwrites the name, count
    // and cost that the totals need. It also puts the last unit into the subtotal reported below.
    closeUnit();
    if (code() == 'U') return unitCard();
    std::array<char, 16> SUBNM;
    records::decode<UnitCard::format, UnitCard::subtotalColumns, UnitCard::Name>(
        sv(s_.card.CARD), TextRun<4, 16>(SUBNM.data()));
    const Subtotal& sub = s_.problem.sub;
    events_.subtotalClosed(
        {seen(), sv(SUBNM), sub.SUBWT, sub.SUBCST, records::truncateToInt(sub.SUBWT)});
    // Cleared so that an end card straight after a subtotal does not add the same unit a second
    // time. The subtotal is reset only after its event has been sent.
    s_.problem.UNITOPEN = false;
    return unitExpected();
  }

  ReadPoint endCard() {
    // After a subtotal no unit is open and the sums are already complete, so the end card only
    // reports them.
    if (s_.problem.UNITOPEN) closeUnit();
    const ProblemState& p = s_.problem;
    events_.grandTotal({seen(), s_.run.NPROB, p.GRDWT, p.GRDCST, records::truncateToInt(p.GRDWT)});
    return ReadPoint::AfterEcho;
  }

  // ---- steel: bar, recall, vary bar and lump weight cards

  ReadPoint barCard() {
    // Checked before decoding, so a card with letters in a number field is refused with the bar
    // record unchanged. Column 0 means none was found.
    if (const int c = bars::firstNonNumericColumn(s_.card.CARD); c != 0)
      return reject(error::AlphabeticData, records::column(static_cast<std::size_t>(c)));
    const bars::BarVerdict v = bars::measureBarCard(sv(s_.card.CARD), s_.card.bar);
    if (!v.passed()) return reject(reports::errorOf(v.fault), v.columns, &s_.card.bar);
    // The entry is made before accumulate, which records the current entry number for an "S" card.
    // A bar refused there for its missing count has therefore already taken an entry.
    barStoreStep();
    weightStep();
    return accumulate(CardKind::Bar, cardColumns(BarCard::format, BarCard::Count));
  }

  void barStoreStep() {
    BarStore& store = s_.run.store;
    // Entries count from 1, leaving slot 0 unused, so the last index is kMaxBars itself. The test
    // comes before the increment: the bar after a full store ends the run.
    if (store.NBARS >= kMaxBars) capacityError(error::TooManyBars);
    ++store.NBARS;
    assert(store.NBARS <= kMaxBars);
    store.entry[static_cast<std::size_t>(store.NBARS)] = {s_.card.bar.LENFT, s_.card.bar.LENIN};
    events_.barEntered({seen(), store.NBARS, s_.card.bar.LENFT, s_.card.bar.LENIN});
  }

  void weightStep() {
    const bars::BarRecord& b = s_.card.bar;
    assert(b.ISIZE >= 0 && static_cast<std::size_t>(b.ISIZE) < bars::WTFT.size());
    // Length in inches times weight per foot times count, over 12. A bar of 120 inches at 1.5
    // pounds per foot, 10 times, weighs 120 * 1.5 * 10 / 12 = 150 pounds. The size indexes the
    // table, so callers must have checked it before.
    s_.card.BARWT =
        static_cast<float>(static_cast<double>(b.BARLEN) *
                           bars::WTFT[static_cast<std::size_t>(b.ISIZE)] * b.NUMBAR / 12);
  }

  // The weight goes into the unit, then the count is checked, then an "S"
  // card is stored. `count` is the card's number-of-bars field.
  [[gnu::always_inline]] ReadPoint accumulate(CardKind kind, Columns count) {
    CardState& c = s_.card;
    const bars::BarRecord& b = c.bar;
    // Added before the count is checked, so the unit weight in the event and the state agree even
    // for a refused card. A count of zero adds nothing.
    s_.unit.UNITWT = s_.unit.UNITWT + c.BARWT;
    const bool countMissing = !(b.NUMBAR > 0);
    if (weightsTaken_) weightAdded(kind, countMissing);
    if (countMissing) return reject(error::NoBars, count);
    if (code() == 'S') {
      StoredBars& st = s_.run.stored;
      std::int32_t& NSTORE = s_.problem.NSTORE;
      if (NSTORE >= kMaxStored) capacityError(error::TooManyStoreBars);
      const auto i = static_cast<std::size_t>(++NSTORE);
      assert(NSTORE <= kMaxStored);
      // The stored bar keeps the number of its bar entry, not its length; recallCard follows that
      // number to the feet and inches.
      st.entry[i] = {b.ISIZE, b.MARK, s_.run.store.NBARS};
      // Full records are kept only for consumers of weights. barBlanks_ is the value weightAdded
      // has just set for this card, so that call must come first. The copy is needed because the
      // next bar card overwrites the record.
      if (weightsTaken_) {
        std::vector<RunState::StoredRecord>& records = s_.run.storedRecords;
        if (records.size() <= i) records.resize(i + 1);
        records[i] = {b, barBlanks_};
      }
    }
    return ReadPoint::Ordinary;
  }

  void weightAdded(CardKind kind, bool countMissing) {
    const CardState& c = s_.card;
    const bars::BarRecord& b = c.bar;
    const bool lump = kind == CardKind::Lump;
    reports::WeightAdded e{seen(), s_.run.NPROB, kind, code(), b.ISIZE, sv(b.MARK), b.NUMBAR};
    // A lump card has no length, and the record still holds what an earlier card left there, so
    // zero is reported instead.
    e.BARLEN = lump ? 0.0f : b.BARLEN;
    if (reports::makesBarEntry(kind)) {
      e.entry = s_.run.store.NBARS;
      e.LENFT = b.LENFT;
      e.LENIN = b.LENIN;
    }
    if (kind == CardKind::Recall) e.recalled = c.RECALLED;
    if (!lump) e.WTFT = bars::WTFT[static_cast<std::size_t>(b.ISIZE)];
    if (lump) e.LUMPWT = c.LUMPWT;
    e.BARWT = c.BARWT;
    e.UNITWT = s_.unit.UNITWT;
    e.countMissing = countMissing;
    const UnitState& u = s_.unit;
    // Uses the unrounded card weight, so these need not sum to the unit's total: 10.4 pounds in
    // 100 units gives 1040 here, while closeUnit rounds the piece to 10 and gets 1000.
    e.allUnits = static_cast<float>(static_cast<double>(c.BARWT) * u.NUNITS);
    e.unit = s_.run.units;
    e.UNITNM = sv(u.UNITNM);
    e.NUNITS = u.NUNITS;
    e.COSTLB = u.COSTLB;
    e.unitLine = u.line;
    if (kind == CardKind::Bar) {
      barBlanks_ = bars::blankFields(sv(c.CARD));
      e.bar = &b;
      e.blanks = barBlanks_;
    }
    if (kind == CardKind::Recall) {
      // A recall card decodes only size, mark and count, so the shape has to come from the stored
      // record; the current one may hold another bar's dimensions.
      e.bar = &recalled_->bar;
      e.blanks = recalled_->blanks;
    }
    events_.weightAdded(e);
  }

  ReadPoint varyBarCard() {
    bars::BarRecord& b = s_.card.bar;
    char c;
    const records::FormatList& f = VaryCard::format;
    records::decode<VaryCard::format, VaryCard::columns>(sv(s_.card.CARD), c, b.ISIZE, b.MARK,
                                                         b.NUMBAR, b.BARLEN);
    // Sent before the checks and before the change to inches, so consumers see the length in feet,
    // and see it for a card that is then refused.
    events_.varyBarRead({seen(), b.ISIZE, sv(b.MARK), b.BARLEN, records::truncateToInt(b.NUMBAR)});
    b.BARLEN = static_cast<float>(static_cast<double>(b.BARLEN) * 12);
    // Must pass before weightStep, which indexes the weight table by size. A vary bar makes no
    // entry in the bar store.
    if (!bars::checkSize(b)) return reject(error::IllegalBarSize, cardColumns(f, VaryCard::Size));
    if (!(b.BARLEN > 0)) return reject(error::BarLengthNotGiven, cardColumns(f, VaryCard::Length));
    weightStep();
    return accumulate(CardKind::Vary, cardColumns(f, VaryCard::Count));
  }

  ReadPoint lumpWeightCard() {
    CardState& c = s_.card;
    char code;
    const records::FormatList& f = LumpCard::format;
    records::decode<LumpCard::format, LumpCard::columns>(sv(c.CARD), code, c.bar.NUMBAR, c.LUMPWT);
    // Only zero counts as not given; a negative weight is accepted and lowers the unit's weight
    // when the count is positive.
    if (c.LUMPWT == 0) return reject(error::LumpWeightNotGiven, cardColumns(f, LumpCard::Weight));
    events_.lumpWeightRead({seen(), c.LUMPWT, records::truncateToInt(c.bar.NUMBAR)});
    // The weight is per lump and needs no table: 25.5 pounds with a count of 4 adds 102.
    c.BARWT = static_cast<float>(static_cast<double>(c.LUMPWT) * c.bar.NUMBAR);
    return accumulate(CardKind::Lump, cardColumns(f, LumpCard::Count));
  }

  ReadPoint recallCard() {
    bars::BarRecord& b = s_.card.bar;
    char c;
    const records::FormatList& f = VaryCard::format;
    records::decode<VaryCard::format, VaryCard::recallColumns>(sv(s_.card.CARD), c, b.ISIZE, b.MARK,
                                                               b.NUMBAR);
    const StoredBars& st = s_.run.stored;
    std::int32_t found = 0;
    // The search stops at this problem's own count, so bars stored by an earlier problem are out
    // of reach though their entries may still be in the array. If two stored bars share size and
    // mark, the first is recalled.
    for (std::int32_t i = 1; i <= s_.problem.NSTORE; ++i) {
      const auto k = static_cast<std::size_t>(i);
      if (st.entry[k].STSIZE == b.ISIZE && st.entry[k].STMARK == b.MARK) {
        found = i;
        break;
      }
    }
    if (found == 0)
      return reject(error::IllegalRecallBar, cardColumns(f, VaryCard::Size, VaryCard::Mark));
    const BarStore& store = s_.run.store;
    s_.card.RECALLED = st.entry[static_cast<std::size_t>(found)].STBAR;
    // A stored bar names the entry its own card made, before this recall's.
    assert(s_.card.RECALLED >= 1 && s_.card.RECALLED <= store.NBARS);
    const BarStore::Entry& length = store.entry[static_cast<std::size_t>(s_.card.RECALLED)];
    b.LENFT = length.BARFT;
    b.LENIN = length.BARIN;
    // Back to inches, as weightStep expects: 10 feet 6 inches gives 126. The feet are multiplied
    // in 64 bits before the sum becomes a float.
    b.BARLEN = static_cast<float>(12 * static_cast<std::int64_t>(b.LENFT) + b.LENIN);
    // Set for each recall card before accumulate, where weightAdded reads it. It points into a
    // vector that may move its records when it grows, so it must not be relied on for later cards.
    if (weightsTaken_) recalled_ = &s_.run.storedRecords[static_cast<std::size_t>(found)];
    // The recalled bar gets a new entry of its own and so uses up room in the store like a bar
    // card.
    barStoreStep();
    weightStep();
    return accumulate(CardKind::Recall, cardColumns(f, VaryCard::Count));
  }

  records::LineReader& deck_;
  records::Clock& clock_;
  const Events& events_;
  FirstPassState& s_;
  const bool weightsTaken_;
  const RunState::StoredRecord* recalled_ =
      nullptr;                     // the stored bar of the recall card being read
  bars::BarBlanks barBlanks_ = 0;  // the blank fields of the bar card being read
};

}  // namespace

// The overloads differ only in the fan-out type, from which the compiler deduces the Pass to
// build. The caller's state holds the results after the return, or after the exception that ends a
// run.
void firstPass(records::LineReader& deck, records::Clock& clock, const reports::EventFanOut& events,
               FirstPassState& state) {
  Pass(deck, clock, events, state).run();
}

void firstPass(records::LineReader& deck, records::Clock& clock,
               const reports::ReportFanOut& events, FirstPassState& state) {
  Pass(deck, clock, events, state).run();
}

}  // namespace takeoff::deck
