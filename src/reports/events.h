// What the first pass finds, as plain values handed to its consumers in deck
// order: the quantities report prints them, the listing's bookkeeping keeps
// the marks, and the deck check, the spreadsheet export and the PDF take
// what they need. The pass computes every value here; a consumer only
// formats or keeps them.
//
// Each event is one call per consumer, with references that are valid for
// the call only: copy what must outlive it. No allocation, no per-field call.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "bars/bar_card.h"
#include "bars/bar_record.h"
#include "records/clock/clock.h"
#include "records/text/format_list.h"

namespace takeoff::reports {

// Card columns at fault, 1-based and inclusive; first == 0 when no column is.
// The columns of a card field come from its card's format list
// (records::cardColumns).
using Columns = records::Columns;

// A card as the first pass read it. With CardRead comes the problem whose
// cards the listing would read it among (from the problem's identification
// card to its end card, in a listable problem), or 0: the listing reads it
// if that problem is listed.
struct CardSeen {
  std::int64_t line = 0;   // 1 is the deck's first line
  std::string_view image;  // its 80 columns, blank-padded, cut after column 80
};

// How the first pass took a card, by its code and where it was read.
enum class CardKind : std::uint8_t {
  Identification,  // "*" where an identification card may stand
  Unit,            // "U"
  Subtotal,        // "T"
  End,             // "Z"
  Bar,             // blank, "0", "S"
  Recall,          // "R"
  Vary,            // "V"
  Lump,            // "W"
  Comment,         // "C"
  Skip,            // "K"
  Illegal,         // any other code, or a card the read point does not take
};

// The kind of a card by its code inside a problem (codes are compared
// exactly, case and all); the read points of the first pass take a few
// codes otherwise (an identification card only where one may stand).
inline constexpr std::array<CardKind, 256> kKindOfCode = [] {
  std::array<CardKind, 256> k{};
  for (CardKind& c : k) c = CardKind::Illegal;
  k[' '] = k['0'] = k['S'] = CardKind::Bar;
  k['R'] = CardKind::Recall;
  k['V'] = CardKind::Vary;
  k['W'] = CardKind::Lump;
  k['U'] = CardKind::Unit;
  k['T'] = CardKind::Subtotal;
  k['Z'] = CardKind::End;
  k['C'] = CardKind::Comment;
  k['K'] = CardKind::Skip;
  return k;
}();
constexpr CardKind kindOfCode(char code) { return kKindOfCode[static_cast<unsigned char>(code)]; }

// The cards that make a bar store entry, one each: bar and recall cards.
constexpr bool makesBarEntry(CardKind kind) {
  return kind == CardKind::Bar || kind == CardKind::Recall;
}

// The current values an error line may carry, as they are at that moment.
struct Current {
  std::string_view PROBNO;  // 4 characters
  std::string_view UNITNM;  // 16 characters
  std::int32_t ISIZE = 0;
  std::string_view MARK;  // 3 characters
};

struct ProblemOpened {
  CardSeen card;
  std::int32_t problem = 0;  // NPROB after the card
  records::DateText date{};
  records::TimeText time{};
  std::string_view PROBNO;  // 4 characters
  std::string_view TITLE;   // 68 characters
  float DEFCST = 0;
  // The bar table listing can reach it: the deck's first card opened
  // problem 1. Otherwise the listing lists nothing.
  bool listable = false;
};

// Also for a unit card refused with ERROR 3 (the unit stays open and takes
// the cards that follow), just before its CardRejected; COSTLB is then as
// read.
struct UnitOpened {
  CardSeen card;
  std::int32_t unit = 0;    // counted from 1 in the run
  std::string_view UNITNM;  // 16 characters
  float NUNITS = 0;
  float COSTLB = 0;         // after DEFCST stood in for a blank cost
  std::string_view UNITRM;  // 57 characters
};

// One weight added to the open unit's UNITWT: a bar, recall, vary bar or
// lump weight card, with the problem and the unit in force (before any unit
// card: number 0, a name of zero bytes and no units; a new problem leaves it
// in force).
struct WeightAdded {
  CardSeen card;
  std::int32_t problem = 0;  // NPROB: 0 before the first accepted identification card
  CardKind kind = CardKind::Bar;
  char code = ' ';
  std::int32_t ISIZE = 0;
  std::string_view MARK;   // 3 characters
  float NUMBAR = 0;        // number of bars, or of lumps
  float BARLEN = 0;        // inches; 0 for a lump weight
  std::int32_t entry = 0;  // bar store entry made for the card, 0 for none
  std::int32_t LENFT = 0;  // the entry's feet and inches
  std::int32_t LENIN = 0;
  std::int32_t recalled = 0;  // a recall: the bar store entry of the stored bar it found
  float WTFT = 0;             // pounds per foot of the bar's size; 0 for a lump weight
  float LUMPWT = 0;           // pounds of one lump (lump weights only)
  float BARWT = 0;            // the weight added, number of bars included
  float UNITWT = 0;           // the unit's weight after the addition
  bool countMissing = false;  // ERROR 14 follows: the weight stays
  float allUnits = 0;         // BARWT times the units in force
  std::int32_t unit = 0;      // the unit card in force, counted from 1 in the run
  std::string_view UNITNM{};  // its name, 16 characters
  float NUNITS = 0;           // its number of units, as read
  float COSTLB = 0;           // its cost per pound (DEFCST for a blank one)
  std::int64_t unitLine = 0;  // the line of its unit card; 0 before any
  // The bar as measured: a bar card's own record, or for a recall the
  // record of the stored bar it recalls; none for a vary bar or lump weight.
  const bars::BarRecord* bar = nullptr;
  // With `bar`: the fields of the card that made it (a recall: the S card's)
  // that were left blank, which the exports show blank rather than 0.
  bars::BarBlanks blanks = 0;
};

// A bar store entry made for a bar or recall card, before its weight is
// added: entry k of the run holds these feet and inches.
struct BarEntered {
  CardSeen card;
  std::int32_t entry = 0;
  std::int32_t LENFT = 0;
  std::int32_t LENIN = 0;
};

// A vary bar line or lump weight line as the quantities report prints it,
// written as the card is read (before its checks).
struct VaryBarRead {
  CardSeen card;
  std::int32_t ISIZE = 0;
  std::string_view MARK;
  float length = 0;  // feet, as read
  std::int32_t number = 0;
};
struct LumpWeightRead {
  CardSeen card;
  float LUMPWT = 0;
  std::int32_t number = 0;
};

// A unit closed by a unit, subtotal or end card, with its totals.
struct UnitClosed {
  CardSeen card;          // the card that closed it
  std::int32_t unit = 0;  // counted from 1 in the run, 0 for the unit before any
  std::string_view UNITNM;
  float weight = 0;         // UNITWT before its rounding
  std::int32_t UNITLB = 0;  // rounded weight of one unit
  float NUNITS = 0;
  float TOTWT = 0;
  float COSTLB = 0;
  float TOTCST = 0;
  std::int32_t units = 0;  // NUNITS and TOTWT as the unit line prints them
  std::int32_t TOTLB = 0;
  std::int64_t unitLine = 0;  // the line of the unit's card; 0 for the unit before any
  std::string_view UNITRM;    // its remark, 57 characters
};

struct SubtotalClosed {
  CardSeen card;
  std::string_view SUBNM;  // 16 characters
  float SUBWT = 0;
  float SUBCST = 0;
  std::int32_t SUBLB = 0;  // SUBWT as printed
};

struct GrandTotal {
  CardSeen card;
  std::int32_t problem = 0;
  float GRDWT = 0;
  float GRDCST = 0;
  std::int32_t GRDLB = 0;  // GRDWT as printed
};

// A card error (ERROR 1 to 18): its line, the card echo and the mark on
// `problem` follow in the report.
struct CardRejected {
  CardSeen card;
  int error = 0;
  Columns columns;           // the field at fault
  Current current;           // what the error line carries
  std::int32_t problem = 0;  // the problem marked (0 before the first)
  // A bar card refused after its fields were read: the record as read.
  const bars::BarRecord* bar = nullptr;
};

// The deck ended inside a problem.
struct PrematureEnd {
  std::int64_t line = 0;  // the deck's last line
  std::int32_t problem = 0;
};

// A problem's marks are final: the next identification card was accepted
// (just before its ProblemOpened), the deck ended (just before PassEnded) or
// a capacity error ends the run (just before CapacityError). Problem 0
// holds the cards read before the first accepted identification card.
struct ProblemSettled {
  std::int32_t problem = 0;
  bool marked = false;  // a card of it was refused (ERROR 1 to 18), or the deck ended inside it
  bool listed = false;  // the bar table listing lists it: accepted, listable and not marked
};

// ERROR 19 or 20: written to the console; the run ends after it, with no
// PassEnded.
struct CapacityError {
  CardSeen card;
  int error = 0;
};

// Every event of the pass, declared once: its kind, the consumer's method,
// the method's parameters and the arguments that hand them on. The kinds,
// the consumer interface and the fan-out are all made from this list.
#define TAKEOFF_PASS_EVENTS(X)                                                    \
  X(CardRead, cardRead, (const CardSeen& c, CardKind kind, std::int32_t listing), \
    (c, kind, listing))                                                           \
  X(ProblemOpened, problemOpened, (const ProblemOpened& e), (e))                  \
  X(UnitOpened, unitOpened, (const UnitOpened& e), (e))                           \
  X(VaryBarRead, varyBarRead, (const VaryBarRead& e), (e))                        \
  X(LumpWeightRead, lumpWeightRead, (const LumpWeightRead& e), (e))               \
  X(WeightAdded, weightAdded, (const WeightAdded& e), (e))                        \
  X(BarEntered, barEntered, (const BarEntered& e), (e))                           \
  X(UnitClosed, unitClosed, (const UnitClosed& e), (e))                           \
  X(SubtotalClosed, subtotalClosed, (const SubtotalClosed& e), (e))               \
  X(GrandTotal, grandTotal, (const GrandTotal& e), (e))                           \
  X(CardRejected, cardRejected, (const CardRejected& e), (e))                     \
  X(PrematureEnd, prematureEnd, (const PrematureEnd& e), (e))                     \
  X(CapacityError, capacityError, (const CapacityError& e), (e))                  \
  X(ProblemSettled, problemSettled, (const ProblemSettled& e), (e))               \
  X(PassEnded, passEnded, (), ())

// The events by kind.
enum class Event : std::uint8_t {
#define TAKEOFF_EVENT_KIND(kind, method, params, args) kind,
  TAKEOFF_PASS_EVENTS(TAKEOFF_EVENT_KIND)
#undef TAKEOFF_EVENT_KIND
};
inline constexpr Event kEvents[] = {
#define TAKEOFF_EVENT_LISTED(kind, method, params, args) Event::kind,
    TAKEOFF_PASS_EVENTS(TAKEOFF_EVENT_LISTED)
#undef TAKEOFF_EVENT_LISTED
};
inline constexpr std::size_t kEventKinds = std::size(kEvents);
using EventSet = std::uint32_t;
static_assert(kEventKinds <= 32, "an event set holds one bit per kind");
constexpr EventSet eventBit(Event e) { return EventSet{1} << static_cast<unsigned>(e); }

// The events a consumer takes. Only Consumer makes one, from the methods the
// consumer overrides: a consumer is called for exactly the events it acts on.
class Wanted {
 public:
  constexpr EventSet events() const { return events_; }
  constexpr bool has(Event e) const { return (events_ & eventBit(e)) != 0; }
  constexpr bool operator==(const Wanted&) const = default;

