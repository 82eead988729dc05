/*
 * Builds the warnings for one 80-column card and, separately, names the number field that cannot
 * be read. lintCard makes one set of column masks and uses them to decide which of the slower
 * passes to run: the raw bytes of the line, the number fields, the columns nobody reads and, for a
 * bar card, the fields its type uses. The passes append to one shared vector, which is put in
 * column order at the end. Columns are counted from 1 and ranges include both ends, so indexing
 * into the card subtracts one. findBadNumber keeps apart from this path and runs the field readers
 * over the layout until one refuses.
 */
#include "check/card_lint.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdio>
#include <cstring>
#include <string>

#include "bars/bar_card.h"
#include "check/columns.h"
#include "check/layouts.h"
#include "check/notes.h"
#include "records/base/text.h"
#include "records/text/field_reader.h"

namespace takeoff::check {

namespace {

using reports::CardKind;

constexpr int kCardColumns = 80;
// The line shown under a warning of a long line is cut here.
constexpr std::size_t kShownLength = 240;

// One column gives "column 7", several give "columns 7-9". Callers choose "is" or "are"
// themselves.
std::string columnsText(int first, int last) {
  if (first == last) return "column " + std::to_string(first);
  return "columns " + std::to_string(first) + "-" + std::to_string(last);
}

// Converts an inclusive range counted from 1 to a view: columns 2 to 3 become offset 1, length 2.
// The view points into the card and copies nothing.
std::string_view field(std::string_view card, int first, int last) {
  return card.substr(static_cast<std::size_t>(first - 1),
                     static_cast<std::size_t>(last - first + 1));
}

std::string hexByte(unsigned char c) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", c);
  return text;
}

// "A, B and C".
std::string listed(const std::vector<std::string>& items, std::string_view last = " and ") {
  std::string s;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // `last` stands before the final item only, so a single item gets no separator and an empty
    // list gives an empty string.
    if (i > 0) s += i + 1 == items.size() ? std::string(last) : ", ";
    s += items[i];
  }
  return s;
}

// ---- what the line holds

