// The deck check against the run itself: the errors it lists are the error
// lines of the quantities report, in order, for every deck at hand and for
// thousands of slipped ones; each error kind stands at its line and the
// columns of the field at fault, with the guide's note.
#include "check/deck_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "check/notes.h"
#include "driver/check_run.h"
#include "driver/run.h"
#include "records/clock/clock.h"
#include "support/deck_text.h"
#include "support/process.h"
#include "support/report_errors.h"

namespace takeoff {
namespace {

using check::Diagnostic;
using check::Severity;
using testing::card;
using testing::deck;
using testing::punched;

const std::filesystem::path kSource = TAKEOFF_SOURCE_DIR;

struct Checked {
  driver::DeckChecked outcome;
  std::vector<Diagnostic> diagnostics;
  std::string text;
};

Checked checkBytes(const std::string& bytes, const check::RuleSet& rules = {}) {
  check::DiagnosticWriter w(check::Format::Text, false);
  Checked c;
  w.keep(&c.diagnostics);
  c.outcome = driver::checkDeck("deck", bytes, rules, w);
  c.text = w.buffer();
  return c;
}

bool isConversion(const Diagnostic& d) { return d.message.rfind("input conversion error", 0) == 0; }

// The errors the check lists, as the report would print them.
std::vector<std::string> checkErrors(const Checked& c) {
  std::vector<std::string> e;
  for (const Diagnostic& d : c.diagnostics)
    if (d.severity == Severity::Error && !isConversion(d)) e.push_back(d.message);
  return e;
}

std::vector<std::string> reportErrors(const driver::MemoryRun& run) {
  return testing::reportErrors(run.qty, run.console);
}

driver::MemoryRun runOf(const std::string& bytes) {
  records::FixedClock clock(records::formatDate(5, 3, 2026), records::formatTime(14, 7, 31));
  return driver::runDeckInMemory(bytes, clock);
}

// The check and the run agree on a deck: the same errors in the same order,
// and a run that fails is a check that fails the same way.
void expectSameErrors(const std::string& bytes, const std::string& what) {
  SCOPED_TRACE(what);
  const driver::MemoryRun run = runOf(bytes);
  const Checked c = checkBytes(bytes);
  EXPECT_EQ(checkErrors(c), reportErrors(run));
  if (run.outcome.status == 64 || run.outcome.status == 24) {
    EXPECT_EQ(c.outcome.status, run.outcome.status);
  } else {
    EXPECT_EQ(run.outcome.status, 0) << run.outcome.message;
    EXPECT_EQ(c.outcome.status, 0) << c.outcome.message;
  }
  bool conversion = false;
  for (const Diagnostic& d : c.diagnostics) conversion = conversion || isConversion(d);
  EXPECT_EQ(conversion, run.outcome.status == 64);
}

std::vector<std::filesystem::path> fixtureDecks() {
  std::vector<std::filesystem::path> decks;
  for (const auto& dir :
       {kSource / "examples", kSource / "tests" / "decks", kSource / "fuzz" / "seeds"})
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
      if (e.path().extension() == ".deck") decks.push_back(e.path());
  return decks;
}

TEST(DeckCheck, ErrorsAreTheReportsErrorLinesOnEveryFixtureDeck) {
  const auto decks = fixtureDecks();
  ASSERT_GE(decks.size(), 10u);
  std::size_t withErrors = 0;
  for (const auto& p : decks) {
    const std::string bytes = testing::readFile(p);
    expectSameErrors(bytes, p.filename().string());
    if (!reportErrors(runOf(bytes)).empty()) ++withErrors;
  }
  EXPECT_GE(withErrors, 5u);
}

// A deck of n bar cards after a unit: ERROR 19 at the 2001st.
std::string manyBars(int n, char code) {
  std::vector<std::string> cards{card({{1, "*B06P0010500MANY"}}),
                                 card({{1, "U"}, {2, "WALL"}, {19, "1"}})};
  for (int i = 0; i < n; ++i) {
    const std::string mark = std::to_string(100 + i % 900);
    cards.push_back(card({{1, std::string(1, code)}, {3, "5"}, {4, mark}, {8, "10"}, {15, "1"}}));
  }
  cards.push_back(card({{1, "Z"}}));
  std::string d;
  for (const auto& c : cards) d += c + "\n";
  return d;
}

TEST(DeckCheck, CapacityErrorsEndTheCheck) {
  for (const auto& [bytes, error, line] :
       {std::tuple{manyBars(2001, ' '), 19, 2003}, std::tuple{manyBars(999, 'S'), 20, 1001}}) {
    expectSameErrors(bytes, "ERROR " + std::to_string(error));
    const Checked c = checkBytes(bytes);
    ASSERT_FALSE(c.diagnostics.empty());
    const Diagnostic& last = c.diagnostics.back();
    EXPECT_EQ(last.error, error);
    EXPECT_EQ(last.line, line);
    EXPECT_EQ(c.outcome.errors, 1);
    EXPECT_EQ(c.outcome.status, 0);
  }
}

// Slips of every kind in real decks: a byte changed, dropped or doubled, a
// line dropped, doubled or moved. Whatever comes of it, check and run agree.
TEST(DeckCheck, ErrorsAreTheReportsErrorLinesOnSlippedDecks) {
  std::vector<std::vector<std::string>> bases;
  for (const auto& p : fixtureDecks()) {
    std::istringstream in(testing::readFile(p));
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    if (!lines.empty()) bases.push_back(lines);
  }
  std::mt19937 rng(20260305);
  const std::string bytes = " 0123456789ABEKRSTUVWZ*.-\t";
  auto pick = [&](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
  };
  for (int round = 0; round < 3000; ++round) {
    std::vector<std::string> lines = bases[pick(bases.size())];
    const int edits = 1 + static_cast<int>(pick(3));
    for (int e = 0; e < edits && !lines.empty(); ++e) {
      std::string& l = lines[pick(lines.size())];
      switch (pick(6)) {
        case 0:
          if (!l.empty()) l[pick(l.size())] = bytes[pick(bytes.size())];
          break;
        case 1:
          if (!l.empty()) l.erase(pick(l.size()), 1);
          break;
        case 2:
          l.insert(pick(l.size() + 1), 1, bytes[pick(bytes.size())]);
          break;
        case 3:
          lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(pick(lines.size())));
          break;
        case 4: {
          const std::size_t k = pick(lines.size());
          lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(k), lines[k]);
          break;
        }
        default:
          std::swap(lines[pick(lines.size())], lines[pick(lines.size())]);
      }
    }
    std::string d;
    for (const auto& l : lines) d += l + "\n";
    expectSameErrors(d, "round " + std::to_string(round) + ":\n" + d);
    if (::testing::Test::HasFailure()) break;
  }
}

