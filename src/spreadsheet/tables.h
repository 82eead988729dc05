// The takeoff as tables, from the first pass's events and with the same
// numbers as the reports: Bars (one row for every weight added to a unit),
// Units (one row for every unit line of the quantities report) and Problems
// (one row for every problem). The CSV and the XLSX exports both take their
// rows from here and differ only in how they write them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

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
class TableExport : public reports::SideOutput {
 public:
  TableExport();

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
  // Hands on the rows still held: the run is over.
  void handOnHeld();
  // One finished row of `table`, its cells in the table's column order.
  virtual void row(Table table, const Row& row) = 0;

 private:
  // One weight added, as the first pass added it.
  struct HeldBar {
    std::int64_t line;
    reports::CardKind kind;
    char code;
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
    bool countMissing;
    std::uint32_t unit;  // index into units_ of its unit's name and count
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
  struct Problem {
    std::int32_t number = 0;  // NPROB; 0 before the first
    std::array<char, 4> PROBNO{};
    std::array<char, 68> TITLE{};
    records::DateText date{};
    records::TimeText time{};
    bool opened = false;  // by an identification card
    bool totalled = false;
    float GRDWT = 0;
    float GRDCST = 0;
    bool marked = false;
  };

  void handOnProblem();
  void barRow(const HeldBar& b);

  Problem problem_;
  std::vector<HeldBar> bars_;
  std::vector<HeldUnit> units_;
  std::size_t ungrouped_ = 0;  // the first unit of units_ that no subtotal has named
  // The unit cards' names and counts of the problem, the one in force last;
  // it carries over into the next problem, as the pass's own does.
  std::vector<UnitInForce> inForce_;
  Row row_;
};

}  // namespace takeoff::spreadsheet
