#include "spreadsheet/tables.h"

#include <algorithm>

#include "records/text/edit_fields.h"
#include "records/text/record_writer.h"

namespace takeoff::spreadsheet {

namespace {

template <std::size_t N>
std::string_view sv(const std::array<char, N>& a) {
  return std::string_view(a.data(), N);
}

template <std::size_t N>
void copyText(std::array<char, N>& to, std::string_view from) {
  to.fill(' ');
  from.substr(0, N).copy(to.data(), N);
}

// A bar card's field of card columns [first, last], 1-based: its value, or
// -1 when the columns are blank.
std::int32_t unlessBlank(std::string_view card, std::size_t first, std::size_t last,
                         std::int32_t value) {
  for (std::size_t c = first; c <= last && c <= card.size(); ++c)
    if (card[c - 1] != ' ') return value;
  return -1;
}

constexpr std::string_view yesNo(bool b) { return b ? "yes" : "no"; }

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
static_assert(kMarked + 1 == kBarsColumns.size());
}  // namespace bars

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
static_assert(kMarked + 1 == kUnitsColumns.size());
}  // namespace units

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

}  // namespace

TableExport::TableExport() {
  // Before any unit card the name is zero bytes and the count zero.
  inForce_.push_back(UnitInForce{{}, 0});
}

reports::EventSet TableExport::wanted() const {
  using reports::Event;
  return reports::eventSet({Event::ProblemOpened, Event::UnitOpened, Event::WeightAdded,
                            Event::UnitClosed, Event::SubtotalClosed, Event::GrandTotal,
                            Event::CardRejected, Event::PrematureEnd});
}

void TableExport::problemOpened(const reports::ProblemOpened& e) {
  handOnProblem();
  problem_ = Problem{};
  problem_.number = e.problem;
  copyText(problem_.PROBNO, e.PROBNO);
  copyText(problem_.TITLE, e.TITLE);
  problem_.date = e.date;
  problem_.time = e.time;
  problem_.opened = true;
}

void TableExport::unitOpened(const reports::UnitOpened& e) {
  UnitInForce u;
  copyText(u.UNITNM, e.UNITNM);
  u.NUNITS = e.NUNITS;
  inForce_.push_back(u);
}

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
  b.ITYPE = b.IHK1 = b.IHK2 = -1;
  if (e.kind == reports::CardKind::Bar && e.bar != nullptr) {
    b.ITYPE = unlessBlank(e.card.image, 22, 23, e.bar->ITYPE);
    b.IHK1 = unlessBlank(e.card.image, 24, 24, e.bar->IHK1);
    b.IHK2 = unlessBlank(e.card.image, 25, 25, e.bar->IHK2);
  }
  b.BARWT = e.BARWT;
  b.countMissing = e.countMissing;
  b.unit = static_cast<std::uint32_t>(inForce_.size() - 1);
  bars_.push_back(b);
}

void TableExport::unitClosed(const reports::UnitClosed& e) {
  HeldUnit u{};
  copyText(u.UNITNM, e.UNITNM);
  u.UNITLB = e.UNITLB;
  u.NUNITS = e.NUNITS;
  u.TOTWT = e.TOTWT;
  u.COSTLB = e.COSTLB;
  u.TOTCST = e.TOTCST;
  u.SUBNM.fill(' ');
  units_.push_back(u);
}

void TableExport::subtotalClosed(const reports::SubtotalClosed& e) {
  for (std::size_t k = ungrouped_; k < units_.size(); ++k) copyText(units_[k].SUBNM, e.SUBNM);
  ungrouped_ = units_.size();
}

void TableExport::grandTotal(const reports::GrandTotal& e) {
  problem_.totalled = true;
  problem_.GRDWT = e.GRDWT;
  problem_.GRDCST = e.GRDCST;
}

void TableExport::cardRejected(const reports::CardRejected& e) {
  if (e.problem == problem_.number) problem_.marked = true;
}