// ---- where each error stands

struct At {
  const char* what;
  std::vector<std::string> cards;
  std::int64_t line;
  int error;  // 0: the premature end
  int first;
  int last;
};

const std::string kIdent = card({{1, "*B06P1010500COLUMNS"}});
const std::string kUnit = card({{1, "U"}, {2, "FOOTING F1"}, {19, "2"}});
const std::string kEnd = "Z";

std::string bar(std::initializer_list<std::pair<int, std::string_view>> fields) {
  std::string c = card({{3, "5"}, {4, "F03"}, {14, "12"}});
  std::string b = card(fields);
  c.resize(80, ' ');
  b.resize(80, ' ');
  for (std::size_t i = 0; i < 80; ++i)
    if (b[i] != ' ') c[i] = b[i] == '_' ? ' ' : b[i];
  return c.substr(0, c.find_last_not_of(' ') + 1);
}

std::vector<At> positions() {
  return {
      {"a first card that is no identification card", {"CTITLE", kIdent, kUnit, kEnd}, 1, 1, 1, 1},
      {"a mistyped deck identifier", {card({{1, "*B60P1010500X"}})}, 1, 1, 2, 4},
      {"no unit card", {kIdent, bar({{8, "10"}}), kEnd}, 2, 2, 1, 1},
      {"no units", {kIdent, card({{1, "U"}, {2, "FOOTING F1"}}), kEnd}, 2, 3, 18, 19},
      {"an illegal code", {kIdent, kUnit, "cLOWER CASE", kEnd}, 3, 4, 1, 1},
      {"an identification card inside a problem", {kIdent, kUnit, kIdent, kEnd}, 3, 4, 1, 1},
      {"a bar size", {kIdent, kUnit, bar({{2, "12"}, {8, "10"}}), kEnd}, 3, 5, 2, 3},
      {"a vary bar's size",
       {kIdent, kUnit, card({{1, "V"}, {2, " 2"}, {15, "1"}, {20, "10"}}), kEnd},
       3,
       5,
       2,
       3},
      {"a fraction of D3",
       {kIdent, kUnit, bar({{23, "2"}, {27, "1"}, {42, "_8"}}), kEnd},
       3,
       6,
       42,
       43},
      {"no bar type", {kIdent, kUnit, bar({{27, "5"}}), kEnd}, 3, 7, 22, 23},
      {"a vary bar's length",
       {kIdent, kUnit, card({{1, "V"}, {3, "5"}, {15, "1"}}), kEnd},
       3,
       7,
       16,
       21},
      {"a bar type of 60", {kIdent, kUnit, bar({{22, "60"}, {27, "5"}}), kEnd}, 3, 8, 22, 23},
      {"the second hook",
       {kIdent, kUnit, bar({{22, "10"}, {24, "1"}, {27, "5"}}), kEnd},
       3,
       9,
       25,
       25},
      {"a check total",
       {kIdent, kUnit,
        bar({{22, "43"},
             {27, "9"},
             {33, "5"},
             {39, "7"},
             {44, "10"},
             {51, "12"},
             {56, " 3 8"},
             {72, "2"}}),
        kEnd},
       3,
       10,
       56,
       61},
      {"a chord longer than the diameter",
       {kIdent, kUnit, bar({{22, "13"}, {27, "5"}, {33, "1"}}), kEnd},
       3,
       10,
       22,
       23},
      {"an angle of 90",
       {kIdent, kUnit, bar({{22, "42"}, {27, "1"}, {72, "3"}, {74, "90"}}), kEnd},
       3,
       11,
       73,
       75},
      {"N below 2", {kIdent, kUnit, bar({{22, "43"}, {27, "1"}, {72, "1"}}), kEnd}, 3, 12, 70, 72},
      {"a parabola's rise",
       {kIdent, kUnit, bar({{22, "55"}, {27, "2"}, {33, "3"}}), kEnd},
       3,
       13,
       38,
       43},
      {"a bar count",
       {kIdent, kUnit, card({{3, "5"}, {4, "F03"}, {8, "10"}}), kEnd},
       3,
       14,
       12,
       15},
      {"a lump count", {kIdent, kUnit, card({{1, "W"}, {17, "36.40"}}), kEnd}, 3, 14, 12, 15},
      {"a lump weight", {kIdent, kUnit, card({{1, "W"}, {15, "2"}}), kEnd}, 3, 15, 16, 21},
      {"a recall",
       {kIdent, kUnit, card({{1, "R"}, {3, "6"}, {4, "F01"}, {15, "4"}}), kEnd},
       3,
       16,
       2,
       6},
      {"the inches of D7",
       {kIdent, kUnit, bar({{22, "48"}, {27, "1"}, {64, "12"}}), kEnd},
       3,
       17,
       64,
       65},
      {"a tab in a number", {kIdent, kUnit, "  5F03 10\t0  12", kEnd}, 3, 18, 10, 10},
      {"a deck cut short", {kIdent, kUnit, bar({{8, "10"}})}, 3, 0, 1, 1},
  };
}

