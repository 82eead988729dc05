/*
 * Turns the events of a run into the rows of the exported tables, one problem at a time. The event
 * methods only store what they are told in the problem being held; when the next problem opens or
 * the run ends, that problem becomes read-only and is handed to one or two lanes, which format its
 * cells and pass each row to row(). Small decks are formatted on the run's own thread, while
 * larger ones may get a thread per lane, fed through short queues under one mutex. The deck's
 * sizes come last, after the threads have been joined, and a lane's failure is thrown again there.
 */
#include "spreadsheet/tables.h"

#include <algorithm>
#include <cstring>

#include "bars/cards.h"
#include "records/ends/run_end.h"
#include "records/text/real_digits.h"
#include "records/text/record_writer.h"
#include "reports/listing.h"
#include "reports/quantities.h"

namespace takeoff::spreadsheet {

namespace {

// The view takes in the trailing blanks and points into the array, which has to outlive it.
template <std::size_t N>
std::string_view sv(const std::array<char, N>& a) {
  return std::string_view(a.data(), N);
}

// Pads with blanks and cuts what is longer than N, so a held name has the fixed width of a card
// field.
template <std::size_t N>
void copyText(std::array<char, N>& to, std::string_view from) {
  to.fill(' ');
  from.substr(0, N).copy(to.data(), N);
}

constexpr std::string_view yesNo(bool b) { return b ? "yes" : "no"; }

// The costs with the decimals the quantities report prints them with: the
// unit line's cost per pound and total, the grand total's cost.
constexpr records::Field kUnitLineCost = reports::kUnitLine.field(7);
constexpr records::Field kUnitLineTotal = reports::kUnitLine.field(8);
constexpr records::Field kGrandTotalCost = reports::kGrandTotalLine.field(1);
// The fields above are picked by position. A field added to either line would shift them silently,
// so the counts are pinned here along with the F editing that gives `d` its meaning as decimals.
static_assert(kUnitLineCost.op == records::Op::F && kUnitLineTotal.op == records::Op::F &&
              kGrandTotalCost.op == records::Op::F && reports::kUnitLine.fieldCount() == 9 &&
              reports::kGrandTotalLine.fieldCount() == 2);

namespace bars {
constexpr std::size_t kProblem = columnIndex(kBarsColumns, "problem");
constexpr std::size_t kTitle = columnIndex(kBarsColumns, "title");
constexpr std::size_t kUnit = columnIndex(kBarsColumns, "unit");
constexpr std::size_t kUnits = columnIndex(kBarsColumns, "units");
constexpr std::size_t kLine = columnIndex(kBarsColumns, "line");
constexpr std::size_t kCode = columnIndex(kBarsColumns, "code");
constexpr std::size_t kSize = columnIndex(kBarsColumns, "size");
constexpr std::size_t kMark = columnIndex(kBarsColumns, "mark");
constexpr std::size_t kNumber = columnIndex(kBarsColumns, "number");
constexpr std::size_t kBarType = columnIndex(kBarsColumns, "bar_type");
constexpr std::size_t kHook1 = columnIndex(kBarsColumns, "hook_1");
constexpr std::size_t kHook2 = columnIndex(kBarsColumns, "hook_2");
constexpr std::size_t kLengthIn = columnIndex(kBarsColumns, "length_in");
constexpr std::size_t kLengthFtIn = columnIndex(kBarsColumns, "length_ft_in");
constexpr std::size_t kWeight = columnIndex(kBarsColumns, "weight_lb");
constexpr std::size_t kUnitWeight = columnIndex(kBarsColumns, "unit_weight_lb");
constexpr std::size_t kError = columnIndex(kBarsColumns, "error");
constexpr std::size_t kMarked = columnIndex(kBarsColumns, "marked");
constexpr std::size_t kGivenFeet = columnIndex(kBarsColumns, "given_ft");
constexpr std::size_t kAngle = columnIndex(kBarsColumns, "angle");
constexpr std::size_t kLumpWeight = columnIndex(kBarsColumns, "lump_weight_lb");
constexpr std::size_t kCostPerLb = columnIndex(kBarsColumns, "cost_per_lb");
constexpr std::size_t kCost = columnIndex(kBarsColumns, "cost");
constexpr std::size_t kUnitsCost = columnIndex(kBarsColumns, "units_cost");
constexpr std::size_t kUnitLine = columnIndex(kBarsColumns, "unit_line");
// A column appended to the table without a constant here stops the build.
static_assert(kUnitLine + 1 == kBarsColumns.size());

constexpr bool endsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}
// The card's fields from the given feet to the angle stand in that order
// among the columns from given_ft to angle; each dimension's inches follow
// its fields.
struct ShapeColumns {
  // For each shape field, in card order, the column that shows it.
  std::array<std::size_t, kShapeFields> read{};
  std::array<std::size_t, 8> inches{};
};
// Sorts the columns from given_ft to angle by name: those ending in "_inches" go to `inches`, the
// others to `read`, each in table order. One column too many would index past an array, which a
// constant expression does not allow, so it fails to compile.
constexpr ShapeColumns kShapeColumns = [] {
  ShapeColumns c;
  std::size_t fields = 0, inches = 0;
  for (std::size_t k = kGivenFeet; k <= kAngle; ++k) {
    if (endsWith(kBarsColumns[k].name, "_inches"))
      c.inches[inches++] = k;
    else
      c.read[fields++] = k;
  }
  return c;
}();
// These three hold the table's column order to the order in which weightAdded() fills the values.
// Moving a column in the table alone would break one of them or put values under the wrong
// heading.
static_assert(kShapeColumns.read[kShapeFields - 1] == kAngle);
static_assert(kShapeColumns.inches[7] == columnIndex(kBarsColumns, "d8_inches"));
static_assert(kShapeColumns.read[2] == columnIndex(kBarsColumns, "d1_ft"));

// The bar card's field of shape field k: the given length's two, then
// everything from the first group to the angle.
constexpr std::size_t cardField(std::size_t k) {
  using takeoff::bars::BarCard;
  // Fields 0 and 1 are the given length's. Field 2 is the first of the groups, so field 5 is Group
  // + 3.
  return k < 2 ? BarCard::GivenFeet + k : BarCard::Group + (k - 2);
}
static_assert(cardField(kShapeFields - 1) == takeoff::bars::BarCard::Angle);
}  // namespace bars

namespace sizes {
constexpr std::size_t kScope = columnIndex(kSizesColumns, "scope");
constexpr std::size_t kProblem = columnIndex(kSizesColumns, "problem");
constexpr std::size_t kKind = columnIndex(kSizesColumns, "kind");
constexpr std::size_t kSize = columnIndex(kSizesColumns, "size");
constexpr std::size_t kBars = columnIndex(kSizesColumns, "bars");
constexpr std::size_t kBarsAll = columnIndex(kSizesColumns, "bars_all_units");
constexpr std::size_t kLength = columnIndex(kSizesColumns, "length_ft");
constexpr std::size_t kLengthAll = columnIndex(kSizesColumns, "length_all_units_ft");
constexpr std::size_t kWeight = columnIndex(kSizesColumns, "weight_lb");
constexpr std::size_t kWeightAll = columnIndex(kSizesColumns, "weight_all_units_lb");
static_assert(kWeightAll + 1 == kSizesColumns.size());
}  // namespace sizes

namespace refused {
constexpr std::size_t kProblem = columnIndex(kRejectedColumns, "problem");
constexpr std::size_t kLine = columnIndex(kRejectedColumns, "line");
constexpr std::size_t kError = columnIndex(kRejectedColumns, "error");
constexpr std::size_t kFirst = columnIndex(kRejectedColumns, "first_column");
constexpr std::size_t kLast = columnIndex(kRejectedColumns, "last_column");
constexpr std::size_t kMessage = columnIndex(kRejectedColumns, "message");
constexpr std::size_t kCard = columnIndex(kRejectedColumns, "card");
static_assert(kCard + 1 == kRejectedColumns.size());
}  // namespace refused

// One unit's product of two singles, worked in double and rounded to
// single, as the program works.
float times(float a, float b) { return static_cast<float>(static_cast<double>(a) * b); }

namespace units {
constexpr std::size_t kProblem = columnIndex(kUnitsColumns, "problem");
constexpr std::size_t kUnit = columnIndex(kUnitsColumns, "unit");
constexpr std::size_t kWeight = columnIndex(kUnitsColumns, "weight_per_unit_lb");
constexpr std::size_t kUnits = columnIndex(kUnitsColumns, "units");
constexpr std::size_t kTotalWeight = columnIndex(kUnitsColumns, "total_weight_lb");
constexpr std::size_t kCostPerLb = columnIndex(kUnitsColumns, "cost_per_lb");
constexpr std::size_t kTotalCost = columnIndex(kUnitsColumns, "total_cost");
constexpr std::size_t kSubtotal = columnIndex(kUnitsColumns, "subtotal");
constexpr std::size_t kMarked = columnIndex(kUnitsColumns, "marked");
constexpr std::size_t kUnitLine = columnIndex(kUnitsColumns, "unit_line");
constexpr std::size_t kSubtotalLine = columnIndex(kUnitsColumns, "subtotal_line");
constexpr std::size_t kRemark = columnIndex(kUnitsColumns, "remark");
static_assert(kRemark + 1 == kUnitsColumns.size());
}  // namespace units

namespace cards {
constexpr std::size_t kProblem = columnIndex(kCardsColumns, "problem");
constexpr std::size_t kLine = columnIndex(kCardsColumns, "line");
constexpr std::size_t kCode = columnIndex(kCardsColumns, "code");
constexpr std::size_t kFirst = columnIndex(kCardsColumns, "first_column");
constexpr std::size_t kText = columnIndex(kCardsColumns, "text");
}  // namespace cards

namespace problems {
constexpr std::size_t kProblem = columnIndex(kProblemsColumns, "problem");
constexpr std::size_t kTitle = columnIndex(kProblemsColumns, "title");
constexpr std::size_t kDate = columnIndex(kProblemsColumns, "date");
constexpr std::size_t kTime = columnIndex(kProblemsColumns, "time");
constexpr std::size_t kTotalWeight = columnIndex(kProblemsColumns, "total_weight_lb");
constexpr std::size_t kTotalCost = columnIndex(kProblemsColumns, "total_cost");
constexpr std::size_t kMarked = columnIndex(kProblemsColumns, "marked");
static_assert(kMarked + 1 == kProblemsColumns.size());
}  // namespace problems

// Bit k for shape field k, read[k]: set where its card field was blank.
std::uint64_t shapeBlanks(::takeoff::bars::BarBlanks blanks) {
  // Bits are numbered by shape field and not by card field, so that barRow() can test them with
  // the same index it uses for `read`.
  std::uint64_t shape = 0;
  for (std::size_t f = 0; f < kShapeFields; ++f)
    if (::takeoff::bars::isBlank(blanks, bars::cardField(f))) shape |= std::uint64_t{1} << f;
  return shape;
}

}  // namespace