void lexical(std::int64_t number, const LineSeen& line, std::string_view card,
             const CardMasks& masks, const RuleSet& rules, std::vector<Diagnostic>& out) {
  if (masks.special.any()) {
    int tab = 0, tabs = 0, control = 0, controls = 0, high = 0, highs = 0;
    // One walk from the first special column notes, for each of the three kinds, where it first
    // occurs and how often. The tab is tested first because it is a control character too; DEL
    // falls to the last branch.
    for (int c = masks.special.first(); c <= kCardColumns; ++c) {
      if (!masks.special.has(c)) continue;
      const auto ch = static_cast<unsigned char>(card[static_cast<std::size_t>(c - 1)]);
      if (ch == '\t') {
        if (tabs++ == 0) tab = c;
      } else if (ch >= 0x80) {
        if (highs++ == 0) high = c;
      } else if (controls++ == 0) {
        control = c;
      }
    }
    if (tabs > 0 && rules.on(Rule::Tab)) {
      // The column after the next tab stop, with stops every 8 columns: a tab in column 3 gives 0
      // * 8 + 9 = 9, one in column 8 also 9, and one in column 9 gives 17. This holds for the
      // first tab only, since later ones would have to count the shift made by those before them.
      const int shown = (tab - 1) / 8 * 8 + 9;
      std::string m = "a tab in column " + std::to_string(tab) +
                      " is taken as one column, not expanded: what follows it is read from "
                      "column " +
                      std::to_string(tab + 1) +
                      ", which an editor with tab stops every 8 columns shows as column " +
                      std::to_string(shown);
      if (tabs > 1) m += "; the card holds " + std::to_string(tabs) + " tabs";
      out.push_back(warningAt(Rule::Tab, number, tab, tab, std::move(m), card));
    }
    if (highs > 0 && rules.on(Rule::NonAscii)) {
      // `end` grows over the unbroken run of high bytes. As an index counted from 0, card[end] is
      // the column after `end`.
      int end = high;
      while (end < kCardColumns &&
             static_cast<unsigned char>(card[static_cast<std::size_t>(end)]) >= 0x80)
        ++end;
      std::string m;
      // The mark gets its own message only at the very start of the deck. `end` is set back to 3
      // so that a high byte directly after the mark is not taken as part of it.
      if (number == 1 && high == 1 && card.substr(0, 3) == "\xEF\xBB\xBF") {
        end = 3;
        m = "the deck begins with a UTF-8 byte order mark (bytes 0xEF 0xBB 0xBF in columns 1-3), "
            "which is read as the first card's columns 1-3";
      } else {
        std::vector<std::string> bytes;
        // At most four bytes of the run are spelled out; a longer run ends in "...".
        for (int c = high; c <= std::min(end, high + 3); ++c)
          bytes.push_back(
              hexByte(static_cast<unsigned char>(card[static_cast<std::size_t>(c - 1)])));
        if (end > high + 3) bytes.push_back("...");
        m = (end == high ? "byte " : "bytes ") + listed(bytes, " ") + " in " +
            columnsText(high, end) + (end == high ? " is" : " are") +
            " outside 7-bit ASCII: each byte is one column, so a character written with several "
            "bytes takes several columns";
      }
      // The total is added only when there are high bytes outside the reported run: a run in
      // columns 5-6 is two bytes, so a count of 3 means another one elsewhere.
      if (highs > end - high + 1) m += "; the card holds " + std::to_string(highs) + " such bytes";
      out.push_back(warningAt(Rule::NonAscii, number, high, end, std::move(m), card));
    }
    if (controls > 0 && rules.on(Rule::ControlChar)) {
      const auto ch = static_cast<unsigned char>(card[static_cast<std::size_t>(control - 1)]);
      std::string m = ch == '\r'
                          ? "a carriage return (0x0D) in column " + std::to_string(control) +
                                " that does not end the line is read as a character of "
                                "the card"
                          : "control character " + hexByte(ch) + " in column " +
                                std::to_string(control) + " is read as a character of the card";
      if (controls > 1) m += "; the card holds " + std::to_string(controls) + " control characters";
      out.push_back(warningAt(Rule::ControlChar, number, control, control, std::move(m), card));
    }
  }

  // Length alone is not enough: blanks past column 80 lose nothing when cut off, so the inner test
  // asks for text there.
  if (line.length > static_cast<std::size_t>(kCardColumns) && rules.on(Rule::LongLine)) {
    if (line.lastText > static_cast<std::size_t>(kCardColumns)) {
      // The head holds more of the text than a quote shows, or all of it.
      const std::string_view tail =
          line.head.substr(kCardColumns, line.lastText - static_cast<std::size_t>(kCardColumns));
      const int last = static_cast<int>(line.lastText);
      std::string m = "the line holds text past column 80: " + columnsText(kCardColumns + 1, last) +
                      " (" + quoted(tail) + (last == kCardColumns + 1 ? ") is" : ") are") +
                      " cut off; a card has 80 columns";
      // The source shown is the line's head and not the card, because the marked columns begin at
      // 81, where the card has already ended.
      out.push_back(warningAt(Rule::LongLine, number, kCardColumns + 1, last, std::move(m),
                              line.head.substr(0, std::min(line.head.size(), kShownLength))));
    }
  }

  // Both tests are needed. A line with blanks in columns 1-80 and text after them has a blank card
  // too, but its lastText is above 80 and it gets the long line warning instead.
  if (!masks.nonblank().any() && line.lastText == 0 && rules.on(Rule::EmptyLine)) {
    out.push_back(warningAt(
        Rule::EmptyLine, number, 1, 1,
        std::string(line.length == 0 ? "the line is empty" : "the line holds only blanks") +
            ": it is read as a bar card with every column blank",
        card));
  }
}

// ---- numbers in their fields

// The value a field's digits read as, its implied decimals applied.
std::string valueText(std::string compact, unsigned decimals) {
  // Expects text that plainNumber accepted, so there is at least one digit. With two implied
  // decimals "-5" loses its sign, is padded to "005", splits into "0" and "05", and comes back as
  // "-0.05". A plus sign is dropped.
  std::string sign;
  if (!compact.empty() && (compact[0] == '+' || compact[0] == '-')) {
    if (compact[0] == '-') sign = "-";
    compact.erase(0, 1);
  }
  // A punched point overrides the implied decimals, so the digits are given back as they stand.
  if (compact.find('.') != std::string::npos) return sign + compact;
  // Padding to decimals + 1 digits leaves at least one digit for the whole part, which the size()
  // - 1 below depends on.
  if (compact.size() <= decimals) compact.insert(0, decimals + 1 - compact.size(), '0');
  std::string whole = compact.substr(0, compact.size() - decimals);
  const std::string fraction = compact.substr(compact.size() - decimals);
  // Strips leading zeros but keeps the last digit: "007" becomes "7" and "00" becomes "0", where
  // the search finds nothing and the minimum limits the erase.
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size() - 1));
  return sign + whole + (decimals > 0 ? "." + fraction : "");
}

