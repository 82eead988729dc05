// The deck check as a consumer of the first pass: every error the
// quantities report would show, at its card's line and the columns of the
// field at fault, with a note on how to mend it; the warnings of each line;
// and what the bar table listing would meet (a problem it leaves out, a
// skip card whose count ends the run).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "check/card_lint.h"
#include "check/diagnostic.h"
#include "check/raw_lines.h"
#include "check/rules.h"
#include "reports/error_text.h"
#include "reports/events.h"

namespace takeoff::check {

class DeckCheck final : public reports::Consumer<DeckCheck> {
 public:
  // `lines` are fed with the bytes the pass reads (TeeSource).
  DeckCheck(RawLines& lines, const RuleSet& rules, DiagnosticWriter& out);

  void cardRead(const reports::CardSeen& card, reports::CardKind kind,
                std::int32_t listing) override;
  void problemOpened(const reports::ProblemOpened& p) override;
  void weightAdded(const reports::WeightAdded& w) override;
  void grandTotal(const reports::GrandTotal& g) override;
  void cardRejected(const reports::CardRejected& r) override;
  void prematureEnd(const reports::PrematureEnd& e) override;
  void capacityError(const reports::CapacityError& e) override;
  void passEnded() override;
  void problemSettled(const reports::ProblemSettled& e) override;

  // The pass ended at the last card read: one of its numbers cannot be read
  // (the run's input conversion error).
  void conversionFailed();
  // Shows what is still held back; call once the pass is over, however it
  // ended.
  void finish();

  std::int64_t errors() const { return errors_; }
  // After the pass: a skip card of a problem the listing lists holds a count
  // that cannot be read, so a run ends there (input conversion error).
  bool listingFails() const { return listingFails_; }

 private:
  void advanceTo(std::int64_t line);
  void flushWarnings();
  void error(Diagnostic d);
  void warn(Rule rule, int first, int last, std::string message);
  void barMade(const reports::WeightAdded& w, const bars::BarRecord& bar);
  void badNumber(const std::array<char, 80>& card, std::int64_t line, reports::CardKind kind,
                 std::string_view what);

  RawLines& raw_;
  std::int64_t lines_ = 0;  // lines passed so far
  const RuleSet& rules_;
  DiagnosticWriter& out_;

  // The card being read: its line, its 80 columns, how the pass took it.
  std::int64_t cardLine_ = 0;
  LineSeen line_;
  std::array<char, 80> card_{};
  reports::CardKind kind_ = reports::CardKind::Illegal;
  std::vector<Diagnostic> pending_;  // its warnings, shown after its error
  std::string lineCopy_;             // the line shown under one of them
  std::int64_t errors_ = 0;

  // The problems: their numbers as printed, and whether the listing lists
  // each, as the pass settled it.
  std::vector<std::string> probno_{""};
  std::vector<bool> listed_{false};
  // A problem opened and neither closed by its end card nor ended by a
  // premature end: the deck ended on a refused card inside it.
  bool inProblem_ = false;
  // After an end card, until the next card.
  bool afterEnd_ = false;
  std::int64_t endLine_ = 0;
  std::int32_t endProblem_ = 0;

  // Skip cards the listing reads, if their problem is listed, whose count
  // cannot be read.
  struct BadSkip {
    std::int32_t problem;
    std::int64_t line;
    std::array<char, 80> card;
  };
  std::vector<BadSkip> badSkips_;
  bool listingFails_ = false;

  reports::ErrorText errorLines_;
};

}  // namespace takeoff::check
