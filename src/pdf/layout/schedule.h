// What the bending schedule lists, gathered from the first pass's events:
// per problem and unit, every bar, recalled bar, varying bar and lump
// weight that went into the unit's weight, with the measured record of each
// bar for its sketch.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "bars/bar_record.h"
#include "records/clock/clock.h"
#include "reports/events.h"

namespace takeoff::pdf {

struct ScheduleRow {
  reports::CardKind kind = reports::CardKind::Bar;
  char code = ' ';
  std::int32_t ISIZE = 0;
  std::array<char, 3> MARK{};
  float NUMBAR = 0;
  float BARLEN = 0;  // inches
  std::int32_t LENFT = 0;
  std::int32_t LENIN = 0;
  float LUMPWT = 0;
  float BARWT = 0;        // the weight added, every bar of the card
  float allUnits = 0;     // BARWT in all the units in force
  bool listed = true;     // false: a refused count, whose weight stays added but is not listed
  bool hasShape = false;  // `shape` holds the bar as measured (a recall: the bar stored)
  bars::BarRecord shape;
};

struct ScheduleUnit {
  std::string UNITNM;  // 16 characters
  float NUNITS = 0;
  std::string UNITRM;
  std::vector<ScheduleRow> rows;
  bool closed = false;  // its unit line was written: the totals below hold
  std::int32_t UNITLB = 0;
  float TOTWT = 0;
  std::int32_t TOTLB = 0;  // TOTWT as the unit line prints it
};

struct ScheduleProblem {
  std::int32_t number = 0;  // as the first pass numbered it
  std::string PROBNO;       // 4 characters
  std::string TITLE;        // 68 characters
  records::DateText date{};
  records::TimeText time{};
  std::vector<ScheduleUnit> units;
  bool marked = false;  // a card of it was refused: the listing leaves it out
  bool totalled = false;
  float GRDWT = 0;
  std::int32_t GRDLB = 0;  // as the grand total line prints it
};

class ScheduleBook : public reports::Consumer<ScheduleBook> {
 public:
  void problemOpened(const reports::ProblemOpened& e) override;
  void unitOpened(const reports::UnitOpened& e) override;
  void weightAdded(const reports::WeightAdded& e) override;
  void unitClosed(const reports::UnitClosed& e) override;
  void grandTotal(const reports::GrandTotal& e) override;
  void problemSettled(const reports::ProblemSettled& e) override;

  const std::vector<ScheduleProblem>& problems() const { return problems_; }

 private:
  ScheduleProblem* problem(std::int32_t number);
  ScheduleUnit& openUnit(const reports::WeightAdded& e);

  std::vector<ScheduleProblem> problems_;
  bool unitOpen_ = false;
};

}  // namespace takeoff::pdf
