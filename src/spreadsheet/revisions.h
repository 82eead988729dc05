// Two revisions of a takeoff compared: what changed between the tables of
// one deck and those of another, problem by problem and unit by unit. The
// tables are the export's own rows (TableExport), so a value compares as
// the CSV and the workbook show it, and a column added to the export is
// compared without a word here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "spreadsheet/tables.h"

namespace takeoff::spreadsheet {

// One row of a table: its cells' texts by column name, empty cells left out.
using Cells = std::map<std::string, std::string, std::less<>>;

// A takeoff as its tables hold it, the rows of each problem together.
struct TakeoffTables {
  struct Problem {
    Cells total;  // its Problems row
    std::vector<Cells> bars;
    std::vector<Cells> units;
  };
  std::vector<Problem> problems;
};

// Keeps every row the export makes; take() once the run has ended.
class TablesKept : public TableExport {
 public:
  ~TablesKept() override { stopRows(); }
  void finish(const reports::FinishedRun&) override { handOnHeld(); }
  // The rows, after the run: the rows still held are handed on first.
  TakeoffTables take();

 protected:
  void row(Table table, const Row& row) override;

 private:
  TakeoffTables tables_;
  TakeoffTables::Problem open_;  // the rows of the problem not yet totalled
  bool openHasRows_ = false;
};

// What a change is about.
enum class Subject : std::uint8_t { Problem, Unit, Bar, VaryBar, LumpWeight };
enum class ChangeKind : std::uint8_t { Added, Removed, Changed };

struct FieldChange {
  std::string field;  // the export's column name
  std::string before;
  std::string after;
};

struct Change {
  ChangeKind kind = ChangeKind::Changed;
  Subject subject = Subject::Bar;
  std::string problem;  // as shown; empty before the first problem
  std::string unit;     // empty for a problem
  std::string size;     // a bar's or a vary bar's
  std::string mark;
  // Changed: each field that differs. Added and removed: the row's fields
  // that say what the thing is, `before` empty for added, `after` for
  // removed.
  std::vector<FieldChange> fields;
  // A bar's or vary bar's card lines in the deck before and after; 0 where
  // it stood in only one of them.
  std::int64_t lineBefore = 0;
  std::int64_t lineAfter = 0;
};

// The changes from `before` to `after`, in the order of `after`'s problems
// and units (what was removed stands where it stood before). Problems match
// by their number, units by problem and name, bars and vary bars by
// problem, unit, size and mark, lump weights by their count and weight; a
// number, name or mark that appears more than once matches in turn. The
// order of the cards within a unit does not count, nor their lines.
std::vector<Change> compareTakeoffs(const TakeoffTables& before, const TakeoffTables& after);

// One line of the table a person reads: a field of a change.
struct RevisionLine {
  std::string problem, unit, what, change, field, before, after;
};
// What a change is about as the table names it: "problem", "unit",
// "bar  6F02", "vary  5C04", "lump weight".
std::string whatChanged(const Change& c);
// The changes' lines, in order; a heading with no field of its own has none.
std::vector<RevisionLine> revisionLines(const std::vector<Change>& changes);

// The changes as a person reads them: a heading per problem and unit, a
// line per change with the values before and after.
std::string revisionText(const std::vector<Change>& changes);
// One JSON object per field changed (or per thing added or removed), one
// a line.
std::string revisionJsonLines(const std::vector<Change>& changes);
// The same as CSV, a header record first.
std::string revisionCsv(const std::vector<Change>& changes);

std::string_view subjectName(Subject s);
std::string_view changeName(ChangeKind k);

}  // namespace takeoff::spreadsheet