TEST(DeckCheck, EachErrorAtItsLineAndColumns) {
  for (const At& a : positions()) {
    SCOPED_TRACE(a.what);
    std::string d;
    for (const auto& c : a.cards) d += c + "\n";
    const Checked c = checkBytes(d);
    std::vector<const Diagnostic*> errors;
    for (const Diagnostic& x : c.diagnostics)
      if (x.severity == Severity::Error) errors.push_back(&x);
    ASSERT_EQ(errors.size(), 1u) << c.text;
    const Diagnostic& e = *errors[0];
    EXPECT_EQ(e.error, a.error);
    EXPECT_EQ(e.line, a.line);
    EXPECT_EQ(e.column, a.first);
    EXPECT_EQ(e.endColumn, a.last);
    EXPECT_EQ(e.note, a.error == 0 ? check::prematureEndNote() : check::errorNote(a.error));
    EXPECT_FALSE(e.note.empty());
    expectSameErrors(d, a.what);
  }
}

// What a user reads: the error, the card, the caret under the field, the
// note; then the card's warnings in column order.
TEST(DeckCheck, TheTextAUserReads) {
  const Checked c = checkBytes(testing::readFile(kSource / "tests/decks/check/slips.deck"));
  const std::string note6 = std::string(check::errorNote(6));
  const std::string noteJustify = std::string(check::ruleNote(check::Rule::NumberJustify));
  const std::string expected =
      "deck:3:12: warning: the number of bars ' 10 ' in columns 12-15 is not right-justified: "
      "blanks are ignored, so it reads 10, and the bar table listing prints it as ' 100' "
      "[-Wnumber-justify]\n"
      "    3 |   5A01 12 6 10\n"
      "      |            ^~~~\n"
      "deck:3:12: note: " +
      noteJustify +
      "\n"
      "deck:4:30: error: ERROR 6, ILLEGAL FRACTION, PROBLEM F001 FOOTING A        BAR  4A02\n"
      "    4 |   4A02        6       3   5 6 12 0\n"
      "      |                              ^~\n"
      "deck:4:30: note: " +
      note6 + "\n";
  EXPECT_EQ(c.text.substr(0, expected.size()), expected);
  EXPECT_EQ(c.outcome.errors, 2);  // ERROR 6 and the tab's ERROR 18
}