// The field as the bar table listing prints it: each blank after its first
// character that is not a blank becomes a zero.
std::string zeroFilled(std::string_view text) {
  // Blanks before the first character stay: " 1 2 " becomes " 1020". A field of blanks only comes
  // back unchanged.
  std::string s(text);
  const std::size_t from = s.find_first_not_of(' ');
  for (std::size_t i = from == std::string::npos ? s.size() : from; i < s.size(); ++i)
    if (s[i] == ' ') s[i] = '0';
  return s;
}

// Warns of a number whose blanks may mislead, showing the value it reads as. "5 " in a two-column
// field reads 5, while a zero-filled listing shows 50. A field gets at most one warning.
void numberField(std::int64_t number, std::string_view card, const NumberField& f,
                 const RuleSet& rules, std::vector<Diagnostic>& out) {
  const std::string_view text = field(card, f.first, f.last);
  const std::size_t firstText = text.find_first_not_of(' ');
  // A blank field has no digits to misplace.
  if (firstText == std::string_view::npos) return;
  const std::size_t lastText = text.find_last_not_of(' ');
  std::string compact;
  for (char c : text)
    if (c != ' ') compact += c;
  // valueText can only explain digits with a sign and a point, so other text gets no warning here.
  if (!plainNumber(compact)) return;

  const bool inside =
      text.substr(firstText, lastText - firstText + 1).find(' ') != std::string_view::npos;
  // With a point in the field, trailing blanks leave no doubt about the value, so the
  // justification warning is skipped. A blank inside the number is still reported.
  const bool point = compact.find('.') != std::string::npos;
  const std::string where =
      std::string(f.name) + " '" + std::string(text) + "' in " + columnsText(f.first, f.last);
  const std::string reads =
      f.decimals > 0 && !point
          ? "blanks are ignored and " + std::to_string(f.decimals) +
                (f.decimals == 1 ? " decimal is" : " decimals are") + " implied, so it reads " +
                valueText(compact, f.decimals)
          : "blanks are ignored, so it reads " + valueText(compact, f.decimals);
  const std::string listing =
      f.zeroFilled && zeroFilled(text) != text
          ? ", and the bar table listing prints it as '" + zeroFilled(text) + "'"
          : "";
  // A blank inside takes precedence over justification even when its rule is off, so a number like
  // "1 2 " never falls through to the second warning.
  if (inside) {
    if (rules.on(Rule::NumberBlanks))
      out.push_back(warningAt(Rule::NumberBlanks, number, f.first, f.last,
                              where + " has a blank inside it: " + reads + listing, card));
  } else if (lastText + 1 < text.size() && !point && rules.on(Rule::NumberJustify)) {
    out.push_back(warningAt(Rule::NumberJustify, number, f.first, f.last,
                            where + " is not right-justified: " + reads + listing, card));
  }
}

// ---- bar cards

// The card's 80 columns as the pass holds them.
std::array<char, 80> cardImage(std::string_view card) {
  // The copy below takes 80 bytes whatever the view's length, so the caller must pass a full card.
  assert(card.size() == 80);
  std::array<char, 80> image;
  std::memcpy(image.data(), card.data(), image.size());
  return image;
}

// A field of digits and blanks, which the numeric check has passed, as the
// pass reads it.
int digitsValue(std::string_view text) {
  // `v` starts at 0 and the reader's result is not looked at, so a field that sets nothing counts
  // as 0.
  std::int32_t v = 0;
  records::readInteger(text, v);
  return v;
}

std::string fieldName(const BarFieldInfo& f) {
  return std::string(f.name) + " (" + columnsText(f.first, f.last) + ")";
}

