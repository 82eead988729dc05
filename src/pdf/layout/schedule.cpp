#include "pdf/layout/schedule.h"

#include <algorithm>

namespace takeoff::pdf {

namespace {

std::array<char, 3> markOf(std::string_view m) {
  std::array<char, 3> a{' ', ' ', ' '};
  std::copy_n(m.data(), std::min<std::size_t>(3, m.size()), a.begin());
  return a;
}

}  // namespace

void ScheduleBook::problemOpened(const reports::ProblemOpened& e) {
  ScheduleProblem p;
  p.number = e.problem;
  p.PROBNO = e.PROBNO;
  p.TITLE = e.TITLE;
  p.date = e.date;
  p.time = e.time;
  p.firstUnit = units_.size();
  problems_.push_back(p);
}

ScheduleUnit& ScheduleBook::newUnit() {
  ScheduleUnit u;
  u.firstRow = rows_.size();
  units_.push_back(u);
  ++problems_.back().units;
  return units_.back();
}

void ScheduleBook::unitOpened(const reports::UnitOpened& e) {
  if (problems_.empty()) return;
  ScheduleUnit& u = newUnit();
  u.number = e.unit;
  u.UNITNM = e.UNITNM;
  u.NUNITS = e.NUNITS;
  u.UNITRM = e.UNITRM;
}

// A weight stands under the heading of the unit the pass added it to: the
// problem's last, while that is its unit and its line is not yet written.
// Weights after a unit's line (an end card's, before the next problem), or
// in a problem before its first unit card, go on in the unit in force under
// a heading of their own.
ScheduleUnit& ScheduleBook::openUnit(const reports::WeightAdded& e) {
  if (problems_.back().units == 0 || units_.back().closed || units_.back().number != e.unit) {
    ScheduleUnit& u = newUnit();
    u.number = e.unit;
    u.UNITNM = e.UNITNM;
    u.NUNITS = e.NUNITS;
  }
  return units_.back();
}

void ScheduleBook::weightAdded(const reports::WeightAdded& e) {
  // A refused count adds its weight but leaves the bar off the schedule,
  // as the card is refused (its weight still counts in the totals); a
  // weight outside any problem is not shown at all.
  if (e.problem == 0 || problems_.empty()) return;
  ScheduleRow r;
  r.listed = !e.countMissing;
  r.kind = e.kind;
  r.code = e.code;
  r.ISIZE = e.ISIZE;
  r.MARK = markOf(e.MARK);
  r.NUMBAR = e.NUMBAR;
  r.BARLEN = e.BARLEN;
  r.LENFT = e.LENFT;
  r.LENIN = e.LENIN;
  r.LUMPWT = e.LUMPWT;
  r.BARWT = e.BARWT;
  r.allUnits = e.allUnits;
  if (e.bar != nullptr) {  // a bar card's, or the stored bar a recall takes
    r.hasShape = true;
    r.shape = *e.bar;
  }
  ++openUnit(e).rows;
  rows_.push_back(r);
}

void ScheduleBook::unitClosed(const reports::UnitClosed& e) {
  if (problems_.empty() || problems_.back().units == 0) return;
  ScheduleUnit& u = units_.back();
  u.closed = true;
  u.UNITLB = e.UNITLB;
  u.TOTWT = e.TOTWT;
  u.TOTLB = e.TOTLB;
}

// The totals and the marks come for the problem open, the last one.
void ScheduleBook::grandTotal(const reports::GrandTotal& e) {
  if (problems_.empty() || problems_.back().number != e.problem) return;
  ScheduleProblem& p = problems_.back();
  p.totalled = true;
  p.GRDWT = e.GRDWT;
  p.GRDLB = e.GRDLB;
}

void ScheduleBook::problemSettled(const reports::ProblemSettled& e) {
  if (problems_.empty() || problems_.back().number != e.problem) return;
  problems_.back().marked = e.marked;
}

std::vector<ScheduleProblem> ScheduleBook::problemList() const {
  std::vector<ScheduleProblem> out;
  records::HeldList<ScheduleProblem>::Reader read(problems_);
  for (std::size_t k = 0; k < problems_.size(); ++k) out.push_back(read[k]);
  return out;
}

std::vector<ScheduleUnit> ScheduleBook::unitsOf(const ScheduleProblem& p) const {
  std::vector<ScheduleUnit> out;
  records::HeldList<ScheduleUnit>::Reader read(units_);
  for (std::uint64_t k = p.firstUnit; k < p.firstUnit + p.units; ++k) out.push_back(read[k]);
  return out;
}

std::vector<ScheduleRow> ScheduleBook::rowsOf(const ScheduleUnit& u) const {
  std::vector<ScheduleRow> out;
  records::HeldList<ScheduleRow>::Reader read(rows_);
  for (std::uint64_t k = u.firstRow; k < u.firstRow + u.rows; ++k) out.push_back(read[k]);
  return out;
}

}  // namespace takeoff::pdf