void TableExport::prematureEnd(const reports::PrematureEnd& e) {
  if (e.problem == problem_.number) problem_.marked = true;
}

void TableExport::handOnHeld() { handOnProblem(); }

void TableExport::barRow(const HeldBar& b) {
  using namespace bars;
  using reports::CardKind;
  const UnitInForce& unit = inForce_[b.unit];
  Row& r = row_;
  r.clear();
  r.text(kProblem, sv(problem_.PROBNO));
  r.text(kTitle, sv(problem_.TITLE));
  r.text(kUnit, sv(unit.UNITNM));
  r.real(kUnits, unit.NUNITS);
  r.integer(kLine, b.line);
  r.text(kCode, std::string_view(&b.code, 1));
  if (b.kind != CardKind::Lump) {
    r.integer(kSize, b.ISIZE);
    r.text(kMark, sv(b.MARK));
  }
  r.real(kNumber, b.NUMBAR);
  if (b.ITYPE >= 0) r.integer(kBarType, b.ITYPE);
  if (b.IHK1 >= 0) r.integer(kHook1, b.IHK1);
  if (b.IHK2 >= 0) r.integer(kHook2, b.IHK2);
  if (b.kind == CardKind::Bar || b.kind == CardKind::Recall) {
    r.integer(kLengthIn, 12 * std::int64_t{b.LENFT} + b.LENIN);
    // As the listing prints a stored length: (I3, '-', I2).
    char ftIn[6];
    records::editInteger(ftIn, 3, b.LENFT);
    ftIn[3] = '-';
    records::editInteger(ftIn + 4, 2, b.LENIN);
    r.text(kLengthFtIn, std::string_view(ftIn, sizeof ftIn));
  } else if (b.kind == CardKind::Vary) {
    r.real(kLengthIn, b.BARLEN);
  }
  r.real(kWeight, b.BARWT);
  r.real(kUnitWeight, static_cast<float>(static_cast<double>(b.BARWT) * unit.NUNITS));
  if (b.countMissing) r.integer(kError, 14);
  r.word(kMarked, yesNo(problem_.marked));
  row(Table::Bars, r);
}

void TableExport::handOnProblem() {
  const bool any = !bars_.empty() || !units_.empty() || problem_.totalled;
  if (problem_.opened || any) {
    for (const HeldBar& b : bars_) barRow(b);
    for (const HeldUnit& u : units_) {
      using namespace units;
      Row& r = row_;
      r.clear();
      r.text(kProblem, sv(problem_.PROBNO));
      r.text(kUnit, sv(u.UNITNM));
      r.integer(kWeight, u.UNITLB);
      r.integer(kUnits, records::truncateToInt(u.NUNITS));
      r.integer(kTotalWeight, records::truncateToInt(u.TOTWT));
      r.printed(kCostPerLb, u.COSTLB, 3);
      r.printed(kTotalCost, u.TOTCST, 2);
      r.text(kSubtotal, sv(u.SUBNM));
      r.word(kMarked, yesNo(problem_.marked));
      row(Table::Units, r);
    }
    using namespace problems;
    Row& r = row_;
    r.clear();
    r.text(kProblem, sv(problem_.PROBNO));
    r.text(kTitle, sv(problem_.TITLE));
    if (problem_.opened) {
      r.word(kDate, sv(problem_.date));
      r.word(kTime, sv(problem_.time));
    }
    if (problem_.totalled) {
      r.integer(kTotalWeight, records::truncateToInt(problem_.GRDWT));
      r.printed(kTotalCost, problem_.GRDCST, 2);
    }
    r.word(kMarked, yesNo(problem_.marked));
    row(Table::Problems, r);
  }
  bars_.clear();
  units_.clear();
  ungrouped_ = 0;
  // The unit in force goes on into the next problem.
  const UnitInForce last = inForce_.back();
  inForce_.assign(1, last);
  problem_.opened = false;
  problem_.totalled = false;
}

}  // namespace takeoff::spreadsheet