 private:
  template <class D>
  friend constexpr Wanted actsOn();
  constexpr explicit Wanted(EventSet s) : events_(s) {}
  EventSet events_;
};

class PassEvents {
 public:
  virtual ~PassEvents() = default;
  // The events this consumer acts on; it is called for no other.
  virtual Wanted wanted() const = 0;
  // An event the consumer does not override it does not take.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define TAKEOFF_EVENT_METHOD(kind, method, params, args) \
  virtual void method params {}
  TAKEOFF_PASS_EVENTS(TAKEOFF_EVENT_METHOD)
#undef TAKEOFF_EVENT_METHOD
#pragma GCC diagnostic pop
};

// The events that D overrides a method of PassEvents for. A method D only
// inherits is named as a member of PassEvents.
template <class D>
constexpr Wanted actsOn() {
  EventSet s = 0;
#define TAKEOFF_EVENT_OVERRIDDEN(kind, method, params, args)                          \
  if constexpr (!std::is_same_v<decltype(&D::method), decltype(&PassEvents::method)>) \
    s |= eventBit(Event::kind);
  TAKEOFF_PASS_EVENTS(TAKEOFF_EVENT_OVERRIDDEN)
#undef TAKEOFF_EVENT_OVERRIDDEN
  return Wanted(s);
}

// The base of every consumer: `D` is the class that overrides the event
// methods, and what it takes is read from those overrides when it is
// compiled. A class below D that overrides another event method is not
// called for it: derive the class that acts on the events from Consumer.
template <class D, class Base = PassEvents>
class Consumer : public Base {
 public:
  using Base::Base;
  Wanted wanted() const final { return actsOn<D>(); }
};

// The consumers of one pass: first the lead ones, named in the type (those
// every run of a kind has, called directly: no look-up or indirect call per
// event), then those added at run time, in the order they were added. Each
// event goes to those that take it, one call each. The pass knows only
// this.
template <class... Lead>
class FanOut {
 public:
  static constexpr std::size_t kMaxConsumers = 16;

