// A deck as an editor shows it: every card with its kind, its fields (name,
// columns, token kind, the value as the first pass read it), the bar or
// unit the pass computed for it, the check's diagnostics, the problem and
// unit structure, the stored bar behind each recall, and the mechanical
// mends of its slips as text edits. Built from one first pass (the builder
// is a consumer of its events, beside the deck check) and the card layouts;
// nothing here reads a card's numbers a second time.
//
// Positions: a deck line is 1-based as the pass counts it, a card column
// 1-based as the guide counts it (one byte is one column). Text edits are in
// 0-based lines and bytes, as a protocol layer converts them on.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bars/bar_record.h"
#include "check/diagnostic.h"
#include "model/card_fields.h"
#include "reports/events.h"

namespace takeoff::model {

// A bar, recall, vary bar or lump weight card as the pass took it.
struct Steel {
  reports::CardKind kind = reports::CardKind::Bar;
  std::int32_t record = -1;  // a bar card read (accepted or refused): its record in `records`
  bool hasBar() const { return record >= 0; }
  std::int32_t ISIZE = 0;
  float NUMBAR = 0;
  float BARLEN = 0;  // inches
  std::int32_t LENFT = 0, LENIN = 0;
  float WTFT = 0;
  float LUMPWT = 0;
  float BARWT = 0;
  float varyFeet = 0;           // a vary bar's length in feet, as read
  bool weighed = false;         // a weight was added to the unit
  bool countMissing = false;    // ERROR 14 followed
  std::int64_t storedLine = 0;  // a recall: the line of the stored bar's card
};

struct Unit {
  std::int64_t line = 0;
  std::int64_t lastLine = 0;      // the unit's last card
  std::array<char, 16> UNITNM{};  // as read
  float NUNITS = 0;
  float COSTLB = 0;      // after the problem's default stood in
  bool refused = false;  // ERROR 3
  bool closed = false;
  std::int32_t UNITLB = 0;  // once closed: the rounded weight of one piece
  float TOTWT = 0, TOTCST = 0;
  std::int64_t closedBy = 0;
  std::size_t problem = 0;
};

struct Problem {
  std::int64_t line = 0;
  std::int64_t lastLine = 0;  // its end card, or the deck's last line
  std::int32_t number = 0;    // NPROB
  std::string PROBNO;         // 4 bytes
  std::string TITLE;          // 68 bytes
  float DEFCST = 0;
  bool ended = false;  // by its end card
  bool marked = false;
  bool listed = false;  // the bar table listing lists it
  float GRDWT = 0, GRDCST = 0;
  std::int32_t GRDLB = 0;  // as printed
  std::vector<std::size_t> units;
};

// A subtotal or grand total line as the pass printed it, by its card.
struct Total {
  std::int64_t line = 0;  // its T or Z card
  bool grand = false;
  std::array<char, 16> SUBNM{};
  std::int32_t pounds = 0;  // SUBLB or GRDLB
  float cost = 0;           // SUBCST or GRDCST
  // The units it covers: indices [firstUnit, lastUnit) into `units`.
  std::size_t firstUnit = 0, lastUnit = 0;
};

struct Card {
  std::int64_t line = 0;
  reports::CardKind kind = reports::CardKind::Illegal;
  std::uint32_t problem = 0;  // 1-based index into problems; 0 for none
  std::uint32_t unit = 0;     // 1-based index into units in force; 0 for none
  std::int32_t steel = -1;    // index into steel
  int error = 0;              // ERROR 1-20 that refused it
  records::Columns errorColumns;
};

// A change of the document: the bytes [from, to) replaced by `text`.
struct Position {
  std::int64_t line = 0;  // 0-based
  std::size_t byte = 0;   // 0-based within the line
};
struct TextEdit {
  Position from, to;
  std::string text;
};
struct CodeAction {
  std::string title;
  std::size_t diagnostic = 0;  // index into diagnostics
  std::vector<TextEdit> edits;
};

struct CompletionItem {
  std::string label;
  std::string detail;  // its meaning
  TextEdit edit;       // puts it in its field
};

// Columns first..last of a deck line replaced by `text`, as wide as they
// are: a line shorter than the field is lengthened, and blanks that would
// end the line are left out.
TextEdit replaceColumns(std::int64_t lineNo, std::string_view line, int first, int last,
                        std::string text);

struct Symbol {
  std::string name;
  std::string detail;
  enum class Kind : std::uint8_t { Problem, Unit, Mark } kind = Kind::Mark;
  std::int64_t line = 0, lastLine = 0;  // 1-based deck lines
  std::vector<Symbol> children;
};

struct Fold {
  std::int64_t line = 0, lastLine = 0;  // 1-based deck lines
};

class DeckModel {
 public:
  // The deck's bytes; lines as the pass takes them.
  explicit DeckModel(std::string text);
  // The model of another text, made in the storage of this one: a model
  // made again at every change keeps its arrays' room.
  // `lineStarts`, where given, are where its lines start, as an editor's
  // document has them (after each LF), so that they are not looked for again.
  void reset(std::string_view text, const std::vector<std::size_t>* lineStarts = nullptr);

