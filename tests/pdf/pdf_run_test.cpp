// takeoff --pdf: the PDF of a whole run, read back with poppler's tools.
// Each report page is the report's printed page, line for line and column
// for column; the forms are US Letter in DejaVu Sans Mono, with the footer;
// the schedule follows; the file is replaced only by a run that completes,
// and a failed write is the end of the run naming the file.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "pdf/layout/feet_inches.h"
#include "pdf/layout/font_files.h"
#include "pdf/layout/printed_pages.h"
#include "support/deck_text.h"
#include "support/process.h"

namespace takeoff {
namespace {

namespace fs = std::filesystem;
using pdf::cat;

const fs::path kSource(TAKEOFF_SOURCE_DIR);

// A program of poppler-utils on the PATH, or empty.
std::string tool(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const fs::path p = fs::path(dir) / name;
    if (::access(p.c_str(), X_OK) == 0) return p.string();
  }
  return {};
}

// Why the PDF cannot be read back here, or empty.
std::string whyNot() {
#if defined(TAKEOFF_TEST_NO_PDF)
  return TAKEOFF_TEST_NO_PDF;
#else
  for (const char* t : {"pdftotext", "pdfinfo", "pdffonts"})
    if (tool(t).empty()) return cat({t, " (poppler-utils) is not installed"});
  for (const char* f : {pdf::kMonoFile, pdf::kMonoBoldFile})
    if (pdf::findDejaVu(f).empty())
      return cat({"the font ", f, " (fonts-dejavu-core) is not installed"});
  return {};
#endif
}

#define SKIP_WITHOUT_PDF()                 \
  do {                                     \
    const std::string why = whyNot();      \
    if (!why.empty()) GTEST_SKIP() << why; \
  } while (false)

std::string run(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  ::pclose(p);
  return out;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

std::string rtrim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.pop_back();
  return s;
}

// ---------------------------------------------------------------------------
// The printed pages of a report, worked out here from the printer's rules
// alone: LF the next line, FF the next form, a form of 66 lines, and each
// problem's page header at the second line of a form of its own. A CR ends
// a record (the example reports print nothing over a line).

using Page = std::vector<std::string>;  // line 1 first; trailing blank lines left off

std::vector<Page> printedQuantities(const std::string& bytes) {
  std::vector<Page> pages;
  Page page;
  std::size_t line = 0;  // 0-based
  std::string text;
  auto put = [&] {
    if (text.empty()) return;
    if (text.find("VELDORA STATE HIGHWAY ADMINISTRATION") != std::string::npos && !page.empty()) {
      pages.push_back(page);
      page.clear();
      line = 1;
    }
    if (page.size() <= line) page.resize(line + 1);
    EXPECT_TRUE(page[line].empty()) << "overprint on line " << line + 1;
    page[line] = text;
    text.clear();
  };
  auto eject = [&] {
    if (!page.empty()) pages.push_back(page);
    page.clear();
    line = 0;
  };
  for (char c : bytes) {
    if (c == '\n') {
      put();
      if (++line == 66) eject();
    } else if (c == '\f') {
      put();
      eject();
    } else if (c == '\r') {
      put();
    } else {
      text += c;
    }
  }
  put();
  eject();
  for (Page& p : pages)
    for (std::string& l : p) l = rtrim(l);
  return pages;
}

// The listing's pages begin at the records worked out by hand for each deck.
std::vector<Page> printedListing(const std::string& bytes, const std::vector<std::size_t>& starts) {
  std::vector<std::string> records = lines(bytes);
  std::vector<Page> pages;
  for (std::size_t k = 0; k < starts.size(); ++k) {
    const std::size_t end = k + 1 < starts.size() ? starts[k + 1] : records.size();
    Page p;
    for (std::size_t r = starts[k]; r < end; ++r) p.push_back(rtrim(records[r]));
    while (!p.empty() && p.back().empty()) p.pop_back();
    pages.push_back(p);
  }
  return pages;
}

// A page as pdftotext's layout mode gives it: at most four blank lines in a
// row, none above the first line of text.
std::vector<std::string> asLayoutGivesIt(const Page& page) {
  std::vector<std::string> out;
  int blanks = 0;
  for (const std::string& l : page) {
    if (l.empty()) {
      ++blanks;
      continue;
    }
    if (!out.empty())
      for (int b = 0; b < std::min(blanks, 4); ++b) out.push_back("");
    blanks = 0;
    out.push_back(l);
  }
  return out;
}

struct ExampleDeck {
  std::string base;
  std::vector<std::size_t> listingStarts;  // records each listing page begins with
};

std::ostream& operator<<(std::ostream& os, const ExampleDeck& d) { return os << d.base; }

class PdfOfExample : public ::testing::TestWithParam<ExampleDeck> {};

struct Word {
  double xMin, yMin, xMax;
  std::string text;
};

// The words pdftotext finds on a page, with where each begins.
std::vector<Word> words(const fs::path& pdf, std::size_t page) {
  const std::string xml = run(cat({tool("pdftotext"), " -bbox -f ", std::to_string(page), " -l ",
                                   std::to_string(page), " '", pdf.string(), "' -"}));
  static const std::regex word(
      "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
      "yMax=\"[0-9.]+\">([^<]*)</word>");
  std::vector<Word> out;
  for (std::sregex_iterator it(xml.begin(), xml.end(), word), end; it != end; ++it)
    out.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), (*it)[4]});
  return out;
}

std::string unescape(std::string s) {
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"&amp;", "&"},
                                 {"&lt;", "<"},
                                 {"&gt;", ">"},
                                 {"&quot;", "\""},
                                 {"&apos;", "'"}})
    for (std::size_t at; (at = s.find(from)) != std::string::npos;) s.replace(at, from.size(), to);
  return s;
}

