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
  p.PROBNO = std::string(e.PROBNO);
  p.TITLE = std::string(e.TITLE);
  p.date = e.date;
  p.time = e.time;
  problems_.push_back(std::move(p));
  unitOpen_ = false;
}

void ScheduleBook::unitOpened(const reports::UnitOpened& e) {
  if (problems_.empty()) return;
  ScheduleUnit u;
  u.UNITNM = std::string(e.UNITNM);
  u.NUNITS = e.NUNITS;
  u.UNITRM = std::string(e.UNITRM);
  problems_.back().units.push_back(std::move(u));
  unitOpen_ = true;
}

// Weights after a unit's line (an end card's, before the next problem) go
// on in the unit in force, as the pass adds them, under a heading of their
// own.
ScheduleUnit& ScheduleBook::openUnit(const reports::WeightAdded& e) {
  if (!unitOpen_ || problems_.back().units.empty()) {
    ScheduleUnit& u = problems_.back().units.emplace_back();
    u.UNITNM = std::string(e.UNITNM);
    u.NUNITS = e.NUNITS;
    unitOpen_ = true;
  }
  return problems_.back().units.back();
}

void ScheduleBook::weightAdded(const reports::WeightAdded& e) {
  // A refused count adds its weight but leaves the bar off the schedule,
  // as the card is refused (its weight still counts in the totals); a
  // weight outside any problem is not shown at all.
  if (problems_.empty()) return;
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
  openUnit(e).rows.push_back(std::move(r));
}

void ScheduleBook::unitClosed(const reports::UnitClosed& e) {
  if (problems_.empty() || problems_.back().units.empty()) return;
  ScheduleUnit& u = problems_.back().units.back();
  u.closed = true;
  u.UNITLB = e.UNITLB;
  u.TOTWT = e.TOTWT;
  u.TOTLB = e.TOTLB;
  unitOpen_ = false;
}

void ScheduleBook::grandTotal(const reports::GrandTotal& e) {
  if (ScheduleProblem* p = problem(e.problem)) {
    p->totalled = true;
    p->GRDWT = e.GRDWT;
    p->GRDLB = e.GRDLB;
  }
}

void ScheduleBook::problemSettled(const reports::ProblemSettled& e) {
  if (ScheduleProblem* p = problem(e.problem)) p->marked = e.marked;
}

ScheduleProblem* ScheduleBook::problem(std::int32_t number) {
  for (auto it = problems_.rbegin(); it != problems_.rend(); ++it)
    if (it->number == number) return &*it;
  return nullptr;
}

}  // namespace takeoff::pdf