// Each held problem has a serial of its own, so that a lane can tell the first unit of one problem
// from the first unit of the next when it reuses its unit texts.
TableExport::TableExport() { problem_.serial = ++serial_; }

// Makes sure no lane's thread outlives the object. A class that overrides row() has to call
// stopRows() in its own destructor as well: by the time this one runs its part is gone, and a
// thread could still be calling row().
TableExport::~TableExport() { stopRows(); }

// The problem before has to be handed on first, since what follows writes into the fresh one that
// handOnProblem() leaves. The number and title are converted to cell text once here, and the rows
// then point at them.
void TableExport::problemOpened(const reports::ProblemOpened& e) {
  handOnProblem();
  problem_.number = e.problem;
  appendCardText(problem_.PROBNO, e.PROBNO);
  appendCardText(problem_.TITLE, e.TITLE);
  problem_.date = e.date;
  problem_.time = e.time;
  problem_.opened = true;
  const records::Columns cost =
      records::cardColumns(takeoff::bars::IdentCard::format, takeoff::bars::IdentCard::DefCost);
  // Only the columns of the DefCost field are kept, and only when something is punched in them.
  keepCardText(e.card, static_cast<std::size_t>(cost.first), static_cast<std::size_t>(cost.last),
               false);
}

// Copies all that the rows will need out of the event, because they may be made much later and on
// another thread.
void TableExport::weightAdded(const reports::WeightAdded& e) {
  HeldBar b{};
  b.line = e.card.line;
  b.kind = e.kind;
  b.code = e.code;
  copyText(b.MARK, e.MARK);
  b.ISIZE = e.ISIZE;
  b.NUMBAR = e.NUMBAR;
  b.BARLEN = e.BARLEN;
  b.LENFT = e.LENFT;
  b.LENIN = e.LENIN;
  // -1 stands for a field with nothing to show; barRow() leaves its cell empty, while a punched 0
  // is shown as 0.
  b.ITYPE = b.IHK1 = b.IHK2 = -1;
  b.LUMPWT = e.LUMPWT;
  // No shape until a bar comes with the weight; barRow() then leaves all the shape columns empty.
  b.shape = -1;
  if (e.bar != nullptr) {
    // A recall shows the bar it recalls with the blanks of that bar's S
    // card, as its row shows them.
    using ::takeoff::bars::BarCard;
    const ::takeoff::bars::BarBlanks blanks = e.blanks;
    const ::takeoff::bars::BarRecord& r = *e.bar;
    HeldShape sh{};
    // The record holds feet, inches, numerators and denominators in four arrays, but the card and
    // the table go group by group. The loops below interleave them: all four parts of group 1,
    // then those of group 2.
    const float* group[] = {r.DIMFT.data(), r.DIMIN.data(), r.DIMNUM.data(), r.DIMDEN.data()};
    std::size_t k = 0;
    sh.read[k++] = r.GIVFT;
    sh.read[k++] = r.GIVIN;
    for (std::size_t g = 0; g < 6; ++g)
      for (const float* part : group) sh.read[k++] = part[g];
    // With the 2 given-length values and 6 x 4 of the groups, these 6 make 32 values, the angle
    // last. The order has to stay that of cardField() and of the columns.
    for (float v : {r.DIM7FT, r.DIM7IN, r.DIM8FT, r.DIM8IN, r.N, r.ANGLE}) sh.read[k++] = v;
    sh.blank = shapeBlanks(blanks);
    for (std::size_t g = 0; g < 6; ++g) sh.inches[g] = r.DIM[g];
    sh.inches[6] = r.DIM7;
    sh.inches[7] = r.DIM8;
    // An index rather than a pointer, taken before the push so that it names the entry about to be
    // added.
    b.shape = static_cast<std::int32_t>(problem_.shapes.size());
    problem_.shapes.push_back(sh);
    b.ITYPE = isBlank(blanks, BarCard::Type) ? -1 : r.ITYPE;
    b.IHK1 = isBlank(blanks, BarCard::Hook1) ? -1 : r.IHK1;
    b.IHK2 = isBlank(blanks, BarCard::Hook2) ? -1 : r.IHK2;
  }
  b.BARWT = e.BARWT;
  b.allUnits = e.allUnits;
  b.countMissing = e.countMissing;
  // The unit in force as the pass names it; the weights of one unit follow
  // each other, so a new one is kept only where the unit changes.
  HeldList<UnitInForce>& units = problem_.inForce;
  // Comparing with the last entry is enough because of that order. Weights under units 1, 1, 2
  // give two entries, and the bars hold the indexes 0, 0, 1.
  if (units.empty() || units.back().number != e.unit) {
    UnitInForce u;
    u.number = e.unit;
    copyText(u.UNITNM, e.UNITNM);
    u.NUNITS = e.NUNITS;
    u.COSTLB = e.COSTLB;
    u.line = e.unitLine;
    units.push_back(u);
  }
  // The list has at least one entry by now, so the subtraction cannot wrap.
  b.unit = static_cast<std::uint32_t>(units.size() - 1);
  problem_.bars.push_back(b);
}