  explicit FanOut(Lead&... lead) : lead_{&lead...} {}

  // Throws std::length_error past kMaxConsumers.
  void add(PassEvents& consumer) {
    assert(!order_.started && "a consumer added during the pass would miss its first events");
    if (added_ == kMaxConsumers) throw std::length_error("too many consumers of the pass");
    ++added_;
    const Wanted wanted = consumer.wanted();
    for (std::size_t k = 0; k < kEventKinds; ++k)
      if (wanted.has(static_cast<Event>(k))) takers_[k].list[takers_[k].count++] = &consumer;
  }

#define TAKEOFF_EVENT_FAN_OUT(kind, method, params, args)             \
  void method params const {                                          \
    const Takers& t = deliver(Event::kind);                           \
    inOrder args;                                                     \
    toLead<Event::kind>([&](auto& c) { c.method args; });             \
    for (std::size_t i = 0; i < t.count; ++i) t.list[i]->method args; \
  }
  TAKEOFF_PASS_EVENTS(TAKEOFF_EVENT_FAN_OUT)
#undef TAKEOFF_EVENT_FAN_OUT

  // True when some consumer takes events of this kind: an event nobody
  // takes need not be made.
  bool taken(Event e) const { return kLeadTakes[static_cast<std::size_t>(e)] || of(e).count != 0; }

