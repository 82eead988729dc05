// Reports as a line printer puts them on forms: the control bytes, the
// form's length, the page for each problem; and the listing's own pages.

#include "pdf/layout/printed_pages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/run.h"
#include "pdf/layout/feet_inches.h"
#include "records/clock/clock.h"
#include "support/deck_text.h"

namespace takeoff {
namespace {

using pdf::PageBreak;
using pdf::PrintedPage;
using pdf::printForms;

// A page as "line:text" entries, overprints joined by '|'.
std::vector<std::string> dump(const PrintedPage& page) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < page.lines.size(); ++i) {
    const auto& strikes = page.lines[i].strikes;
    if (strikes.empty()) continue;
    std::string s = std::to_string(i + 1) + ":";
    for (std::size_t k = 0; k < strikes.size(); ++k) {
      if (k > 0) s += "|";
      s += std::string(strikes[k]);
    }
    out.push_back(s);
  }
  return out;
}

std::vector<std::vector<std::string>> dumpAll(const std::vector<PrintedPage>& pages) {
  std::vector<std::vector<std::string>> out;
  for (const PrintedPage& p : pages) out.push_back(dump(p));
  return out;
}

struct FormCase {
  const char* what;
  std::string bytes;
  std::vector<std::vector<std::string>> pages;
};

TEST(PrintedForms, ControlBytesAsAPrinterTakesThem) {
  const std::vector<FormCase> cases = {
      {"a blank line first, then single spacing", "\nAB\r\nCD\r\n", {{"2:AB", "3:CD"}}},
      {"CR without LF prints over the line", "\nAB\rCD\r\n", {{"2:AB|CD"}}},
      {"an empty record is a line with nothing on it", "\nA\r\n\r\nB\r", {{"2:A", "4:B"}}},
      {"FF begins the next form at its first line", "\nA\r\fB\r\n", {{"2:A"}, {"1:B"}}},
      {"FF on a blank form wastes no page", "\fA\r\fB\r\n", {{"1:A"}, {"1:B"}}},
      {"a final LF begins no page", "A\r\n\n\n", {{"1:A"}}},
      {"no text, no page", "\n\n\f\r\n", {}},
  };
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(dumpAll(printForms(c.bytes, {})), c.pages);
  }
}

TEST(PrintedForms, ALineFeedPastTheLastLineBeginsTheNextForm) {
  std::string bytes;
  for (int k = 1; k <= 70; ++k) bytes += pdf::cat({"L", std::to_string(k), "\r\n"});
  const auto pages = printForms(bytes, {});
  ASSERT_EQ(pages.size(), 2u);
  ASSERT_EQ(pages[0].lines.size(), 66u);
  EXPECT_EQ(dump(pages[0]).back(), "66:L66");
  EXPECT_EQ(dump(pages[1]), (std::vector<std::string>{"1:L67", "2:L68", "3:L69", "4:L70"}));
  // A shorter form holds fewer lines.
  EXPECT_EQ(printForms(bytes, {}, 10).size(), 7u);
}

TEST(PrintedForms, ABreakBeginsAFormUnlessTheFormIsBlank) {
  const std::string bytes = "\nA\r\n\nB\r\n\nC\r";
  // Breaks at the blank-line LF before A (where the form is still blank)
  // and before B: B on a form of its own, at the line A has on its form.
  const std::vector<PageBreak> breaks = {{0, 1, false, {}}, {4, 2, false, {}}};
  const auto pages = printForms(bytes, breaks);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(dump(pages[0]), (std::vector<std::string>{"2:A"}));
  EXPECT_EQ(dump(pages[1]), (std::vector<std::string>{"2:B", "4:C"}));
  EXPECT_EQ(pages[0].problem, 1);
  EXPECT_EQ(pages[1].problem, 2);
}

records::FixedClock exampleClock() {
  return records::FixedClock(records::formatDate(5, 3, 2026), records::formatTime(14, 7, 31));
}

