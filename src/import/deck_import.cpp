/*
 * Turns a table of bars, with optional tables of problems, units and card text, into a deck of
 * 80-column card images. The rows are first gathered into problem and unit plans that point into
 * the caller's tables, so those must outlive the call; then each problem is written as an
 * identification card, its units with their bars, any subtotal cards and a closing Z card. Cells
 * are found by header name, and a format list decides which columns a value goes to. Errors
 * collect in Importer::out while the work goes on, and the deck is handed over only if
 * out.failed() is false at the end.
 */
#include "import/deck_import.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <optional>

#include "bars/bar_tables.h"
#include "bars/cards.h"
#include "records/base/text.h"
#include "records/text/format_list.h"

namespace takeoff::import {

namespace {

using bars::BarCard;
using bars::IdentCard;
using bars::LumpCard;
using bars::UnitCard;
using bars::VaryCard;
using records::FormatList;

// A cell's text without blanks and tabs around it, nor the CR of a line end.
std::string_view trimmed(std::string_view s) {
  return records::trimmed(records::withoutTrailing(s, " \t\r"), " \t");
}

// The number a cell holds: the whole text, trimmed, read as a decimal.
std::optional<double> numberOf(std::string_view text) {
  const std::string t(trimmed(text));
  if (t.empty()) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  // The end pointer must reach the end of the text, so "12 ft" is refused rather than read as 12.
  // strtod also accepts "inf" and "nan", which isfinite turns away.
  if (end != t.c_str() + t.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// The tolerance absorbs binary rounding: 0.29 * 100 gives 28.999999999999996, which must still
// count as 29. It grows with the size of v, but is never less than 1e-9.
bool whole(double v) { return std::fabs(v - std::round(v)) < 1e-9 * std::max(1.0, std::fabs(v)); }

// Rounds to the nearest whole number without saying so, so callers test whole() first.
std::string digitsOf(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.0f", v);
  return buf;
}

// The shortest decimal text that reads back as v.
std::string decimalOf(double v) {
  char buf[64];
  // Tries one significant digit more each time until the text reads back as v: 6.5 fails as "6"
  // and stops at "6.5". Seventeen digits are enough for every double, so the loop ends with a text
  // that matches.
  for (int p = 1; p <= 17; ++p) {
    std::snprintf(buf, sizeof buf, "%.*g", p, v);
    if (std::strtod(buf, nullptr) == v) break;
  }
  std::string s = buf;
  // %g turns to an exponent for very small or large values. Such a value is written again in fixed
  // form and loses its closing zeros: 1.5e-05 becomes 0.0000150000 and then 0.000015.
  if (s.find('e') != std::string::npos) {
    std::snprintf(buf, sizeof buf, "%.10f", v);
    s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
  }
  return s;
}

// One card image of 80 columns, its fields laid out by its format list.
class Card {
 public:
  explicit Card(char code) { image_[0] = code; }

  // Text left in its field's columns; false when it is longer than they are.
  bool text(const FormatList& f, std::size_t first, std::size_t last, std::string_view t) {
    // Card columns count from 1 and the last one is included, hence the + 1 for the width and the
    // - 1 for the offset into image_. Text that is too long is still put on the card, cut to the
    // width, so the caller can choose whether that is a warning or an error. No more characters
    // are replaced than are put in, which keeps the image at 80.
    const records::Columns c = records::cardColumns(f, first, last);
    const std::size_t width = std::size_t{c.last} - c.first + 1u;
    image_.replace(c.first - 1u, std::min(width, t.size()), t.substr(0, width));
    return t.size() <= width;
  }

  // A number right-justified in field k, with the field's implied decimals
  // (zero-filled to one digit before them, as `0450` for 0.450). A value the
  // field cannot hold returns why.
  std::optional<std::string> number(const FormatList& f, std::size_t k, double v, bool digitsOnly) {
    const records::Field& field = f.field(k);
    if (digitsOnly && v < 0) return "a negative number, which a bar card cannot hold";
    std::string t;
    const double scaled = v * std::pow(10.0, field.d);
    if (field.op == records::Op::I) {
      if (!whole(v)) return "not a whole number";
      t = digitsOf(v);
    } else if (whole(scaled)) {
      // The sign is left off until the zeros are in, so that they land between it and the digits.
      // With d = 3, 450 has three digits where four are wanted, so one zero goes in front: 0450,
      // or -0450 for a negative value.
      t = digitsOf(std::fabs(scaled));
      if (field.d > 0 && t.size() < field.d + 1u) t.insert(0, field.d + 1u - t.size(), '0');
      if (v < 0) t.insert(t.begin(), '-');
    } else if (digitsOnly) {
      return "not a whole number, and a bar card holds only digits";
    } else {
      // A value with more decimals than the field implies keeps its own decimal point: with d = 3,
      // 0.4567 scales to 456.7, which is not whole, so "0.4567" is put as it stands. Fields that
      // hold digits only have been refused just above.
      t = decimalOf(v);
    }
    // The width is tested before anything is placed, so a refused value leaves the image as it
    // was. It also keeps the offset below from reaching into the field before.
    if (t.size() > field.w)
      return "too wide for its " + std::to_string(field.w) + " columns (" +
             std::to_string(field.inColumn + 1) + "-" + std::to_string(field.inColumn + field.w) +
             ")";
    // inColumn counts from 0, so inColumn + w is the end of the field and the text is set back
    // from there by its own length. With inColumn 10 and w 4, "12" starts at offset 12 and fills
    // columns 13 and 14.
    image_.replace(field.inColumn + field.w - t.size(), t.size(), t);
    return std::nullopt;
  }

  std::string line() const {
    std::string s = image_;
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }

 private:
  std::string image_ = std::string(80, ' ');
};

// The range test must come before the lookup, since v is the index into WTFT. Within the range, a
// size exists only if the table has a weight above zero for it.
bool isBarSize(double v) {
  if (!whole(v) || v < 1 || v > 18) return false;
  return bars::WTFT[static_cast<std::size_t>(v)] > 0;
}

// A length as one text: 5'-6 1/2", 5-6 1/2, 5' 6", 6 1/2" or 5'.
struct Length {
  double feet = 0, inches = 0;
  // Both zero means that no fraction was given.
  int num = 0, den = 0;
  // Tells 5' from 5'-0": the first leaves the inches columns blank, the second puts a 0 in them.
  bool inchesGiven = false;
};
// Reads from left to right with i as the only position; text left over at the end makes the whole
// length invalid. For 5-6 1/2 it takes 5, sees the hyphen and stores it as feet, takes 6 as
// inches, then 1 and 2 around the slash as the fraction. The range of the inches is not checked
// here but in Importer::place.
std::optional<Length> lengthOf(std::string_view text) {
  std::string t;
  for (char c : trimmed(text)) t += c;
  Length l;
  // Takes digits and points but no sign, so a hyphen can only be a separator between feet and
  // inches. Returns false, with i unmoved, when no number stands at i.
  auto readNumber = [&](std::size_t& i, double& out) {
    const std::size_t start = i;
    while (i < t.size() && ((t[i] >= '0' && t[i] <= '9') || t[i] == '.')) ++i;
    if (i == start) return false;
    out = std::strtod(t.substr(start, i - start).c_str(), nullptr);
    return true;
  };
  auto skipBlanks = [&](std::size_t& i) {
    while (i < t.size() && t[i] == ' ') ++i;
  };
  std::size_t i = 0;
  double a = 0;
  skipBlanks(i);
  if (!readNumber(i, a)) return std::nullopt;
  skipBlanks(i);
  bool feetGiven = false;
  // Either a foot mark or a hyphen makes the first number feet. A hyphen after the foot mark is
  // passed over as well, so 5'-6, 5' 6 and 5-6 all read alike.
  if (i < t.size() && (t[i] == '\'' || t[i] == '-')) {
    feetGiven = true;
    l.feet = a;
    ++i;
    skipBlanks(i);
    if (i < t.size() && t[i] == '-') {
      ++i;
      skipBlanks(i);
    }
    // The text ended after the feet, as in 5', so inchesGiven stays false.
    if (i >= t.size()) return l;
    if (!readNumber(i, a)) return std::nullopt;
    skipBlanks(i);
  }
  // a is now inches, or a numerator when a slash follows.
  if (i < t.size() && t[i] == '/') {
    // The number just read was a numerator, as in 5'-1/2". There are no whole inches, so
    // inchesGiven stays false and only the fraction is filled in.
    ++i;
    double d = 0;
    if (!readNumber(i, d)) return std::nullopt;
    l.num = static_cast<int>(a);
    l.den = static_cast<int>(d);
  } else {
    l.inches = a;
    l.inchesGiven = true;
    // Anything but the inch mark after the inches must be a complete fraction; a second number
    // without a slash is refused.
    if (i < t.size() && t[i] != '"') {
      double n = 0, d = 0;
      if (!readNumber(i, n) || i >= t.size() || t[i] != '/') return std::nullopt;
      ++i;
      if (!readNumber(i, d)) return std::nullopt;
      l.num = static_cast<int>(n);
      l.den = static_cast<int>(d);
      skipBlanks(i);
    }
  }
  if (i < t.size() && t[i] == '"') ++i;
  skipBlanks(i);
  if (i != t.size()) return std::nullopt;
  // Without a foot mark, hyphen, inch mark or slash there is nothing to make the number inches, so
  // 12 means 12 feet, while 12" and 12 1/2 stay inches.
  if (!feetGiven && t.find('"') == std::string::npos && t.find('/') == std::string::npos) {
    // A lone number is feet.
    l.feet = l.inches;
    l.inches = 0;
    l.inchesGiven = false;
  }
  return l;
}

// The columns of a table by their header key, with the names each value
// may stand under.
class Columns {
 public:
  explicit Columns(const Table& t) : table_(t) {
    // emplace keeps the first column when two headers have the same key, so a later duplicate is
    // not used.
    for (std::size_t k = 0; k < t.header.size(); ++k) index_.emplace(headerKey(t.header[k]), k);
  }
  // The names are tried in the order given, and the first one that has a column wins, even if the
  // cell of a row in that column is blank. The order of a caller's list is therefore its order of
  // preference.
  std::optional<std::size_t> find(std::initializer_list<std::string_view> names) const {
    for (std::string_view n : names) {
      const auto it = index_.find(headerKey(n));
      if (it != index_.end()) return it->second;
    }
    return std::nullopt;
  }
  bool has(std::initializer_list<std::string_view> names) const { return find(names).has_value(); }
  const Table& table() const { return table_; }

 private:
  // Held by reference, and the cells handed out are views into it, so the table must outlive both.
  const Table& table_;
  std::map<std::string, std::size_t> index_;
};

// A cell of a row by the column's names, and its place.
struct Cell {
  std::string_view text;
  std::string place;
  bool given() const { return !trimmed(text).empty(); }
};

struct Importer {
  // Shared by all the methods below: each adds its diagnostics here, and importDeck fills in the
  // deck at the end.
  ImportedDeck out;

  void error(const std::string& place, std::string message) {
    out.diagnostics.push_back({place, true, std::move(message)});
  }
  void warning(const std::string& place, std::string message) {
    out.diagnostics.push_back({place, false, std::move(message)});
  }

  static Cell cellOf(const Columns& cols, const TableRow& row,
                     std::initializer_list<std::string_view> names) {
    const auto k = cols.find(names);
    // With no such column the place has column 0, so a message can still point to the row. A row
    // that is too short gives empty text too, but with the place of the missing cell; given() is
    // false for both.
    if (!k) return {{}, cols.table().place(row.line, 0)};
    const std::string_view text =
        *k < row.cells.size() ? std::string_view(row.cells[*k].text) : std::string_view();
    return {text, cols.table().place(row.line, *k)};
  }

  // A number cell into field k of a card; blank leaves the field blank.
  void number(Card& card, const FormatList& f, std::size_t k, const Cell& c, std::string_view what,
              bool digitsOnly) {
    if (!c.given()) return;
    const auto v = numberOf(c.text);
    if (!v) {
      error(c.place, std::string(what) + " '" + std::string(trimmed(c.text)) + "' is not a number");
      return;
    }
    if (auto why = card.number(f, k, *v, digitsOnly))
      error(c.place, std::string(what) + " " + decimalOf(*v) + " cannot be put on a card: " + *why);
  }

  // Feet, inches and a fraction, from their own columns or from one text.
  void dimension(Card& card, const Columns& cols, const TableRow& row, int d, bool withFraction) {
    const std::string n = "d" + std::to_string(d);
    const std::size_t g = static_cast<std::size_t>(d - 1);
    // D1 to D6 find their fields through BarCard::feet, while D7 and D8 lie in pairs from Dim7Feet
    // on: D8 is at Dim7Feet + 2. In every pair the inches field follows the feet field directly.
    const std::size_t feetField = d <= 6 ? BarCard::feet(g) : BarCard::Dim7Feet + 2 * (d - 7u);
    const std::size_t inchesField = feetField + 1;
    const Cell text = cellOf(cols, row, {n});
    // A dimension given as one text takes precedence; the separate columns for feet, inches and
    // fraction are then not read at all, even if the text turns out to be invalid.
    if (text.given()) {
      const auto l = lengthOf(text.text);
      if (!l) {
        error(text.place, "D" + std::to_string(d) + " '" + std::string(trimmed(text.text)) +
                              "' is not a length (feet and inches as 5'-6 1/2\" or 5-6 1/2)");
        return;
      }
      // A group of -1 tells place() that this dimension has no fraction columns.
      place(card, feetField, inchesField, withFraction ? static_cast<long>(g) : -1, *l, text.place,
            "D" + std::to_string(d));
      return;
    }
    const Cell ft = cellOf(cols, row, {n + "_ft", n + "_feet"});
    const Cell in = cellOf(cols, row, {n + "_in", n + "_inch", n + "_inches_part"});
    number(card, BarCard::format, feetField, ft, "the feet of D" + std::to_string(d), true);
    if (in.given()) {
      const auto v = numberOf(in.text);
      // Only the limit of 12 is tested here. A text that is no number falls through to number()
      // below, which reports it.
      if (v && *v >= 12) {
        error(in.place, "D" + std::to_string(d) + " has " + decimalOf(*v) +
                            " inches: carry 12 inches or more into the feet");
        return;
      }
    }
    number(card, BarCard::format, inchesField, in, "the inches of D" + std::to_string(d), true);
    if (withFraction) {
      const Cell num = cellOf(cols, row, {n + "_num", n + "_numerator"});
      const Cell den = cellOf(cols, row, {n + "_den", n + "_denominator"});
      number(card, BarCard::format, BarCard::numerator(g), num,
             "the numerator of D" + std::to_string(d), true);
      number(card, BarCard::format, BarCard::denominator(g), den,
             "the denominator of D" + std::to_string(d), true);
    }
  }

  void place(Card& card, std::size_t feetField, std::size_t inchesField, long group,
             const Length& l, const std::string& where, const std::string& what) {
    // Refused before any field is filled, so no part of the length reaches the card.
    if (l.inches >= 12) {
      error(where, what + " has " + decimalOf(l.inches) +
                       " inches: carry 12 inches or more into the feet");
      return;
    }
    // The feet are put even when they are 0, as for 6 1/2", while blank inches stay blank.
    if (auto why = card.number(BarCard::format, feetField, l.feet, true))
      error(where,
            "the feet of " + what + " " + decimalOf(l.feet) + " cannot be put on a card: " + *why);
    if (l.inchesGiven)
      if (auto why = card.number(BarCard::format, inchesField, l.inches, true))
        error(where, "the inches of " + what + " " + decimalOf(l.inches) +
                         " cannot be put on a card: " + *why);
    // Either part being nonzero counts as a fraction, so a text such as 0/4 is put on the card or
    // refused like any other. D7, D8 and a given length come with group -1 and end in the error.
    if (l.den != 0 || l.num != 0) {
      if (group < 0) {
        error(where, what + " has a fraction of an inch, which its columns cannot hold");
        return;
      }
      const auto g = static_cast<std::size_t>(group);
      if (auto why = card.number(BarCard::format, BarCard::numerator(g), l.num, true))
        error(where, "the fraction of " + what + " cannot be put on a card: " + *why);
      if (auto why = card.number(BarCard::format, BarCard::denominator(g), l.den, true))
        error(where, "the fraction of " + what + " cannot be put on a card: " + *why);
    }
  }

  // The size and mark of a bar, recall or vary bar card.
  void sizeAndMark(Card& card, const FormatList& f, std::size_t sizeField, std::size_t markField,
                   const Columns& cols, const TableRow& row) {
    const Cell size = cellOf(cols, row, {"size", "bar_size"});
    const Cell mark = cellOf(cols, row, {"mark", "bar_mark"});
    if (!size.given()) {
      error(size.place, "the bar size is missing");
    } else {
      const auto v = numberOf(size.text);
      // A text that is no number and a number that is no bar size get the same message, so the
      // cell is quoted as it was written.
      if (!v || !isBarSize(*v))
        error(size.place,
              "bar size " + std::string(trimmed(size.text)) + " is not a bar size (3-11, 14, 18)");
      else
        card.number(f, sizeField, *v, true);
    }
    const std::string_view m = trimmed(mark.text);
    if (m.empty()) error(mark.place, "the mark is missing");
    if (!card.text(f, markField, markField, m))
      error(mark.place, "mark '" + std::string(m) + "' is longer than three characters");
  }

  // One bar, recall, vary bar or lump weight card from a bars row.
  std::string barCard(const Columns& cols, const TableRow& row, bool ownExport) {
    // The code picks the card and with it the format list. A row with errors still gives a line,
    // so that later rows are checked too; only an unknown code gives an empty one.
    const Cell code = cellOf(cols, row, {"code", "card_code"});
    const std::string_view c = trimmed(code.text);
    const Cell count =
        cellOf(cols, row, {"number", "bars", "number_of_bars", "count", "no_of_bars"});
    if (c == "V") {
      Card card('V');
      sizeAndMark(card, VaryCard::format, VaryCard::Size, VaryCard::Mark, cols, row);
      // The count may carry a decimal point here and on the W and R cards; an ordinary bar card
      // takes digits only.
      number(card, VaryCard::format, VaryCard::Count, count, "the number of bars", false);
      const Cell feet = cellOf(cols, row, {"vary_length_ft", "length_ft"});
      const Cell inches = cellOf(cols, row, {"length_in", "length_inches"});
      if (feet.given()) {
        number(card, VaryCard::format, VaryCard::Length, feet, "the length in feet", false);
      } else if (const auto v = numberOf(inches.text)) {
        // Inches become feet rounded to hundredths: 65 inches is 5.41666 feet, put on the card as
        // 5.42.
        const double f = std::round(*v / 12 * 100) / 100;
        if (auto why = card.number(VaryCard::format, VaryCard::Length, f, false))
          error(inches.place,
                "the length " + decimalOf(*v) + " in cannot be put on a card: " + *why);
      } else {
        error(inches.place, "a vary bar needs its length");
      }
      return card.line();
    }
    if (c == "W") {
      Card card('W');
      number(card, LumpCard::format, LumpCard::Count, count, "the number of lumps", false);
      const Cell each = cellOf(cols, row, {"lump_weight_lb", "lump_weight", "weight_each_lb"});
      const Cell total = cellOf(cols, row, {"weight_lb"});
      if (each.given()) {
        // The weight of one lump is preferred; failing that it is worked out below from the total,
        // and only if the count is a number other than zero, since the total is divided by it. A
        // total of 100 lb for 3 lumps gives 33.33.
        number(card, LumpCard::format, LumpCard::Weight, each, "the weight of one lump", false);
      } else if (const auto w = numberOf(total.text);
                 w && numberOf(count.text) && *numberOf(count.text) != 0) {
        const double one = std::round(*w / *numberOf(count.text) * 100) / 100;
        if (auto why = card.number(LumpCard::format, LumpCard::Weight, one, false))
          error(total.place, "the lump weight cannot be put on a card: " + *why);
      } else {
        error(each.place, "a lump weight needs the weight of one lump");
      }
      return card.line();
    }
    if (c == "R") {
      Card card('R');
      // A recall card uses the vary bar layout but fills in only size, mark and count; a length in
      // the row is not read.
      sizeAndMark(card, VaryCard::format, VaryCard::Size, VaryCard::Mark, cols, row);
      number(card, VaryCard::format, VaryCard::Count, count, "the number of bars", false);
      return card.line();
    }
    if (!(c.empty() || c == "0" || c == "S")) {
      error(code.place,
            "card code '" + std::string(c) + "' is not a bar card's (blank, 0, S, R, V or W)");
      return {};
    }
    // Only blank, 0 and S get this far, so the first character is the whole code.
    Card card(c.empty() ? ' ' : c[0]);
    sizeAndMark(card, BarCard::format, BarCard::Size, BarCard::Mark, cols, row);
    number(card, BarCard::format, BarCard::Count, count, "the number of bars", true);
    const Cell type = cellOf(cols, row, {"bar_type", "type"});
    // Once a bar type is given, the length columns further down are not read. The row must give at
    // least one dimension instead, which is checked after the fields are filled so that faults in
    // single cells are reported as well.
    if (type.given()) {
      number(card, BarCard::format, BarCard::Type, type, "the bar type", true);
      number(card, BarCard::format, BarCard::Hook1, cellOf(cols, row, {"hook_1", "hook1"}),
             "the hook style at the first end", true);
      number(card, BarCard::format, BarCard::Hook2, cellOf(cols, row, {"hook_2", "hook2"}),
             "the hook style at the second end", true);
      // Only D1 to D6 have columns for a fraction of an inch.
      for (int d = 1; d <= 8; ++d) dimension(card, cols, row, d, d <= 6);
      number(card, BarCard::format, BarCard::N, cellOf(cols, row, {"n"}), "N", true);
      number(card, BarCard::format, BarCard::Angle, cellOf(cols, row, {"angle"}), "the angle",
             true);
      if (!typeGivesDimensions(cols, row)) {
        const auto t = numberOf(type.text);
        error(type.place, "bar type " + std::string(trimmed(type.text)) +
                              (t && *t == 1 ? " is a given length: give the length"
                                            : " needs its dimensions, and the row gives none"));
      }
      return card.line();
    }
    // A given length: its feet and inches, or one text.
    const Cell ft = cellOf(cols, row, {"given_ft", "length_ft", "feet"});
    const Cell in = cellOf(cols, row, {"given_in", "length_in_part", "inches"});
    const Cell text = cellOf(cols, row, {"length", "given_length"});
    const Cell ftIn = cellOf(cols, row, {"length_ft_in"});
    // Separate feet and inches take precedence over a length in one text, and either of them alone
    // is enough.
    if (ft.given() || in.given()) {
      number(card, BarCard::format, BarCard::GivenFeet, ft, "the feet of the length", true);
      // Rows of the program's own export may hold 12 inches or more and go back onto the card
      // unchanged; in other tables such a row is an error.
      if (const auto v = numberOf(in.text); v && *v >= 12 && !ownExport)
        error(in.place,
              "the length has " + decimalOf(*v) + " inches: carry 12 inches or more into the feet");
      else
        number(card, BarCard::format, BarCard::GivenInches, in, "the inches of the length", true);
    } else if (text.given() || ftIn.given()) {
      const Cell& t = text.given() ? text : ftIn;
      const auto l = lengthOf(t.text);
      if (!l)
        error(t.place, "length '" + std::string(trimmed(t.text)) +
                           "' is not a length (feet and inches as 5'-6\" or 5-6)");
      else
        place(card, BarCard::GivenFeet, BarCard::GivenInches, -1, *l, t.place, "the length");
    } else {
      error(type.place, "a bar needs its length, or a bar type with its dimensions");
    }
    return card.line();
  }

  // True when any dimension of a bar type's row is given.
  static bool typeGivesDimensions(const Columns& cols, const TableRow& row) {
    // What counts is that a cell has text, not its value, so a dimension of 0 is a given one.
    for (int d = 1; d <= 8; ++d) {
      const std::string n = "d" + std::to_string(d);
      for (const std::string& name : {n, n + "_ft", n + "_feet", n + "_in", n + "_inch"})
        if (cellOf(cols, row, {name}).given()) return true;
    }
    return false;
  }
};

// Text of a cell by the column's names.
std::string_view textOf(const Columns& cols, const TableRow& row,
                        std::initializer_list<std::string_view> names) {
  const auto k = cols.find(names);
  if (!k || *k >= row.cells.size()) return {};
  return trimmed(row.cells[*k].text);
}

// The totals row a workbook's table ends with: "total" in its first cell,
// and no unit, mark or title.
bool isTotalsRow(const Columns& cols, const TableRow& row) {
  // The match is exact, in small letters. The tests that follow keep a real row whose first cell
  // happens to read "total" from being dropped.
  if (row.cells.empty() || trimmed(row.cells.front().text) != "total") return false;
  return textOf(cols, row, {"unit"}).empty() && textOf(cols, row, {"mark"}).empty() &&
         textOf(cols, row, {"title"}).empty();
}

struct UnitPlan {
  std::string name;
  const TableRow* row = nullptr;       // its Units row, for the program's own export
  const TableRow* firstBar = nullptr;  // for a plain list: its count and cost
  std::vector<const TableRow*> bars;
  std::string subtotal;
  std::string line;          // of its unit card, where the export says
  std::string subtotalLine;  // of the subtotal card that closed its group
};

// A comment or skip card, at its line in the deck exported.
struct CommentPlan {
  std::int64_t line = 0;
  std::string card;
};

// Text put onto a card from its column `first`.
struct CardText {
  std::size_t first = 0;  // 0: none
  std::string text;
  void onto(std::string& card) const {
    if (first == 0) return;
    // Trailing blanks were stripped from the card, so it may end before `first`. A card of 20
    // characters that gets "AB" from column 25 is first widened to 26 with blanks; a longer one
    // keeps what stands outside the text.
    card.resize(std::max(card.size(), first - 1 + text.size()), ' ');
    card.replace(first - 1, text.size(), text);
  }
};

struct ProblemPlan {
  std::string number;
  const TableRow* row = nullptr;  // its Problems row
  const TableRow* firstBar = nullptr;
  std::vector<UnitPlan> units;
  std::vector<CommentPlan> comments;  // in the order of their lines
  CardText defaultCost;               // the identification card's, as punched
};

// A line number as the export writes it; 0 when the cell holds none.
std::int64_t lineOf(std::string_view text) {
  const auto v = numberOf(text);
  // The upper bound keeps the cast in range and stays below 2^53, up to which a double holds every
  // whole number exactly.
  return v && *v >= 1 && whole(*v) && *v < 9e15 ? static_cast<std::int64_t>(*v) : 0;
}

}  // namespace

// Makes headers comparable whatever their case, blanks or underscores: "Bar Size", "bar_size" and
// "BARSIZE" all become "barsize". Only the letters A to Z are folded; other characters stay as
// they are.
std::string headerKey(std::string_view header) {
  std::string k;
  for (char c : trimmed(header)) {
    if (c == ' ' || c == '_') continue;
    k += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return k;
}

ImportedDeck importDeck(const ImportTables& tables) {
  Importer im;
  const Columns bars(tables.bars);
  // A units table is taken as the sign of the program's own export.
  const bool ownExport = tables.units != nullptr;
  // Rows cannot be grouped without these two columns, so the import stops here if one is missing,
  // after reporting both.
  for (std::initializer_list<std::string_view> needed :
       {std::initializer_list<std::string_view>{"problem"}, {"unit"}}) {
    if (!bars.has(needed))
      im.error(tables.bars.file + (tables.bars.sheet.empty() ? "" : ":" + tables.bars.sheet) + ":" +
                   std::to_string(tables.bars.headerLine),
               "the table has no column '" + std::string(*needed.begin()) + "'");
  }
  if (im.out.failed()) return std::move(im.out);

  std::vector<ProblemPlan> problems;
  // Holds positions in `problems`, not pointers, because that vector moves its elements as it
  // grows.
  std::map<std::string, std::vector<std::size_t>> problemsByNumber;
  // Finds the problem of this number at this occurrence, counted from 0, and adds what is lacking
  // up to it. The reference is good only until the next call, which may grow `problems`.
  auto problemNamed = [&](std::string_view number, std::size_t occurrence) -> ProblemPlan& {
    auto& list = problemsByNumber[std::string(number)];
    while (list.size() <= occurrence) {
      list.push_back(problems.size());
      problems.push_back({std::string(number), nullptr, nullptr, {}, {}, {}});
    }
    return problems[list[occurrence]];
  };

  // The program's own export: its problems and units in their order.
  if (tables.problems != nullptr) {
    const Columns pc(*tables.problems);
    std::map<std::string, std::size_t> seen;
    for (const TableRow& r : tables.problems->rows) {
      // Where the table has a kind column, that alone decides which rows count; without one, only
      // the totals row is passed over. The units table is read in the same way.
      if (pc.has({"kind"}) && textOf(pc, r, {"kind"}) != "total") continue;
      if (!pc.has({"kind"}) && isTotalsRow(pc, r)) continue;
      const std::string number(textOf(pc, r, {"problem"}));
      // The counter gives the n-th row of a number the n-th problem of that number, so repeated
      // numbers stay separate problems.
      problemNamed(number, seen[number]++).row = &r;
    }
  }
  if (tables.units != nullptr) {
    const Columns uc(*tables.units);
    for (const TableRow& r : tables.units->rows) {
      if (uc.has({"kind"}) && textOf(uc, r, {"kind"}) != "unit") continue;
      if (!uc.has({"kind"}) && isTotalsRow(uc, r)) continue;
      ProblemPlan& p = problemNamed(textOf(uc, r, {"problem"}), 0);
      p.units.push_back({std::string(textOf(uc, r, {"unit"})),
                         &r,
                         nullptr,
                         {},
                         std::string(textOf(uc, r, {"subtotal"})),
                         std::string(textOf(uc, r, {"unit_line"})),
                         std::string(textOf(uc, r, {"subtotal_line"}))});
    }
  }

  // The bars, each to its problem and unit: a unit's rows follow each
  // other, and the n-th run of rows of one name is the n-th unit of it.
  {
    std::string lastProblem, lastUnit;
    bool first = true;
    // Counts the runs seen so far for each problem and unit name. The separator in the key keeps
    // problem 1 with unit 2A apart from problem 12 with unit A.
    std::map<std::string, std::size_t> runs;
    UnitPlan* unit = nullptr;
    for (const TableRow& r : tables.bars.rows) {
      if (isTotalsRow(bars, r)) continue;
      const std::string number(textOf(bars, r, {"problem"}));
      const std::string name(textOf(bars, r, {"unit"}));
      ProblemPlan& p = problemNamed(number, 0);
      if (p.firstBar == nullptr) p.firstBar = &r;
      // The export names the unit card of each row: two units of one name
      // side by side stay two.
      const std::string_view unitLine = textOf(bars, r, {"unit_line"});
      if (!unitLine.empty()) {
        UnitPlan* u = nullptr;
        for (UnitPlan& x : p.units)
          if (x.line == unitLine) u = &x;
        if (u == nullptr) {
          p.units.push_back({name, nullptr, &r, {}, {}, std::string(unitLine), {}});
          u = &p.units.back();
        }
        if (u->firstBar == nullptr) u->firstBar = &r;
        u->bars.push_back(&r);
        // The push_back above may have moved the units that `unit` points to, so this also forces
        // a new lookup before it is used again.
        first = true;  // a row without the line starts a unit of its own
        continue;
      }
      // A change of problem or name starts a new run. For units A, A, B, A the first two rows
      // share a unit, and the fourth has n = 1: it passes over the first A and takes the second
      // unit of that name, or adds one if there is none yet.
      if (first || number != lastProblem || name != lastUnit) {
        const std::size_t n = runs[number + '\x1f' + name]++;
        std::size_t found = 0;
        unit = nullptr;
        for (UnitPlan& u : p.units)
          if (u.name == name && found++ == n) {
            unit = &u;
            break;
          }
        if (unit == nullptr) {
          p.units.push_back({name, nullptr, &r, {}, {}, {}, {}});
          unit = &p.units.back();
        }
        if (unit->firstBar == nullptr) unit->firstBar = &r;
        lastProblem = number;
        lastUnit = name;
        first = false;
      }
      unit->bars.push_back(&r);
    }
  }

  // The card text: comment and skip cards, each to its problem, by their
  // lines; a vary bar card's columns after its length, to its card's line;
  // an identification card's default cost, to its problem.
  std::map<std::int64_t, CardText> varyTails;
  if (tables.cards != nullptr) {
    const Columns cc(*tables.cards);
    for (const TableRow& r : tables.cards->rows) {
      if (isTotalsRow(cc, r)) continue;
      const Cell code = Importer::cellOf(cc, r, {"code"});
      const std::string_view c = trimmed(code.text);
      // The columns each kind of card takes from the table.
      const records::Columns cost = records::cardColumns(IdentCard::format, IdentCard::DefCost);
      // Column 1 holds the code, so comment and skip text starts at column 2 at the earliest. A
      // vary bar's text must lie beyond the columns of its format, and an identification card's
      // within the default cost field. With no first column given, the text starts at this lowest
      // one.
      const std::size_t least = c == "V"   ? VaryCard::columns + 1
                                : c == "*" ? static_cast<std::size_t>(cost.first)
                                           : 2;
      const std::size_t most = c == "*" ? static_cast<std::size_t>(cost.last) : 80;
      if (c != "C" && c != "K" && c != "V" && c != "*") {
        im.error(code.place, "code '" + std::string(c) +
                                 "' is no comment (C), skip (K), vary bar (V) or "
                                 "identification (*) card");
        continue;
      }
      const Cell at = Importer::cellOf(cc, r, {"first_column"});
      const std::optional<double> given = numberOf(at.text);
      std::size_t first = least;
      if (at.given()) {
        if (!given || !whole(*given) || *given < static_cast<double>(least) ||
            *given > static_cast<double>(most)) {
          im.error(at.place, "the first column '" + std::string(trimmed(at.text)) +
                                 "' is not a column from " + std::to_string(least) + " to " +
                                 std::to_string(most));
          continue;
        }
        first = static_cast<std::size_t>(*given);
      }
      const Cell text = Importer::cellOf(cc, r, {"text"});
      // Only the end is stripped. Blanks at the front are kept, since they hold the text in its
      // columns.
      std::string_view t = text.text;
      while (!t.empty() && (t.back() == ' ' || t.back() == '\r')) t.remove_suffix(1);
      // Both ends count: from column 2 to 80 there is room for 79 characters.
      if (t.size() > most + 1 - first) {
        im.warning(text.place, "the text is cut to the columns a card has for it (" +
                                   std::to_string(first) + "-" + std::to_string(most) + ")");
        t = t.substr(0, most + 1 - first);
      }
      const std::int64_t line = lineOf(textOf(cc, r, {"line"}));
      ProblemPlan& p = problemNamed(textOf(cc, r, {"problem"}), 0);
      if (c == "V") {
        if (line > 0) varyTails[line] = {first, std::string(t)};
      } else if (c == "*") {
        p.defaultCost = {first, std::string(t)};
      } else {
        // `first` is at least 2 here, so there is always a character for the code to go into. With
        // first = 5 the card starts as the code and three blanks, and the text follows from column
        // 5.
        std::string card(first - 1, ' ');
        card[0] = c.front();
        p.comments.push_back({line, card.append(t)});
      }
    }
    for (ProblemPlan& p : problems)
      std::stable_sort(p.comments.begin(), p.comments.end(),
                       [](const CommentPlan& a, const CommentPlan& b) { return a.line < b.line; });
  }

  std::string deck;
  std::optional<Columns> pc, uc;
  if (tables.problems != nullptr) pc.emplace(*tables.problems);
  if (tables.units != nullptr) uc.emplace(*tables.units);
  for (const ProblemPlan& p : problems) {
    Card ident('*');
    ident.text(IdentCard::format, IdentCard::DeckId, IdentCard::DeckId, "B06");
    // Title and default cost come from the problem's own row if it has one, otherwise from its
    // first bar row. `pc` is set whenever p.row is, since only the problems table fills in p.row.
    const Columns& where = p.row != nullptr ? *pc : bars;
    const TableRow& row = p.row != nullptr ? *p.row : *p.firstBar;
    if (!ident.text(IdentCard::format, IdentCard::ProbNo, IdentCard::ProbNo, p.number))
      im.error(Importer::cellOf(where, row, {"problem"}).place,
               "problem '" + p.number + "' is longer than four characters");
    const Cell title = Importer::cellOf(where, row, {"title"});
    if (!ident.text(IdentCard::format, IdentCard::Title, IdentCard::End - 1, trimmed(title.text)))
      im.warning(title.place, "the title is cut to the 68 columns a card has for it (13-80)");
    im.number(ident, IdentCard::format, IdentCard::DefCost,
              Importer::cellOf(where, row, {"default_cost", "default_cost_per_lb"}),
              "the default cost per pound", false);
    std::string identCard = ident.line();
    // Comes after the number so that the text as punched replaces the cost just formatted.
    p.defaultCost.onto(identCard);
    deck += identCard + '\n';
    // A card that stood at `line` (0: not known), after the comments that
    // stood before it.
    std::size_t comment = 0;
    auto put = [&](std::string_view line, std::string card) {
      // A comment goes out once a card with a later line is due: with comments at 3 and 9, a card
      // at 5 releases only the first. A card whose line is not known releases none.
      const std::int64_t at = lineOf(line);
      for (; comment < p.comments.size() && at > 0 && p.comments[comment].line < at; ++comment)
        deck += p.comments[comment].card + '\n';
      // The test for an empty card must come before card[0], since barCard returns an empty line
      // for an unknown code.
      if (const auto tail = varyTails.find(at);
          at > 0 && tail != varyTails.end() && !card.empty() && card[0] == 'V')
        tail->second.onto(card);
      deck += card + '\n';
    };
    std::string openSubtotal;
    for (std::size_t k = 0; k < p.units.size(); ++k) {
      const UnitPlan& u = p.units[k];
      // A unit with neither a name nor a units row gets no unit card, and its bars follow the card
      // before directly.
      if (!u.name.empty() || u.row != nullptr) {
        Card unit('U');
        const Columns& uw = u.row != nullptr ? *uc : bars;
        const TableRow& ur = u.row != nullptr ? *u.row : *u.firstBar;
        if (!unit.text(UnitCard::format, UnitCard::Name, UnitCard::Count - 1, u.name))
          im.error(Importer::cellOf(uw, ur, {"unit"}).place,
                   "unit '" + u.name + "' is longer than sixteen characters");
        // The bars table holds the number of units as read, the units
        // table as printed (whole).
        const bool barsCount = u.firstBar != nullptr && bars.has({"units"});
        im.number(unit, UnitCard::format, UnitCard::Count,
                  barsCount ? Importer::cellOf(bars, *u.firstBar, {"units"})
                            : Importer::cellOf(uw, ur, {"units", "number_of_units", "no_of_units"}),
                  "the number of units", false);
        im.number(unit, UnitCard::format, UnitCard::Cost,
                  Importer::cellOf(uw, ur, {"cost_per_lb", "cost", "unit_cost"}),
                  "the cost per pound", false);
        // The remark as the export gives it, the blanks before it kept.
        const Cell remark = Importer::cellOf(uw, ur, {"remark", "remarks"});
        std::string_view rm = remark.text;
        while (!rm.empty() && (rm.back() == ' ' || rm.back() == '\r')) rm.remove_suffix(1);
        // A remark that is too long is only a warning and is cut, whereas a unit name that is too
        // long is an error.
        if (!unit.text(UnitCard::format, UnitCard::Remark, UnitCard::RemarkLast, rm))
          im.warning(remark.place, "the remark is cut to the columns a card has for it (24-80)");
        put(u.line, unit.line());
      }
      for (const TableRow* b : u.bars)
        put(textOf(bars, *b, {"line"}), im.barCard(bars, *b, ownExport));
      // A subtotal card after the last unit of its group.
      const UnitPlan* next = k + 1 < p.units.size() ? &p.units[k + 1] : nullptr;
      const bool groupEnds =
          next == nullptr || (u.subtotalLine.empty() ? next->subtotal != u.subtotal
                                                     : next->subtotalLine != u.subtotalLine);
      if (!u.subtotal.empty() && groupEnds) {
        Card t('T');
        // Only units read from the units table have a subtotal, so u.row and `uc` are both set for
        // the error message below.
        if (!t.text(UnitCard::format, UnitCard::Name, UnitCard::Count - 1, u.subtotal))
          im.error(Importer::cellOf(*uc, *u.row, {"subtotal"}).place,
                   "subtotal '" + u.subtotal + "' is longer than sixteen characters");
        put(u.subtotalLine, t.line());
      }
    }
    // Comments that no card released, because they stood after the last one or no lines were
    // known, go in before the closing card.
    for (; comment < p.comments.size(); ++comment) deck += p.comments[comment].card + '\n';
    deck += "Z\n";
  }
  // Warnings alone do not hold the deck back; after a failure the caller gets the diagnostics
  // without it.
  if (!im.out.failed()) im.out.deck = std::move(deck);
  return std::move(im.out);
}

}  // namespace takeoff::import