// The page rebuilt from where its words stand on the form's lines and
// columns; the footer (below the form) apart.
Page rebuilt(const std::vector<Word>& ws, const pdf::FormSheet& sheet, std::string& footer) {
  Page page;
  constexpr double kAscent = 1901.0 / 2048;  // DejaVu Sans Mono, as poppler places a word
  for (const Word& w : ws) {
    const double baseline = w.yMin + kAscent * sheet.size;
    const double fromTop = (baseline - sheet.top) / sheet.lead - 0.8;
    const long line = std::lround(fromTop);
    if (line >= 66) {
      footer += footer.empty() ? "" : " ";
      footer += unescape(w.text);
      continue;
    }
    EXPECT_NEAR(fromTop, static_cast<double>(line), 0.02) << w.text;
    const double across = (w.xMin - sheet.left) / sheet.pitch;
    const long col = std::lround(across);
    EXPECT_NEAR(across, static_cast<double>(col), 0.02) << w.text;
    if (line < 0 || col < 0) continue;
    if (page.size() <= static_cast<std::size_t>(line))
      page.resize(static_cast<std::size_t>(line) + 1);
    std::string& l = page[static_cast<std::size_t>(line)];
    const std::string t = unescape(w.text);
    // Words come in reading order, not always left to right: each must
    // land on blanks.
    const std::size_t at = static_cast<std::size_t>(col);
    if (l.size() < at + t.size()) l.resize(at + t.size(), ' ');
    EXPECT_EQ(l.substr(at, t.size()), std::string(t.size(), ' ')) << "words over words: " << t;
    l.replace(static_cast<std::size_t>(col), t.size(), t);
  }
  return page;
}

std::size_t widest(const std::vector<Page>& pages) {
  std::size_t w = 0;
  for (const Page& p : pages)
    for (const std::string& l : p) w = std::max(w, l.size());
  return w;
}

