// The mechanical mends of a deck's slips, as text edits laid out by the
// card layouts: a number right-justified in its field, inches carried into
// the feet, a tab replaced by the blanks to its tab stop, text moved into
// the field beside the columns nothing reads, a missing end card added; and
// the whole deck's formatting.
#include <cmath>
#include <string>

#include "bars/cards.h"
#include "check/card_lint.h"
#include "model/deck_model.h"
#include "records/base/text.h"
#include "records/text/edit_fields.h"

namespace takeoff::model {

namespace {

using bars::BarCard;
using check::Diagnostic;
using check::Rule;
using check::Severity;
using reports::CardKind;

constexpr std::string_view kPrematureEnd = "PREMATURE END OF FILE";
constexpr int kTabStop = 8;

// The bytes of columns first..last, blanks where the line is shorter.
std::string columnsOf(std::string_view line, int first, int last) {
  std::string s;
  for (int c = first; c <= last; ++c) {
    const auto k = static_cast<std::size_t>(c - 1);
    s += k < line.size() ? line[k] : ' ';
  }
  return s;
}

using check::plainNumber;

std::string withoutBlanks(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c != ' ') out += c;
  return out;
}

std::string rightJustified(std::string_view compact, int width) {
  return std::string(static_cast<std::size_t>(width) - compact.size(), ' ') + std::string(compact);
}

// A field's number right-justified; false when it is no plain number or
// already stands so.
bool justify(std::int64_t lineNo, std::string_view line, int first, int last, bool digitsOnly,
             TextEdit& edit) {
  const std::string text = columnsOf(line, first, last);
  const std::string compact = withoutBlanks(text);
  if (!plainNumber(compact, digitsOnly)) return false;
  const std::string justified = rightJustified(compact, last - first + 1);
  if (justified == text) return false;
  edit = replaceColumns(lineNo, line, first, last, justified);
  return true;
}

std::string integerText(std::int32_t v, unsigned w) {
  std::string s(w, ' ');
  records::editInteger(s.data(), w, v);
  return s;
}

// Whole inches of 12 or more carried into the feet: the same length in
// fields `feet` and `feet` + 1 of the bar card.
bool carry(std::int64_t lineNo, std::string_view line, std::size_t feetField, float feet,
           float inches, TextEdit& edit) {
  if (!(inches >= 12) || feet < 0 || std::floor(inches) != inches || std::floor(feet) != feet)
    return false;
  const records::Columns f = records::cardColumns(BarCard::format, feetField);
  const records::Columns i = records::cardColumns(BarCard::format, feetField + 1);
  const int fw = f.last - f.first + 1;
  const int iw = i.last - i.first + 1;
  const double newFeet = double{feet} + std::floor(double{inches} / 12);
  const double newInches = std::fmod(double{inches}, 12);
  if (newFeet >= std::pow(10.0, fw)) return false;  // no room in the feet
  edit = replaceColumns(
      lineNo, line, f.first, i.last,
      integerText(static_cast<std::int32_t>(newFeet), static_cast<unsigned>(fw)) +
          integerText(static_cast<std::int32_t>(newInches), static_cast<unsigned>(iw)));
  return true;
}

// Every tab replaced by the blanks that reach the next tab stop, so that
// what an editor shows in a column is what the card holds there.
std::vector<TextEdit> expandTabs(std::int64_t lineNo, std::string_view line) {
  std::vector<TextEdit> edits;
  std::size_t shownColumn = 0;
  for (std::size_t k = 0; k < line.size(); ++k) {
    if (line[k] != '\t') {
      ++shownColumn;
      continue;
    }
    const std::size_t n = kTabStop - shownColumn % kTabStop;
    edits.push_back({{lineNo - 1, k}, {lineNo - 1, k + 1}, std::string(n, ' ')});
    shownColumn += n;
  }
  return edits;
}

}  // namespace