void TableExport::unitClosed(const reports::UnitClosed& e) {
  HeldUnit u{};
  copyText(u.UNITNM, e.UNITNM);
  u.UNITLB = e.UNITLB;
  u.units = e.units;
  u.TOTLB = e.TOTLB;
  u.COSTLB = e.COSTLB;
  u.TOTCST = e.TOTCST;
  u.line = e.unitLine;
  copyText(u.UNITRM, e.UNITRM);
  // Its place in this list is what the subtotal groups refer to.
  problem_.units.push_back(u);
}

// A subtotal covers the units closed since the one before, held as a range that leaves out its
// end. With subtotals after 3 and after 5 units the groups are 0 to 3 and 3 to 5. A subtotal with
// no new unit before it makes no group.
void TableExport::subtotalClosed(const reports::SubtotalClosed& e) {
  const std::size_t units = problem_.units.size();
  if (units > ungrouped_) {
    HeldGroup g{ungrouped_, units, {}, e.card.line};
    copyText(g.SUBNM, e.SUBNM);
    problem_.groups.push_back(g);
  }
  ungrouped_ = units;
}

void TableExport::grandTotal(const reports::GrandTotal& e) {
  // Tells a total of zero from no total at all: without it the total cells stay empty.
  problem_.totalled = true;
  problem_.GRDLB = e.GRDLB;
  problem_.GRDCST = e.GRDCST;
}