  // ---- what the pass said
  std::vector<Card> cards;  // cards[k] is line k + 1, for every line the pass read
  std::vector<Steel> steel;
  std::vector<bars::BarRecord> records;  // the bar cards' fields as the pass read them
  const bars::BarRecord& bar(const Steel& s) const {
    return records[static_cast<std::size_t>(s.record)];
  }
  std::vector<Unit> units;
  std::vector<Problem> problems;
  std::vector<Total> totals;                   // in deck order
  std::vector<check::Diagnostic> diagnostics;  // as the check shows them
  int status = 0;       // a failure that ended the pass early, as the check reports it
  std::string failure;  // its diagnostic

  // ---- the document
  const std::string& text() const { return text_; }
  std::int64_t lineCount() const { return static_cast<std::int64_t>(lines_.size()); }
  std::string_view line(std::int64_t n) const;  // 1-based, without its line end
  // Whether the last line ends with a line end.
  bool endsWithLineEnd() const;
  const Card* cardAt(std::int64_t line) const;

  // ---- per card
  const CardLayout& layout(const Card& card) const { return layoutOf(card.kind); }
  // The field at a column and the value the pass read into it, in words;
  // empty when the pass did not read it.
  std::string value(const Card& card, const FieldInfo& field) const;
  // Markdown: the field under the column, the card's bar or unit, its
  // error and the guide's note.
  std::string hover(std::int64_t line, int column) const;
  // The text at a steel card's end (length and weight), or at a unit card
  // once its unit is closed (weight of one piece, units); empty for none.
  std::string inlay(const Card& card) const;

  // ---- across cards
  std::vector<Symbol> symbols() const;
  std::vector<Fold> folds() const;
  // A recall card's stored bar: its card's line; 0 for none.
  std::int64_t definition(std::int64_t line) const;
  // The steel cards of the mark on this line within its problem.
  std::vector<std::int64_t> references(std::int64_t line, int column) const;
  std::vector<CompletionItem> completion(std::int64_t line, int column) const;

  // ---- mends
  // The mechanical mends of the diagnostics that touch lines first..last.
  std::vector<CodeAction> codeActions(std::int64_t first, std::int64_t last) const;
  std::vector<CodeAction> codeActions(std::size_t index) const;  // of diagnostic `index`
  // Every number field right-justified where that changes no byte of either
  // report: no value changes, and no field the listing prints as punched.
  std::vector<TextEdit> formatting() const;

 private:
  void splitLines(const std::vector<std::size_t>* starts);
  std::string problemText(const Problem& p) const;
  std::string totalText(const Total& t) const;

  std::string text_;
  struct Line {
    std::size_t start, length;
  };
  std::vector<Line> lines_;
};

// The model's consumer of the first pass; the driver adds it to the pass's
// fan-out beside the deck check and hands the check's diagnostics in.
class ModelBuilder final : public reports::Consumer<ModelBuilder> {
 public:
  explicit ModelBuilder(DeckModel& model) : m_(model) {}

  void cardRead(const reports::CardSeen& card, reports::CardKind kind, std::int32_t) override;
  void problemOpened(const reports::ProblemOpened& p) override;
  void unitOpened(const reports::UnitOpened& u) override;
  void varyBarRead(const reports::VaryBarRead& v) override;
  void weightAdded(const reports::WeightAdded& w) override;
  void barEntered(const reports::BarEntered& b) override;
  void unitClosed(const reports::UnitClosed& u) override;
  void subtotalClosed(const reports::SubtotalClosed& s) override;
  void grandTotal(const reports::GrandTotal& g) override;
  void cardRejected(const reports::CardRejected& r) override;
  void prematureEnd(const reports::PrematureEnd& e) override;
  void problemSettled(const reports::ProblemSettled& e) override;
  void passEnded() override;
  // However the pass ended: closes the open ranges.
  void finish();

 private:
  Card* current();
  Steel& steelOf(Card& c);

  DeckModel& m_;
  std::uint32_t unit_ = 0;                  // the unit in force, 1-based
  std::uint32_t problem_ = 0;               // the problem in force, 1-based
  std::vector<std::int64_t> entryLine_{0};  // bar store entry -> its card's line
  std::size_t totalFrom_ = 0;               // the first unit since the last subtotal
};

}  // namespace takeoff::model
