/*
 * Holds a deck's text together with what a pass over it found, and turns that into an editor's
 * hovers, inlays, symbols, folds and completions. ModelBuilder takes the pass's events in card
 * order: cardRead appends a card, and the events after it fill in that card and the open problem
 * and unit. finish() comes last, and then the model's const methods read the result. Links to
 * problems and units are 1-based with 0 for none, while a card's steel is a 0-based index with a
 * negative value for none.
 */
#include "model/deck_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "bars/bar_tables.h"
#include "check/notes.h"
#include "records/base/text.h"
#include "records/files/files.h"
#include "records/text/edit_fields.h"
#include "spreadsheet/row.h"

namespace takeoff::model {

namespace {

using reports::CardKind;

std::string columnsText(int first, int last) {
  if (first == last) return "column " + std::to_string(first);
  return "columns " + std::to_string(first) + "-" + std::to_string(last);
}

// A value as the exports give it: the fewest digits that read back alike.
std::string real(float v) {
  char text[spreadsheet::kRealTextMax];
  return std::string(text, spreadsheet::realText(text, v));
}

// As F editing prints it with `decimals` places.
std::string printed(float v, unsigned decimals) {
  char text[64];
  return std::string(text, spreadsheet::printedText(text, v, decimals));
}

// Feet and inches as the listing prints a stored length: (I3, '-', I2).
std::string listed(std::int32_t feet, std::int32_t inches) {
  // Exactly six characters without a terminator, so the length is passed on: 12 feet 6 inches
  // gives " 12- 6".
  char text[6];
  records::editInteger(text, 3, feet);
  text[3] = '-';
  records::editInteger(text + 4, 2, inches);
  return std::string(text, 6);
}

std::string trimmed(std::string_view s) { return std::string(records::trimmed(s)); }

// Card text shown in a hover: blanks kept, bytes that are not printable
// 7-bit characters as '?'.
std::string shown(std::string_view s) {
  std::string out(s);
  for (char& ch : out) {
    // Plain char may be signed, and a byte of 0x80 or more would then compare as negative. One
    // byte becomes one '?', so the text keeps its width in columns.
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c >= 0x7f) ch = '?';
  }
  return out;
}

std::string plural(float n, std::string_view one, std::string_view many) {
  // Only exactly 1 takes the singular; 0 and 0.5 take the plural.
  return real(n) + " " + std::string(n == 1.0f ? one : many);
}

// The kinds that can carry a Steel entry with a weight. Callers that look at marks leave out Lump
// as well, since a lump card has no mark field.
bool isSteel(CardKind k) {
  return k == CardKind::Bar || k == CardKind::Recall || k == CardKind::Vary || k == CardKind::Lump;
}

}  // namespace

// ---- the document

DeckModel::DeckModel(std::string text) : text_(std::move(text)) { splitLines(nullptr); }

// Empties the results of the last pass but keeps the vectors' room for the next one. The text must
// be in place before the lines are split, because they are offsets into it. lineStarts may be
// null, and the line ends are then searched for.
void DeckModel::reset(std::string_view text, const std::vector<std::size_t>* lineStarts) {
  cards.clear();
  steel.clear();
  records.clear();
  units.clear();
  problems.clear();
  totals.clear();
  diagnostics.clear();
  status = 0;
  failure.clear();
  text_.assign(text);
  splitLines(lineStarts);
}

void DeckModel::splitLines(const std::vector<std::size_t>* starts) {
  // The lines as the pass reads them (records::nextLine), each by its start
  // and length, without its line end. A model made again keeps the room of
  // the last one's lines.
  lines_.clear();
  if (starts != nullptr) {
    lines_.reserve(starts->size());
    // A start at or past the end of the text makes no line: "a\nb\n" with starts 0, 2 and 4 gives
    // two lines.
    for (std::size_t k = 0; k < starts->size() && (*starts)[k] < text_.size(); ++k) {
      const std::size_t from = (*starts)[k];
      // All but the last listed line end one byte before the next start: starts 0 and 2 leave one
      // byte to measure. The last listed line takes the whole rest of the text, so after a final
      // line end the list must also hold the start that follows it. Starts must ascend, or the
      // unsigned subtraction wraps.
      const std::size_t length =
          k + 1 < starts->size()
              ? records::lineLength(text_.data() + from, (*starts)[k + 1] - 1 - from)
              : text_.size() - from;
      lines_.push_back({from, length});
    }
    return;
  }
  // A first guess of one line per 32 bytes, made only while the vector has no room yet.
  if (lines_.capacity() == 0) lines_.reserve(text_.size() / 32 + 1);
  for (std::size_t pos = 0; pos < text_.size();) {
    const std::string_view l = records::nextLine(text_, pos);
    // The view points into text_, so the pointer difference is its offset. Offsets stay right when
    // the string's storage moves; stored views would not.
    lines_.push_back({static_cast<std::size_t>(l.data() - text_.data()), l.size()});
  }
}