TEST_P(PdfOfExample, EachReportPageIsThePrintedPage) {
  SKIP_WITHOUT_PDF();
  const ExampleDeck& ex = GetParam();
  testing::TempDir dir;
  fs::copy_file(kSource / "examples" / (ex.base + ".deck"), dir / "deck");
  const testing::ProcessResult r =
      testing::runTakeoff(dir.path, "deck\nqty\ntbl\n", {"--pdf=out.pdf"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const fs::path pdf = dir / "out.pdf";
  const std::vector<Page> qty = printedQuantities(testing::readFile(dir / "qty"));
  const std::vector<Page> tbl = printedListing(testing::readFile(dir / "tbl"), ex.listingStarts);
  ASSERT_FALSE(qty.empty());

  const std::string info = run(cat({tool("pdfinfo"), " -f 1 -l 999 '", pdf.string(), "'"}));
  std::smatch m;
  ASSERT_TRUE(std::regex_search(info, m, std::regex("Pages: +([0-9]+)")));
  const std::size_t total = std::stoul(m[1]);
  ASSERT_GT(total, qty.size() + tbl.size());  // the schedule follows the reports

  const pdf::FormSheet qtySheet = pdf::formSheetFor(widest(qty));
  const pdf::FormSheet tblSheet = pdf::formSheetFor(widest(tbl));
  for (std::size_t k = 1; k <= qty.size() + tbl.size(); ++k) {
    const bool inQty = k <= qty.size();
    const Page& expected = inQty ? qty[k - 1] : tbl[k - 1 - qty.size()];
    const pdf::FormSheet& sheet = inQty ? qtySheet : tblSheet;
    SCOPED_TRACE(cat({"page ", std::to_string(k), inQty ? " (quantities)" : " (listing)"}));
    // The page's size: the quantities report's 81 columns portrait, the
    // listing's 127 and more landscape.
    const std::string size =
        cat({"Page +", std::to_string(k), " size: +", std::to_string(static_cast<int>(sheet.width)),
             " x ", std::to_string(static_cast<int>(sheet.height))});
    EXPECT_TRUE(std::regex_search(info, std::regex(size))) << size;
    EXPECT_EQ(sheet.width, inQty ? 612 : 792);

    // pdftotext's layout mode, on the page's own pitch, over the form (the
    // footer below it apart).
    char pitch[32], form[32];
    std::snprintf(pitch, sizeof pitch, "%.6f", sheet.pitch);
    std::snprintf(form, sizeof form, "%.0f", sheet.top + 66 * sheet.lead);
    const std::string page = std::to_string(k);
    const std::string layout = cat({tool("pdftotext"), " -layout -fixed ", pitch, " -f ", page,
                                    " -l ", page, " '", pdf.string(), "' -"});
    std::vector<std::string> text = lines(run(cat({layout, " -x 0 -y 0 -W 2000 -H ", form})));
    while (!text.empty() && (text.back().empty() || text.back() == "\f")) text.pop_back();
    const std::string footer = run(cat({layout, " -x 0 -W 2000 -y ", form, " -H 100"}));
    const std::size_t margin = static_cast<std::size_t>(std::lround(sheet.left / sheet.pitch));
    for (std::string& l : text) {
      ASSERT_TRUE(l.size() <= margin || l.compare(0, margin, std::string(margin, ' ')) == 0) << l;
      l = rtrim(l.size() > margin ? l.substr(margin) : "");
    }
    EXPECT_EQ(text, asLayoutGivesIt(expected));

    // Every word on the line and at the column the printed page has it.
    std::string foot;
    EXPECT_EQ(rebuilt(words(pdf, k), sheet, foot), expected);
    EXPECT_NE(foot.find("deck"), std::string::npos) << foot;
    EXPECT_NE(foot.find(cat({"page ", std::to_string(k), " of ", std::to_string(total)})),
              std::string::npos)
        << foot;
    EXPECT_NE(footer.find(inQty ? "QUANTITIES REPORT" : "BAR TABLE LISTING"), std::string::npos);
  }
  // The schedule's pages after the reports, and its marks among its words.
  const std::string schedule =
      run(cat({tool("pdftotext"), " -layout -f ", std::to_string(qty.size() + tbl.size() + 1), " '",
               pdf.string(), "' -"}));
  EXPECT_NE(schedule.find("BAR BENDING SCHEDULE"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Examples, PdfOfExample,
                         ::testing::Values(ExampleDeck{"bridge", {0, 20, 33}},
                                           ExampleDeck{"first", {0}}, ExampleDeck{"errors", {0}}),
                         [](const auto& info) { return info.param.base; });

// Problem numbers in the footers, the fonts embedded, the schedule's rows
// as text that can be searched.
TEST(PdfRun, FootersFontsAndTheScheduleAsText) {
  SKIP_WITHOUT_PDF();
  testing::TempDir dir;
  fs::copy_file(kSource / "examples" / "bridge.deck", dir / "bridge.deck");
  const auto r =
      testing::runTakeoff(dir.path, "", {"--no-reports", "--pdf", "b.pdf", "bridge.deck"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(fs::exists(dir / "qty"));
  const fs::path pdf = dir / "b.pdf";
  const std::string fonts = run(cat({tool("pdffonts"), " '", pdf.string(), "'"}));
  EXPECT_TRUE(std::regex_search(fonts, std::regex("DejaVuSansMono +TrueType.* yes +yes +yes")))
      << fonts;
  EXPECT_TRUE(std::regex_search(fonts, std::regex("DejaVuSansMono-Bold +TrueType.* yes +yes +yes")))
      << fonts;
  const std::string all = run(cat({tool("pdftotext"), " -layout '", pdf.string(), "' -"}));
  std::vector<std::string> pages;
  std::stringstream in(all);
  for (std::string p; std::getline(in, p, '\f');) pages.push_back(p);
  // 3 problems: 3 forms each, 3 listing pages, 3 of schedule, and the
  // whole deck's summary by size.
  ASSERT_EQ(pages.size(), 10u);
  const char* probno[] = {"P101", "P102", "P103"};
  for (std::size_t k = 0; k < 10; ++k) {
    SCOPED_TRACE(cat({"page ", std::to_string(k + 1)}));
    EXPECT_NE(pages[k].find(cat({"bridge.deck"})), std::string::npos);
    if (k < 9) {
      EXPECT_NE(pages[k].find(cat({"PROB. NO. ", probno[k % 3]})), std::string::npos);
    }
    EXPECT_NE(pages[k].find(cat({"page ", std::to_string(k + 1), " of 10"})), std::string::npos);
  }
  // The schedule's rows: mark, size, number of one piece and to make,
  // length, weight of one piece and of all, type.
  EXPECT_TRUE(
      std::regex_search(pages[6], std::regex("F03 +5 +12 +24 +14'-6\" +181\\.48 +362\\.96 +10")));
  EXPECT_TRUE(
      std::regex_search(pages[6], std::regex("F01 +6 +14 +14 +24'-6\" +515\\.19 +515\\.19 +R -")));
  EXPECT_TRUE(
      std::regex_search(pages[6], std::regex("LUMP WEIGHT +2 +4 +36\\.40 LB +72\\.80 +145\\.60")));
  // K02: one bar in each of 4 columns, 46.704 lb, 186.82 for the four.
  EXPECT_TRUE(
      std::regex_search(pages[8], std::regex("K02 +4 +1 +4 +69'-11\" +46\\.70 +186\\.82 +45")));
  EXPECT_NE(pages[8].find("2 FLAT TURNS"), std::string::npos);
  // Under each unit its totals; the three add up to the grand total.
  EXPECT_TRUE(std::regex_search(pages[6], std::regex("UNIT TOTAL +64 +128 +1485 +2970")));
  EXPECT_TRUE(std::regex_search(pages[6], std::regex("UNIT TOTAL +30 +30 +740 +740")));
  EXPECT_TRUE(std::regex_search(pages[6], std::regex("UNIT TOTAL +58 +116 +1551 +3102")));
  EXPECT_TRUE(std::regex_search(pages[6], std::regex("GRAND TOTAL, LB +6812")));
  EXPECT_NE(pages[9].find("SUMMARY BY BAR SIZE, WHOLE DECK"), std::string::npos);
  EXPECT_TRUE(
      std::regex_search(pages[9], std::regex("TOTAL +387 +724 +[0-9.]+ +[0-9.]+ +6754 +12137")));
  EXPECT_NE(pages[6].find("UNIT FOOTING F1, 2 UNITS, 1485 LB EACH"), std::string::npos);
}

// Problems of one unit and one bar each: each problem's quantities report
// on a form of its own, its listing on a page of its own (a page for every
// listed problem), its schedule and summary on one page; then the whole
// deck's summary. So 3 x 200 + 1 = 601 pages, more than are drawn at once:
// each footer counts them all.
TEST(PdfRun, EveryFooterNumbersItsPageOfAllThePages) {
  SKIP_WITHOUT_PDF();
  using testing::card;
  constexpr int kProblems = 200;
  std::string deck;
  auto probno = [](int p) {
    std::string n = std::to_string(p);
    return std::string(4 - n.size(), '0') + n;
  };
  for (int p = 1; p <= kProblems; ++p) {
    for (const std::string& c :
         {card({{1, "*B06"}, {5, probno(p)}, {9, "0500"}, {13, "FOOTERS"}}),
          card({{1, "UWALL"}, {19, "1"}}), card({{1, "  5A01 12 6  10"}}), card({{1, "Z"}})})
      deck += c + "\n";
  }
  testing::TempDir dir;
  testing::writeFile(dir / "f.deck", deck);
  const auto r = testing::runTakeoff(dir.path, "", {"--no-reports", "--pdf", "f.pdf", "f.deck"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string all =
      run(cat({tool("pdftotext"), " -layout '", (dir / "f.pdf").string(), "' -"}));
  std::vector<std::string> pages;
  std::stringstream in(all);
  for (std::string p; std::getline(in, p, '\f');) pages.push_back(p);
  constexpr std::size_t kPages = 3 * kProblems + 1;
  ASSERT_EQ(pages.size(), kPages);
  const std::regex footer(
      "f\\.deck +([A-Z]+(?: [A-Z]+)*)( +PROB\\. NO\\. ([0-9]{4}))? +page ([0-9]+) of ([0-9]+)");
  const char* parts[] = {"QUANTITIES REPORT", "BAR TABLE LISTING", "BENDING SCHEDULE"};
  for (std::size_t k = 0; k < kPages; ++k) {
    SCOPED_TRACE(cat({"page ", std::to_string(k + 1)}));
    std::smatch m;
    ASSERT_TRUE(std::regex_search(pages[k], m, footer)) << pages[k];
    EXPECT_EQ(m[4].str(), std::to_string(k + 1));
    EXPECT_EQ(m[5].str(), std::to_string(kPages));
    const std::size_t part = std::min<std::size_t>(k / kProblems, 2);
    EXPECT_EQ(m[1].str(), parts[part]);
    if (k + 1 < kPages) {
      EXPECT_EQ(m[3].str(), probno(static_cast<int>(k % kProblems) + 1));
    } else {
      EXPECT_FALSE(m[2].matched);  // the whole deck's
    }
  }
  EXPECT_NE(pages.back().find("SUMMARY BY BAR SIZE, WHOLE DECK"), std::string::npos);
}

// The PDF is laid out and drawn a batch of pages at a time from what waits
// in temporary files: five times the cards, and the pages with them, in
// about the same memory (the document held whole took 90 MB more).
TEST(PdfRun, MemoryDoesNotGrowWithTheDeck) {
  SKIP_WITHOUT_PDF();
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP()
      << "the address sanitizer holds what is freed for a while: the peak follows the work";
#endif
  using testing::card;
  // Bars of type 10 and 2 of many lengths in the first problems (the bar
  // store holds 2000 in a run), then vary bars of many lengths, each with
  // its sketch, and lump weights.
  auto write = [](const fs::path& path, long cards) {
    std::string deck;
    long n = 0;
    long bars = 0;
    for (long p = 1; n < cards; ++p) {
      deck += card({{1, "*B06"},
                    {5, "P" + std::to_string(1000 + p % 900).substr(1)},
                    {9, "0500"},
                    {13, "MEMORY"}}) +
              "\n";
      ++n;
      for (long j = 0; j < 100 && n < cards; ++j, ++n) {
        std::string c;
        const std::string feet = std::to_string(10 + (p + j) % 89);
        if (j % 10 == 0) {
          c = card({{1, "UFOOTING"}, {19, "2"}});
        } else if (j % 10 == 1) {
          c = card({{1, "W"}, {15, "1"}, {17, "10.00"}});
        } else if (bars < 1500 && j % 2 == 0) {
          ++bars;
          c = card({{2, " 5"}, {4, "A01"}, {12, "   4"}, {22, "10"}, {24, "12"}, {26, feet}});
        } else if (bars < 1500) {
          ++bars;
          c = card({{2, " 6"},
                    {4, "C02"},
                    {12, "   3"},
                    {22, " 2"},
                    {26, std::to_string(1 + (p * j) % 9)},
                    {32, " 3"},
                    {34, feet},
                    {38, " 2"}});
        } else {
          c = card({{1, "V"}, {2, " 5V01"}, {15, "4"}, {16, " " + feet + ".50"}});
        }
        deck += c + "\n";
      }
    }
    testing::writeFile(path, deck);
  };
  testing::TempDir dir;
  write(dir / "small.deck", 30000);
  write(dir / "large.deck", 150000);
  // On one CPU, so that no thread's own heap comes and goes with the run.
  testing::Conditions oneCpu;
  oneCpu.oneCpu = true;
  const auto small =
      testing::runTakeoff(dir.path, "", {"--no-reports", "--pdf=s.pdf", "small.deck"}, oneCpu);
  const auto large =
      testing::runTakeoff(dir.path, "", {"--no-reports", "--pdf=l.pdf", "large.deck"}, oneCpu);
  ASSERT_EQ(small.status, 0) << small.err;
  ASSERT_EQ(large.status, 0) << large.err;
  EXPECT_GT(fs::file_size(dir / "l.pdf"), 4 * fs::file_size(dir / "s.pdf"));
  EXPECT_LT(large.maxRssKb - small.maxRssKb, 4 * 1024)
      << small.maxRssKb << " kB vs " << large.maxRssKb;
}

// A weight read after the end card is added to the unit still in force (its
// units count, not none), and the schedule's summary sums it as the
// export's sizes table does.
TEST(PdfRun, AWeightAfterTheEndCardStandsInTheUnitInForce) {
  SKIP_WITHOUT_PDF();
  testing::TempDir dir;
  testing::writeFile(dir / "late.deck",
                     "*B06P0100500AFTER THE END\nUPIER             30450\n"
                     "  6P01  8 4   3\nZ\nW             1  7.70\n");
  const auto r = testing::runTakeoff(dir.path, "", {"--no-reports", "--pdf", "l.pdf", "late.deck"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string text =
      run(cat({tool("pdftotext"), " -layout '", (dir / "l.pdf").string(), "' -"}));
  // 7.70 lb in each of the 3 units of PIER.
  EXPECT_NE(text.find("UNIT PIER, 3 UNITS\n"), std::string::npos) << text;
  EXPECT_TRUE(std::regex_search(text, std::regex("LUMP WEIGHT +1 +3 +7\\.70 LB +7\\.70 +23\\.10")));
  EXPECT_TRUE(std::regex_search(text, std::regex("LUMP WEIGHTS +7\\.70 +23\\.10")));
  // The unit lines say 38 and 114 lb: the rest is the rounding.
  EXPECT_TRUE(std::regex_search(text, std::regex("ROUNDING +-7\\.25 +-21\\.75")));
}

// On every page of the schedule of every bar type, no word of the PDF's
// own text stands over another: labels, figures and headings alike, as
// pdftotext finds them.
TEST(PdfRun, NoWordOfTheScheduleOverAnother) {
  SKIP_WITHOUT_PDF();
  testing::TempDir dir;
  fs::copy_file(kSource / "tests" / "decks" / "pdf" / "bar-types.deck", dir / "t.deck");
  const auto r = testing::runTakeoff(
      dir.path, "", {"--no-reports", "--pdf=t.pdf", "--pdf-parts=schedule", "t.deck"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string xml =
      run(cat({tool("pdftotext"), " -bbox '", (dir / "t.pdf").string(), "' -"}));
  static const std::regex word(
      "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
      "yMax=\"([0-9.]+)\">([^<]*)</word>");
  struct Ink {
    double x0, y0, x1, y1;
    std::string text;
  };
  std::size_t pages = 0, checked = 0;
  for (std::size_t at = 0; (at = xml.find("<page ", at)) != std::string::npos; ++at) {
    ++pages;
    const std::size_t end = xml.find("</page>", at);
    const std::string page = xml.substr(at, end - at);
    std::vector<Ink> ws;
    for (std::sregex_iterator it(page.begin(), page.end(), word), e; it != e; ++it)
      ws.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]),
                    std::stod((*it)[4]), (*it)[5]});
    // poppler's boxes take the font's whole ascent and descent: a quarter
    // of a point off each side leaves the ink.
    constexpr double kSlack = 0.25;
    for (std::size_t i = 0; i < ws.size(); ++i)
      for (std::size_t j = i + 1; j < ws.size(); ++j) {
        const Ink& a = ws[i];
        const Ink& b = ws[j];
        const bool over = a.x0 + kSlack < b.x1 && b.x0 + kSlack < a.x1 &&
                          a.y0 + 2.5 * kSlack < b.y1 && b.y0 + 2.5 * kSlack < a.y1;
        EXPECT_FALSE(over) << "page " << pages << ": '" << a.text << "' over '" << b.text << "'";
        ++checked;
      }
  }
  EXPECT_GE(pages, 3u);
  EXPECT_GT(checked, 1000u);
}

// The schedule alone, on A4: the bridge's three problems and the deck's
// summary, 595 by 842 points, no report page.
TEST(PdfRun, TheScheduleAloneOnA4) {
  SKIP_WITHOUT_PDF();
  testing::TempDir dir;
  fs::copy_file(kSource / "examples" / "bridge.deck", dir / "bridge.deck");
  const auto r = testing::runTakeoff(dir.path, "",
                                     {"--no-reports", "--pdf=b.pdf", "--pdf-parts=schedule,summary",
                                      "--pdf-paper=a4", "bridge.deck"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string info = run(cat({tool("pdfinfo"), " '", (dir / "b.pdf").string(), "'"}));
  EXPECT_NE(info.find("Pages:           4"), std::string::npos) << info;
  EXPECT_TRUE(std::regex_search(info, std::regex("Page size: +595\\.2[0-9]* x 841\\.8[0-9]* pts")))
      << info;
  const std::string all =
      run(cat({tool("pdftotext"), " -layout '", (dir / "b.pdf").string(), "' -"}));
  EXPECT_EQ(all.find("QUANTITIES REPORT"), std::string::npos);
  EXPECT_EQ(all.find("VELDORA STATE HIGHWAY"), std::string::npos);
  EXPECT_NE(all.find("SUMMARY BY BAR SIZE, WHOLE DECK"), std::string::npos);
}

// A deck's path too long for the footer gives way from its start: the
// file name, the part, the problem and the page number stay, apart.
TEST(PdfRun, ALongDeckPathKeepsTheFooterOnThePage) {
  SKIP_WITHOUT_PDF();
  testing::TempDir dir;
  fs::path folder = dir.path;
  for (int k = 0; k < 4; ++k) folder /= "a-folder-with-a-long-name-" + std::to_string(k);
  fs::create_directories(folder);
  fs::copy_file(kSource / "examples" / "first.deck", folder / "first.deck");
  const auto r = testing::runTakeoff(
      dir.path, "", {"--no-reports", "--pdf=f.pdf", (folder / "first.deck").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  // The quantities report and the schedule portrait, the listing landscape.
  const double widths[] = {612, 792, 612}, heights[] = {792, 612, 792};
  for (std::size_t page = 1; page <= 3; ++page) {
    SCOPED_TRACE(cat({"page ", std::to_string(page)}));
    std::vector<Word> foot;
    for (const Word& w : words(dir / "f.pdf", page))
      if (w.yMin > heights[page - 1] - 40) foot.push_back(w);
    ASSERT_GE(foot.size(), 4u);
    std::string text;
    for (const Word& w : foot) text += (text.empty() ? "" : " ") + w.text;
    EXPECT_TRUE(text.starts_with("...")) << text;
    EXPECT_NE(text.find("/first.deck "), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with("PROB. NO. F001 page " + std::to_string(page) + " of 3")) << text;
    // Left to right, each word clear of the one before, all on the page.
    for (std::size_t k = 1; k < foot.size(); ++k)
      EXPECT_GT(foot[k].xMin, foot[k - 1].xMax) << foot[k].text;
    EXPECT_LT(foot.back().xMax, widths[page - 1]);
  }
}

// A byte of a Latin-1 deck (or name) is its character on every page, as the
// reports' columns show it: the schedule's title, the footer's deck name.
TEST(PdfRun, LatinOneBytesAreTheirCharactersInTheScheduleAndTheFooter) {
  SKIP_WITHOUT_PDF();
  testing::TempDir dir;
  const std::string name = "caf\xe9.deck";
  testing::writeFile(dir / name,
                     "*B06F0010500PONT \xc9TROIT\nUA                1\n  5A01 12 6  10\nZ\n");
  const auto r = testing::runTakeoff(dir.path, "", {"--no-reports", "--pdf=f.pdf", name});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string schedule =
      run(cat({tool("pdftotext"), " -layout -f 3 -l 3 '", (dir / "f.pdf").string(), "' -"}));
  EXPECT_NE(schedule.find("PONT \u00c9TROIT"), std::string::npos) << schedule;
  EXPECT_TRUE(std::regex_search(schedule, std::regex("caf\u00e9\\.deck +BENDING SCHEDULE")))
      << schedule;
}

// The document's title is the deck's name, read as the pages read it: a
// sequence that is no UTF-8 (here a surrogate's bytes) is three Latin-1
// characters, not a broken UTF-16 string.
TEST(PdfRun, TheTitleTakesBytesThatAreNoUtf8AsLatinOne) {
  SKIP_WITHOUT_PDF();
  testing::TempDir dir;
  const std::string name = "x\xed\xa0\x80.deck";
  testing::writeFile(dir / name, "*B06F0010500PONT\nUA                1\n  5A01 12 6  10\nZ\n");
  const auto r = testing::runTakeoff(dir.path, "", {"--no-reports", "--pdf=f.pdf", name});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string info =
      run(cat({tool("pdfinfo"), " -enc UTF-8 '", (dir / "f.pdf").string(), "'"}));
  EXPECT_TRUE(std::regex_search(info, std::regex("^Title: +x\u00ed\u00a0\u0080\\.deck\n"))) << info;
}

TEST(PdfRun, AFailedWriteEndsTheRunNamingTheFile) {
  SKIP_WITHOUT_PDF();
  testing::TempDir dir;
  fs::copy_file(kSource / "examples" / "first.deck", dir / "deck");
  const auto r = testing::runTakeoff(dir.path, "deck\nqty\ntbl\n", {"--pdf=/dev/full"});
  EXPECT_EQ(r.status, 38);
  EXPECT_EQ(r.err, "takeoff: error during write, PDF, file /dev/full: No space left on device\n");
  // The reports were complete before it.
  EXPECT_EQ(testing::readFile(dir / "qty").size(),
            testing::readFile(kSource / "examples" / "first.qty.expected").size());
}

// A PDF that cannot be made where it is named (a folder that is not there,
// a folder) ends the run before anything is asked, as an export does.
TEST(PdfRun, APdfThatCannotBeMadeEndsTheRunBeforeAnythingIsAsked) {
  SKIP_WITHOUT_PDF();
  testing::TempDir dir;
  fs::copy_file(kSource / "examples" / "first.deck", dir / "deck");
  fs::create_directory(dir / "folder");
  const struct {
    const char* option;
    int status;
    const char* err;
  } cases[] = {
      {"--pdf=nowhere/out.pdf", 29,
       "takeoff: file not found, PDF, file nowhere/out.pdf: No such file or directory\n"},
      {"--pdf=folder", 30, "takeoff: open failure, PDF, file folder: Is a directory\n"},
  };
  for (const auto& c : cases) {
    const auto r = testing::runTakeoff(dir.path, "deck\nqty\ntbl\n", {c.option});
    EXPECT_EQ(r.status, c.status) << c.option;
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "") << c.option;
    EXPECT_FALSE(fs::exists(dir / "qty")) << c.option;
  }
}

TEST(PdfRun, APdfNamedAsTheDeckOrAReportIsRefusedBeforeAnythingIsWritten) {
  SKIP_WITHOUT_PDF();
  testing::TempDir dir;
  fs::copy_file(kSource / "examples" / "first.deck", dir / "deck");
  const std::string deck = testing::readFile(dir / "deck");
  auto r = testing::runTakeoff(dir.path, "deck\nqty\ntbl\n", {"--pdf=./deck"});
  EXPECT_EQ(r.status, 10);
  EXPECT_NE(r.err.find("the takeoff deck and the PDF"), std::string::npos) << r.err;
  EXPECT_EQ(testing::readFile(dir / "deck"), deck);
  r = testing::runTakeoff(dir.path, "deck\nqty\ntbl\n", {"--pdf=qty"});
  EXPECT_EQ(r.status, 10);
  EXPECT_NE(r.err.find("the quantities report and the PDF are one file"), std::string::npos)
      << r.err;
  EXPECT_FALSE(fs::exists(dir / "qty"));
}

TEST(PdfRun, AnExistingPdfIsReplacedOnlyByARunThatCompletes) {
  SKIP_WITHOUT_PDF();
  testing::TempDir dir;
  fs::copy_file(kSource / "examples" / "first.deck", dir / "deck");
  testing::writeFile(dir / "out.pdf", "the former file\n");
  // A letter where a recall card's count stands ends the run (status 64).
  testing::writeFile(dir / "bad", "*B06F0010500X\nUA                1\nR 5A01     X\nZ\n");
  auto r = testing::runTakeoff(dir.path, "bad\nq1\nt1\n", {"--pdf=out.pdf"});
  EXPECT_EQ(r.status, 64) << r.err;
  EXPECT_TRUE(testing::readFile(dir / "out.pdf") == "the former file\n");
  r = testing::runTakeoff(dir.path, "deck\nq2\nt2\n", {"--pdf=out.pdf"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(testing::readFile(dir / "out.pdf").substr(0, 5), "%PDF-");
  for (const auto& e : fs::directory_iterator(dir.path))
    EXPECT_EQ(e.path().filename().string().find(".takeoff-"), std::string::npos)
        << "left behind: " << e.path();
}

// ---------------------------------------------------------------------------
// takeoff --compare OLD NEW --pdf=FILE: the revision pages.

const std::vector<std::string> kRevisionBase = {
    "*B06P1010520ELK CREEK BRIDGE",
    "UFOOTING F1       2    PIERS 1 AND 2 - SPREAD FOOTING",
    "S 6F01 24 6  18",
    "  6F02 14 0  22",
    "  5F03       12      101113 4",
    "UPIER CAP         20610CAP BEAM, PIERS 1 AND 2",
    "  8C01        8      202230 0   1 6",
    "Z",
};

// The text lines of a PDF as pdftotext's layout gives them, trailing
// blanks off.
std::vector<std::string> layoutLines(const fs::path& pdf) {
  std::vector<std::string> out;
  for (std::string l : lines(run(cat({tool("pdftotext"), " -layout '", pdf.string(), "' -"}))))
    out.push_back(rtrim(l));
  return out;
}

bool hasLine(const std::vector<std::string>& ls, const std::string& pattern) {
  const std::regex re(pattern);
  return std::any_of(ls.begin(), ls.end(),
                     [&](const std::string& l) { return std::regex_search(l, re); });
}

// A count changed, a dimension changed, a mark removed and one added: each
// is a line of the table, and each changed mark's sketch stands old on the
// left half of the page, new on the right.
TEST(PdfRun, TheRevisionPagesShowTheChangesAndEachChangedMarkOldAndNew) {
  SKIP_WITHOUT_PDF();
  testing::TempDir dir;
  std::vector<std::string> after = kRevisionBase;
  after[3] = "  6F02 14 0  24";                        // 22 bars become 24
  after[4] = "  5F03       12      101114 4";          // D1 13'-4" becomes 14'-4"
  after.insert(after.begin() + 7, "  9X01 30 0   4");  // a mark added to the pier cap
  after.erase(after.begin() + 2);                      // F01 removed
  testing::writeFile(dir / "old.deck", testing::deck(kRevisionBase));
  testing::writeFile(dir / "new.deck", testing::deck(after));
  const auto r =
      testing::runTakeoff(dir.path, "", {"--compare", "--pdf=rev.pdf", "old.deck", "new.deck"});
  ASSERT_EQ(r.status, 1) << r.err;
  const std::vector<std::string> ls = layoutLines(dir / "rev.pdf");
  ASSERT_FALSE(ls.empty());
  EXPECT_EQ(ls.front(), "REVISIONS");
  EXPECT_TRUE(hasLine(ls, "^OLD old\\.deck$"));
  EXPECT_TRUE(hasLine(ls, "^NEW new\\.deck$"));
  EXPECT_TRUE(hasLine(ls, "^PROBLEM +UNIT +WHAT +CHANGE +FIELD +BEFORE +AFTER$"));
  // 24 bars of 14 ft at 1.502 lb/ft weigh 504.672 lb (22: 462.616).
  EXPECT_TRUE(hasLine(ls, "^P101 +FOOTING F1 +bar +6F02 +changed +number +22 +24$"));
  EXPECT_TRUE(
      hasLine(ls, "^P101 +FOOTING F1 +bar +6F02 +changed +weight_lb +462\\.616 +504\\.672$"));
  // D1 of 13'-4" is 160 inches, of 14'-4" 172.
  EXPECT_TRUE(hasLine(ls, "^P101 +FOOTING F1 +bar +5F03 +changed +d1_inches +160 +172$"));
  EXPECT_TRUE(hasLine(ls, "^P101 +FOOTING F1 +bar +6F01 +removed +number +18$"));
  EXPECT_TRUE(hasLine(ls, "^P101 +PIER CAP +bar +9X01 +added +number +4$"));
  EXPECT_TRUE(hasLine(ls, "^P101 +problem +changed +total_weight_lb"));
  EXPECT_TRUE(hasLine(ls, "^CHANGED MARKS, OLD AND NEW$"));
  EXPECT_TRUE(hasLine(ls, "^P101 +FOOTING F1 +BAR +5F03 +CHANGED$"));
  EXPECT_TRUE(hasLine(ls, "^OLD +TYPE 10, 14'-6\" +NEW +TYPE 10, 15'-6\"$"));
  EXPECT_TRUE(hasLine(ls, "^OLD +STRAIGHT, 24'-6\" +NEW +NOT IN THE NEW DECK$"));
  EXPECT_TRUE(hasLine(ls, "^OLD +NOT IN THE OLD DECK +NEW +STRAIGHT, 30'-0\"$"));
  EXPECT_TRUE(hasLine(ls, "old\\.deck -> new\\.deck +REVISIONS +page 1 of 1$"));
  // The old D1 label is on the left half of the page, the new on the right.
  double oldAt = -1, newAt = -1;
  for (const Word& w : words(dir / "rev.pdf", 1)) {
    if (unescape(w.text) == "13'-4\"") oldAt = w.xMin;
    if (unescape(w.text) == "14'-4\"") newAt = w.xMin;
  }
  EXPECT_GT(oldAt, 36);
  EXPECT_LT(oldAt, 306);
  EXPECT_GT(newAt, 306);
  EXPECT_LT(newAt, 612 - 36);
}

// A table longer than a page goes on to the next under its headings again,
// every line once; the paper is A4 when asked; a deck against itself is a
// page that says so, with status 0.
TEST(PdfRun, TheRevisionPagesGoOnFromPageToPage) {
  SKIP_WITHOUT_PDF();
  testing::TempDir dir;
  std::vector<std::string> before = {"*B06P2020520LONG LIST",
                                     cat({"UWALL W1", std::string(10, ' '), "1"})};
  std::vector<std::string> after = before;
  for (int k = 0; k < 60; ++k) {
    char mark[4];
    std::snprintf(mark, sizeof mark, "M%02d", k);
    before.push_back(cat({"  5", mark, " 10 0  10"}));
    after.push_back(cat({"  5", mark, " 10 0  12"}));
  }
  before.push_back("Z");
  after.push_back("Z");
  testing::writeFile(dir / "a.deck", testing::deck(before));
  testing::writeFile(dir / "b.deck", testing::deck(after));
  const auto r = testing::runTakeoff(
      dir.path, "", {"--compare", "--pdf=rev.pdf", "--pdf-paper=a4", "a.deck", "b.deck"});
  ASSERT_EQ(r.status, 1) << r.err;
  const std::string info = run(cat({tool("pdfinfo"), " '", (dir / "rev.pdf").string(), "'"}));
  EXPECT_TRUE(std::regex_search(info, std::regex("Page size: +595\\.2[0-9]* x 841\\.8[0-9]* pts")))
      << info;
  const std::regex pages("Pages: +([0-9]+)");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(info, m, pages)) << info;
  const int count = std::stoi(m[1]);
  EXPECT_GE(count, 3);  // 120 lines of the table, then 60 marks' sketches
  const std::vector<std::string> ls = layoutLines(dir / "rev.pdf");
  for (int k = 0; k < 60; ++k) {
    char mark[4];
    std::snprintf(mark, sizeof mark, "M%02d", k);
    const std::regex line(cat({"^P202 +WALL W1 +bar +5", mark, " +changed +number +10 +12$"}));
    EXPECT_EQ(std::count_if(ls.begin(), ls.end(),
                            [&](const std::string& l) { return std::regex_search(l, line); }),
              1)
        << mark;
  }
  // Each page that holds lines of the table heads them.
  int tablePages = 0;
  for (int page = 1; page <= count; ++page) {
    std::vector<std::string> pl;
    for (std::string l :
         lines(run(cat({tool("pdftotext"), " -layout -f ", std::to_string(page), " -l ",
                        std::to_string(page), " '", (dir / "rev.pdf").string(), "' -"}))))
      pl.push_back(rtrim(l));
    if (!hasLine(pl, "changed +number +10 +12$")) continue;
    ++tablePages;
    EXPECT_TRUE(hasLine(pl, "^PROBLEM +UNIT +WHAT +CHANGE +FIELD +BEFORE +AFTER$")) << page;
    EXPECT_TRUE(hasLine(pl, page == 1 ? "^REVISIONS$" : "^REVISIONS \\(CONTINUED\\)$")) << page;
  }
  EXPECT_GE(tablePages, 2);
  EXPECT_TRUE(hasLine(
      ls, cat({"REVISIONS +page ", std::to_string(count), " of ", std::to_string(count), "$"})));

  const auto same =
      testing::runTakeoff(dir.path, "", {"--compare", "--pdf=same.pdf", "a.deck", "a.deck"});
  ASSERT_EQ(same.status, 0) << same.err;
  EXPECT_TRUE(hasLine(layoutLines(dir / "same.pdf"), "^NO CHANGE: THE TAKEOFFS ARE THE SAME\\.$"));
}

// The revision pages are written as the takeoff's PDF is: a name that is
// one of the decks is refused before anything is read, and a deck that
// cannot be read leaves a former PDF as it was.
TEST(PdfRun, TheRevisionPdfIsReplacedOnlyByAComparisonThatCompletes) {
  SKIP_WITHOUT_PDF();
  testing::TempDir dir;
  testing::writeFile(dir / "old.deck", testing::deck(kRevisionBase));
  testing::writeFile(dir / "rev.pdf", "the former file\n");
  auto r =
      testing::runTakeoff(dir.path, "", {"--compare", "--pdf=old.deck", "old.deck", "old.deck"});
  EXPECT_EQ(r.status, 10);
  EXPECT_NE(r.err.find("the old deck and the PDF are one file"), std::string::npos) << r.err;
  EXPECT_EQ(testing::readFile(dir / "old.deck"), testing::deck(kRevisionBase));
  r = testing::runTakeoff(dir.path, "", {"--compare", "--pdf=rev.pdf", "old.deck", "none.deck"});
  EXPECT_EQ(r.status, 29) << r.err;
  EXPECT_EQ(testing::readFile(dir / "rev.pdf"), "the former file\n");
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.path)) names.push_back(e.path().filename());
  EXPECT_EQ(names.size(), 2u) << ::testing::PrintToString(names);  // no temporary left
  r = testing::runTakeoff(dir.path, "", {"--compare", "--pdf=rev.pdf", "old.deck", "old.deck"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(testing::readFile(dir / "rev.pdf").rfind("%PDF-", 0), 0u);
}

}  // namespace
}  // namespace takeoff