// The notes are the guide's how-to-mend texts: the last cell of each row of
// its table of errors, code in backticks quoted, emphasis dropped.
TEST(DeckCheck, NotesAreTheGuidesWords) {
  std::istringstream in(testing::readFile(kSource / "docs" / "deck-format.md"));
  std::string heading;
  int rows = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("## ", 0) == 0) heading = line.substr(3);
    if (line.rfind("| ", 0) != 0) continue;
    const std::size_t cell = line.rfind(" | ", line.size() - 3);
    std::string mend = line.substr(cell + 3, line.size() - cell - 5);
    std::string plain;
    bool code = false;
    for (char ch : mend) {
      if (ch == '`') {
        plain += '\'';
        code = !code;
      } else if (ch != '*' || code) {
        plain += ch;
      }
    }
    const std::string first = line.substr(2, line.find(" |") - 2);
    if (heading == "Errors" && !first.empty() &&
        std::isdigit(static_cast<unsigned char>(first[0]))) {
      EXPECT_EQ(check::errorNote(std::stoi(first)), plain) << line;
      ++rows;
    } else if (heading == "Errors" && line.find("PREMATURE END OF FILE") != std::string::npos) {
      EXPECT_EQ(check::prematureEndNote(), plain);
      ++rows;
    } else if (heading == "Checking a deck" && first.size() > 2 && first[0] == '`') {
      const auto rule = check::ruleNamed(first.substr(1, first.size() - 2));
      ASSERT_TRUE(rule.has_value()) << line;
      EXPECT_EQ(check::ruleNote(*rule), plain) << line;
      ++rows;
    }
  }
  EXPECT_EQ(rows, 20 + 1 + static_cast<int>(check::kRules.size()));
}

// The line shown under a warning of text past column 80 is the line as the
// file holds it, also when the pass has read on into the deck's next block
// of bytes before the warning is shown.
TEST(DeckCheck, ALongLineAtTheEndOfABlockOfBytes) {
  const std::string longLine = "C" + std::string(79, '-') + "TEXT PAST COLUMN 80";
  std::string d = card({{1, "*B06P0010500X"}}) + "\n" + card({{1, "UWALL"}, {19, "1"}}) + "\n";
  const std::string comment = "C" + std::string(79, '.') + "\n";
  // The long line ends 20 bytes before the first 64 KiB of the deck, and
  // the line after it straddles them.
  const std::size_t end = 65536 - 20;
  while (d.size() + comment.size() + longLine.size() + 1 <= end) d += comment;
  std::string filler = "C";
  filler.append(end - d.size() - longLine.size() - 3, '.');
  d += filler + "\n";
  const std::size_t at = d.size();
  d += longLine + "\n";
  // More than a block of bytes after it, so that the bytes read on take the
  // place of those read before.
  for (int k = 0; k < 1000; ++k) d += comment;
  d += "Z\n";
  ASSERT_EQ(at + longLine.size() + 1, end);
  const Checked c = checkBytes(d);
  ASSERT_EQ(c.diagnostics.size(), 1u) << c.text;
  EXPECT_EQ(c.diagnostics[0].rule, check::Rule::LongLine);
  EXPECT_EQ(c.diagnostics[0].column, 81);
  EXPECT_EQ(c.diagnostics[0].endColumn, 99);
  EXPECT_NE(c.text.find(" | " + longLine + "\n"), std::string::npos) << c.text;
}