std::string_view DeckModel::line(std::int64_t n) const {
  // Lines count from 1. Any other number gives an empty view, so callers can ask without checking
  // first. The view lasts until the text changes.
  if (n < 1 || n > lineCount()) return {};
  const Line& l = lines_[static_cast<std::size_t>(n - 1)];
  return std::string_view(text_.data() + l.start, l.length);
}

bool DeckModel::endsWithLineEnd() const { return !text_.empty() && text_.back() == '\n'; }

const Card* DeckModel::cardAt(std::int64_t line) const {
  if (line < 1 || line > static_cast<std::int64_t>(cards.size())) return nullptr;
  return &cards[static_cast<std::size_t>(line - 1)];
}

// ---- the builder

Card* ModelBuilder::current() { return m_.cards.empty() ? nullptr : &m_.cards.back(); }

// Makes the card's Steel on first use and returns the same one afterwards, so several events can
// add to one entry. The reference points into a vector: don't hold it across a call that may make
// another entry.
Steel& ModelBuilder::steelOf(Card& c) {
  if (c.steel < 0) {
    c.steel = static_cast<std::int32_t>(m_.steel.size());
    m_.steel.emplace_back();
    m_.steel.back().kind = c.kind;
  }
  return m_.steel[static_cast<std::size_t>(c.steel)];
}

void ModelBuilder::cardRead(const reports::CardSeen& card, CardKind kind, std::int32_t) {
  if (m_.cards.empty()) m_.cards.reserve(static_cast<std::size_t>(m_.lineCount()));
  Card c;
  c.line = card.line;
  c.kind = kind;
  // The card starts out in whatever problem and unit are open. If it turns out to open or close
  // one, the event that follows corrects these numbers.
  c.problem = problem_;
  c.unit = unit_;
  m_.cards.push_back(c);
  // problem_ keeps its value after the end card, so cards behind it still carry the old problem's
  // number; the ended test keeps them from stretching its range.
  if (problem_ != 0 && !m_.problems[problem_ - 1].ended)
    m_.problems[problem_ - 1].lastLine = card.line;
  if (unit_ != 0 && !m_.units[unit_ - 1].closed) m_.units[unit_ - 1].lastLine = card.line;
}

void ModelBuilder::problemOpened(const reports::ProblemOpened& p) {
  Problem pr;
  pr.line = pr.lastLine = p.card.line;
  pr.number = p.problem;
  pr.PROBNO = std::string(p.PROBNO);
  pr.TITLE = std::string(p.TITLE);
  pr.DEFCST = p.DEFCST;
  m_.problems.push_back(std::move(pr));
  // The size after the push is the new entry's 1-based number, which leaves 0 free for "none".
  problem_ = m_.problems.size();
  unit_ = 0;
  // Subtotals count units from here, so the first one in a problem does not take in units of the
  // problem before.
  totalFrom_ = m_.units.size();
  if (Card* c = current()) {
    c->problem = problem_;
    c->unit = 0;
  }
}

void ModelBuilder::unitOpened(const reports::UnitOpened& u) {
  Unit un;
  un.line = un.lastLine = u.card.line;
  u.UNITNM.copy(un.UNITNM.data(), un.UNITNM.size());
  un.NUNITS = u.NUNITS;
  un.COSTLB = u.COSTLB;
  // Stays 0 for a unit that comes before any identification card; such a unit is in no problem's
  // list.
  un.problem = problem_;
  m_.units.push_back(std::move(un));
  unit_ = m_.units.size();
  if (problem_ != 0) m_.problems[problem_ - 1].units.push_back(unit_);
  if (Card* c = current()) c->unit = unit_;
}

void ModelBuilder::varyBarRead(const reports::VaryBarRead& v) {
  if (Card* c = current()) {
    Steel& s = steelOf(*c);
    // Only size and length are known at this point. The weight follows in weightAdded, and until
    // then the entry is not marked as weighed.
    s.ISIZE = v.ISIZE;
    s.varyFeet = v.length;
  }
}

