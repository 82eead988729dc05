// The takeoff as tables, from the first pass's events and with the same
// numbers as the reports: Bars (one row for every weight added to a unit),
// Units (one row for every unit line of the quantities report) and Problems
// (one row for every problem). The CSV and the XLSX exports both take their
// rows from here and differ only in how they write them.
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/base/threads.h"
#include "records/clock/clock.h"
#include "reports/events.h"
#include "reports/side_output.h"
#include "spreadsheet/row.h"

namespace takeoff::spreadsheet {

enum class Table : std::uint8_t { Bars, Units, Problems };
inline constexpr std::size_t kTables = 3;

// How a spreadsheet shows a column's numbers.
enum class Shown : std::uint8_t {
  Text,
  General,       // as the number is
  Inches,        // whole inches; a vary bar's inches with two decimals
  Pounds,        // two decimals
  WholePounds,   // no decimals
  CostPerPound,  // three decimals, as the unit line prints it
  Dollars,       // two decimals
};

struct Column {
  std::string_view name;
  Shown shown;
};

inline constexpr std::array<Column, 18> kBarsColumns = {{
    {"problem", Shown::Text},
    {"title", Shown::Text},
    {"unit", Shown::Text},
    {"units", Shown::General},
    {"line", Shown::General},
    {"code", Shown::Text},
    {"size", Shown::General},
    {"mark", Shown::Text},
    {"number", Shown::General},
    {"bar_type", Shown::General},
    {"hook_1", Shown::General},
    {"hook_2", Shown::General},
    {"length_in", Shown::Inches},
    {"length_ft_in", Shown::Text},
    {"weight_lb", Shown::Pounds},
    {"unit_weight_lb", Shown::Pounds},
    {"error", Shown::General},
    {"marked", Shown::Text},
}};

inline constexpr std::array<Column, 9> kUnitsColumns = {{
    {"problem", Shown::Text},
    {"unit", Shown::Text},
    {"weight_per_unit_lb", Shown::WholePounds},
    {"units", Shown::General},
    {"total_weight_lb", Shown::WholePounds},
    {"cost_per_lb", Shown::CostPerPound},
    {"total_cost", Shown::Dollars},
    {"subtotal", Shown::Text},
    {"marked", Shown::Text},
}};

inline constexpr std::array<Column, 7> kProblemsColumns = {{
    {"problem", Shown::Text},
    {"title", Shown::Text},
    {"date", Shown::Text},
    {"time", Shown::Text},
    {"total_weight_lb", Shown::WholePounds},
    {"total_cost", Shown::Dollars},
    {"marked", Shown::Text},
}};

constexpr std::span<const Column> columnsOf(Table t) {
  switch (t) {
    case Table::Bars:
      return kBarsColumns;
    case Table::Units:
      return kUnitsColumns;
    case Table::Problems:
      return kProblemsColumns;
  }
  return {};
}

constexpr std::string_view sheetName(Table t) {
  switch (t) {
    case Table::Bars:
      return "Bars";
    case Table::Units:
      return "Units";
    case Table::Problems:
      return "Problems";
  }
  return {};
}

// The column of `name` in `columns`; columns.size() when it has none.
constexpr std::size_t columnIndex(std::span<const Column> columns, std::string_view name) {
  for (std::size_t k = 0; k < columns.size(); ++k)
    if (columns[k].name == name) return k;
  return columns.size();
}

static_assert(kBarsColumns.size() <= Row::kMaxCells);

// Turns the events into rows. A problem's rows are held until its mark is
// final, which is when the next problem opens or the run ends (a card after
// a problem's end card may still mark it), and then handed to row() in deck
// order: its Bars rows, its Units rows, its Problems row. The rows of cards
// read before the first problem stand in a problem of their own with no
// number, handed on only when it holds anything.
//
// The rows are made and written by a thread of the export's own, one
// problem at a time, while the run goes on with the next (at most a few
// problems wait); an export whose tables are written apart has a thread
// for the Bars table and one for the others. With one CPU, or where the
// system makes no thread, they are made as each problem is handed on.
class TableExport : public reports::SideOutput {
 public:
  TableExport();
  ~TableExport() override;