TextEdit replaceColumns(std::int64_t lineNo, std::string_view line, int first, int last,
                        std::string text) {
  const std::size_t len = line.size();
  auto from = static_cast<std::size_t>(first - 1);
  const std::size_t to = std::min(static_cast<std::size_t>(last), len);
  if (from > len) {
    text.insert(0, from - len, ' ');
    from = len;
  }
  if (to == len) text.erase(text.find_last_not_of(' ') + 1);
  return {{lineNo - 1, from}, {lineNo - 1, to}, std::move(text)};
}

std::vector<CodeAction> DeckModel::codeActions(std::size_t index) const {
  std::vector<CodeAction> out;
  if (index >= diagnostics.size()) return out;
  const Diagnostic& d = diagnostics[index];
  const std::string_view text = line(d.line);
  const Card* card = cardAt(d.line);
  const Steel* s =
      card != nullptr && card->steel >= 0 ? &steel[static_cast<std::size_t>(card->steel)] : nullptr;
  auto action = [&](std::string title, std::vector<TextEdit> edits) {
    if (!edits.empty()) out.push_back({std::move(title), index, std::move(edits)});
  };
  const std::string cols = d.column == d.endColumn ? "column " + std::to_string(d.column)
                                                   : "columns " + std::to_string(d.column) + "-" +
                                                         std::to_string(d.endColumn);
  TextEdit e;

  if (d.severity == Severity::Warning) {
    switch (d.rule) {
      case Rule::NumberJustify:
      case Rule::NumberBlanks:
        if (justify(d.line, text, d.column, d.endColumn, false, e))
          action("Right-justify the number in " + cols, {e});
        break;
      case Rule::Inches:
        if (s != nullptr && s->hasBar() &&
            carry(d.line, text, BarCard::GivenFeet, bar(*s).GIVFT, bar(*s).GIVIN, e))
          action("Carry the inches into the feet", {e});
        break;
      case Rule::Tab:
        action("Replace the tabs by blanks to their tab stops", expandTabs(d.line, text));
        break;
      case Rule::UnreadColumns: {
        if (card == nullptr) break;
        // Into the number field beside the unread run, when it is blank
        // and wide enough: the nearer of the two, the one after on a tie.
        const CardLayout& l = layout(*card);
        const std::string moved = columnsOf(text, d.column, d.endColumn);
        if (moved.find(' ') != std::string::npos) break;
        const bool digitsOnly = card->kind == CardKind::Bar;
        for (std::size_t k = 0; k < l.fields.size(); ++k) {
          const FieldInfo& run = l.fields[k];
          if (d.column < run.first || d.column > run.last) continue;
          const FieldInfo* before = k > 0 ? &l.fields[k - 1] : nullptr;
          const FieldInfo* after = k + 1 < l.fields.size() ? &l.fields[k + 1] : nullptr;
          auto fits = [&](const FieldInfo* f) {
            return f != nullptr && f->number &&
                   withoutBlanks(columnsOf(text, f->first, f->last)).empty() &&
                   static_cast<int>(moved.size()) <= f->last - f->first + 1 &&
                   plainNumber(moved, digitsOnly || f->kind == TokenKind::Size ||
                                          f->kind == TokenKind::BarType ||
                                          f->kind == TokenKind::Hook);
          };
          const FieldInfo* into = nullptr;
          if (fits(after) && fits(before))
            into = after->first - d.endColumn <= d.column - before->last ? after : before;
          else if (fits(after))
            into = after;
          else if (fits(before))
            into = before;
          if (into == nullptr) break;
          const int first = std::min(into->first, d.column);
          const int last = std::max(into->last, d.endColumn);
          std::string t = columnsOf(text, first, last);
          for (int c = d.column; c <= d.endColumn; ++c)
            t[static_cast<std::size_t>(c - first)] = ' ';
          const std::string placed = rightJustified(moved, into->last - into->first + 1);
          t.replace(static_cast<std::size_t>(into->first - first), placed.size(), placed);
          action("Move '" + moved + "' into the " + std::string(into->name) + " (" +
                     (into->first == into->last ? "column " + std::to_string(into->first)
                                                : "columns " + std::to_string(into->first) + "-" +
                                                      std::to_string(into->last)) +
                     ")",
                 {replaceColumns(d.line, text, first, last, t)});
          break;
        }
        break;
      }
      default:
        break;
    }
    return out;
  }

  if (d.error == 17 && s != nullptr && s->hasBar()) {
    const bars::BarRecord& b = bar(*s);
    for (std::size_t g = 0; g < BarCard::groups + 2; ++g) {
      const std::size_t inches = g < BarCard::groups    ? BarCard::inches(g)
                                 : g == BarCard::groups ? BarCard::Dim7Inches
                                                        : BarCard::Dim8Inches;
      if (records::cardColumns(BarCard::format, inches).first != d.column) continue;
      const float ft = g < BarCard::groups    ? b.DIMFT[g]
                       : g == BarCard::groups ? b.DIM7FT
                                              : b.DIM8FT;
      const float in = g < BarCard::groups    ? b.DIMIN[g]
                       : g == BarCard::groups ? b.DIM7IN
                                              : b.DIM8IN;
      if (carry(d.line, text, inches - 1, ft, in, e)) action("Carry the inches into the feet", {e});
    }
  } else if (d.error == 18 && static_cast<std::size_t>(d.column - 1) < text.size() &&
             text[static_cast<std::size_t>(d.column - 1)] == '\t') {
    action("Replace the tabs by blanks to their tab stops", expandTabs(d.line, text));
  } else if (d.error == 0 && d.message == kPrematureEnd) {
    // The deck's own line end, after its last line.
    const std::size_t end = lineCount() > 0 ? lines_[0].start + lines_[0].length : 0;
    const bool crlf = end + 1 < text_.size() && text_[end] == '\r' && text_[end + 1] == '\n';
    const std::string eol = crlf ? "\r\n" : "\n";
    const std::int64_t last = lineCount();
    if (endsWithLineEnd() || last == 0)
      action("Add the missing end card", {{{last, 0}, {last, 0}, "Z" + eol}});
    else
      action("Add the missing end card",
             {{{last - 1, line(last).size()}, {last - 1, line(last).size()}, eol + "Z" + eol}});
  }
  return out;
}

