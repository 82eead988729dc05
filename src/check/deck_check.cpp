#include "check/deck_check.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "check/layouts.h"
#include "check/notes.h"
#include "records/text/real_digits.h"

namespace takeoff::check {

namespace {

using reports::CardKind;

constexpr std::string_view kPrematureEnd = "PREMATURE END OF FILE";

std::string_view view(const std::array<char, 80>& card) { return {card.data(), card.size()}; }

// A digit or a blank: a skip card's count of these always reads.
bool isCount(char c) { return c == ' ' || (c >= '0' && c <= '9'); }

// A real in its digits to two decimals, trailing zeros dropped: 45, 92.5.
std::string realText(double v) {
  char buf[64];
  char* end = records::fixedDigits(buf, buf + sizeof buf, v, 2);
  if (end == nullptr) return v < 0 ? "-inf" : "inf";
  while (end[-1] == '0') --end;
  if (end[-1] == '.') --end;
  return std::string(buf, end);
}

// A length as a fabricator reads it: 65'-4".
std::string feetInches(std::int32_t feet, std::int32_t inches) {
  return std::to_string(feet) + "'-" + std::to_string(inches) + "\"";
}

const BarFieldInfo& barField(BarField f) {
  for (const BarFieldInfo& info : barFields())
    if (info.field == f) return info;
  return barFields().front();
}

// True when a bend's angle leaves a bend: a type bent by 180 - ANGLE
// degrees is straight at 180 and folds back on itself past it.
constexpr bool bends(float angle) { return angle > 0 && angle < 180; }

}  // namespace

DeckCheck::DeckCheck(RawLines& lines, const RuleSet& rules, DiagnosticWriter& out)
    : raw_(lines), rules_(rules), out_(out) {}

// The pass reads every line in turn, so the raw lines keep in step with it.
void DeckCheck::advanceTo(std::int64_t line) {
  while (lines_ < line) {
    line_ = raw_.next();
    ++lines_;
  }
}

// A card's warnings in column order, after its error.
void DeckCheck::flushWarnings() {
  if (pending_.empty()) return;
  std::stable_sort(pending_.begin(), pending_.end(),
                   [](const Diagnostic& a, const Diagnostic& b) { return a.column < b.column; });
  for (const Diagnostic& d : pending_) out_.write(d);
  pending_.clear();
}

void DeckCheck::error(Diagnostic d) {
  d.severity = Severity::Error;
  ++errors_;
  out_.write(d);
}

void DeckCheck::warn(Rule rule, int first, int last, std::string message) {
  if (!rules_.on(rule)) return;
  pending_.push_back(warningAt(rule, cardLine_, first, last, std::move(message), view(card_)));
}

void DeckCheck::cardRead(const reports::CardSeen& card, CardKind kind, std::int32_t listing) {
  flushWarnings();
  advanceTo(card.line);
  cardLine_ = card.line;
  kind_ = kind;
  std::memcpy(card_.data(), card.image.data(), std::min(card.image.size(), card_.size()));
  if (card.image.size() < card_.size())
    std::memset(card_.data() + card.image.size(), ' ', card_.size() - card.image.size());

  if (rules_.anyOn()) {
    lintCard(card.line, line_, view(card_), kind, rules_, pending_);
    // A warning that shows the line as the file holds it (text past column
    // 80) keeps a copy: the pass reads on before the warning is shown.
    for (Diagnostic& d : pending_) {
      if (d.source.data() != card_.data()) {
        lineCopy_.assign(d.source);
        d.source = lineCopy_;
      }
    }
  }

  if (afterEnd_) {
    afterEnd_ = false;
    if (kind != CardKind::Identification) {
      const std::string& p = probno_[static_cast<std::size_t>(endProblem_)];
      warn(Rule::AfterEnd, 1, 1,
           "this card stands between the end card" + (p.empty() ? "" : " of problem " + p) +
               " (line " + std::to_string(endLine_) +
               ") and the next identification card: it is taken as a card of that problem, "
               "after its grand total");
    }
  }

  // A skip card the listing reads, if its problem is listed: its count
  // must read as a number.
  if (listing != 0 && card_[0] == 'K' && !(isCount(card_[1]) && isCount(card_[2]))) {
    BadNumber bad;
    if (findBadNumber(view(card_), CardKind::Skip, bad))
      badSkips_.push_back({listing, card.line, card_});
  }
}

void DeckCheck::problemOpened(const reports::ProblemOpened& p) {
  probno_.push_back(shownLine(p.PROBNO));
  listed_.push_back(false);
  inProblem_ = true;
  if (!p.listable) {
    warn(Rule::NotListed, 1, 1,
         "problem " + probno_.back() +
             " will not be listed: the bar table listing lists nothing when the deck's first "
             "line is not an identification card that opens a problem");
  }
}

void DeckCheck::weightAdded(const reports::WeightAdded& w) {
  if (w.kind == CardKind::Bar && w.bar != nullptr) barMade(w, *w.bar);
}

// What the reports take from a bar card although no bar can be made so:
// the pass measured it, the check only looks at the result.
void DeckCheck::barMade(const reports::WeightAdded& w, const bars::BarRecord& bar) {
  const BarColumns& cols = barColumns();
  using bars::BarCard;
  const bool given = !(bars::isBlank(w.blanks, BarCard::GivenFeet) &&
                       bars::isBlank(w.blanks, BarCard::GivenInches));
  const int first = given ? cols.givenFeetFirst : cols.typeFirst;
  const int last = given ? cols.givenInchesLast : cols.typeLast;
  const std::string type = "bar type " + std::to_string(bar.ITYPE);
  if (!(w.BARLEN > 0)) {
    warn(Rule::NoLength, first, last,
         (given ? std::string("the given length") : type) + " makes the bar " + realText(w.BARLEN) +
             " inches long: no bar can be made of it, yet the reports take its weight (" +
             realText(w.BARWT) + " lb)");
  } else if (w.BARLEN > 12.0 * double{rules_.stockLengthFeet}) {
    warn(Rule::StockLength, first, last,
         "the bar is " + feetInches(w.LENFT, w.LENIN) + " long" +
             (!given && bar.ITYPE == 45 ? " (the spiral's developed length)" : "") +
             ", longer than the " + realText(rules_.stockLengthFeet) +
             " ft stock it is cut from: it cannot be made in one piece");
  }
  if (given) return;

  const BarFieldInfo& angle = barField(BarField::Angle);
  const BarFieldInfo& n = barField(BarField::N);
  auto badAngle = [&](const BarFieldInfo& at, float value, std::string_view why) {
    warn(Rule::Shape, at.first, at.last,
         "the angle " + realText(value) + " of " + type + " " + std::string(why));
  };
  // The card's N and angle hold whole numbers of 0 or more (ERROR 18
  // otherwise): a count that passes its check always makes the shape.
  switch (bar.ITYPE) {
    case 11:
    case 17:
    case 18:
      if (!bends(bar.ANGLE))
        badAngle(angle, bar.ANGLE,
                 bar.ANGLE == 180 ? "leaves the bar straight: the shape has no bend"
                                  : "is outside 0 to 180: the bend folds the bar back on itself");
      // Type 18 takes its second bend's angle in N.
      if (bar.ITYPE == 18 && !bends(bar.N))
        warn(Rule::Shape, n.first, n.last,
             "the second angle (N) " + realText(bar.N) + " of " + type +
                 (bar.N == 180 ? " leaves its second bend straight"
                               : " is outside 0 to 180: the second bend folds the bar back"));
      break;
    case 42:
    case 44:
      // 0 and 90 are refused (ERROR 11); past 90 the slope's cosine turns
      // negative and the sloped legs count against the length.
      if (bar.ANGLE != 0 && bar.ANGLE != 90 && !(bar.ANGLE > 0 && bar.ANGLE < 90))
        badAngle(angle, bar.ANGLE,
                 "is outside 0 to 90: the sloped legs have no length a bar can take");
      break;
    default:
      break;
  }
}

void DeckCheck::grandTotal(const reports::GrandTotal& g) {
  inProblem_ = false;
  afterEnd_ = true;
  endLine_ = g.card.line;
  endProblem_ = g.problem;
}

void DeckCheck::cardRejected(const reports::CardRejected& r) {
  Diagnostic d;
  d.line = r.card.line;
  d.column = r.columns.first == 0 ? 1 : r.columns.first;
  d.endColumn = r.columns.first == 0 ? 1 : r.columns.last;
  d.error = r.error;
  d.message = errorLines_.text(r.error, r.current);
  d.note = errorNote(r.error);
  d.source = view(card_);
  error(std::move(d));
  flushWarnings();
}

void DeckCheck::prematureEnd(const reports::PrematureEnd& e) {
  inProblem_ = false;
  flushWarnings();
  Diagnostic d;
  d.line = e.line;
  d.message = std::string(kPrematureEnd);
  d.note = prematureEndNote();
  d.showSource = false;
  error(std::move(d));
}

void DeckCheck::capacityError(const reports::CapacityError& e) {
  Diagnostic d;
  d.line = e.card.line;
  d.error = e.error;
  d.message = errorLines_.text(e.error, reports::Current{});
  d.note = errorNote(e.error);
  d.source = view(card_);
  error(std::move(d));
  flushWarnings();
}

void DeckCheck::badNumber(const std::array<char, 80>& card, std::int64_t line, CardKind kind,
                          std::string_view what) {
  BadNumber bad;
  Diagnostic d;
  d.line = line;
  if (findBadNumber(view(card), kind, bad)) {
    d.column = bad.first;
    d.endColumn = bad.last;
    d.message = "input conversion error: " + bad.message + std::string(what);
  } else {
    d.message = "input conversion error" + std::string(what);
  }
  d.note = conversionNote();
  d.source = view(card);
  error(std::move(d));
}

void DeckCheck::conversionFailed() {
  badNumber(card_, cardLine_, kind_, "; the run ends here");
  flushWarnings();
}

void DeckCheck::passEnded() {
  // The deck's last card was refused inside a problem: the pass ends
  // quietly after its echo, with neither a grand total nor a premature end.
  if (inProblem_ && cardLine_ != 0) {
    const std::string& p = probno_.back();
    warn(Rule::NoEndCard, 1, 1,
         "the deck ends on this card's error, inside problem " + p +
             ", without its end card: the quantities report shows neither a grand total "
             "for problem " +
             p + " nor PREMATURE END OF FILE");
  }
  flushWarnings();
  // The first bad skip card of a problem the listing lists ends the run.
  for (const BadSkip& s : badSkips_) {
    if (!listed_[static_cast<std::size_t>(s.problem)]) continue;
    listingFails_ = true;
    badNumber(s.card, s.line, CardKind::Skip,
              "; the run ends here, while it lists problem " +
                  probno_[static_cast<std::size_t>(s.problem)]);
    return;
  }
}

void DeckCheck::problemSettled(const reports::ProblemSettled& e) {
  if (static_cast<std::size_t>(e.problem) < listed_.size())
    listed_[static_cast<std::size_t>(e.problem)] = e.listed;
}

void DeckCheck::finish() { flushWarnings(); }

}  // namespace takeoff::check