void ModelBuilder::weightAdded(const reports::WeightAdded& w) {
  Card* c = current();
  if (c == nullptr) return;
  Steel& s = steelOf(*c);
  s.ISIZE = w.ISIZE;
  s.NUMBAR = w.NUMBAR;
  s.BARLEN = w.BARLEN;
  s.LENFT = w.LENFT;
  s.LENIN = w.LENIN;
  s.WTFT = w.WTFT;
  s.LUMPWT = w.LUMPWT;
  s.BARWT = w.BARWT;
  s.weighed = true;
  s.countMissing = w.countMissing;
  if (w.bar != nullptr) {
    s.record = static_cast<std::int32_t>(m_.records.size());
    m_.records.push_back(*w.bar);
  }
  // recalled is the entry number of the stored bar, turned here into the line barEntered noted for
  // it. That line is what definition() and the hover use to reach the stored card.
  if (w.recalled > 0 && static_cast<std::size_t>(w.recalled) < entryLine_.size())
    s.storedLine = entryLine_[static_cast<std::size_t>(w.recalled)];
}

void ModelBuilder::barEntered(const reports::BarEntered& b) {
  const auto k = static_cast<std::size_t>(b.entry);
  // Grows to hold index k, filling skipped entries with 0 for "no line": entry 3 on an empty
  // vector makes four elements. An entry number used again takes the later card's line.
  if (entryLine_.size() <= k) entryLine_.resize(k + 1, 0);
  entryLine_[k] = b.card.line;
}

void ModelBuilder::unitClosed(const reports::UnitClosed& u) {
  if (unit_ == 0) return;
  Unit& un = m_.units[unit_ - 1];
  // A second closing of the same unit is ignored, so the first totals stand. unit_ is left alone
  // here; the events that open a unit or problem, or print a total, change it.
  if (un.closed) return;
  un.closed = true;
  un.UNITLB = u.UNITLB;
  un.TOTWT = u.TOTWT;
  un.TOTCST = u.TOTCST;
  un.closedBy = u.card.line;
  un.lastLine = std::max(un.line, u.card.line - 1);
}

void ModelBuilder::subtotalClosed(const reports::SubtotalClosed& s) {
  Total t;
  t.line = s.card.line;
  s.SUBNM.copy(t.SUBNM.data(), t.SUBNM.size());
  t.pounds = s.SUBLB;
  t.cost = s.SUBCST;
  // A half-open range of 0-based indexes into units. With totalFrom_ at 2 and five units so far it
  // covers units[2] to units[4], and the next subtotal starts at 5.
  t.firstUnit = std::min(totalFrom_, m_.units.size());
  t.lastUnit = totalFrom_ = m_.units.size();
  m_.totals.push_back(t);
  if (Card* c = current()) c->unit = 0;
  unit_ = 0;
}

void ModelBuilder::grandTotal(const reports::GrandTotal& g) {
  if (problem_ != 0) {
    Problem& p = m_.problems[problem_ - 1];
    // From here on cardRead no longer moves the problem's last line.
    p.ended = true;
    p.lastLine = g.card.line;
    p.GRDWT = g.GRDWT;
    p.GRDCST = g.GRDCST;
    p.GRDLB = g.GRDLB;
  }
  Total t;
  t.line = g.card.line;
  t.grand = true;
  t.pounds = g.GRDLB;
  t.cost = g.GRDCST;
  if (problem_ != 0 && !m_.problems[problem_ - 1].units.empty())
    t.firstUnit = m_.problems[problem_ - 1].units.front() - 1;
  else
    t.firstUnit = m_.units.size();
  t.lastUnit = m_.units.size();
  m_.totals.push_back(t);
  if (Card* c = current()) c->unit = 0;
  unit_ = 0;
}

void ModelBuilder::cardRejected(const reports::CardRejected& r) {
  Card* c = current();
  if (c == nullptr) return;
  c->error = r.error;
  c->errorColumns = r.columns;
  // Error 3 marks the card's unit as refused, and value() then withholds its cost per pound.
  if (r.error == 3 && c->unit != 0) m_.units[c->unit - 1].refused = true;
  // A refused bar card still keeps the fields as read, so a hover can explain them. Nothing here
  // marks it as weighed, so it gains no weight or inlay from this.
  if (r.bar != nullptr) {
    Steel& s = steelOf(*c);
    s.record = static_cast<std::int32_t>(m_.records.size());
    m_.records.push_back(*r.bar);
    s.ISIZE = r.bar->ISIZE;
    s.NUMBAR = r.bar->NUMBAR;
  }
}