// A line longer than its echo is cut where the echo ends (240 columns),
// "..." after the echo and after the marks under it: a line of a million
// columns is shown in a few hundred. One that fits is shown whole, as
// before.
TEST(DeckCheck, ALineLongerThanItsEchoIsCutWithAMark) {
  for (const std::size_t length : {240u, 241u, 1000000u}) {
    SCOPED_TRACE(length);
    const std::string longLine = "C" + std::string(79, '-') + std::string(length - 80, 'X');
    const std::string d = card({{1, "*B06P0010500X"}}) + "\n" + card({{1, "UWALL"}, {19, "1"}}) +
                          "\n" + longLine + "\nZ\n";
    const Checked c = checkBytes(d);
    ASSERT_EQ(c.diagnostics.size(), 1u) << c.text.substr(0, 1000);
    EXPECT_EQ(c.diagnostics[0].endColumn, static_cast<int>(length));
    const bool cut = length > 240;
    const std::string echo = "    3 | " + longLine.substr(0, 240) + (cut ? "..." : "") + "\n";
    const std::string marks =
        "      | " + std::string(80, ' ') + "^" + std::string(159, '~') + (cut ? "..." : "") + "\n";
    EXPECT_NE(c.text.find(echo + marks), std::string::npos) << c.text.substr(0, 2000);
    EXPECT_LT(c.text.size(), 2000u);
  }
}

// ---- the listing's side of the deck

TEST(DeckCheck, WhatTheListingLeavesOutOrStopsAt) {
  {
    const Checked c =
        checkBytes(testing::readFile(kSource / "tests/decks/check/first_line_comment.deck"));
    ASSERT_EQ(c.diagnostics.size(), 2u) << c.text;
    EXPECT_EQ(c.diagnostics[1].rule, check::Rule::NotListed);
    EXPECT_EQ(c.diagnostics[1].line, 2);
    EXPECT_EQ(c.diagnostics[1].message,
              "problem P001 will not be listed: the bar table listing lists nothing when the "
              "deck's first line is not an identification card that opens a problem");
  }
  {
    const Checked c =
        checkBytes(testing::readFile(kSource / "tests/decks/check/between_problems.deck"));
    ASSERT_EQ(c.diagnostics.size(), 2u) << c.text;
    EXPECT_EQ(c.diagnostics[0].rule, check::Rule::AfterEnd);
    EXPECT_EQ(c.diagnostics[0].line, 5);
    EXPECT_EQ(c.diagnostics[0].message,
              "this card stands between the end card of problem P001 (line 4) and the next "
              "identification card: it is taken as a card of that problem, after its grand total");
    EXPECT_EQ(c.diagnostics[1].error, 4);
  }
  {
    // A skip card the listing reads ends the run with its count; in a
    // problem the listing skips it is never read.
    const std::string d = testing::readFile(kSource / "tests/decks/check/skip_count.deck");
    const Checked c = checkBytes(d);
    EXPECT_EQ(c.outcome.status, 64);
    EXPECT_EQ(c.outcome.message, "input conversion error, unit 4, file deck");
    ASSERT_EQ(c.diagnostics.size(), 1u) << c.text;
    EXPECT_EQ(c.diagnostics[0].line, 4);
    EXPECT_EQ(c.diagnostics[0].column, 2);
    EXPECT_EQ(c.diagnostics[0].endColumn, 3);
    EXPECT_EQ(runOf(d).outcome.status, 64);
    const std::string marked = deck({card({{1, "*B06P0010500X"}}), card({{1, "UWALL"}, {19, "1"}}),
                                     "KAB", card({{1, "W"}, {15, "1"}}), "Z"});
    EXPECT_EQ(runOf(marked).outcome.status, 0);
    const Checked m = checkBytes(marked);
    EXPECT_EQ(m.outcome.status, 0);
    EXPECT_EQ(checkErrors(m), reportErrors(runOf(marked)));
  }
  {
    const std::string d = testing::readFile(kSource / "tests/decks/check/bad_number.deck");
    const Checked c = checkBytes(d);
    EXPECT_EQ(c.outcome.status, 64);
    ASSERT_EQ(c.diagnostics.size(), 1u) << c.text;
    EXPECT_EQ(c.diagnostics[0].message,
              "input conversion error: the number of bars '  4X' in columns 12-15 of a recall "
              "card is not a number; the run ends here");
    EXPECT_EQ(c.diagnostics[0].line, 4);
  }
}