// Stores text after `lead` blanks, cutting what does not fit. The lead is passed apart because
// showCardText() trims the blanks in front.
void TableExport::HeldText::assign(std::size_t lead, std::string_view bytes, bool words) {
  // Twice the bytes taken below, since one byte outside ASCII can become two bytes of UTF-8.
  char shown[2 * Row::kMaxCellChars];
  lead = std::min(lead, chars.size());
  std::memset(chars.data(), ' ', lead);
  bytes = bytes.substr(0, Row::kMaxCellChars);
  const std::size_t all = words ? showWords(shown, bytes) : showCardText(shown, bytes);
  // If the cut would fall on a continuation byte, the loop below steps back to the start of that
  // character. With room for only the first byte of a two-byte character, the whole character is
  // left out. The test n < all keeps it from reading past what was written.
  std::size_t n = std::min(all, chars.size() - lead);
  // Never cut inside a character.
  while (n > 0 && n < all && (static_cast<unsigned char>(shown[n]) & 0xC0) == 0x80) --n;
  std::memcpy(chars.data() + lead, shown, n);
  // The length is held in one byte, so the array must not grow beyond 255 characters.
  size = static_cast<std::uint8_t>(lead + n);
}

// `first` and `last` are card columns counted from 1, both included: 2 to 80 is 79 characters from
// offset 1. The start is clamped to the image's length, so a short card gives empty text and
// substr() does not throw.
void TableExport::keepCardText(const reports::CardSeen& c, std::size_t first, std::size_t last,
                               bool blankToo) {
  // As punched: the blanks before the text stand in the listing too.
  const std::string_view text =
      c.image.substr(std::min(first - 1, c.image.size()), last - first + 1);
  const std::size_t lead = text.find_first_not_of(' ');
  // `blankToo` keeps a card whose columns are blank, as a row with empty text.
  if (!blankToo && lead == std::string_view::npos) return;
  HeldCardText h{
      c.line, c.image.empty() ? ' ' : c.image.front(), static_cast<std::int32_t>(first), {}};
  if (lead != std::string_view::npos) h.text.assign(lead, text.substr(lead));
  problem_.cardText.push_back(h);
}

void TableExport::cardRead(const reports::CardSeen& c, reports::CardKind kind,
                           std::int32_t listing) {
  // With a listing of 0 no card text is kept.
  if (listing == 0) return;
  if (kind == reports::CardKind::Comment || kind == reports::CardKind::Skip)
    keepCardText(c, 2, 80, true);
  else if (kind == reports::CardKind::Vary)
    keepCardText(c, takeoff::bars::VaryCard::columns + 1, 80, false);
}

