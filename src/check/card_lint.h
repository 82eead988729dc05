// The warnings one line of a deck earns on its own: what the line holds
// (length, tabs, bytes outside 7-bit ASCII, control characters, nothing at
// all) and what its fields hold as the card kind reads them (numbers not
// right-justified or with blanks inside, given inches of 12 or more,
// unusual fractions, text where nothing is read, fields the bar type does
// not use).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "check/diagnostic.h"
#include "check/rules.h"
#include "reports/events.h"

namespace takeoff::check {

// A line of the deck as the check looks at it: its bytes as in the file
// (without the CR of a CR LF), of a long line its first few hundred; its
// length, and the column of its last byte that is not a blank (0: none).
struct LineSeen {
  std::string_view head;
  std::size_t length = 0;
  std::size_t lastText = 0;
  static LineSeen whole(std::string_view line);
};

// Appends the line's warnings, in column order. `card` is the line's 80
// columns as the pass read them, `kind` how the pass took it. The
// diagnostics' sources point into the line's head or `card`, which must
// outlive them.
void lintCard(std::int64_t number, const LineSeen& line, std::string_view card,
              reports::CardKind kind, const RuleSet& rules, std::vector<Diagnostic>& out);
inline void lintCard(std::int64_t number, std::string_view line, std::string_view card,
                     reports::CardKind kind, const RuleSet& rules, std::vector<Diagnostic>& out) {
  lintCard(number, LineSeen::whole(line), card, kind, rules, out);
}

// The first number field of a card of that kind, in the order the pass
// reads them, that is not a number; false when every one is. A card that
// ended the run with an input conversion error has one.
struct BadNumber {
  int first = 0;
  int last = 0;
  std::string message;
};
bool findBadNumber(std::string_view card, reports::CardKind kind, BadNumber& found);

// A warning of `rule` at the columns of a line, with the rule's note.
Diagnostic warningAt(Rule rule, std::int64_t number, int first, int last, std::string message,
                     std::string_view source);

// A field's text without its blanks that reads the same wherever it stands
// in its field: digits with at most a leading sign and one point, or with
// `digitsOnly` digits alone.
bool plainNumber(std::string_view compact, bool digitsOnly = false);

// A card's text quoted in a message: blanks kept, a byte that is not a
// printable 7-bit character shown as '?', and a long text cut with "...".
std::string quoted(std::string_view text);

}  // namespace takeoff::check