void ModelBuilder::prematureEnd(const reports::PrematureEnd& e) {
  // The event's problem number is taken as the 1-based place in problems; a number outside the
  // list is ignored.
  if (e.problem > 0 && static_cast<std::size_t>(e.problem) <= m_.problems.size()) {
    m_.problems[static_cast<std::size_t>(e.problem) - 1].lastLine = e.line;
  }
}

void ModelBuilder::problemSettled(const reports::ProblemSettled& e) {
  if (e.problem > 0 && static_cast<std::size_t>(e.problem) <= m_.problems.size()) {
    Problem& p = m_.problems[static_cast<std::size_t>(e.problem) - 1];
    p.marked = e.marked;
    p.listed = e.listed;
  }
}

void ModelBuilder::passEnded() {}

// To be called after the last event: prematureEnd can still move a problem's last line, which is
// copied here to the unit left open.
void ModelBuilder::finish() {
  // A unit still open runs to its problem's last card.
  if (unit_ != 0) {
    Unit& u = m_.units[unit_ - 1];
    if (!u.closed && u.problem != 0) u.lastLine = m_.problems[u.problem - 1].lastLine;
  }
}

// ---- per card

std::string DeckModel::value(const Card& card, const FieldInfo& f) const {
  // Gives what the pass made of a field, or an empty string when it made nothing of it. Fields are
  // told apart by name, so a name changed in the layouts must be changed here too, or its value
  // silently disappears.
  const Steel* s = card.steel >= 0 ? &steel[static_cast<std::size_t>(card.steel)] : nullptr;
  const std::string_view name = f.name;
  if (f.kind == TokenKind::CardCode) {
    // How the pass took the card.
    static constexpr std::string_view kKinds[] = {
        "an identification card",
        "a unit card",
        "a subtotal card",
        "an end card",
        "a bar card",
        "a recall card",
        "a vary bar card",
        "a lump weight card",
        "a comment card",
        "a skip card",
        "no card the pass takes here",
    };
    // The texts are indexed by card kind. The assertion catches a missing entry but not a wrong
    // order.
    static_assert(std::size(kKinds) == static_cast<std::size_t>(CardKind::Illegal) + 1);
    // Stored bars share the kind Bar with ordinary ones, so the punched code has to tell them
    // apart.
    if (card.kind == CardKind::Bar && line(card.line).starts_with('S'))
      return "a stored bar card, kept for recall cards later in the problem";
    return std::string(kKinds[static_cast<std::size_t>(card.kind)]);
  }
  switch (card.kind) {
    case CardKind::Bar: {
      if (s == nullptr || !s->hasBar()) return {};
      const bars::BarRecord& b = bar(*s);
      if (name == "size") return std::to_string(b.ISIZE);
      if (name == "mark") return "'" + shown(std::string_view(b.MARK.data(), 3)) + "'";
      if (name == "given feet") return real(b.GIVFT) + " ft";
      if (name == "given inches") return real(b.GIVIN) + " in";
      if (name == "number of bars") return real(b.NUMBAR);
      if (name == "bar type") {
        const std::string_view n = check::barTypeName(b.ITYPE);
        return std::to_string(b.ITYPE) + (n.empty() ? "" : ": " + std::string(n));
      }
      if (name == "hook style, first end") return std::to_string(b.IHK1);
      if (name == "hook style, second end") return std::to_string(b.IHK2);
      if (name == "N") return real(b.N);
      if (name == "angle") return real(b.ANGLE) + " degrees";
      if (name.size() == 2 && name[0] == 'D') {
        // D1 to D6 lie in arrays: "D3" gives g = 2. D7 and D8 have members of their own and no
        // fraction.
        const int g = name[1] - '1';
        if (g < 6) {
          const auto k = static_cast<std::size_t>(g);
          std::string v = real(b.DIMFT[k]) + " ft " + real(b.DIMIN[k]);
          // The fraction is left out only when both parts are zero, so a lone numerator or
          // denominator still shows. 3 feet 4 1/2 inches reads "3 ft 4 1/2 in".
          if (b.DIMNUM[k] != 0 || b.DIMDEN[k] != 0)
            v += " " + real(b.DIMNUM[k]) + "/" + real(b.DIMDEN[k]);
          return v + " in";
        }
        if (g == 6) return real(b.DIM7FT) + " ft " + real(b.DIM7IN) + " in";
        return real(b.DIM8FT) + " ft " + real(b.DIM8IN) + " in";
      }
      return {};
    }
    case CardKind::Recall:
    case CardKind::Vary:
    case CardKind::Lump:
      if (s == nullptr) return {};
      if (name == "size") return std::to_string(s->ISIZE);
      if (s->weighed && (name == "number of bars" || name == "number of lumps"))
        return real(s->NUMBAR);
      if (name == "length in feet") return real(s->varyFeet) + " ft";
      if (s->weighed && name == "weight of one lump") return real(s->LUMPWT) + " lb";
      return {};
    case CardKind::Identification:
      // A card that merely lies in a problem carries its number too; comparing lines picks the one
      // that opened it.
      if (card.problem != 0 && problems[card.problem - 1].line == card.line &&
          name == "default cost per pound")
        return "$" + printed(problems[card.problem - 1].DEFCST, 3) + " per pound";
      return {};
    case CardKind::Unit: {
      if (card.unit == 0) return {};
      const Unit& u = units[card.unit - 1];
      if (name == "number of units") return real(u.NUNITS);
      if (name == "cost per pound" && !u.refused) return "$" + printed(u.COSTLB, 3) + " per pound";
      return {};
    }
    default:
      return {};
  }
}