// What a bar type uses, in words: "D1, D2, both hook styles and the angle".
std::string usedText(std::uint16_t used) {
  // Bit f of the mask stands for the field with enum value f; the shift binds tighter than the &.
  auto uses = [&](BarField f) { return (used >> static_cast<int>(f) & 1) != 0; };
  std::vector<std::string> names;
  for (const BarFieldInfo& f : barFields())
    if (f.field >= BarField::D1 && f.field <= BarField::D8 && uses(f.field))
      names.emplace_back(f.name);
  if (uses(BarField::Hook1) && uses(BarField::Hook2))
    names.emplace_back("both hook styles");
  else if (uses(BarField::Hook1))
    names.emplace_back("the hook style at the first end");
  else if (uses(BarField::Hook2))
    names.emplace_back("the hook style at the second end");
  if (uses(BarField::N)) names.emplace_back("N");
  if (uses(BarField::Angle)) names.emplace_back("the angle");
  return listed(names);
}

// 4 over 2 gives "2", 3 over 2 gives "1.500" cut to "1.5", and 4 over 3 gives "1.333". `d` must
// not be 0; the caller lets only the digits 1 to 9 through.
std::string ratioText(int n, int d) {
  if (n % d == 0) return std::to_string(n / d);
  char text[16];
  std::snprintf(text, sizeof text, "%.3f", static_cast<double>(n) / d);
  std::string s = text;
  s.erase(s.find_last_not_of('0') + 1);
  return s;
}