// Each accepted problem's page header begins a form, on the form's second
// line as the first problem's does, errors before the first problem on a
// form of their own (the deck's first card is no identification card:
// ERROR 1 and the card's echo); a problem's pages are numbered by it.
TEST(PrintedForms, EachProblemOfTheQuantitiesReportOnFormsOfItsOwn) {
  using testing::card;
  std::vector<std::string> cards = {card({{1, "CA COMMENT BEFORE ANY PROBLEM"}})};
  for (int p = 1; p <= 3; ++p) {
    cards.push_back(card({{1, "*B06"},
                          {5, pdf::cat({"P00", std::to_string(p)})},
                          {9, "0500"},
                          {13, pdf::cat({"PROBLEM ", std::to_string(p)})}}));
    cards.push_back(card({{1, "UFOOTING"}, {19, "1"}}));
    // The last problem runs over one form.
    for (int k = 0; k < (p == 3 ? 40 : 1); ++k)
      cards.push_back(card({{1, "W"}, {15, "1"}, {17, "10.00"}}));
    cards.push_back(card({{1, "Z"}}));
  }
  std::string deck;
  for (const auto& c : cards) deck += c + "\n";
  records::FixedClock clock = exampleClock();
  const driver::MemoryRun run = driver::runDeckInMemory(deck, clock);
  ASSERT_EQ(run.outcome.status, 0);

  std::vector<pdf::ProblemStamp> stamps;
  const std::string probnos[] = {"P001", "P002", "P003"};
  for (int p = 1; p <= 3; ++p)
    stamps.push_back({p, records::formatDate(5, 3, 2026), records::formatTime(14, 7, 31),
                      pdf::ProblemNumber(probnos[p - 1])});
  const auto breaks = pdf::headerBreaks(run.qty, stamps);
  ASSERT_EQ(breaks.size(), 3u);
  for (const PageBreak& b : breaks) {
    // The LF of the blank line above the header, after the line before it.
    ASSERT_LT(b.offset, run.qty.size());
    EXPECT_EQ(run.qty[b.offset], '\n');
    EXPECT_EQ(run.qty.substr(b.offset + 1, 9), "05-MAR-26");
  }
  const auto pages = printForms(run.qty, breaks);
  // The error line and the echo; problems 1 and 2; problem 3 on two forms.
  ASSERT_EQ(pages.size(), 5u);
  const std::vector<std::int32_t> problems = {0, 1, 2, 3, 3};
  for (std::size_t i = 0; i < pages.size(); ++i) {
    SCOPED_TRACE(pdf::cat({"page ", std::to_string(i + 1)}));
    EXPECT_EQ(pages[i].problem, problems[i]);
    if (i == 0 || i == 4) continue;
    ASSERT_GE(pages[i].lines.size(), 2u);
    EXPECT_TRUE(pages[i].lines[0].strikes.empty());
    ASSERT_EQ(pages[i].lines[1].strikes.size(), 1u);
    EXPECT_EQ(pages[i].lines[1].strikes[0].substr(0, 9), "05-MAR-26");
  }
  // Problem 3's lump weight lines stand on the odd lines of its first form,
  // to line 65; the next one's blank line is the form's last.
  EXPECT_EQ(pages[3].lines.size(), 65u);
  ASSERT_FALSE(pages[4].lines.empty());
  EXPECT_EQ(pages[4].lines[0].strikes.at(0).substr(0, 11), "LUMP WEIGHT");
  // The error page: ERROR 1 after its form feed, on the first line.
  EXPECT_EQ(pages[0].lines.at(0).strikes.at(0), "ERROR 1, NO IDENTIFICATION CARD");
}