std::string DeckModel::inlay(const Card& card) const {
  if (card.steel >= 0) {
    const Steel& s = steel[static_cast<std::size_t>(card.steel)];
    // Without a weight the figures below were never filled in, so nothing is shown. A bar of 12
    // feet 6 inches weighing 41.5 pounds reads 12'-6" and then 41.50 lb.
    if (!s.weighed) return {};
    const std::string weight = printed(s.BARWT, 2) + " lb";
    switch (s.kind) {
      case CardKind::Bar:
      case CardKind::Recall:
        return std::to_string(s.LENFT) + "'-" + std::to_string(s.LENIN) + "\"  " + weight;
      case CardKind::Vary:
        return real(s.varyFeet) + " ft  " + weight;
      case CardKind::Lump:
        return real(s.NUMBAR) + " x " + real(s.LUMPWT) + " lb  " + weight;
      default:
        return {};
    }
  }
  if (card.kind == CardKind::Unit && card.unit != 0) {
    const Unit& u = units[card.unit - 1];
    // The weight of one unit is known only once the unit is closed, and it belongs on the card
    // that opened it, not on others carrying its number.
    if (u.line == card.line && u.closed)
      return std::to_string(u.UNITLB) + " lb each  x " + plural(u.NUNITS, "unit", "units");
  }
  return {};
}

std::string DeckModel::problemText(const Problem& p) const {
  std::string b = "problem '" + shown(p.PROBNO) + "', the deck's problem " +
                  std::to_string(p.number) + ": default cost $" + printed(p.DEFCST, 3) +
                  " per pound";
  if (p.ended)
    b += "\n\ngrand total (line " + std::to_string(p.lastLine) + "): " + std::to_string(p.GRDLB) +
         " lb, $" + printed(p.GRDCST, 2);
  // listed is asked first; marked only serves to choose the reason when the problem was left out.
  if (p.listed)
    b += "\n\nlisted in the bar table listing";
  else if (p.marked)
    b += "\n\nleft out of the bar table listing: a card of it was refused, or the deck ended "
         "inside it";
  else
    b += "\n\nleft out of the bar table listing: the deck's first card is no identification "
         "card";
  return b;
}

std::string DeckModel::totalText(const Total& t) const {
  std::string b;
  if (t.grand)
    b = "grand total: ";
  else
    b = "subtotal '" + trimmed(shown(std::string_view(t.SUBNM.data(), t.SUBNM.size()))) + "': ";
  b += std::to_string(t.pounds) + " lb, $" + printed(t.cost, 2);
  std::string names;
  // Walks the half-open range set when the total was made; an empty range leaves out the list of
  // units altogether.
  for (std::size_t k = t.firstUnit; k < t.lastUnit; ++k) {
    const Unit& u = units[k];
    std::string n = trimmed(shown(std::string_view(u.UNITNM.data(), u.UNITNM.size())));
    if (n.empty()) n = "(no name)";
    names += (names.empty() ? "" : ", ") + n;
  }
  if (!names.empty())
    b += "\n\n" +
         std::string(t.grand ? "the problem's units: "
                             : "the units since the last "
                               "subtotal or identification "
                               "card: ") +
         names;
  return b;
}

