// The takeoff tables, fed the first pass's events directly: which rows a
// problem gives, what each cell holds, and when a problem's mark reaches
// its rows.

#include "spreadsheet/tables.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/event_script.h"
#include "support/no_threads.h"

namespace takeoff::spreadsheet {
namespace {

using reports::CardKind;

// Every row handed on, as the cells' texts; "~" marks a number.
class Captured : public TableExport {
 public:
  ~Captured() override { stopRows(); }
  void finish(const reports::FinishedRun&) override { handOnHeld(); }
  std::vector<std::map<std::string, std::string>> rows[kTables];
  // Rows handed on so far, by table.
  std::size_t count(Table t) const { return rows[static_cast<std::size_t>(t)].size(); }
  const std::map<std::string, std::string>& at(Table t, std::size_t k) const {
    return rows[static_cast<std::size_t>(t)].at(k);
  }

 protected:
  void row(Table table, const Row& row) override {
    std::map<std::string, std::string> cells;
    const auto columns = columnsOf(table);
    for (std::size_t k = 0; k < columns.size(); ++k) {
      if (row.kind(k) == CellKind::Empty) continue;
      std::string& cell = cells[std::string(columns[k].name)];
      if (row.kind(k) == CellKind::Number) cell = "~";
      cell.append(row.value(k));
    }
    rows[static_cast<std::size_t>(table)].push_back(cells);
  }
};

// The events of a deck fed to the captured tables.
struct Pass : testing::EventScript {
  Captured out;
  Pass() : EventScript(out) {}
};

TEST(TakeoffTables, EveryKindOfWeightGivesItsRow) {
  Pass p;
  p.open(1, "P001", "SAMPLE BRIDGE, NORTH");
  p.unit(2, "FOOTING F1", 2);
  // A bar card of type 10 with hooks 1 and 2: 11-2, 134 inches, 10 bars.
  p.bar.ITYPE = 10;
  p.bar.IHK1 = 1;
  p.bar.IHK2 = 2;
  std::string typed(80, ' ');
  typed.replace(21, 4, "1012");
  const float w1 = static_cast<float>(134 * double{1.043f} * 10 / 12);
  // D1 11 ft 2 in in the group's feet and inches, the fraction blank.
  typed.replace(25, 4, "11 2");
  p.bar.DIMFT[0] = 11;
  p.bar.DIMIN[0] = 2;
  p.bar.DIM[0] = 134;
  p.entry = 1;
  p.weight(3, CardKind::Bar, 'S', 5, "A01", 10, 134, 11, 2, w1, false, typed);
  const bars::BarRecord stored = p.bar;
  // A given length of 10 feet 14 inches: the type and hooks are blank.
  p.bar = bars::BarRecord{};
  p.entry = 2;
  p.weight(4, CardKind::Bar, ' ', 4, "B02", 6, 134, 10, 14, 44.756f);
  // The recall carries the stored bar; its own card has no type columns.
  p.bar = stored;
  p.entry = 3;
  p.recalled = 1;
  p.weight(5, CardKind::Recall, 'R', 5, "A01", 2, 134, 11, 2, 23.293665f);
  p.recalled = 0;
  p.bar = bars::BarRecord{};
  p.weight(6, CardKind::Vary, 'V', 5, "V01", 2.5f, 150, 0, 0, 32.59375f);
  p.weight(7, CardKind::Lump, 'W', 5, "V01", 4, 0, 0, 0, 502);
  p.close(8, 719, 2, 1438, 0.45f, 647.1f);
  p.total(9, 1438, 647.1f);
  p.end();

  ASSERT_EQ(p.out.count(Table::Bars), 5u);
  const std::map<std::string, std::string> first = {{"problem", "P001"},
                                                    {"title", "SAMPLE BRIDGE, NORTH"},
                                                    {"unit", "FOOTING F1"},
                                                    {"units", "~2"},
                                                    {"line", "~3"},
                                                    {"code", "S"},
                                                    {"size", "~5"},
                                                    {"mark", "A01"},
                                                    {"number", "~10"},
                                                    {"bar_type", "~10"},
                                                    {"hook_1", "~1"},
                                                    {"hook_2", "~2"},
                                                    {"length_in", "~134"},
                                                    {"length_ft_in", "11- 2"},
                                                    {"weight_lb", "~116.46833"},
                                                    {"unit_weight_lb", "~232.93666"},
                                                    {"marked", "no"},
                                                    {"d1_ft", "~11"},
                                                    {"d1_in", "~2"},
                                                    {"d1_inches", "~134"},
                                                    {"cost_per_lb", "~0.450"},
                                                    // 116.46833 x 0.45, and for 2 units
                                                    {"cost", "~52.410748"},
                                                    {"units_cost", "~104.821495"},
                                                    {"unit_line", "~2"}};
  EXPECT_EQ(p.out.at(Table::Bars, 0), first);
  // Inches of 12 and more stay as the card gives them; blank columns are
  // empty cells, and a blank code is an empty cell.
  const auto& given = p.out.at(Table::Bars, 1);
  EXPECT_EQ(given.count("code"), 0u);
  EXPECT_EQ(given.count("bar_type"), 0u);
  EXPECT_EQ(given.count("hook_1"), 0u);
  EXPECT_EQ(given.at("length_in"), "~134");
  EXPECT_EQ(given.at("length_ft_in"), "10-14");
  // A recall shows the bar it recalls as that bar's S card does: the same
  // type, hooks and dimensions, and the same blank fields.
  auto recall = p.out.at(Table::Bars, 2);
  EXPECT_EQ(recall.at("length_ft_in"), "11- 2");
  for (const char* own :
       {"line", "code", "number", "weight_lb", "unit_weight_lb", "cost", "units_cost"})
    recall.erase(own);
  auto storedRow = p.out.at(Table::Bars, 0);
  for (const char* own :
       {"line", "code", "number", "weight_lb", "unit_weight_lb", "cost", "units_cost"})
    storedRow.erase(own);
  EXPECT_EQ(recall, storedRow);
  // A vary bar has no bar store entry: its length in inches, no feet and
  // inches; a lump weight has neither, nor a size or mark of its own.
  const auto& vary = p.out.at(Table::Bars, 3);
  EXPECT_EQ(vary.at("length_in"), "~150");
  EXPECT_EQ(vary.count("length_ft_in"), 0u);
  EXPECT_EQ(vary.at("number"), "~2.5");
  const std::map<std::string, std::string> lump = {{"problem", "P001"},
                                                   {"title", "SAMPLE BRIDGE, NORTH"},
                                                   {"unit", "FOOTING F1"},
                                                   {"units", "~2"},
                                                   {"line", "~7"},
                                                   {"code", "W"},
                                                   {"number", "~4"},
                                                   {"weight_lb", "~502"},
                                                   {"unit_weight_lb", "~1004"},
                                                   {"marked", "no"},
                                                   {"lump_weight_lb", "~125.5"},
                                                   {"cost_per_lb", "~0.450"},
                                                   {"cost", "~225.9"},
                                                   {"units_cost", "~451.8"},
                                                   {"unit_line", "~2"}};
  EXPECT_EQ(p.out.at(Table::Bars, 4), lump);

  ASSERT_EQ(p.out.count(Table::Units), 1u);
  const std::map<std::string, std::string> unit = {{"problem", "P001"},
                                                   {"unit", "FOOTING F1"},
                                                   {"weight_per_unit_lb", "~719"},
                                                   {"units", "~2"},
                                                   {"total_weight_lb", "~1438"},
                                                   {"cost_per_lb", "~0.450"},
                                                   {"total_cost", "~647.10"},
                                                   {"marked", "no"},
                                                   {"unit_line", "~2"}};
  EXPECT_EQ(p.out.at(Table::Units, 0), unit);
  ASSERT_EQ(p.out.count(Table::Problems), 1u);
  const std::map<std::string, std::string> problem = {
      {"problem", "P001"},  {"title", "SAMPLE BRIDGE, NORTH"}, {"date", "05-MAR-26"},
      {"time", "14:07:31"}, {"total_weight_lb", "~1438"},      {"total_cost", "~647.10"},
      {"marked", "no"}};
  EXPECT_EQ(p.out.at(Table::Problems, 0), problem);
}

TEST(TakeoffTables, AMissingCountKeepsItsWeightAndMarksTheProblem) {
  Pass p;
  p.open(1, "P002", "");
  p.unit(2, "PIER", 1);
  p.weight(3, CardKind::Lump, 'W', 0, "", 0, 0, 0, 0, 0, true);
  p.weight(4, CardKind::Lump, 'W', 0, "", -2, 0, 0, 0, -10.5f, true);
  p.reject(4, 14);
  p.end();
  ASSERT_EQ(p.out.count(Table::Bars), 2u);
  EXPECT_EQ(p.out.at(Table::Bars, 0).at("error"), "~14");
  EXPECT_EQ(p.out.at(Table::Bars, 0).at("weight_lb"), "~0");
  EXPECT_EQ(p.out.at(Table::Bars, 1).at("weight_lb"), "~-10.5");
  EXPECT_EQ(p.out.at(Table::Bars, 1).at("number"), "~-2");
  EXPECT_EQ(p.out.at(Table::Bars, 0).at("marked"), "yes");
  // No unit line (the deck ended there), no grand total: the problem's row
  // has no totals.
  EXPECT_EQ(p.out.count(Table::Units), 0u);
  const auto& problem = p.out.at(Table::Problems, 0);
  EXPECT_EQ(problem.count("total_weight_lb"), 0u);
  EXPECT_EQ(problem.at("marked"), "yes");
}

// A card after the end card still belongs to the problem and may mark it:
// its rows wait for the next problem to open.
TEST(TakeoffTables, AProblemsRowsWaitUntilItsMarkIsFinal) {
  Pass p;
  p.open(1, "P001", "FIRST");
  p.unit(2, "U1", 1);
  p.weight(3, CardKind::Lump, 'W', 0, "", 1, 0, 0, 0, 10);
  p.close(4, 10, 1, 10, 0.5f, 5);
  p.total(4, 10, 5);
  EXPECT_EQ(p.out.count(Table::Bars), 0u);
  p.reject(5, 1);  // a "*" card that fails its test, after the end card
  EXPECT_EQ(p.out.count(Table::Bars), 0u);
  p.open(6, "P002", "SECOND");
  // The unit in force goes on into the next problem, as the pass's does.
  p.weight(7, CardKind::Lump, 'W', 0, "", 1, 0, 0, 0, 7);
  p.end();
  ASSERT_EQ(p.out.count(Table::Bars), 2u);
  EXPECT_EQ(p.out.at(Table::Bars, 0).at("marked"), "yes");
  EXPECT_EQ(p.out.at(Table::Units, 0).at("marked"), "yes");
  EXPECT_EQ(p.out.at(Table::Problems, 0).at("marked"), "yes");
  EXPECT_EQ(p.out.at(Table::Bars, 1).at("problem"), "P002");
  EXPECT_EQ(p.out.at(Table::Bars, 1).at("unit"), "U1");
  EXPECT_EQ(p.out.at(Table::Bars, 1).at("marked"), "no");
  EXPECT_EQ(p.out.at(Table::Problems, 1).at("marked"), "no");
  EXPECT_EQ(p.out.count(Table::Problems), 2u);
}

TEST(TakeoffTables, ASubtotalNamesTheUnitsSinceTheOneBefore) {
  Pass p;
  p.open(1, "P001", "");
  for (const char* name : {"F1", "F2"}) {
    p.unit(2, name, 1);
    p.close(3, 1, 1, 1, 0.5f, 0.5f);
  }
  p.subtotal(3, "FOOTINGS");
  p.unit(4, "CAP", 1);
  p.close(5, 1, 1, 1, 0.5f, 0.5f);
  p.subtotal(5, "CAPS");
  p.unit(6, "WALL", 0.5f);
  p.close(7, 3, 0.5f, 1.5f, 0.5f, 0.75f);
  p.total(7, 4.5f, 2.25f);
  p.end();
  ASSERT_EQ(p.out.count(Table::Units), 4u);
  EXPECT_EQ(p.out.at(Table::Units, 0).at("subtotal"), "FOOTINGS");
  EXPECT_EQ(p.out.at(Table::Units, 1).at("subtotal"), "FOOTINGS");
  EXPECT_EQ(p.out.at(Table::Units, 2).at("subtotal"), "CAPS");
  // Closed by the end card: in no subtotal. The report prints the units'
  // and the total weight's integer parts.
  EXPECT_EQ(p.out.at(Table::Units, 3).count("subtotal"), 0u);
  EXPECT_EQ(p.out.at(Table::Units, 3).at("units"), "~0");
  EXPECT_EQ(p.out.at(Table::Units, 3).at("total_weight_lb"), "~1");
  EXPECT_EQ(p.out.at(Table::Problems, 0).at("total_weight_lb"), "~4");
}

TEST(TakeoffTables, CardsBeforeTheFirstProblemStandInAProblemWithoutNumber) {
  {
    Pass p;  // only the rejected first card: nothing to show
    p.reject(1, 1);
    p.open(2, "P001", "");
    p.end();
    ASSERT_EQ(p.out.count(Table::Problems), 1u);
    EXPECT_EQ(p.out.at(Table::Problems, 0).at("problem"), "P001");
  }
  Pass p;
  p.reject(1, 1);
  p.unit(2, "STRAY", 1);
  p.weight(3, CardKind::Lump, 'W', 0, "", 1, 0, 0, 0, 3);
  p.open(4, "P001", "");
  p.end();
  ASSERT_EQ(p.out.count(Table::Bars), 1u);
  const auto& stray = p.out.at(Table::Bars, 0);
  EXPECT_EQ(stray.count("problem"), 0u);
  EXPECT_EQ(stray.at("unit"), "STRAY");
  EXPECT_EQ(stray.at("marked"), "yes");
  ASSERT_EQ(p.out.count(Table::Problems), 2u);
  const auto& none = p.out.at(Table::Problems, 0);
  EXPECT_EQ(none.count("problem"), 0u);
  EXPECT_EQ(none.count("date"), 0u);  // no page header was printed for it
  EXPECT_EQ(none.at("marked"), "yes");
}

// The Bars table on a lane of its own, as the CSV export has it.
class CapturedApart : public Captured {
 protected:
  bool tablesApart() const override { return true; }
};

struct PassApart : testing::EventScript {
  CapturedApart out;
  PassApart() : EventScript(out) {}
};

TEST(TakeoffTables, WithoutAThreadTheRowsAreMadeAsEachProblemIsHandedOn) {
  for (const bool threads : {true, false}) {
    std::optional<testing::NoThreads> none;
    if (!threads) none.emplace();
    PassApart p;
    p.open(1, "P001", "NORTH");
    p.unit(2, "FOOTING F1", 2);
    p.weight(3, CardKind::Bar, ' ', 4, "B02", 6, 134, 10, 14, 44.756f);
    p.close(4, 45, 2, 90, 0.5f, 45);
    p.total(5, 90, 45);
    p.open(6, "P002", "SOUTH");
    p.unit(7, "PIER", 1);
    p.weight(8, CardKind::Bar, ' ', 4, "B03", 3, 134, 10, 14, 22.378f);
    p.close(9, 22, 1, 22, 0.5f, 11);
    p.total(10, 22, 11);
    p.end();
    ASSERT_EQ(p.out.count(Table::Bars), 2u) << threads;
    EXPECT_EQ(p.out.at(Table::Bars, 1).at("problem"), "P002") << threads;
    EXPECT_EQ(p.out.count(Table::Units), 2u) << threads;
    ASSERT_EQ(p.out.count(Table::Problems), 2u) << threads;
    EXPECT_EQ(p.out.at(Table::Problems, 0).at("problem"), "P001") << threads;
  }
}

}  // namespace
}  // namespace takeoff::spreadsheet