void TableExport::rejected(const reports::CardSeen& card, int error, reports::Columns columns,
                           std::string_view message) {
  HeldRejected r{card.line, error, columns, {}, {}};
  // The report's words carry card text (the problem, unit and mark), shown
  // as the card's own columns are.
  r.message.assign(0, message, true);
  // The card as punched, each field in its columns: only the blanks after
  // it go.
  const std::size_t first = card.image.find_first_not_of(' ');
  // An empty or all-blank image leaves the card cell empty.
  if (first != std::string_view::npos) r.card.assign(first, card.image.substr(first));
  problem_.rejected.push_back(r);
}

void TableExport::cardRejected(const reports::CardRejected& e) {
  rejected(e.card, e.error, e.columns, errorText_.text(e.error, e.current));
}

void TableExport::problemSettled(const reports::ProblemSettled& e) {
  // The mark counts only for the problem still being held, so it has to arrive before the next one
  // opens.
  if (e.problem == problem_.number) problem_.marked = e.marked;
}

void TableExport::prematureEnd(const reports::PrematureEnd& e) {
  // There is no card image here, and error 0 leaves the error cell empty.
  rejected({e.line, {}}, 0, {}, "PREMATURE END OF FILE");
}

void TableExport::capacityError(const reports::CapacityError& e) {
  rejected(e.card, e.error, {}, errorText_.text(e.error, reports::Current{}));
}

// Closes the held problem, starts an empty one and sees that the rows of the closed one get made,
// either here or by the lanes' threads. It returns before they are made where a thread has them,
// and it may wait when a queue is full.
void TableExport::handOnProblem() {
  Problem& p = problem_;
  // Card text does not count: before any problem has opened, held card text alone makes no rows
  // and is let go below.
  const bool any = !p.bars.empty() || !p.units.empty() || p.totalled || !p.rejected.empty();
  // The next problem starts with room for as many rows as this one had.
  Problem next;
  next.serial = ++serial_;
  next.inForce.reserve(p.inForce.size());
  next.bars.reserve(p.bars.size());
  next.shapes.reserve(p.shapes.size());
  next.units.reserve(p.units.size());
  // The unit indexes start again at 0 with the new problem.
  ungrouped_ = 0;
  if (!p.opened && !any) {
    problem_ = std::move(next);
    return;
  }
  // Both lanes read the same problem, so it is shared and const, and it is freed when the last of
  // them is done. Its texts stay put from here on, which the cells pointing at them rely on.
  auto held = std::make_shared<const Problem>(std::move(problem_));
  problem_ = std::move(next);
  std::unique_lock<std::mutex> lock(mutex_);
  if (laneCount_ == 0) {
    // With two lanes the first makes the bar rows and the second all others, so row() can run on
    // two threads at once, though for different tables. A single lane makes both, the bars of a
    // problem first.
    laneCount_ = tablesApart() ? 2 : 1;
    if (laneCount_ == 2) {
      lanes_[0].others = false;
      lanes_[1].bars = false;
    }
    for (std::size_t k = 0; k < laneCount_; ++k) lanes_[k].here = true;
  }
  // The rows of a small deck are made here: threads of their own would
  // cost more than the rows. Past a few thousand rows the lanes take the
  // later problems, where there are CPUs for them.
  rowsHandedOn_ +=
      held->bars.size() + held->units.size() + held->rejected.size() + held->cardText.size() + 1;
  // Decided once, on the first problem that brings the count this far; later problems do not ask
  // again.
  if (!lanesChosen_ && rowsHandedOn_ >= 2 * kRowsPerThread) {
    lanesChosen_ = true;
    if (records::threadsFor(rowsHandedOn_, kRowsPerThread, 2) > 1)
      for (std::size_t k = 0; k < laneCount_; ++k) {
        Lane& lane = lanes_[k];
        // A lane whose thread does not start goes on making its rows here. Every earlier problem
        // was finished on this thread before this point, so the new thread carries on in order. It
        // cannot look at its queue until this thread lets go of the mutex.
        lane.here = !lane.thread.tryStart([this, &lane] { writeRows(lane); });
      }
  }
  // Only lanes with a thread have a queue to fill.
  auto full = [&] {
    for (std::size_t k = 0; k < laneCount_; ++k)
      if (!lanes_[k].here && lanes_[k].waiting.size() >= kWaiting) return true;
    return false;
  };
  // Bounds the problems held in memory when the run is faster than the rows. A failed lane still
  // empties its queue, so this wait ends.
  changed_.wait(lock, [&] { return !full(); });
  for (std::size_t k = 0; k < laneCount_; ++k)
    if (!lanes_[k].here) lanes_[k].waiting.push_back(held);
  // The lanes and the run wait on the same condition variable for different things, so all are
  // woken and each checks its own.
  changed_.notify_all();
  // Rows are made without the mutex, so that a lane with a thread is not held up by one working
  // here.
  lock.unlock();
  for (std::size_t k = 0; k < laneCount_; ++k)
    if (lanes_[k].here) makeRows(lanes_[k], *held);
}