// Bars the reports accept but no fabricator can make: each case is one
// bar card in a problem of its own, and the warnings it earns.
TEST(DeckCheck, BarsThatCannotBeMade) {
  using check::Rule;
  struct Expected {
    Rule rule;
    int first, last;
  };
  struct Case {
    const char* what;
    std::string bar;
    std::vector<Expected> expected;
    float stockFeet = 60;
  };
  // Type 42 with N = 2: D6 = D4 + D5 + D3 + 2 x D1, 13 ft for D1 5 ft and
  // D3, D4, D5 1 ft each; at 120 degrees the slope's cosine is -0.5, so
  // L = 120 / -0.5 + 36 = -204 inches.
  const std::string type42 = card({{3, "5"},
                                   {4, "A01"},
                                   {15, "2"},
                                   {22, "42"},
                                   {26, " 5"},
                                   {38, " 1"},
                                   {44, " 1"},
                                   {50, " 1"},
                                   {56, "13"},
                                   {72, "2"}});
  // Types 11 and 18 of 5, 1 and 5 ft (type 18's fourth and fifth legs 1 and
  // 5 ft), their angles and N as each case punches them.
  const std::string type11 =
      card({{3, "5"}, {4, "A06"}, {15, "2"}, {22, "11"}, {26, " 5"}, {32, " 1"}, {38, " 5"}});
  const std::string type18 = punched(type11, {{4, "A07"}, {22, "18"}, {44, " 1"}, {50, " 5"}});
  const std::vector<Case> cases = {
      {"type 42 past 90 degrees",
       punched(type42, {{73, "120"}}),
       {{Rule::NoLength, 22, 23}, {Rule::Shape, 73, 75}}},
      {"type 42 at 45 degrees", punched(type42, {{73, " 45"}}), {}},
      {"a type with no dimensions",
       card({{3, "5"}, {4, "A03"}, {15, "2"}, {23, "3"}}),
       {{Rule::NoLength, 22, 23}}},
      {"60 ft is stock", card({{3, "5"}, {4, "A04"}, {8, "60"}, {15, "2"}}), {}},
      {"60 ft 1 in is not",
       card({{3, "5"}, {4, "A04"}, {8, "60"}, {11, "1"}, {15, "2"}}),
       {{Rule::StockLength, 7, 11}}},
      {"longer stock", card({{3, "5"}, {4, "A04"}, {8, "70"}, {15, "2"}}), {}, 72.5F},
      {"type 3 of 61 ft",
       card({{3, "5"}, {4, "A05"}, {15, "2"}, {23, "3"}, {26, "60"}, {32, " 1"}}),
       {{Rule::StockLength, 22, 23}}},
      // A spiral 20 ft high at a pitch of 6 in, 2 ft across: 40 turns of
      // about 6.3 ft each.
      {"a spiral by its developed length",
       card({{3, "4"},
             {4, "S01"},
             {15, "1"},
             {22, "45"},
             {26, "20"},
             {35, "6"},
             {38, " 2"},
             {72, "1"}}),
       {{Rule::StockLength, 22, 23}}},
      {"type 11 straight", punched(type11, {{73, "180"}}), {{Rule::Shape, 73, 75}}},
      {"type 11 folded back", punched(type11, {{73, "200"}}), {{Rule::Shape, 73, 75}}},
      {"type 11 bent", punched(type11, {{74, "90"}}), {}},
      {"type 18's second bend straight",
       punched(type18, {{70, "180"}, {74, "90"}}),
       {{Rule::Shape, 70, 72}}},
      {"type 18's second bend folded back, N blank",
       punched(type18, {{74, "90"}}),
       {{Rule::Shape, 70, 72}}},
      {"type 18 bent twice", punched(type18, {{71, "45"}, {74, "90"}}), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string d =
        deck({card({{1, "*B06P0010500X"}}), card({{1, "UWALL"}, {19, "1"}}), c.bar, "Z"});
    check::RuleSet rules;
    rules.stockLengthFeet = c.stockFeet;
    const Checked checked = checkBytes(d, rules);
    EXPECT_EQ(checked.outcome.errors, 0) << checked.text;
    std::vector<std::tuple<Rule, int, int>> got, want;
    for (const Diagnostic& g : checked.diagnostics) {
      EXPECT_EQ(g.line, 3);
      got.emplace_back(g.rule, g.column, g.endColumn);
    }
    for (const Expected& e : c.expected) want.emplace_back(e.rule, e.first, e.last);
    EXPECT_EQ(got, want) << checked.text;
    // The reports are as they always were: the run takes the bar.
    EXPECT_TRUE(reportErrors(runOf(d)).empty());
  }
}

TEST(DeckCheck, TheWordsOfTheBarWarnings) {
  const std::string d = deck({card({{1, "*B06P0010500X"}}), card({{1, "UWALL"}, {19, "1"}}),
                              card({{3, "5"}, {4, "A04"}, {8, "65"}, {11, "4"}, {15, "2"}}),
                              card({{3, "5"}, {4, "A03"}, {15, "2"}, {23, "3"}}), "Z"});
  const Checked c = checkBytes(d);
  ASSERT_EQ(c.diagnostics.size(), 2u) << c.text;
  EXPECT_EQ(c.diagnostics[0].message,
            "the bar is 65'-4\" long, longer than the 60 ft stock it is cut from: it cannot be "
            "made in one piece");
  EXPECT_EQ(c.diagnostics[1].message,
            "bar type 3 makes the bar 0 inches long: no bar can be made of it, yet the reports "
            "take its weight (0 lb)");
}

// A problem whose last card is refused at the end of the deck ends without a
// word in the report; the check says so. An end card, or a premature end the
// report shows, is no such case.
TEST(DeckCheck, ADeckEndingOnARefusedCard) {
  const std::string opening = card({{1, "*B06P0070500X"}}) + "\n" + card({{1, "UWALL"}, {19, "1"}});
  const std::string refused = card({{2, "13"}, {4, "A01"}, {8, "12"}, {15, "2"}});
  {
    const Checked c = checkBytes(deck({opening, refused}));
    ASSERT_EQ(c.diagnostics.size(), 2u) << c.text;
    EXPECT_EQ(c.diagnostics[0].error, 5);
    EXPECT_EQ(c.diagnostics[1].rule, check::Rule::NoEndCard);
    EXPECT_EQ(c.diagnostics[1].line, 3);
    EXPECT_EQ(c.diagnostics[1].message,
              "the deck ends on this card's error, inside problem P007, without its end card: "
              "the quantities report shows neither a grand total for problem P007 nor "
              "PREMATURE END OF FILE");
    const driver::MemoryRun run = runOf(deck({opening, refused}));
    EXPECT_EQ(run.qty.find("PREMATURE"), std::string::npos);
  }
  for (const std::string& d :
       {deck({opening, refused, "Z"}), deck({opening}), deck({opening, refused, "Z", refused})}) {
    const Checked c = checkBytes(d);
    for (const Diagnostic& g : c.diagnostics) EXPECT_NE(g.rule, check::Rule::NoEndCard) << c.text;
  }
  check::RuleSet off;
  off.turnOff(check::Rule::NoEndCard);
  EXPECT_EQ(checkBytes(deck({opening, refused}), off).diagnostics.size(), 1u);
}

}  // namespace
}  // namespace takeoff