// Builds Markdown: the field under the cursor first, then sections on the bar, unit, problem or
// total, and last the card's errors. A line without a card gives an empty string.
std::string DeckModel::hover(std::int64_t lineNo, int column) const {
  const Card* card = cardAt(lineNo);
  if (card == nullptr) return {};
  const std::string_view text = line(lineNo);
  std::string out;
  if (column > 80) {
    out = "column " + std::to_string(column) + ": past column 80, not read (a card has 80 columns)";
  } else if (const FieldInfo* f = fieldAt(layout(*card), column)) {
    std::string raw;
    // Columns 7-11 give from = 6 and width = 5. A line that ends sooner is padded with blanks, so
    // the punched text shows the field's full width.
    const auto from = static_cast<std::size_t>(f->first) - 1;
    const auto width = static_cast<std::size_t>(f->last) - from;
    if (from < text.size()) raw = shown(text.substr(from, width));
    raw.resize(width, ' ');
    const std::string v = value(*card, *f);
    out = "**" + std::string(f->name) + "**, " + columnsText(f->first, f->last) +
          (v.empty() ? "" : ": " + v) + "\n\npunched: `" + raw + "`";
  }

  // The pieces put together below end in blank lines; these are stripped so that each section
  // closes cleanly before the next rule.
  auto section = [&](std::string s) {
    while (s.ends_with('\n')) s.pop_back();
    out += "\n\n---\n\n" + s;
  };
  if (card->steel >= 0) {
    const Steel& s = steel[static_cast<std::size_t>(card->steel)];
    std::string b;
    // For a recall card the bar's description comes from the stored card it names, while size,
    // length, count and weight further down remain the recall card's own.
    const Steel* typed = &s;
    if (s.kind == CardKind::Recall && s.storedLine != 0) {
      b += "recalls the stored bar of line " + std::to_string(s.storedLine) + "\n\n";
      if (const Card* st = cardAt(s.storedLine); st != nullptr && st->steel >= 0)
        typed = &steel[static_cast<std::size_t>(st->steel)];
    }
    if (typed->hasBar() && (s.kind == CardKind::Bar || s.kind == CardKind::Recall)) {
      const bars::BarRecord& r = bar(*typed);
      // A given length above zero is tested before the bar type, so the type is not named in this
      // section even if one is punched.
      if (double{r.GIVFT} + r.GIVIN > 0) {
        b += "bar: a straight length given in columns 7-11\n\n";
      } else if (r.ITYPE == 0) {
        b += "no given length and no bar type\n\n";
      } else {
        const std::string_view n = check::barTypeName(r.ITYPE);
        b += "bar type " + std::to_string(r.ITYPE) + (n.empty() ? "" : ": " + std::string(n)) +
             "\n\n";
      }
    }
    if (s.weighed) {
      if (s.kind != CardKind::Lump)
        b += "size " + std::to_string(s.ISIZE) + ": " + real(s.WTFT) + " lb per foot\n\n";
      if (s.kind == CardKind::Bar || s.kind == CardKind::Recall)
        b += "length: " + trimmed(listed(s.LENFT, s.LENIN)) + " as the listing prints it (" +
             real(s.BARLEN) + " in)\n\n";
      else if (s.kind == CardKind::Vary)
        b += "length: " + real(s.varyFeet) + " ft (" + real(s.BARLEN) + " in)\n\n";
      if (s.kind == CardKind::Lump)
        b += "lumps: " + real(s.NUMBAR) + " of " + real(s.LUMPWT) + " lb\n\n";
      else
        b += "bars: " + real(s.NUMBAR) + "\n\n";
      b += "weight: " + real(s.BARWT) + " lb";
    }
    if (!b.empty()) section(b);
  }
  if (card->kind == CardKind::Unit && card->unit != 0) {
    const Unit& u = units[card->unit - 1];
    if (u.line == card->line) {
      std::string b =
          "unit '" + trimmed(shown(std::string_view(u.UNITNM.data(), u.UNITNM.size()))) +
          "': " + plural(u.NUNITS, "unit", "units") + " at $" + printed(u.COSTLB, 3) + " per pound";
      if (u.closed)
        b += "\n\none piece: " + std::to_string(u.UNITLB) + " lb; total " +
             std::to_string(records::truncateToInt(u.TOTWT)) + " lb, $" + printed(u.TOTCST, 2);
      section(b);
    }
  }
  if (card->kind == CardKind::Identification && card->problem != 0 &&
      problems[card->problem - 1].line == lineNo)
    section(problemText(problems[card->problem - 1]));
  if (card->kind == CardKind::Subtotal || card->kind == CardKind::End) {
    // The binary search needs totals in line order, which they have because they are added as the
    // cards are read. lower_bound may stop at a later total, hence the test for the same line.
    const auto t = std::lower_bound(totals.begin(), totals.end(), lineNo,
                                    [](const Total& a, std::int64_t l) { return a.line < l; });
    if (t != totals.end() && t->line == lineNo) section(totalText(*t));
  }
  if (card->kind == CardKind::Comment)
    section("printed as a line of the bar table listing; the quantities report ignores it");
  if (card->kind == CardKind::Skip)
    section(
        "read by the bar table listing only: the blank lines it leaves (a blank count leaves "
        "one); the quantities report ignores it");
  for (const check::Diagnostic& d : diagnostics) {
    if (d.line != lineNo || d.severity != check::Severity::Error) continue;
    std::string b = "`" + d.message + "`";
    if (!d.note.empty()) b += "\n\n" + std::string(d.note);
    section(b);
  }
  return out;
}

