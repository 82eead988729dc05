// Builds bar card images field by field, the way a keypunch operator would:
// each number right-justified in its columns, everything else blank. Setting
// a field again repunches all of its columns.
#pragma once

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>

#include "bars/bar_card.h"
#include "bars/bar_record.h"
#include "reports/errors.h"

namespace takeoff::bars::testing {

class Card {
 public:
  Card() : text_(80, ' ') {}

  Card& code(char c) { return at(1, std::string_view(&c, 1)); }
  Card& size(int s) { return number(2, 2, s); }
  Card& mark(std::string_view m) { return at(4, m.substr(0, 3)); }
  Card& given(int ft, int in) { return number(7, 3, ft).number(10, 2, in); }
  Card& count(int n) { return number(12, 4, n); }
  Card& type(int t) { return number(22, 2, t); }
  Card& hooks(int first, int second) { return number(24, 1, first).number(25, 1, second); }
  // Dimension group i (1 to 6): feet, inches and a fraction numerator/denominator.
  Card& dim(int i, int ft, int in, int num = 0, int den = 0) {
    const int col = 26 + 6 * (i - 1);
    number(col, 2, ft).number(col + 2, 2, in);
    if (num != 0 || den != 0) number(col + 4, 1, num).number(col + 5, 1, den);
    return *this;
  }
  Card& dim7(int ft, int in) { return number(62, 2, ft).number(64, 2, in); }
  Card& dim8(int ft, int in) { return number(66, 2, ft).number(68, 2, in); }
  Card& n(int v) { return number(70, 3, v); }
  Card& angle(int degrees) { return number(73, 3, degrees); }

  // Raw text from column `col` (1-based).
  Card& at(int col, std::string_view s) {
    if (col < 1 || col - 1 + s.size() > text_.size()) throw std::out_of_range("card column");
    text_.replace(static_cast<std::size_t>(col - 1), s.size(), s);
    return *this;
  }

  const std::string& str() const { return text_; }
  operator std::string_view() const { return text_; }

 private:
  Card& number(int col, int width, int value) {
    const std::string digits = std::to_string(value);
    if (value < 0 || static_cast<int>(digits.size()) > width)
      throw std::out_of_range("field too narrow");
    at(col, std::string(static_cast<std::size_t>(width), ' '));
    return at(col + width - static_cast<int>(digits.size()), digits);
  }

  std::string text_;
};

// What a bar card comes to: an error number, or its length in feet and inches.
struct Outcome {
  int error = 0;
  int ft = 0;
  int in = 0;
};
inline Outcome Len(int ft, int in) { return {0, ft, in}; }
inline Outcome Err(int error) { return {error, 0, 0}; }

// One row of a card table.
struct CardCase {
  std::string_view name;
  Card card;
  Outcome want;
};

// Measures the row's card from a fresh record. An accepted card's BARLEN is
// its rounded length, 12 x LENFT + LENIN.
inline void expectOutcome(const CardCase& c) {
  SCOPED_TRACE(c.name);
  BarRecord bar;
  const int error = reports::errorOf(measureBarCard(c.card, bar).fault);
  EXPECT_EQ(error, c.want.error);
  if (c.want.error != 0 || error != 0) return;
  EXPECT_EQ(bar.LENFT, c.want.ft);
  EXPECT_EQ(bar.LENIN, c.want.in);
  EXPECT_EQ(bar.BARLEN, static_cast<float>(12.0 * c.want.ft + c.want.in));
}

}  // namespace takeoff::bars::testing
