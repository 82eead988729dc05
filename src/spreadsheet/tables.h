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
#include "records/files/spool.h"
#include "reports/error_text.h"
#include "reports/events.h"
#include "reports/side_output.h"
#include "reports/size_summary.h"
#include "spreadsheet/row.h"

namespace takeoff::spreadsheet {

using records::HeldBytes;
using records::HeldList;

// Deck sizes is the whole deck's table of sizes, made once the run is over.
enum class Table : std::uint8_t { Bars, Units, Problems, Sizes, DeckSizes, Rejected, Cards };
inline constexpr std::size_t kTables = 7;

// How a spreadsheet shows a column's numbers.
enum class Shown : std::uint8_t {
  Text,
  General,       // as the number is
  Inches,        // whole inches; a vary bar's inches with two decimals
  Pounds,        // two decimals
  Feet,          // two decimals
  WholePounds,   // no decimals
  CostPerPound,  // three decimals, as the unit line prints it
  Dollars,       // two decimals
  Date,          // a date as the page header prints it, 05-MAR-26
  Time,          // a time of day, 14:07:31
};

struct Column {
  std::string_view name;
  Shown shown;
  bool summed = false;  // added up in the workbook's totals row
};

inline constexpr std::array<Column, 63> kBarsColumns = {{
    {"problem", Shown::Text},
    {"title", Shown::Text},
    {"unit", Shown::Text},
    {"units", Shown::General},
    {"line", Shown::General},
    {"code", Shown::Text},
    {"size", Shown::General},
    {"mark", Shown::Text},
    {"number", Shown::General, true},
    {"bar_type", Shown::General},
    {"hook_1", Shown::General},
    {"hook_2", Shown::General},
    {"length_in", Shown::Inches},
    {"length_ft_in", Shown::Text},
    {"weight_lb", Shown::Pounds, true},
    {"unit_weight_lb", Shown::Pounds, true},
    {"error", Shown::General},
    {"marked", Shown::Text},
    // Added later, after the first columns, which stay as they are: every
    // field of the card the program reads, and what the row costs.
    {"given_ft", Shown::General},
    {"given_in", Shown::General},
    {"d1_ft", Shown::General},
    {"d1_in", Shown::General},
    {"d1_num", Shown::General},
    {"d1_den", Shown::General},
    {"d1_inches", Shown::Inches},
    {"d2_ft", Shown::General},
    {"d2_in", Shown::General},
    {"d2_num", Shown::General},
    {"d2_den", Shown::General},
    {"d2_inches", Shown::Inches},
    {"d3_ft", Shown::General},
    {"d3_in", Shown::General},
    {"d3_num", Shown::General},
    {"d3_den", Shown::General},
    {"d3_inches", Shown::Inches},
    {"d4_ft", Shown::General},
    {"d4_in", Shown::General},
    {"d4_num", Shown::General},
    {"d4_den", Shown::General},
    {"d4_inches", Shown::Inches},
    {"d5_ft", Shown::General},
    {"d5_in", Shown::General},
    {"d5_num", Shown::General},
    {"d5_den", Shown::General},
    {"d5_inches", Shown::Inches},
    {"d6_ft", Shown::General},
    {"d6_in", Shown::General},
    {"d6_num", Shown::General},
    {"d6_den", Shown::General},
    {"d6_inches", Shown::Inches},
    {"d7_ft", Shown::General},
    {"d7_in", Shown::General},
    {"d7_inches", Shown::Inches},
    {"d8_ft", Shown::General},
    {"d8_in", Shown::General},
    {"d8_inches", Shown::Inches},
    {"n", Shown::General},
    {"angle", Shown::General},
    {"lump_weight_lb", Shown::Pounds},
    {"cost_per_lb", Shown::CostPerPound},
    {"cost", Shown::Dollars, true},
    {"units_cost", Shown::Dollars, true},
    // The line of the unit card in force: two units of one name apart.
    {"unit_line", Shown::General},
}};

inline constexpr std::array<Column, 12> kUnitsColumns = {{
    {"problem", Shown::Text},
    {"unit", Shown::Text},
    {"weight_per_unit_lb", Shown::WholePounds},
    {"units", Shown::General},
    {"total_weight_lb", Shown::WholePounds, true},
    {"cost_per_lb", Shown::CostPerPound},
    {"total_cost", Shown::Dollars, true},
    {"subtotal", Shown::Text},
    {"marked", Shown::Text},
    // Added later: the lines of the unit card and of the subtotal card
    // that closed its group, and the unit's remark.
    {"unit_line", Shown::General},
    {"subtotal_line", Shown::General},
    {"remark", Shown::Text},
}};

inline constexpr std::array<Column, 7> kProblemsColumns = {{
    {"problem", Shown::Text},
    {"title", Shown::Text},
    {"date", Shown::Date},
    {"time", Shown::Time},
    {"total_weight_lb", Shown::WholePounds, true},
    {"total_cost", Shown::Dollars, true},
    {"marked", Shown::Text},
}};

// A problem's bars by size, and the whole deck's: the bars of each size
// (bar, stored and recall cards), the vary bars of each size and the lump
// weights each on lines of their own, then the rounding of the unit lines
// and the total, which is the grand total as the report prints it.
inline constexpr std::array<Column, 10> kSizesColumns = {{
    {"scope", Shown::Text},
    {"problem", Shown::Text},
    {"kind", Shown::Text},
    {"size", Shown::General},
    {"bars", Shown::General, true},
    {"bars_all_units", Shown::General, true},
    {"length_ft", Shown::Feet, true},
    {"length_all_units_ft", Shown::Feet, true},
    {"weight_lb", Shown::Pounds, true},
    {"weight_all_units_lb", Shown::Pounds, true},
}};

// Every card error, premature end and capacity error, with the report's
// words.
inline constexpr std::array<Column, 7> kRejectedColumns = {{
    {"problem", Shown::Text},
    {"line", Shown::General},
    {"error", Shown::General},
    {"first_column", Shown::General},
    {"last_column", Shown::General},
    {"message", Shown::Text},
    {"card", Shown::Text},
}};

// The card text no other table carries, so that the import gives the deck
// and its listing back: each comment and skip card the listing reads, from
// column 2; a vary bar card's columns after its length, from 22, which the
// listing prints as a bar card's; the identification card's default cost,
// columns 9 to 12. Each with its card's line, as punched: the blanks after
// the text dropped, those before it kept; a vary bar card or default cost
// all blank has no row.
inline constexpr std::array<Column, 5> kCardsColumns = {{
    {"problem", Shown::Text},
    {"line", Shown::General},
    {"code", Shown::Text},
    {"first_column", Shown::General},
    {"text", Shown::Text},
}};

constexpr std::span<const Column> columnsOf(Table t) {
  switch (t) {
    case Table::Bars:
      return kBarsColumns;
    case Table::Units:
      return kUnitsColumns;
    case Table::Problems:
      return kProblemsColumns;
    case Table::Sizes:
    case Table::DeckSizes:
      return kSizesColumns;
    case Table::Rejected:
      return kRejectedColumns;
    case Table::Cards:
      return kCardsColumns;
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
    case Table::Sizes:
      return "Sizes";
    case Table::DeckSizes:
      return "Deck sizes";
    case Table::Rejected:
      return "Rejected";
    case Table::Cards:
      return "Cards";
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

// A bar card's fields from the given length's feet to the angle, each with
// its column of the Bars table: the given length, the six groups of feet,
// inches, numerator and denominator, D7's and D8's feet and inches, N and
// the angle.
inline constexpr std::size_t kShapeFields = 2 + 6 * 4 + 4 + 2;

// Turns the events into rows. A problem's rows are held until its mark is
// final, which is when the next problem opens or the run ends (a card after
// a problem's end card may still mark it), and then handed to row() in deck
// order: its Bars rows, its Units rows, its Problems row, its Sizes rows and
// its Rejected rows, its Cards rows; the Deck sizes rows come last of all. The rows of cards
// read before the first problem stand in a problem of their own with no
// number, handed on only when it holds anything.
//
// The rows are made and written by a thread of the export's own, one
// problem at a time, while the run goes on with the next (at most a few
// problems wait); an export whose tables are written apart has a thread
// for the Bars table and one for the others. Until the problems handed on
// hold some thousands of rows, with one CPU, or where the system makes no
// thread, they are made as each problem is handed on.
class TableExport : public reports::Consumer<TableExport, reports::SideOutput> {
 public:
  TableExport();
  ~TableExport() override;

  void cardRead(const reports::CardSeen& c, reports::CardKind kind, std::int32_t listing) override;
  void problemOpened(const reports::ProblemOpened& e) override;
  void weightAdded(const reports::WeightAdded& e) override;
  void unitClosed(const reports::UnitClosed& e) override;
  void subtotalClosed(const reports::SubtotalClosed& e) override;
  void grandTotal(const reports::GrandTotal& e) override;
  void cardRejected(const reports::CardRejected& e) override;
  void prematureEnd(const reports::PrematureEnd& e) override;
  void problemSettled(const reports::ProblemSettled& e) override;
  void capacityError(const reports::CapacityError& e) override;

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
    std::int32_t ITYPE;  // bar and recall cards: the type and hooks, -1 where blank
    std::int32_t IHK1;
    std::int32_t IHK2;
    float BARWT;
    float allUnits;  // BARWT in all the units in force
    float LUMPWT;
    std::uint32_t unit;  // index into the problem's units in force
    std::int32_t shape;  // bar and recall cards: index into the problem's shapes; -1
  };
  // The fields of a bar card past its count, as read, and the dimensions in
  // inches the pass made of them.
  struct HeldShape {
    std::array<float, kShapeFields> read;
    std::uint64_t blank;          // bit k: the columns of read[k] are blank
    std::array<float, 8> inches;  // D1 to D8
  };
  // The unit a weight was added to, as the pass names it.
  struct UnitInForce {
    std::int32_t number = 0;  // counted in the run, 0 before the first
    std::array<char, 16> UNITNM;
    float NUNITS;
    float COSTLB;
    std::int64_t line = 0;  // of its unit card; 0 before the first
  };
  // Card text as its cell shows it (appendCardText), held in place so that
  // a problem's rejected cards and card text can wait in a temporary file.
  struct HeldText {
    std::array<char, Row::kMaxCellChars> chars;
    std::uint8_t size = 0;
    std::string_view view() const { return {chars.data(), size}; }
    // `lead` blanks, then `bytes` shown as card text (showCardText) or as
    // words (showWords); cut at the cell's room.
    void assign(std::size_t lead, std::string_view bytes, bool words = false);
  };
  static_assert(Row::kMaxCellChars <= 255);
  // A card error, premature end or capacity error.
  struct HeldRejected {
    std::int64_t line;
    int error;  // 0 for a premature end
    reports::Columns columns;
    HeldText message;
    HeldText card;
  };
  // Card text no other table carries.
  struct HeldCardText {
    std::int64_t line;
    char code;
    std::int32_t first;  // the card column the text begins in
    HeldText text;       // the blanks after it dropped
  };
  struct HeldUnit {
    std::array<char, 16> UNITNM;
    std::int32_t UNITLB;
    std::int32_t units;  // NUNITS and TOTWT as printed
    std::int32_t TOTLB;
    float COSTLB;
    float TOTCST;
    std::int64_t line = 0;  // of its unit card
    std::array<char, 57> UNITRM{};
  };
  // The units from `first` to before `end` named by a subtotal card.
  struct HeldGroup {
    std::uint64_t first;
    std::uint64_t end;
    std::array<char, 16> SUBNM;
    std::int64_t line;  // of the subtotal card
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
    std::int32_t GRDLB = 0;  // the weight as printed
    float GRDCST = 0;
    bool marked = false;
    HeldList<HeldBar> bars;
    HeldList<HeldShape> shapes;
    HeldList<HeldUnit> units;
    HeldList<HeldGroup> groups;
    HeldList<HeldRejected> rejected;
    HeldList<HeldCardText> cardText;
    // The units its weights were added to, in deck order.
    HeldList<UnitInForce> inForce;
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
    // The unit's count and cost per pound as its rows show them.
    std::array<char, kRealTextMax> unitsText{};
    std::size_t unitsSize = 0;
    std::array<char, kRealTextMax> costText{};
    std::size_t costSize = 0;
    bool bars = true;           // it makes the Bars rows
    bool others = true;         // it makes the rows of the other tables
    reports::SizeSummary deck;  // the deck's sizes, problem by problem
  };

  void handOnProblem();
  void writeRows(Lane& lane);  // on the lane's thread
  void makeRows(Lane& lane, const Problem& p);
  void barRow(Lane& lane, const Problem& p, const HeldBar& b, const UnitInForce& unit,
              const HeldShape* shape);
  void otherRows(Lane& lane, const Problem& p);
  void problemRows(Lane& lane, const Problem& p);
  void sizeRows(Row& r, Table table, std::string_view problem, const reports::SizeSummary& s);
  void rejected(const reports::CardSeen& card, int error, reports::Columns columns,
                std::string_view message);
  void keepCardText(const reports::CardSeen& card, std::size_t first, std::size_t last,
                    bool blankToo);

  Problem problem_;
  std::uint64_t serial_ = 0;
  std::size_t ungrouped_ = 0;  // the first of the problem's units no subtotal has named
  reports::ErrorText errorText_;

  static constexpr std::size_t kWaiting = 4;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::array<Lane, 2> lanes_;
  std::size_t laneCount_ = 0;  // 0 until the first problem is handed on
  static constexpr std::size_t kRowsPerThread = 8192;
  std::size_t rowsHandedOn_ = 0;  // of the problems handed on
  bool lanesChosen_ = false;      // whether the lanes have threads is settled
  bool closed_ = false;           // no more problems follow
  bool dropped_ = false;          // rows not yet written are not wanted
};

}  // namespace takeoff::spreadsheet