// The loop of a lane's thread. Closing lets it finish what is waiting before it ends; dropping
// ends it with problems still in the queue.
void TableExport::writeRows(Lane& lane) {
  for (;;) {
    std::shared_ptr<const Problem> p;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [&] { return !lane.waiting.empty() || closed_; });
      if (lane.waiting.empty() || dropped_) return;
      p = std::move(lane.waiting.front());
      lane.waiting.pop_front();
      // The run may be waiting in handOnProblem() for the place just freed.
      changed_.notify_all();
    }
    makeRows(lane, *p);
  }
}

// Only the lane's own thread sets `failed` until it ends.
void TableExport::makeRows(Lane& lane, const Problem& p) {
  // After a failure the lane's later problems are passed over, so no rows follow a gap.
  if (lane.failed) return;
  try {
    // A signal stops the rows within a few thousand of them.
    constexpr std::size_t kRowsBetweenLooks = 4096;
    records::stopIfInterrupted();
    if (lane.bars) {
      HeldList<HeldBar>::Reader bars(p.bars);
      HeldList<UnitInForce>::Reader inForce(p.inForce);
      HeldList<HeldShape>::Reader shapes(p.shapes);
      for (std::size_t k = 0; k < p.bars.size(); ++k) {
        // Looks at k = 4095, 8191 and so on; shorter lists have only the look at the start.
        if (k % kRowsBetweenLooks == kRowsBetweenLooks - 1) records::stopIfInterrupted();
        const HeldBar& b = bars[k];
        barRow(lane, p, b, inForce[b.unit],
               b.shape >= 0 ? &shapes[static_cast<std::size_t>(b.shape)] : nullptr);
      }
    }
    if (lane.others) otherRows(lane, p);
  } catch (...) {
    // Kept so that it does not leave the thread; handOnHeld() throws it again on the run's own
    // thread.
    lane.failed = std::current_exception();
  }
}

// Hands on the last problem, lets the lanes finish, then adds the deck's sizes.
void TableExport::handOnHeld() {
  handOnProblem();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
    changed_.notify_all();
  }
  // From here on this thread may read `failed` and `deck` without the mutex.
  for (Lane& lane : lanes_) lane.thread.join();
  // The run is over: the whole deck's sizes, on this thread now that the
  // lanes' threads have ended.
  for (std::size_t k = 0; k < laneCount_; ++k) {
    Lane& lane = lanes_[k];
    // Only the lane that makes the other rows has gathered sizes in `deck`. After a failure its
    // sums would be incomplete, so no deck rows are made.
    if (!lane.others || lane.failed) continue;
    try {
      sizeRows(lane.row, Table::DeckSizes, {}, lane.deck);
    } catch (...) {
      lane.failed = std::current_exception();
    }
  }
  // If both lanes failed, the first lane's exception is the one thrown.
  for (Lane& lane : lanes_)
    if (lane.failed) std::rethrow_exception(lane.failed);
}

// Ends the threads without waiting for the queued problems; one already being worked on is
// finished. Failures are not thrown here, as destructors call this.
void TableExport::stopRows() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
    dropped_ = true;
    changed_.notify_all();
  }
  for (Lane& lane : lanes_) lane.thread.join();
}

