// The warnings of the deck check: what a deck may hold that the program
// accepts but that is very likely a slip. Each has a name, shown in brackets
// after its message and given to --no-warn to turn it off.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace takeoff::check {

enum class Rule : std::uint8_t {
  LongLine,       // text past column 80, which is cut
  Tab,            // a tab, one column like any other character
  NonAscii,       // a byte outside 7-bit ASCII
  ControlChar,    // another control character
  EmptyLine,      // a line of nothing or of blanks: a blank bar card
  NumberBlanks,   // blanks inside a number, which are ignored
  NumberJustify,  // a number not right-justified in its field
  Inches,         // given inches of 12 or more, not carried into the feet
  Fraction,       // a fraction of an inch not smaller than one inch
  Denominator,    // a denominator no fraction of an inch uses
  UnreadColumns,  // text where the card kind reads nothing
  UnusedField,    // a field the bar's type or given length leaves unused
  AfterEnd,       // a card between an end card and the next problem
  NotListed,      // a problem the listing leaves out for want of a first card
  NoLength,       // a bar whose computed length is zero or less
  StockLength,    // a bar longer than the stock it is cut from
  Shape,          // an angle or a count for which the bar type's shape degenerates
  NoEndCard,      // the deck ends on a refused card, inside a problem, without a word
};

struct RuleInfo {
  Rule rule;
  std::string_view name;
};

inline constexpr std::array<RuleInfo, 18> kRules = {{
    {Rule::LongLine, "long-line"},
    {Rule::Tab, "tab"},
    {Rule::NonAscii, "non-ascii"},
    {Rule::ControlChar, "control-char"},
    {Rule::EmptyLine, "empty-line"},
    {Rule::NumberBlanks, "number-blanks"},
    {Rule::NumberJustify, "number-justify"},
    {Rule::Inches, "inches"},
    {Rule::Fraction, "fraction"},
    {Rule::Denominator, "denominator"},
    {Rule::UnreadColumns, "unread-columns"},
    {Rule::UnusedField, "unused-field"},
    {Rule::AfterEnd, "after-end"},
    {Rule::NotListed, "not-listed"},
    {Rule::NoLength, "no-length"},
    {Rule::StockLength, "stock-length"},
    {Rule::Shape, "shape"},
    {Rule::NoEndCard, "no-end-card"},
}};

// The table is in the order of the enumeration.
static_assert([] {
  for (std::size_t i = 0; i < kRules.size(); ++i)
    if (static_cast<std::size_t>(kRules[i].rule) != i) return false;
  return true;
}());

constexpr std::string_view ruleName(Rule r) { return kRules[static_cast<std::size_t>(r)].name; }

// --no-warn=all turns every warning off.
inline constexpr std::string_view kAllRules = "all";

constexpr std::optional<Rule> ruleNamed(std::string_view name) {
  for (const RuleInfo& r : kRules)
    if (r.name == name) return r.rule;
  return std::nullopt;
}

// Mill lengths of reinforcing bars; --stock-length gives another.
inline constexpr float kStockLengthFeet = 60;

// The warnings shown: all of them unless turned off, and the stock length
// the bars are cut from.
class RuleSet {
 public:
  // Feet; a bar longer than this cannot be cut from one piece of stock.
  float stockLengthFeet = kStockLengthFeet;

  constexpr bool on(Rule r) const { return (off_ & bit(r)) == 0; }
  constexpr void turnOff(Rule r) { off_ |= bit(r); }
  constexpr void turnAllOff() { off_ = ~std::uint32_t{0}; }
  constexpr bool anyOn() const { return (~off_ & ((std::uint32_t{1} << kRules.size()) - 1)) != 0; }

 private:
  static constexpr std::uint32_t bit(Rule r) { return std::uint32_t{1} << static_cast<int>(r); }
  std::uint32_t off_ = 0;
};

}  // namespace takeoff::check