// The listing's pages: one for each listed problem, and a new one where a
// problem's count of lines starts again (the 61st line, or a unit line
// after 59).
TEST(ListingPages, AtEveryListedProblemAndWhereTheCountStartsAgain) {
  using testing::card;
  std::string deck;
  auto add = [&](const std::string& c) { deck += c + "\n"; };
  add(card({{1, "*B06"}, {5, "P001"}, {13, "LONG"}}));
  add(card({{1, "UFOOTING"}, {19, "1"}}));
  for (int k = 0; k < 62; ++k) add(card({{1, "  5A01 12 6  10"}}));
  add(card({{1, "Z"}}));
  add(card({{1, "*B06"}, {5, "P002"}, {13, "MARKED"}}));
  add(card({{1, "UWALL"}, {19, "1"}}));
  add(card({{1, "  2A01 12 6  10"}}));  // ERROR 5: not listed
  add(card({{1, "Z"}}));
  add(card({{1, "*B06"}, {5, "P003"}, {13, "SHORT"}}));
  add(card({{1, "UCAP"}, {19, "1"}}));
  add(card({{1, "  5A01 12 6  10"}}));
  add(card({{1, "Z"}}));
  records::FixedClock clock = exampleClock();
  const driver::MemoryRun run = driver::runDeckInMemory(deck, clock);
  ASSERT_EQ(run.outcome.status, 0);
  // Problem 1: the unit line (record 0) and bar lines 1 to 59 fill its first
  // page; the 60th bar line begins the next (record 60); bar lines to 62,
  // the trailer (63) and its empty record (64). Problem 3: after the empty
  // record that parts it from problem 1 (65), from record 66.
  ASSERT_EQ(run.tablePages.size(), 3u);
  EXPECT_EQ(run.tablePages[0].record, 0);
  EXPECT_EQ(run.tablePages[0].problem, 1);
  EXPECT_EQ(run.tablePages[1].record, 60);
  EXPECT_EQ(run.tablePages[1].problem, 1);
  EXPECT_EQ(run.tablePages[2].record, 66);
  EXPECT_EQ(run.tablePages[2].problem, 3);

  const auto pages = printForms(run.table, pdf::recordBreaks(run.table, run.tablePages));
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[0].lines.size(), 60u);
  EXPECT_EQ(pages[1].lines.size(), 4u);  // three bar lines and the trailer
  EXPECT_EQ(pages[1].lines[3].strikes[0].substr(0, 2), " E");
  ASSERT_FALSE(pages[2].lines.empty());
  EXPECT_EQ(pages[2].lines[0].strikes[0].substr(0, 4), "CAP ");
}

// A listing page of empty lines (a skip card's) is a page of the listing
// all the same: the page count is the listing's own.
TEST(ListingPages, APageOfEmptyLinesIsAPage) {
  using testing::card;
  std::string deck;
  for (const std::string& c :
       {card({{1, "*B06"}, {5, "P001"}, {13, "BLANKS"}}), card({{1, "UWALL"}, {19, "1"}}),
        card({{1, "K99"}}), card({{1, "Z"}})})
    deck += c + "\n";
  records::FixedClock clock = exampleClock();
  const driver::MemoryRun run = driver::runDeckInMemory(deck, clock);
  ASSERT_EQ(run.outcome.status, 0);
  // The unit line and 59 empty lines; then 40 empty lines, no trailer.
  ASSERT_EQ(run.tablePages.size(), 2u);
  EXPECT_EQ(run.tablePages[1].record, 60);
  const auto pages = printForms(run.table, pdf::recordBreaks(run.table, run.tablePages));
  ASSERT_EQ(pages.size(), 2u);
  // (4A4, 1X, A2, 29X, 14A4, A1): the name, the count, the blank remark.
  EXPECT_EQ(dump(pages[0]), (std::vector<std::string>{"1:WALL" + std::string(12 + 1 + 1, ' ') +
                                                      "1" + std::string(29 + 57, ' ')}));
  EXPECT_EQ(dump(pages[1]), std::vector<std::string>{});
  EXPECT_EQ(pages[1].problem, 1);
}

TEST(FormSheets, TheWidestLineFitsAcrossAndTheFormDown) {
  // The quantities report's 81 columns: portrait, set by the form's length.
  const pdf::FormSheet q = pdf::formSheetFor(81);
  EXPECT_EQ(q.width, 612);
  EXPECT_LE(q.left + 81 * q.pitch, q.width - q.left);
  EXPECT_LE(q.top + 66 * q.lead, q.height - 40);
  EXPECT_LT(q.size, q.lead);
  // The listing's 130: landscape sets them larger than portrait could.
  const pdf::FormSheet t = pdf::formSheetFor(130);
  EXPECT_EQ(t.width, 792);
  EXPECT_LE(t.left + 130 * t.pitch, t.width - t.left + 1e-9);
  EXPECT_GT(t.size, (612.0 - 72) / (130 * 1233.0 / 2048) - 1e-9);
  // A very wide line shrinks the font rather than leave the page.
  const pdf::FormSheet w = pdf::formSheetFor(400);
  EXPECT_LE(w.left + 400 * w.pitch, w.width - w.left + 1e-9);
}

}  // namespace
}  // namespace takeoff