std::vector<CodeAction> DeckModel::codeActions(std::int64_t first, std::int64_t last) const {
  std::vector<CodeAction> out;
  for (std::size_t i = 0; i < diagnostics.size(); ++i) {
    if (diagnostics[i].line < first || diagnostics[i].line > last) continue;
    for (CodeAction& a : codeActions(i)) out.push_back(std::move(a));
  }
  return out;
}

namespace {

// The number fields whose text no report prints: the listing prints a bar,
// recall or vary bar card's size, count, type, hooks and dimensions and a
// unit card's number of units as punched, so those are left as they stand.
bool formatsFreely(CardKind kind, std::string_view name) {
  switch (kind) {
    case CardKind::Identification:
      return name == "default cost per pound";
    case CardKind::Unit:
      return name == "cost per pound";
    case CardKind::Bar:
      return name == "given feet" || name == "given inches";
    case CardKind::Vary:
      return name == "length in feet";
    case CardKind::Lump:
      return name == "number of lumps" || name == "weight of one lump";
    case CardKind::Skip:
      return name == "number of blank lines";
    default:
      return false;
  }
}

}  // namespace

std::vector<TextEdit> DeckModel::formatting() const {
  std::vector<TextEdit> out;
  for (const Card& c : cards) {
    // A refused card is echoed in the quantities report as punched.
    if (c.error != 0) continue;
    const std::string_view text = line(c.line);
    for (const FieldInfo& f : layout(c).fields) {
      if (!f.number || !formatsFreely(c.kind, f.name)) continue;
      TextEdit e;
      if (justify(c.line, text, f.first, f.last, c.kind == CardKind::Bar, e))
        out.push_back(std::move(e));
    }
  }
  return out;
}

}  // namespace takeoff::model
