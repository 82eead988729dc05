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
#include "records/files/spool.h"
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

// A unit and where its rows are in the book's rows.
struct ScheduleUnit {
  std::int32_t number = 0;  // the unit card's, counted in the run as the pass counts them
  records::HeldText<16> UNITNM;
  float NUNITS = 0;
  records::HeldText<57> UNITRM;
  bool closed = false;  // its unit line was written: the totals below hold
  std::int32_t UNITLB = 0;
  float TOTWT = 0;
  std::int32_t TOTLB = 0;  // TOTWT as the unit line prints it
  std::uint64_t firstRow = 0;
  std::uint64_t rows = 0;
};

// A problem and where its units are in the book's units.
struct ScheduleProblem {
  std::int32_t number = 0;  // as the first pass numbered it
  records::HeldText<4> PROBNO;
  records::HeldText<68> TITLE;
  records::DateText date{};
  records::TimeText time{};
  std::uint64_t firstUnit = 0;
  std::uint64_t units = 0;
  bool marked = false;  // a card of it was refused: the listing leaves it out
  bool totalled = false;
  float GRDWT = 0;
  std::int32_t GRDLB = 0;  // as the grand total line prints it
};

// The problems, their units and the units' rows, each in deck order; a deck
// of any size holds a few thousand of each in memory, the rest in temporary
// files (records::HeldList).
class ScheduleBook : public reports::Consumer<ScheduleBook> {
 public:
  void problemOpened(const reports::ProblemOpened& e) override;
  void unitOpened(const reports::UnitOpened& e) override;
  void weightAdded(const reports::WeightAdded& e) override;
  void unitClosed(const reports::UnitClosed& e) override;
  void grandTotal(const reports::GrandTotal& e) override;
  void problemSettled(const reports::ProblemSettled& e) override;

  const records::HeldList<ScheduleProblem>& problems() const { return problems_; }
  const records::HeldList<ScheduleUnit>& units() const { return units_; }
  const records::HeldList<ScheduleRow>& rows() const { return rows_; }

  // The same, read out whole: for a book known to be small.
  std::vector<ScheduleProblem> problemList() const;
  std::vector<ScheduleUnit> unitsOf(const ScheduleProblem& p) const;
  std::vector<ScheduleRow> rowsOf(const ScheduleUnit& u) const;

 private:
  ScheduleUnit& openUnit(const reports::WeightAdded& e);
  ScheduleUnit& newUnit();

  records::HeldList<ScheduleProblem> problems_;
  records::HeldList<ScheduleUnit> units_;
  records::HeldList<ScheduleRow> rows_;
};

}  // namespace takeoff::pdf