 private:
  static_assert((std::is_final_v<Lead> && ...), "a lead consumer's calls are direct");
  static constexpr std::array<bool, kEventKinds> kLeadTakes = [] {
    std::array<bool, kEventKinds> takes{};
    for (std::size_t k = 0; k < kEventKinds; ++k)
      takes[k] = (actsOn<Lead>().has(static_cast<Event>(k)) || ...);
    return takes;
  }();
  struct Takers {
    std::size_t count = 0;
    std::array<PassEvents*, kMaxConsumers> list{};
  };
  const Takers& of(Event e) const { return takers_[static_cast<std::size_t>(e)]; }
  // Event E to the lead consumers that act on it, in their order. A lead
  // consumer's class is final, so each call is direct.
  template <Event E, class Call>
  void toLead(const Call& call) const {
    std::apply([&](auto*... lead) { (toOne<E>(*lead, call), ...); }, lead_);
  }
  template <Event E, class C, class Call>
  static void toOne(C& consumer, const Call& call) {
    if constexpr (actsOn<C>().has(E)) call(consumer);
  }
  // Cards come in deck order, each once; the other events say nothing of it.
  void inOrder([[maybe_unused]] const CardSeen& c, CardKind, std::int32_t) const {
#if !defined(NDEBUG)
    assert(c.line > order_.line && "cards are read in deck order, each once");
    order_.line = c.line;
#endif
  }
  template <typename... A>
  void inOrder(const A&...) const {}
  // The takers of an event the pass hands on: none comes after the pass
  // ended, or after a capacity error ended the run.
  const Takers& deliver(Event e) const {
#if !defined(NDEBUG)
    assert(!order_.over && "an event after the end of the pass");
    order_.started = true;
    order_.over = e == Event::PassEnded || e == Event::CapacityError;
#endif
    return of(e);
  }
  std::tuple<Lead*...> lead_;
  std::array<Takers, kEventKinds> takers_{};
  std::size_t added_ = 0;
  // What the order of the events is checked against, where assertions are
  // on; the release build leaves it as it is.
  struct Order {
    bool started = false;
    bool over = false;
    std::int64_t line = 0;
  };
  mutable Order order_;
};

// The consumers all added at run time.
using EventFanOut = FanOut<>;

}  // namespace takeoff::reports