// Takes one of two paths. A card with a given length is checked for its inches and for shape
// fields that length makes idle; otherwise the bar type decides which fields and fractions matter.
// The mask tests come first so that an ordinary card leaves before any text is built.
void barCard(std::int64_t number, std::string_view card, const CardMasks& masks,
             const RuleSet& rules, std::vector<Diagnostic>& out) {
  const BarColumns& at = barColumns();
  // A card that fails the numeric field check is refused before anything
  // of it is read.
  if (bars::firstNonNumericColumn(cardImage(card)) != 0) return;
  // Zeros count as nothing here, like blanks, so a field punched "00" is not reported as unused.
  const Cols valued = masks.valued();
  const int type = digitsValue(field(card, at.typeFirst, at.typeLast));

  if ((valued & at.given).any()) {
    // Types 0, 1 and 12 agree with a given length; another type is itself reported as not used.
    const bool typeUnused = type != 0 && type != 1 && type != 12;
    if (!typeUnused && !(valued & at.shape).any() &&
        (card[static_cast<std::size_t>(at.givenInchesFirst - 1)] < '1'))
      return;  // nothing past the length, and inches below 10
    const int feet = digitsValue(field(card, at.givenFeetFirst, at.givenFeetLast));
    const int inches = digitsValue(field(card, at.givenInchesFirst, at.givenInchesLast));
    // For 5 feet 14 inches the message gives 12 * 5 + 14 = 74 inches, and 5-14 as the listing
    // shows it.
    if (inches >= 12 && rules.on(Rule::Inches)) {
      out.push_back(warningAt(
          Rule::Inches, number, at.givenInchesFirst, at.givenInchesLast,
          "the given length is " + std::to_string(feet) + " feet " + std::to_string(inches) +
              " inches: inches of 12 or more are not carried into the feet, so the bar is " +
              std::to_string(12 * feet + inches) + " inches long and the listing shows it as " +
              std::to_string(feet) + "-" + std::to_string(inches),
          card));
    }
    if (!rules.on(Rule::UnusedField)) return;
    // A bar type of 1 or 12 says the length is given.
    std::vector<std::string> unused;
    // 0 means not set yet. If the type is unused it is named first and fixes the start of the
    // marked range.
    int first = 0, last = 0;
    if (typeUnused) {
      unused.push_back("the bar type " + std::to_string(type));
      first = at.typeFirst;
      last = at.typeLast;
    }
    for (const BarFieldInfo& f : barFields()) {
      if (!(valued & f.cols).any()) continue;
      unused.push_back(fieldName(f));
      if (first == 0) first = f.first;
    }
    if (unused.empty()) return;
    // The range reaches to the last shape column that holds a value. If there is none, last()
    // gives 0 and the maximum keeps the end of the type field.
    last = std::max(last, (valued & at.shape).last());
    out.push_back(warningAt(
        Rule::UnusedField, number, first, last,
        "the bar's length is given in " + columnsText(at.givenFeetFirst, at.givenInchesLast) +
            ", so " + listed(unused) + (unused.size() == 1 ? " is" : " are") + " not used",
        card));
    return;
  }

  // Also keeps the index into the per-type masks below within 2 to 59.
  if (type < 2 || type > 59 || type == 12) return;
  const auto t = static_cast<std::size_t>(type);
  const bool unusedPunched = (valued & at.unusedBy[t]).any();
  // Fields the type does not use and filled fraction columns are the only things left to warn of;
  // with neither, the card is done.
  if (!unusedPunched && !(valued & at.fractionsOf[t]).any()) return;
  const std::uint16_t used = fieldsUsedBy(type);
  if (unusedPunched && rules.on(Rule::UnusedField)) {
    // The caret marks the first of them in column order.
    std::vector<std::string> unused;
    // Unlike the given length case, the range covers only the first unused field; the message
    // lists the rest.
    int first = 0, last = 0;
    for (const BarFieldInfo& f : barFields()) {
      if ((used >> static_cast<int>(f.field) & 1) != 0) continue;
      if (!(valued & f.cols).any()) continue;
      unused.push_back(fieldName(f));
      if (first == 0) {
        first = f.first;
        last = f.last;
      }
    }
    if (!unused.empty())
      out.push_back(warningAt(Rule::UnusedField, number, first, last,
                              "bar type " + std::to_string(type) + " uses " + usedText(used) +
                                  " only: " + listed(unused) +
                                  (unused.size() == 1 ? " is" : " are") + " punched but not used",
                              card));
  }

  // Entry k of the fraction table belongs to D(k+1), and bit k of `used` must mean the same
  // dimension. Fractions of unused dimensions are skipped.
  for (std::size_t k = 0; k < at.fraction.size(); ++k) {
    if ((used >> k & 1) == 0) continue;
    // The numerator's column; the denominator is in the next one, which is card[col] counted from
    // 0.
    const int col = at.fraction[k];
    const char n = card[static_cast<std::size_t>(col - 1)];
    const char d = card[static_cast<std::size_t>(col)];
    // Both digits must be 1 to 9. This leaves out blank or zero halves and keeps a zero divisor
    // away from ratioText.
    if (n < '1' || n > '9' || d < '1' || d > '9') continue;
    const std::string fraction = std::string(1, n) + "/" + d + " of D" + std::to_string(k + 1) +
                                 " (" + columnsText(col, col + 1) + ")";
    // '21' punched for 1/2 reads as 2/1 and adds 2 inches. If this rule is off, such a fraction
    // can still earn the denominator warning below, as '33' does.
    if (n >= d && rules.on(Rule::Fraction)) {
      out.push_back(warningAt(Rule::Fraction, number, col, col + 1,
                              "the fraction " + fraction + " is not less than one inch: it adds " +
                                  ratioText(n - '0', d - '0') + (n == d ? " inch" : " inches") +
                                  "; a fraction is punched numerator first, '12' for 1/2",
                              card));
    } else if (d != '2' && d != '4' && d != '8' && rules.on(Rule::Denominator)) {
      out.push_back(warningAt(Rule::Denominator, number, col, col + 1,
                              "the fraction " + fraction +
                                  " has a denominator that no fraction of an inch uses: halves, "
                                  "quarters and eighths are punched over 2, 4 and 8",
                              card));
    }
  }
}

}  // namespace

// Does not ask whether the rule is on; callers test that first, which also saves building the
// message.
Diagnostic warningAt(Rule rule, std::int64_t number, int first, int last, std::string message,
                     std::string_view source) {
  Diagnostic d;
  d.line = number;
  d.column = first;
  d.endColumn = last;
  d.severity = Severity::Warning;
  d.rule = rule;
  d.message = std::move(message);
  d.note = ruleNote(rule);
  d.source = source;
  return d;
}

// At least one digit is required, so "", "+" and "." fail while "5." and ".5" pass. A sign after
// the first character or a second point fails too.
bool plainNumber(std::string_view compact, bool digitsOnly) {
  std::size_t i = 0;
  if (!digitsOnly && i < compact.size() && (compact[i] == '+' || compact[i] == '-')) ++i;
  bool digits = false, point = false;
  for (; i < compact.size(); ++i) {
    if (records::isDigit(compact[i]))
      digits = true;
    else if (!digitsOnly && compact[i] == '.' && !point)
      point = true;
    else
      return false;
  }
  return digits;
}