// ---- across cards

std::vector<Symbol> DeckModel::symbols() const {
  // Builds three levels: problems, their units, and the marks of the steel cards inside each unit.
  // Units outside any problem do not appear.
  std::vector<Symbol> out;
  for (const Problem& p : problems) {
    Symbol ps;
    ps.kind = Symbol::Kind::Problem;
    ps.name = "problem " + trimmed(shown(p.PROBNO));
    if (trimmed(p.PROBNO).empty()) ps.name = "problem " + std::to_string(p.number);
    ps.detail = trimmed(shown(p.TITLE));
    ps.line = p.line;
    ps.lastLine = std::max(p.line, p.lastLine);
    for (std::size_t ui : p.units) {
      const Unit& u = units[ui - 1];
      Symbol us;
      us.kind = Symbol::Kind::Unit;
      us.name = trimmed(shown(std::string_view(u.UNITNM.data(), u.UNITNM.size())));
      if (us.name.empty()) us.name = "unit";
      us.detail = plural(u.NUNITS, "unit", "units");
      us.line = u.line;
      us.lastLine = std::clamp(u.lastLine, u.line, ps.lastLine);
      for (std::int64_t l = u.line + 1; l <= us.lastLine; ++l) {
        const Card* c = cardAt(l);
        if (c == nullptr || !isSteel(c->kind) || c->kind == CardKind::Lump) continue;
        const std::string_view t = line(l);
        Symbol ms;
        ms.kind = Symbol::Kind::Mark;
        // The mark is columns 4-6, offset 3 in the line. It is taken from the punched text, so a
        // refused card still has its mark in the outline.
        ms.name = t.size() > 3 ? trimmed(shown(t.substr(3, 3))) : "";
        if (ms.name.empty()) ms.name = "(no mark)";
        ms.detail = inlay(*c);
        ms.line = ms.lastLine = l;
        us.children.push_back(std::move(ms));
      }
      ps.children.push_back(std::move(us));
    }
    out.push_back(std::move(ps));
  }
  return out;
}

std::vector<Fold> DeckModel::folds() const {
  std::vector<Fold> out;
  for (const Problem& p : problems) {
    // A range of a single line has nothing to fold and is skipped.
    if (p.lastLine > p.line) out.push_back({p.line, p.lastLine});
    for (std::size_t ui : p.units) {
      const Unit& u = units[ui - 1];
      const std::int64_t last = std::min(u.lastLine, p.lastLine);
      if (last > u.line) out.push_back({u.line, last});
    }
  }
  return out;
}

std::int64_t DeckModel::definition(std::int64_t lineNo) const {
  const Card* c = cardAt(lineNo);
  if (c == nullptr || c->steel < 0) return 0;
  // The line of the stored bar a recall card refers to; 0 stands for no target.
  return steel[static_cast<std::size_t>(c->steel)].storedLine;
}