void TableExport::barRow(Lane& lane, const Problem& p, const HeldBar& b, const UnitInForce& unit,
                         const HeldShape* shape) {
  using namespace bars;
  using reports::CardKind;
  // The unit's texts are the same for all its bars, so they are formatted once and reused. The
  // serial is compared too, because the index starts at 0 in each problem.
  if (lane.unitOf != p.serial || lane.unit != b.unit) {
    lane.unitOf = p.serial;
    lane.unit = b.unit;
    // The row's cells point at these texts without copying them, so they may change only between
    // rows.
    lane.unitName.clear();
    appendCardText(lane.unitName, sv(unit.UNITNM));
    lane.unitsSize = realText(lane.unitsText.data(), unit.NUNITS);
    lane.costSize = printedText(lane.costText.data(), unit.COSTLB, kUnitLineCost.d);
  }
  Row& r = lane.row;
  r.clear();
  r.plain(kProblem, p.PROBNO);
  r.plain(kTitle, p.TITLE);
  r.plain(kUnit, lane.unitName);
  r.numberText(kUnits, std::string_view(lane.unitsText.data(), lane.unitsSize));
  r.integer(kLine, b.line);
  // A code that is a printable ASCII character is its own text.
  if (b.code > ' ' && b.code < 0x7F)
    r.plain(kCode, std::string_view(&b.code, 1));
  else
    r.text(kCode, std::string_view(&b.code, 1));
  // A lump weight has neither size nor mark, and its cells for them stay empty.
  if (b.kind != CardKind::Lump) {
    r.integer(kSize, b.ISIZE);
    r.text(kMark, sv(b.MARK));
  }
  r.real(kNumber, b.NUMBAR);
  if (b.ITYPE >= 0) r.integer(kBarType, b.ITYPE);
  if (b.IHK1 >= 0) r.integer(kHook1, b.IHK1);
  if (b.IHK2 >= 0) r.integer(kHook2, b.IHK2);
  if (b.kind == CardKind::Bar || b.kind == CardKind::Recall) {
    // 12 ft 6 in gives 12 x 12 + 6 = 150. The product is worked in 64 bits so that a large length
    // does not overflow.
    r.integer(kLengthIn, 12 * std::int64_t{b.LENFT} + b.LENIN);
    // As the listing prints a stored length.
    const auto ftIn =
        records::fieldsText<reports::kBarLine, reports::kBarLineLength>(b.LENFT, b.LENIN);
    r.text(kLengthFtIn, std::string_view(ftIn.data(), ftIn.size()));
  } else if (b.kind == CardKind::Vary) {
    // A vary bar's length goes out as a real number, with no feet and inches text beside it.
    r.real(kLengthIn, b.BARLEN);
  }
  r.real(kWeight, b.BARWT);
  // Equal bits give equal digits, so the cell can be shared instead of formatted again. The weight
  // cell has to be set before this.
  if (records::bitsOf(b.allUnits) == records::bitsOf(b.BARWT))
    r.same(kUnitWeight, kWeight);  // one unit, or no weight
  else
    r.real(kUnitWeight, b.allUnits);
  if (b.countMissing) r.integer(kError, 14);
  r.plain(kMarked, yesNo(p.marked));
  if (shape != nullptr) {
    const HeldShape& sh = *shape;
    // A field left blank on the card stays an empty cell and is not shown as 0.
    for (std::size_t k = 0; k < kShapeFields; ++k)
      if ((sh.blank >> k & 1) == 0) r.real(kShapeColumns.read[k], sh.read[k]);
    // A dimension in inches where the card gives any of its fields: the
    // given length's two, then four of each group and two of D7 and D8.
    for (std::size_t k = 0, field = 2; k < sh.inches.size(); ++k) {
      const std::size_t parts = k < 6 ? 4 : 2;
      // The bits of this dimension's fields. For D1 it is 1111 shifted by 2, or 0x3C; for D7,
      // after six groups of four, 11 shifted by 26. If only the feet are punched, one bit of the
      // mask is clear in `blank` and the inches are shown.
      const std::uint64_t mask = ((std::uint64_t{1} << parts) - 1) << field;
      if ((sh.blank & mask) != mask) r.real(kShapeColumns.inches[k], sh.inches[k]);
      field += parts;
    }
  }
  if (b.kind == CardKind::Lump) r.real(kLumpWeight, b.LUMPWT);
  r.numberText(kCostPerLb, std::string_view(lane.costText.data(), lane.costSize));
  // Worked from the weight as held, not from the digits shown in its cell.
  r.real(kCost, times(b.BARWT, unit.COSTLB));
  r.real(kUnitsCost, times(b.allUnits, unit.COSTLB));
  if (unit.line > 0) r.integer(kUnitLine, unit.line);
  row(Table::Bars, r);
}

// Makes the rows of one summary, used both for a problem and for the whole deck, whose problem
// cell is empty.
void TableExport::sizeRows(Row& r, Table table, std::string_view problem,
                           const reports::SizeSummary& s) {
  using namespace sizes;
  const std::string_view scope = table == Table::DeckSizes ? "deck" : "problem";
  for (const reports::SizeLine& l : s.lines()) {
    const reports::SizeSums& x = l.sums;
    r.clear();
    r.plain(kScope, scope);
    r.plain(kProblem, problem);
    r.plain(kKind, reports::sizeKindName(l.kind));
    if (l.size > 0) r.integer(kSize, l.size);
    // Lines that are not counted show weights only; their other cells stay empty, not 0.
    if (l.counted) {
      // Narrowed to single because realText() gives the shortest digits of a single.
      r.real(kBars, static_cast<float>(x.bars));
      r.real(kBarsAll, static_cast<float>(x.barsAll));
      r.real(kLength, static_cast<float>(x.length));
      r.real(kLengthAll, static_cast<float>(x.lengthAll));
    }
    r.real(kWeight, static_cast<float>(x.weight));
    r.real(kWeightAll, static_cast<float>(x.weightAll));
    row(table, r);
  }
}

// A problem's Problems row and its sizes.
void TableExport::problemRows(Lane& lane, const Problem& p) {
  Row& r = lane.row;
  using namespace problems;
  r.clear();
  r.plain(kProblem, p.PROBNO);
  r.plain(kTitle, p.TITLE);
  if (p.opened) {
    r.plain(kDate, sv(p.date));  // held by the problem
    r.plain(kTime, sv(p.time));
  }
  // Without a grand total both cells stay empty.
  if (p.totalled) {
    r.integer(kTotalWeight, p.GRDLB);
    r.printed(kTotalCost, p.GRDCST, kGrandTotalCost.d);
  }
  r.plain(kMarked, yesNo(p.marked));
  row(Table::Problems, r);

  reports::SizeSummary summary;
  {
    HeldList<HeldBar>::Reader bars(p.bars);
    HeldList<UnitInForce>::Reader inForce(p.inForce);
    for (std::size_t k = 0; k < p.bars.size(); ++k) {
      const HeldBar& b = bars[k];
      // The sums are built again from the held bars and units and not from the rows, so they do
      // not depend on the lane that makes the bar rows.
      summary.weight(b.kind, b.ISIZE, b.NUMBAR, b.BARLEN, b.BARWT, b.allUnits,
                     inForce[b.unit].NUNITS);
    }
    HeldList<HeldUnit>::Reader units(p.units);
    for (std::size_t k = 0; k < p.units.size(); ++k) {
      const HeldUnit& u = units[k];
      summary.unitLine(u.UNITLB, u.TOTLB);
    }
  }
  if (p.totalled) summary.grandTotal(p.GRDLB);
  sizeRows(r, Table::Sizes, p.PROBNO, summary);
  // Adds this problem to the deck's sizes. Just one lane gets here, so the sum needs no lock.
  lane.deck.add(summary);
}