std::string quoted(std::string_view text) {
  // Counted in bytes, so a character of several bytes uses several places and shows as several
  // '?'.
  constexpr std::size_t kLongest = 32;
  std::string s(text.substr(0, kLongest));
  for (char& ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c >= 0x7f) ch = '?';
  }
  if (text.size() > kLongest) s += "...";
  return "'" + s + "'";
}

LineSeen LineSeen::whole(std::string_view line) {
  // The position counts from 0 and lastText from 1, hence the + 1; a line with no text gives 0.
  const std::size_t last = line.find_last_not_of(' ');
  return {line, line.size(), last == std::string_view::npos ? 0 : last + 1};
}

void lintCard(std::int64_t number, const LineSeen& line, std::string_view card, CardKind kind,
              const RuleSet& rules, std::vector<Diagnostic>& out) {
  // Marks where this card's warnings begin, so the sort at the end leaves those of earlier cards
  // in place.
  const std::size_t from = out.size();
  const CardMasks masks(card);
  const Cols nonblank = masks.nonblank();
  // Most cards hold nothing to warn of: a few word operations tell.
  if (masks.special.any() || line.length > static_cast<std::size_t>(kCardColumns) ||
      !nonblank.any())
    lexical(number, line, card, masks, rules, out);

  const CardLayout& layout = layoutOf(kind);
  // Finds a column with text whose right neighbour is blank, within the layout's `pairs`. A number
  // with a blank inside or after it has such a column: "5 " in columns 2-3 shows up at column 2.
  // Without one, the field-by-field check is skipped.
  if ((nonblank & masks.blank.nextColumn() & layout.pairs).any() &&
      (rules.on(Rule::NumberBlanks) || rules.on(Rule::NumberJustify))) {
    for (const NumberField& f : layout.numbers)
      if (f.last > f.first) numberField(number, card, f, rules, out);
  }
  if ((nonblank & layout.unread).any() && rules.on(Rule::UnreadColumns)) {
    // One warning for each run of unread columns that holds text.
    for (int c = 1; c <= kCardColumns; ++c) {
      if (!layout.unread.has(c)) continue;
      int end = c;
      while (end < kCardColumns && layout.unread.has(end + 1)) ++end;
      // Narrows the run to its text: with columns 22-80 unread and text in 30-35, the warning
      // names 30-35.
      const Cols text = nonblank & Cols::range(c, end);
      // Set before the blank test, so that the loop goes on after the run whether or not it held
      // text.
      c = end;
      if (!text.any()) continue;
      const int first = text.first(), last = text.last();
      out.push_back(warningAt(Rule::UnreadColumns, number, first, last,
                              std::string(layout.card) + " does not read " +
                                  columnsText(first, last) + " (" +
                                  quoted(field(card, first, last)) + "): it reads " + layout.reads,
                              card));
    }
  }
  if (kind == CardKind::Bar) barCard(number, card, masks, rules, out);

  // The passes work rule by rule, not from left to right, so their warnings may be out of column
  // order. The stable sort keeps warnings at the same column in the order they were added.
  if (out.size() - from > 1)
    std::stable_sort(out.begin() + static_cast<std::ptrdiff_t>(from), out.end(),
                     [](const Diagnostic& a, const Diagnostic& b) { return a.column < b.column; });
}

bool findBadNumber(std::string_view card, CardKind kind, BadNumber& found) {
  const CardLayout& layout = layoutOf(kind);
  for (const NumberField& f : layout.numbers) {
    const std::string_view text = field(card, f.first, f.last);
    // The values read are thrown away; only whether the reader accepts the text matters.
    std::int32_t i = 0;
    float r = 0;
    const bool ok =
        f.integer ? records::readInteger(text, i) : records::readReal(text, f.decimals, r);
    // Stops at the first field that fails. If none does, `found` is left as the caller passed it.
    if (ok) continue;
    found.first = f.first;
    found.last = f.last;
    found.message = std::string(f.name) + " " + quoted(text) + " in " +
                    columnsText(f.first, f.last) + " of " + std::string(layout.card) +
                    " is not a number";
    return true;
  }
  return false;
}

}  // namespace takeoff::check