std::vector<std::int64_t> DeckModel::references(std::int64_t lineNo, int) const {
  std::vector<std::int64_t> out;
  const Card* c = cardAt(lineNo);
  if (c == nullptr || !isSteel(c->kind) || c->kind == CardKind::Lump || c->problem == 0) return out;
  const std::string_view t = line(lineNo);
  // Marks are padded to three characters before comparing, so a line that ends early matches one
  // punched with trailing blanks. Size plays no part, and the card asked about is itself in the
  // result.
  std::string mark(t.size() > 3 ? t.substr(3, 3) : std::string_view());
  mark.resize(3, ' ');
  const Problem& p = problems[c->problem - 1];
  for (std::int64_t l = p.line; l <= static_cast<std::int64_t>(cards.size()); ++l) {
    const Card* o = cardAt(l);
    // Cards after the end card may still carry this problem's number, so the scan does not stop at
    // lastLine. It stops at the first card past it that has another number.
    if (o->problem != c->problem) {
      if (l > p.lastLine) break;
      continue;
    }
    if (!isSteel(o->kind) || o->kind == CardKind::Lump) continue;
    std::string m(line(l).size() > 3 ? line(l).substr(3, 3) : std::string_view());
    m.resize(3, ' ');
    if (m == mark) out.push_back(l);
  }
  return out;
}

std::vector<CompletionItem> DeckModel::completion(std::int64_t lineNo, int column) const {
  std::vector<CompletionItem> out;
  // Column 1 offers the card codes on any line, even one without a card yet. Elsewhere only bar
  // cards get proposals, and only in the type and hook fields.
  if (column == 1) {
    static constexpr std::pair<std::string_view, std::string_view> kCodes[] = {
        {"*", "identification: opens a problem"},
        {"U", "unit: closes the open unit and opens the next"},
        {" ", "bar: one bar mark of the unit"},
        {"0", "bar: the same as a blank code"},
        {"S", "stored bar: a bar kept for recall cards later in the problem"},
        {"R", "recall: a bar of a size and mark stored earlier in the problem"},
        {"V", "vary bar: a bar given by its length in feet"},
        {"W", "lump weight: steel given directly in pounds"},
        {"T", "subtotal: closes the open unit and prints a subtotal"},
        {"Z", "end: closes the problem"},
        {"C", "comment: a line of text in the bar table listing"},
        {"K", "skip: blank lines in the bar table listing"},
    };
    const std::string_view text = line(lineNo);
    // The blank code is labelled in words, since a lone space would be invisible in a list, but
    // the edit still inserts the space.
    for (const auto& [code, meaning] : kCodes)
      out.push_back({code == " " ? "blank" : std::string(code), std::string(meaning),
                     replaceColumns(lineNo, text, 1, 1, std::string(code))});
    return out;
  }
  const Card* c = cardAt(lineNo);
  if (c == nullptr || c->kind != CardKind::Bar) return out;
  const FieldInfo* f = fieldAt(layout(*c), column);
  if (f == nullptr) return out;
  if (f->kind == TokenKind::BarType) {
    for (int t = 1; t <= 59; ++t) {
      char text[3];
      // Right-aligned in two characters, so type 7 goes in as " 7" and an old digit beside it is
      // overwritten.
      records::editInteger(text, 2, t);
      out.push_back(
          {std::string(text, 2), std::string(check::barTypeName(t)),
           replaceColumns(lineNo, line(lineNo), f->first, f->last, std::string(text, 2))});
    }
  } else if (f->kind == TokenKind::Hook) {
    // The styles of the bar's size as the pass read it; every style when
    // the card's size is not known.
    const Steel* s = c->steel >= 0 ? &steel[static_cast<std::size_t>(c->steel)] : nullptr;
    const int size = s != nullptr && s->hasBar() ? bar(*s).ISIZE : 0;
    // The range test must come first, since it guards the index into the weight table. A size in
    // range but without a weight counts as unknown too.
    const bool known = size >= 3 && size <= 18 && bars::WTFT[static_cast<std::size_t>(size)] > 0;
    for (int style = 1; style <= 6; ++style) {
      std::string detail;
      // Style 6 is settled before the hook table is consulted, so it is offered for every size.
      if (style == 6) {
        detail = "a hook that adds nothing";
      } else if (known) {
        const float ext =
            bars::HOOK[static_cast<std::size_t>(style)][static_cast<std::size_t>(size)];
        if (ext == 0) continue;  // the size has no such hook
        detail = "adds " + real(ext) + " in on size " + std::to_string(size);
      } else {
        detail = style >= 4 ? "hook style " + std::to_string(style) + " (sizes 3 to 6 only)"
                            : "hook style " + std::to_string(style);
      }
      out.push_back(
          {std::to_string(style), detail,
           replaceColumns(lineNo, line(lineNo), f->first, f->last, std::to_string(style))});
    }
  }
  return out;
}

}  // namespace takeoff::model