// Makes a problem's rows table by table: units, the problem with its sizes, rejected cards, then
// card text.
void TableExport::otherRows(Lane& lane, const Problem& p) {
  Row& r = lane.row;
  HeldList<HeldUnit>::Reader units(p.units);
  HeldList<HeldGroup>::Reader groups(p.groups);
  // Moves forward only, as units and groups are both in the order they were closed. With groups 0
  // to 3 and 3 to 5 and six units, unit 3 steps to the second group and unit 5 passes both, so it
  // has no subtotal.
  std::size_t group = 0;
  // Blanks that text() trims to an empty cell, of the same type as SUBNM so that either can be
  // chosen below.
  constexpr std::array<char, 16> kNoGroup = [] {
    std::array<char, 16> blank{};
    blank.fill(' ');
    return blank;
  }();
  for (std::size_t k = 0; k < p.units.size(); ++k) {
    using namespace units;
    const HeldUnit& u = units[k];
    // Its subtotal group: the one whose units reach past it, if it is among
    // them.
    while (group < p.groups.size() && groups[group].end <= k) ++group;
    const HeldGroup* g =
        group < p.groups.size() && groups[group].first <= k ? &groups[group] : nullptr;
    r.clear();
    r.plain(kProblem, p.PROBNO);
    r.text(kUnit, sv(u.UNITNM));
    r.integer(kWeight, u.UNITLB);
    r.integer(kUnits, u.units);
    r.integer(kTotalWeight, u.TOTLB);
    r.printed(kCostPerLb, u.COSTLB, kUnitLineCost.d);
    r.printed(kTotalCost, u.TOTCST, kUnitLineTotal.d);
    r.text(kSubtotal, sv(g != nullptr ? g->SUBNM : kNoGroup));
    r.plain(kMarked, yesNo(p.marked));
    if (u.line > 0) r.integer(kUnitLine, u.line);
    if (g != nullptr && g->line > 0) r.integer(kSubtotalLine, g->line);
    // The remark keeps the blanks before it: where it stands on the card
    // is what the listing prints.
    const std::string_view rm = sv(u.UNITRM);
    const std::size_t lead = rm.find_first_not_of(' ');
    // The cell points into this string, so it has to live until row() returns.
    std::string remark;
    // A zero byte in the first place that is not blank means the holder was never filled, so there
    // is no remark.
    if (lead != std::string_view::npos && rm[lead] != '\0') {
      remark.assign(lead, ' ');
      appendCardText(remark, rm.substr(lead));
    }
    r.plain(kRemark, remark);
    row(Table::Units, r);
  }
  // A problem of no number that holds nothing but rejected cards has no
  // totals and no sizes.
  const bool shown = p.opened || !p.bars.empty() || !p.units.empty() || p.totalled;
  if (shown) problemRows(lane, p);
  HeldList<HeldRejected>::Reader rejected(p.rejected);
  for (std::size_t k = 0; k < p.rejected.size(); ++k) {
    const HeldRejected& x = rejected[k];
    r.clear();
    r.plain(refused::kProblem, p.PROBNO);
    r.integer(refused::kLine, x.line);
    if (x.error != 0) r.integer(refused::kError, x.error);
    // A first column of 0 means that no columns are named, and both cells stay empty.
    if (x.columns.first != 0) {
      r.integer(refused::kFirst, x.columns.first);
      r.integer(refused::kLast, x.columns.last);
    }
    // Already converted when the card was held, so the stored text goes out as it is, with its
    // leading blanks.
    r.plain(refused::kMessage, x.message.view());
    r.plain(refused::kCard, x.card.view());
    row(Table::Rejected, r);
  }
  HeldList<HeldCardText>::Reader cardText(p.cardText);
  for (std::size_t k = 0; k < p.cardText.size(); ++k) {
    const HeldCardText& c = cardText[k];
    r.clear();
    r.plain(cards::kProblem, p.PROBNO);
    r.integer(cards::kLine, c.line);
    r.plain(cards::kCode, std::string_view(&c.code, 1));
    r.integer(cards::kFirst, c.first);
    r.plain(cards::kText, c.text.view());
    row(Table::Cards, r);
  }
}

}  // namespace takeoff::spreadsheet