  reports::EventSet wanted() const override;
  void problemOpened(const reports::ProblemOpened& e) override;
  void unitOpened(const reports::UnitOpened& e) override;
  void weightAdded(const reports::WeightAdded& e) override;
  void unitClosed(const reports::UnitClosed& e) override;
  void subtotalClosed(const reports::SubtotalClosed& e) override;
  void grandTotal(const reports::GrandTotal& e) override;
  void cardRejected(const reports::CardRejected& e) override;
  void prematureEnd(const reports::PrematureEnd& e) override;

 protected:
  // Hands on the rows still held and waits until every row is written: the
  // run is over. What row() threw is thrown here.
  void handOnHeld();
  // Stops the thread, dropping the rows not yet written: every derived
  // export calls it first thing in its destructor, while row() still works.
  void stopRows();
  // One finished row of `table`, its cells in the table's column order;
  // called on the export's threads only, one table's rows on one thread.
  virtual void row(Table table, const Row& row) = 0;
  // True when row() may be called for the Bars table and for the others at
  // the same time.
  virtual bool tablesApart() const { return false; }

 private:
  // One weight added, as the first pass added it.
  struct HeldBar {
    std::int64_t line;
    reports::CardKind kind;
    char code;
    bool countMissing;
    std::array<char, 3> MARK;
    std::int32_t ISIZE;
    float NUMBAR;
    float BARLEN;
    std::int32_t LENFT;
    std::int32_t LENIN;
    std::int32_t ITYPE;  // bar cards: the type and hooks, -1 where blank
    std::int32_t IHK1;
    std::int32_t IHK2;
    float BARWT;
    std::uint32_t unit;  // index into the problem's units in force
  };
  struct UnitInForce {
    std::array<char, 16> UNITNM;
    float NUNITS;
  };
  struct HeldUnit {
    std::array<char, 16> UNITNM;
    std::int32_t UNITLB;
    float NUNITS;
    float TOTWT;
    float COSTLB;
    float TOTCST;
    std::array<char, 16> SUBNM;  // its subtotal group, once a subtotal names it
  };
  // A problem and everything held for it.
  struct Problem {
    std::uint64_t serial = 0;  // of the problems handed on, from 1
    std::int32_t number = 0;   // NPROB; 0 before the first
    std::string PROBNO;        // as shown
    std::string TITLE;
    records::DateText date{};
    records::TimeText time{};
    bool opened = false;  // by an identification card
    bool totalled = false;
    float GRDWT = 0;
    float GRDCST = 0;
    bool marked = false;
    std::vector<HeldBar> bars;
    std::vector<HeldUnit> units;
    // The unit cards' names and counts, the one in force first; it carries
    // over into the next problem, as the pass's own does.
    std::vector<UnitInForce> inForce;
  };

  // A thread that makes rows, and the problems waiting for it; or, with
  // one CPU or no thread to be had, the run's own thread as it hands on.
  struct Lane {
    std::deque<std::shared_ptr<const Problem>> waiting;
    std::exception_ptr failed;
    records::Thread thread;
    bool here = false;  // its rows are made on the calling thread
    Row row;
    // The unit of the Bars row before, as shown: the rows of a unit
    // follow each other.
    std::uint64_t unitOf = 0;  // its problem's serial
    std::uint32_t unit = 0;
    std::string unitName;
    bool bars = true;    // it makes the Bars rows
    bool others = true;  // it makes the Units and Problems rows
  };

  void handOnProblem();
  void writeRows(Lane& lane);  // on the lane's thread
  void makeRows(Lane& lane, const Problem& p);
  void barRow(Lane& lane, const Problem& p, const HeldBar& b);
  void otherRows(Row& r, const Problem& p);

  Problem problem_;
  std::uint64_t serial_ = 0;
  std::size_t ungrouped_ = 0;  // the first of the problem's units no subtotal has named

  static constexpr std::size_t kWaiting = 4;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::array<Lane, 2> lanes_;
  std::size_t laneCount_ = 0;  // 0 until the first problem is handed on
  bool closed_ = false;        // no more problems follow
  bool dropped_ = false;       // rows not yet written are not wanted
};

}  // namespace takeoff::spreadsheet
