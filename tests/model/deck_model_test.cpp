// The per-card model an editor shows: fields and values, the bar and unit
// the pass computed, the structure, and mends whose edits take their slip
// away. Expected texts are worked from the guide's rules by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "driver/deck_model_run.h"
#include "support/deck_text.h"
#include "support/process.h"

namespace takeoff::model {
namespace {

using testing::card;
using testing::deck;

std::string example(const std::string& name) {
  return testing::readFile(std::string(TAKEOFF_SOURCE_DIR) + "/examples/" + name);
}

DeckModel modelOf(std::string text) { return driver::modelDeck(std::move(text), {}); }

// The text with the edits made (edits of distinct places, as an editor
// makes them: from the last to the first).
std::string applied(const DeckModel& m, std::vector<TextEdit> edits) {
  std::vector<std::size_t> start{0};
  const std::string& t = m.text();
  for (std::size_t k = 0; k < t.size(); ++k)
    if (t[k] == '\n') start.push_back(k + 1);
  auto offset = [&](const Position& p) {
    return p.line < static_cast<std::int64_t>(start.size())
               ? start[static_cast<std::size_t>(p.line)] + p.byte
               : t.size();
  };
  std::sort(edits.begin(), edits.end(),
            [&](const TextEdit& a, const TextEdit& b) { return offset(a.from) > offset(b.from); });
  std::string out = t;
  for (const TextEdit& e : edits)
    out.replace(offset(e.from), offset(e.to) - offset(e.from), e.text);
  return out;
}

bool contains(const std::string& s, const std::string& part) {
  return s.find(part) != std::string::npos;
}

TEST(DeckModel, BarCardHoverShowsFieldAndComputedBar) {
  const DeckModel m = modelOf(example("bridge.deck"));
  // Line 10: "  5F04       12       93 13 412", type 9, hook style 3 on size 5
  // (10 in), D1 = 13 ft 4 1/2 in: 160.5 + 10 = 170.5, rounded up to 171 in,
  // 14 ft 3 in; 171 x 1.043 x 12 / 12 = 178.353 lb.
  const std::string h = m.hover(10, 28);
  EXPECT_TRUE(contains(h, "**D1**, columns 26-31: 13 ft 4 1/2 in")) << h;
  EXPECT_TRUE(contains(h, "punched: `13 412`")) << h;
  EXPECT_TRUE(contains(h, "bar type 9: straight length D1, a hook at the first end")) << h;
  EXPECT_TRUE(contains(h, "size 5: 1.043 lb per foot")) << h;
  EXPECT_TRUE(contains(h, "length: 14- 3 as the listing prints it (171 in)")) << h;
  EXPECT_TRUE(contains(h, "bars: 12")) << h;
  EXPECT_TRUE(contains(h, "weight: 178.353 lb")) << h;
  EXPECT_EQ(m.inlay(*m.cardAt(10)), "14'-3\"  178.35 lb");

  const std::string hook = m.hover(10, 24);
  EXPECT_TRUE(contains(hook, "**hook style, first end**, column 24: 3")) << hook;
  const std::string unread = m.hover(10, 77);
  EXPECT_TRUE(contains(unread, "**(not read)**, columns 76-80")) << unread;
}

TEST(DeckModel, RecallGoesToItsStoredBar) {
  const DeckModel m = modelOf(example("bridge.deck"));
  // Line 12 "R 6F01       14" recalls line 5 "S 6F01 24 6  18": 294 in;
  // 294 x 1.502 x 14 / 12 = 515.186 lb.
  EXPECT_EQ(m.definition(12), 5);
  EXPECT_EQ(m.definition(10), 0);
  EXPECT_EQ(m.inlay(*m.cardAt(12)), "24'-6\"  515.19 lb");
  const std::string h = m.hover(12, 13);
  EXPECT_TRUE(contains(h, "**number of bars**, columns 12-15: 14")) << h;
  EXPECT_TRUE(contains(h, "recalls the stored bar of line 5")) << h;
  EXPECT_TRUE(contains(h, "bar: a straight length given in columns 7-11")) << h;
  // The mark F01 in problem 1: its S card and its recall, nothing of
  // problem 2.
  EXPECT_EQ(m.references(12, 5), (std::vector<std::int64_t>{5, 12}));
}

TEST(DeckModel, UnitCardShowsItsUnitOnceClosed) {
  const DeckModel m = modelOf(example("bridge.deck"));
  // FOOTING F1: 1485 lb a piece, 2 units, $0.520: 2970 lb, $1544.40.
  EXPECT_EQ(m.inlay(*m.cardAt(3)), "1485 lb each  x 2 units");
  const std::string h = m.hover(3, 18);
  EXPECT_TRUE(contains(h, "**number of units**, columns 18-19: 2")) << h;
  EXPECT_TRUE(contains(h, "unit 'FOOTING F1': 2 units at $0.520 per pound")) << h;
  EXPECT_TRUE(contains(h, "one piece: 1485 lb; total 2970 lb, $1544.40")) << h;
  // The identification card's default cost, its three implied decimals.
  EXPECT_TRUE(
      contains(m.hover(1, 10), "**default cost per pound**, columns 9-12: $0.520 per pound"));
}

TEST(DeckModel, FrameCardsShowTheirTotalsAndProblem) {
  // One piece of FOOTING: 10 ft of size 5 x 4 = 41.72 lb, 42 lb a piece,
  // 2 units: 84 lb at $0.520 = $43.68. PIER: 1 unit of 12 ft x 1.043 x 2 =
  // 25.032 lb, 25 lb at $0.520 = $13.00. Grand total 109 lb, $56.68.
  const DeckModel m = modelOf(deck(
      {card({{1, "*B06P1010520BRIDGE"}}), card({{1, "UFOOTING"}, {18, " 2"}}), "  5A01 10 0   4",
       "TFOOTINGS", "C A NOTE", "K 2", card({{1, "UPIER"}, {18, " 1"}}), "  5B01 12 0   2", "Z"}));
  struct Case {
    std::int64_t line;
    int column;
    std::vector<std::string> parts;
  };
  const Case cases[] = {
      {1,
       1,
       {"**card code**, column 1: an identification card",
        "problem 'P101', the deck's problem 1: default cost $0.520 per pound",
        "grand total (line 9): 109 lb, $56.68", "listed in the bar table listing"}},
      {4, 1, {"a subtotal card", "subtotal 'FOOTINGS': 84 lb, $43.68", ": FOOTING"}},
      {4, 5, {"**subtotal label**, columns 2-17", "punched: `FOOTINGS        `"}},
      {5, 1, {"a comment card", "the quantities report ignores it"}},
      {6, 2, {"**number of blank lines**, columns 2-3", "read by the bar table listing only"}},
      {9,
       1,
       {"**card code**, column 1: an end card", "grand total: 109 lb, $56.68",
        "the problem's units: FOOTING, PIER"}},
      {3, 1, {"a bar card"}},
  };
  for (const Case& c : cases) {
    const std::string h = m.hover(c.line, c.column);
    for (const std::string& part : c.parts)
      EXPECT_TRUE(contains(h, part)) << "line " << c.line << ": " << h;
    // No empty paragraph between the sections.
    EXPECT_FALSE(contains(h, "\n\n\n")) << h;
  }
  // A problem with a refused card is left out of the listing.
  const DeckModel bad = modelOf(deck({card({{1, "*B06P1010520BRIDGE"}}),
                                      card({{1, "UFOOTING"}, {18, " 1"}}), "  5A01  8 0", "Z"}));
  EXPECT_TRUE(contains(bad.hover(1, 1), "left out of the bar table listing: a card of it"));
  EXPECT_TRUE(contains(bad.hover(1, 1), "grand total (line 4): 0 lb, $0.00")) << bad.hover(1, 1);
}

TEST(DeckModel, ProblemsUnitsAndMarks) {
  const DeckModel m = modelOf(example("bridge.deck"));
  const std::vector<Symbol> s = m.symbols();
  ASSERT_GE(s.size(), 2u);
  EXPECT_EQ(s[0].name, "problem P101");
  EXPECT_EQ(s[0].line, 1);
  EXPECT_EQ(s[0].lastLine, 21);  // its end card
  ASSERT_EQ(s[0].children.size(), 3u);
  const Symbol& f1 = s[0].children[0];
  EXPECT_EQ(f1.name, "FOOTING F1");
  EXPECT_EQ(f1.line, 3);
  EXPECT_EQ(f1.lastLine, 10);  // up to the next unit card
  std::vector<std::string> marks;
  for (const Symbol& c : f1.children) marks.push_back(c.name);
  EXPECT_EQ(marks, (std::vector<std::string>{"F01", "F02", "F03", "F04"}));
  EXPECT_EQ(s[0].children[1].lastLine, 13);  // FOOTING F2 ends before its subtotal card
  const std::vector<Fold> folds = m.folds();
  ASSERT_FALSE(folds.empty());
  EXPECT_EQ(folds[0].line, 1);
  EXPECT_EQ(folds[0].lastLine, 21);
}

TEST(DeckModel, RefusedCardShowsItsErrorAndNote) {
  const DeckModel m =
      modelOf(deck({card({{1, "*B06P1010520BRIDGE"}}), card({{1, "UFOOTING"}, {18, " 1"}}),
                    card({{1, "  5A01"}, {12, "   4"}, {22, "10"}, {24, "7"}}), "Z"}));
  // Type 10 hooks both ends; style 7 is no hook style: ERROR 9.
  const std::string h = m.hover(3, 24);
  EXPECT_TRUE(contains(h, "**hook style, first end**, column 24: 7")) << h;
  EXPECT_TRUE(contains(h, "`ERROR 9, ILLEGAL HOOK STYLE, PROBLEM P101 FOOTING")) << h;
  EXPECT_TRUE(contains(h, "use 6 for an end without extension")) << h;
  EXPECT_EQ(m.inlay(*m.cardAt(3)), "");
  ASSERT_EQ(m.diagnostics.size(), 1u);
  EXPECT_EQ(m.diagnostics[0].error, 9);
  EXPECT_TRUE(m.problems[0].marked);
}

TEST(DeckModel, TokensCoverEveryColumnOnce) {
  const DeckModel m = modelOf(example("bridge.deck"));
  for (std::int64_t line : {1, 3, 10, 12, 14, 19, 20, 21}) {
    const Card* c = m.cardAt(line);
    ASSERT_NE(c, nullptr);
    int next = 1;
    for (const Token& t : m.layout(*c).tokens) {
      EXPECT_EQ(t.first, next) << "line " << line;
      next = t.last + 1;
    }
    EXPECT_EQ(next, 81) << "line " << line;
  }
  // D1 of a bar card: feet, inches, fraction.
  const auto& tokens = m.layout(*m.cardAt(10)).tokens;
  auto at = [&](int col) {
    for (const Token& t : tokens)
      if (col >= t.first && col <= t.last) return t.kind;
    return TokenKind::Text;
  };
  EXPECT_EQ(at(1), TokenKind::CardCode);
  EXPECT_EQ(at(2), TokenKind::Size);
  EXPECT_EQ(at(5), TokenKind::Mark);
  EXPECT_EQ(at(13), TokenKind::Count);
  EXPECT_EQ(at(18), TokenKind::Unread);
  EXPECT_EQ(at(22), TokenKind::BarType);
  EXPECT_EQ(at(25), TokenKind::Hook);
  EXPECT_EQ(at(26), TokenKind::Feet);
  EXPECT_EQ(at(29), TokenKind::Inches);
  EXPECT_EQ(at(31), TokenKind::Fraction);
  EXPECT_EQ(at(74), TokenKind::Angle);
}

TEST(DeckModel, CompletionOfCodesTypesAndHooks) {
  const DeckModel m =
      modelOf(deck({card({{1, "*B06P1010520BRIDGE"}}), card({{1, "UFOOTING"}, {18, " 1"}}),
                    card({{1, "  8A01"}, {12, "   4"}, {22, "10"}, {24, "11"}, {26, " 5"}}), "Z"}));
  EXPECT_EQ(m.completion(3, 1).size(), 12u);
  const auto types = m.completion(3, 22);
  ASSERT_EQ(types.size(), 59u);
  EXPECT_EQ(types[8].label, " 9");
  EXPECT_EQ(types[8].detail, "straight length D1, a hook at the first end");
  // Size 8 has no styles 4 and 5.
  std::vector<std::string> hooks;
  for (const auto& c : m.completion(3, 24)) hooks.push_back(c.label);
  EXPECT_EQ(hooks, (std::vector<std::string>{"1", "2", "3", "6"}));
  EXPECT_TRUE(m.completion(3, 13).empty());
}

struct Mend {
  const char* what;
  std::string deck;
  std::string rule;   // the warning's rule, or "ERROR n", or "premature"
  std::string after;  // the mended deck
};

std::string keyOf(const check::Diagnostic& d) {
  if (d.severity == check::Severity::Warning) return std::string(check::ruleName(d.rule));
  return d.error != 0 ? "ERROR " + std::to_string(d.error) : "premature";
}

const std::string kIdent = card({{1, "*B06P1010520BRIDGE"}});
const std::string kUnit = card({{1, "UFOOTING"}, {18, " 1"}});

TEST(DeckModel, EachMendTakesItsDiagnosticAway) {
  const std::vector<Mend> mends = {
      {"a count left-justified", deck({kIdent, "UFOOTING         2 ", "Z"}), "number-justify",
       deck({kIdent, "UFOOTING          2", "Z"})},
      {"blanks inside a number", deck({kIdent, kUnit, "  5A01 10 0 1 2", "Z"}), "number-blanks",
       deck({kIdent, kUnit, "  5A01 10 0  12", "Z"})},
      {"given inches of 12 or more", deck({kIdent, kUnit, "  5A01 1014   4", "Z"}), "inches",
       deck({kIdent, kUnit, "  5A01 11 2   4", "Z"})},
      {"a tab", deck({kIdent, kUnit, "C\tNOTE", "Z"}), "tab",
       deck({kIdent, kUnit, "C       NOTE", "Z"})},
      {"a recall's count punched early",
       deck({kIdent, kUnit, "S 6F01 24 6  18", "R 6F01  14", "Z"}), "unread-columns",
       deck({kIdent, kUnit, "S 6F01 24 6  18", "R 6F01       14", "Z"})},
      {"a dimension's inches over 11",
       deck({kIdent, kUnit, "  5A02       10       3   112   4", "Z"}), "ERROR 17",
       deck({kIdent, kUnit, "  5A02       10       3   2 0   4", "Z"})},
      {"the end card missing", deck({kIdent, kUnit, "  5A01 10 0   4"}), "premature",
       deck({kIdent, kUnit, "  5A01 10 0   4", "Z"})},
      {"the end card missing after a last line without its line end",
       kIdent + "\n" + kUnit + "\n  5A01 10 0   4", "premature",
       deck({kIdent, kUnit, "  5A01 10 0   4", "Z"})},
  };
  for (const Mend& c : mends) {
    const DeckModel m = modelOf(c.deck);
    std::size_t found = m.diagnostics.size();
    for (std::size_t i = 0; i < m.diagnostics.size(); ++i)
      if (keyOf(m.diagnostics[i]) == c.rule) found = i;
    ASSERT_LT(found, m.diagnostics.size()) << c.what;
    const std::vector<CodeAction> actions = m.codeActions(found);
    ASSERT_EQ(actions.size(), 1u) << c.what;
    const std::string after = applied(m, actions[0].edits);
    EXPECT_EQ(after, c.after) << c.what;
    const DeckModel mended = modelOf(after);
    for (const check::Diagnostic& d : mended.diagnostics)
      EXPECT_NE(keyOf(d), c.rule) << c.what << ": " << d.message;
  }
}

TEST(DeckModel, NoMendWhereNoneIsMechanical) {
  // A subtotal label running past column 17 has nowhere to go; feet that
  // cannot take the carried inches are left alone.
  const DeckModel m = modelOf(
      deck({kIdent, kUnit, "  5A01 1014   4", "  5A0299914   4", "TFOOTINGS AND CAPS", "Z"}));
  std::size_t withMends = 0;
  for (std::size_t i = 0; i < m.diagnostics.size(); ++i)
    if (!m.codeActions(i).empty()) ++withMends;
  EXPECT_EQ(m.codeActions(std::int64_t{3}, 3).size(), 1u);
  EXPECT_EQ(m.codeActions(std::int64_t{4}, 4).size(), 0u);
  EXPECT_EQ(m.codeActions(std::int64_t{5}, 5).size(), 0u);
  EXPECT_EQ(withMends, 1u);
}

TEST(DeckModel, FormattingJustifiesWhatNoReportPrintsAsPunched) {
  const std::string before =
      deck({"*B06P101520 BRIDGE", "UFOOTING          1610 REMARK", "  5A01 10 6   4",
            "  5A02 5  4 4  ", "W          2   1.5", "V 5C04        6 1075", "K2", "Z"});
  const DeckModel m = modelOf(before);
  // The default and unit costs, the given feet and inches, the lumps and
  // their weight, the vary bar's feet, the skip count: right-justified. The
  // bar counts ("4  ") stay as punched: the listing prints them so.
  EXPECT_EQ(
      applied(m, m.formatting()),
      deck({"*B06P101 520BRIDGE", "UFOOTING          1 610REMARK", "  5A01 10 6   4",
            "  5A02  5 4 4  ", "W             2   1.5", "V 5C04        6  1075", "K 2", "Z"}));
}

}  // namespace
}  // namespace takeoff::model
