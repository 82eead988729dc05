// The XLSX export read back from its zip archive: it agrees cell for cell
// with the CSV export of the same run, numbers as numbers, and it has the
// bold frozen header, the autofilter, the widths, the number formats and
// the title a user opens it for.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "spreadsheet/csv_export.h"
#include "spreadsheet/tables.h"
#include "support/csv_reader.h"
#include "support/process.h"
#if defined(TAKEOFF_TEST_XLSX)
#include "driver/run.h"
#include "records/clock/clock.h"
#include "spreadsheet/xlsx/xlsx_export.h"
#include "support/xlsx_reader.h"
#endif

namespace takeoff {
namespace {

namespace fs = std::filesystem;
using spreadsheet::Column;
using spreadsheet::Shown;
using spreadsheet::Table;

const fs::path kSource(TAKEOFF_SOURCE_DIR);

#if defined(TAKEOFF_TEST_XLSX)

std::string columnName(std::size_t c) {
  std::string s;
  for (++c; c > 0; c = (c - 1) / 26) s.insert(s.begin(), static_cast<char>('A' + (c - 1) % 26));
  return s;
}

// The number format of each style index, through styles.xml.
std::vector<std::string> formatsOfStyles(const std::string& styles) {
  std::map<std::string, std::string> codes = {{"0", "General"}};
  for (std::size_t at = 0; (at = styles.find("<numFmt ", at)) != std::string::npos; ++at) {
    const std::string_view tag(styles.data() + at, styles.find('>', at) - at);
    codes[*testing::xml::attribute(tag, "numFmtId")] =
        testing::xml::text(*testing::xml::attribute(tag, "formatCode"));
  }
  std::vector<std::string> formats;
  const std::size_t xfs = styles.find("<cellXfs");
  const std::size_t end = styles.find("</cellXfs>", xfs);
  for (std::size_t at = xfs; (at = styles.find("<xf ", at)) < end; ++at) {
    const std::string_view tag(styles.data() + at, styles.find('>', at) - at);
    formats.push_back(codes[testing::xml::attribute(tag, "numFmtId").value_or("0")]);
  }
  return formats;
}

// The number format a column's numbers take.
std::string expectedFormat(Shown shown, const std::string& value) {
  switch (shown) {
    case Shown::Text:
    case Shown::General:
      return "General";
    case Shown::Inches:
      return value.find('.') == std::string::npos ? "#,##0" : "#,##0.00";
    case Shown::WholePounds:
      return "#,##0";
    case Shown::Pounds:
    case Shown::Feet:
    case Shown::Dollars:
      return "#,##0.00";
    case Shown::CostPerPound:
      return "0.000";
    case Shown::Date:
      return "dd-mmm-yy";
    case Shown::Time:
      return "hh:mm:ss";
  }
  return "?";
}

// A spreadsheet's serial day of a page header's date (05-MAR-26) or time
// of day (14:07:31): days since 30 December 1899, by the civil calendar.
double serialOf(Shown shown, const std::string& text) {
  if (shown == Shown::Time)
    return (std::stoi(text.substr(0, 2)) * 3600 + std::stoi(text.substr(3, 2)) * 60 +
            std::stoi(text.substr(6, 2))) /
           86400.0;
  const std::string months = "JANFEBMARAPRMAYJUNJULAUGSEPOCTNOVDEC";
  const int d = std::stoi(text.substr(0, 2));
  const int m = static_cast<int>(months.find(text.substr(3, 3))) / 3 + 1;
  const int y = 2000 + std::stoi(text.substr(7, 2));
  // Days from 1 March of year 0, as the civil calendar counts them.
  auto days = [](int y, int m, int d) {
    y -= m <= 2;
    const int era = y / 400, yoe = y - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy;
  };
  return days(y, m, d) - days(1899, 12, 30);
}

struct Workbook {
  std::map<std::string, std::string> parts;
  std::map<std::string, std::string> sheets;
  std::vector<std::string> formats;
};

// One sheet against the CSV records meant for it, projected onto its
// columns by name from `header`.
void agree(const Workbook& book, Table table, const std::vector<std::string>& header,
           const std::vector<std::vector<std::string>>& records) {
  const std::string name(spreadsheet::sheetName(table));
  SCOPED_TRACE(name);
  const auto columns = spreadsheet::columnsOf(table);
  ASSERT_TRUE(book.sheets.count(name));
  const std::string& xml = book.sheets.at(name);
  const testing::SheetRows rows = testing::sheetRows(xml);
  // The header, the rows, and under them the totals row.
  ASSERT_EQ(rows.size(), records.size() + 1 + (records.empty() ? 0 : 1));

  // The header: every name, bold, frozen above the rows, with the filter
  // over every row and column.
  for (std::size_t k = 0; k < columns.size(); ++k) {
    ASSERT_TRUE(rows[0].count(k));
    EXPECT_EQ(rows[0].at(k).text, columns[k].name);
    EXPECT_FALSE(rows[0].at(k).style.empty());
  }
  EXPECT_NE(xml.find("<pane ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" "
                     "state=\"frozen\"/>"),
            std::string::npos);
  EXPECT_NE(xml.find("<autoFilter ref=\"A1:" + columnName(columns.size() - 1) +
                     std::to_string(records.size() + 1) + "\"/>"),
            std::string::npos);

  std::vector<double> widths(columns.size(), 0);
  for (std::size_t at = 0; (at = xml.find("<col ", at)) != std::string::npos; ++at) {
    const std::string_view tag(xml.data() + at, xml.find('>', at) - at);
    const std::size_t c = std::stoul(*testing::xml::attribute(tag, "min")) - 1;
    ASSERT_LT(c, widths.size());
    widths[c] = std::stod(*testing::xml::attribute(tag, "width"));
  }

  const bool sizes = table == Table::Sizes || table == Table::DeckSizes;
  const std::size_t kindAt =
      static_cast<std::size_t>(std::find(header.begin(), header.end(), "kind") - header.begin());
  std::vector<double> sums(columns.size(), 0);
  std::size_t groupFirst = 2;  // a sizes table's problem starts in this row
  for (std::size_t r = 0; r < records.size(); ++r) {
    const auto& cells = rows[r + 1];
    const bool groupTotal = sizes && records[r].at(kindAt) == "total";
    for (std::size_t k = 0; k < columns.size(); ++k) {
      const std::size_t at = static_cast<std::size_t>(
          std::find(header.begin(), header.end(), columns[k].name) - header.begin());
      ASSERT_LT(at, header.size()) << columns[k].name;
      const std::string& csv = records[r].at(at);
      SCOPED_TRACE("row " + std::to_string(r + 2) + " column " + std::string(columns[k].name));
      if (csv.empty()) {
        EXPECT_EQ(cells.count(k), 0u);
        continue;
      }
      ASSERT_EQ(cells.count(k), 1u);
      const testing::SheetCell& cell = cells.at(k);
      const bool number =
          columns[k].shown != Shown::Text && csv != "inf" && csv != "-inf" && csv != "nan";
      EXPECT_EQ(cell.number, number) << csv;
      if (columns[k].shown == Shown::Date || columns[k].shown == Shown::Time) {
        // A real date or time of day, shown as the report prints it.
        EXPECT_NEAR(std::strtod(cell.text.c_str(), nullptr), serialOf(columns[k].shown, csv), 1e-9)
            << cell.text << " against " << csv;
        const std::size_t style = cell.style.empty() ? 0 : std::stoul(cell.style);
        ASSERT_LT(style, book.formats.size());
        EXPECT_EQ(book.formats[style], expectedFormat(columns[k].shown, csv));
        continue;
      }
      if (number && columns[k].summed) {
        const std::string c = columnName(k);
        if (groupTotal) {
          // A problem's total adds its rows, as a subtotal.
          EXPECT_EQ(cell.formula, "SUBTOTAL(109," + c + std::to_string(groupFirst) + ":" + c +
                                      std::to_string(r + 1) + ")");
        } else {
          EXPECT_EQ(cell.formula, "");
          sums[k] += std::strtod(csv.c_str(), nullptr);
        }
      }
      if (number) {
        // The same value: the double each text reads as.
        EXPECT_EQ(std::strtod(cell.text.c_str(), nullptr), std::strtod(csv.c_str(), nullptr))
            << cell.text << " against " << csv;
        const std::size_t style = cell.style.empty() ? 0 : std::stoul(cell.style);
        ASSERT_LT(style, book.formats.size());
        EXPECT_EQ(book.formats[style], expectedFormat(columns[k].shown, csv));
      } else {
        EXPECT_EQ(cell.text, csv);
        // As wide as its longest text, counted in characters.
        const auto chars = static_cast<double>(
            std::count_if(csv.begin(), csv.end(), [](char ch) { return (ch & 0xC0) != 0x80; }));
        EXPECT_GE(widths[k], std::min(chars, 72.0)) << csv;
      }
    }
    if (groupTotal) groupFirst = r + 3;
  }
  // The totals row: a SUBTOTAL of every column that adds up, over the rows
  // of the table, its cached value their sum.
  if (!records.empty()) {
    const auto& totals = rows[records.size() + 1];
    ASSERT_TRUE(totals.count(0));
    EXPECT_EQ(totals.at(0).text, "total");
    for (std::size_t k = 0; k < columns.size(); ++k) {
      if (!columns[k].summed) {
        EXPECT_TRUE(k == 0 || totals.count(k) == 0) << columns[k].name;
        continue;
      }
      SCOPED_TRACE("totals row, " + std::string(columns[k].name));
      ASSERT_TRUE(totals.count(k));
      const std::string c = columnName(k);
      EXPECT_EQ(totals.at(k).formula,
                "SUBTOTAL(109," + c + "2:" + c + std::to_string(records.size() + 1) + ")");
      EXPECT_NEAR(std::strtod(totals.at(k).text.c_str(), nullptr), sums[k],
                  1e-6 * std::max(1.0, std::fabs(sums[k])));
    }
  }
  for (std::size_t k = 0; k < columns.size(); ++k)
    EXPECT_GE(widths[k], static_cast<double>(columns[k].name.size())) << columns[k].name;
}

class XlsxExport : public ::testing::TestWithParam<fs::path> {};

TEST_P(XlsxExport, AgreesCellForCellWithTheCsv) {
  const fs::path deck = GetParam();
  testing::TempDir dir;
  testing::writeFile(dir / deck.filename().string(), testing::readFile(deck));
  const testing::ProcessResult r = testing::runTakeoff(
      dir.path, "", {"--no-reports", "--csv=t.csv", "--xlsx", "t.xlsx", deck.filename().string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");

  Workbook book;
  const auto parts = testing::zip::parts(testing::readFile(dir / "t.xlsx"));
  ASSERT_TRUE(parts.has_value()) << "not a zip archive";
  book.parts = *parts;
  book.sheets = testing::sheetsByName(book.parts);
  book.formats = formatsOfStyles(book.parts.at("xl/styles.xml"));
  EXPECT_NE(book.parts.at("xl/styles.xml").find("<b/>"), std::string::npos);  // a bold font
  // The sheets in their order, and the title from the deck's name.
  const std::string& workbook = book.parts.at("xl/workbook.xml");
  EXPECT_LT(workbook.find("name=\"Bars\""), workbook.find("name=\"Units\""));
  EXPECT_LT(workbook.find("name=\"Units\""), workbook.find("name=\"Problems\""));
  EXPECT_NE(book.parts.at("docProps/core.xml")
                .find("<dc:title>" + deck.filename().string() + "</dc:title>"),
            std::string::npos);

  const auto bars = testing::readCsv(testing::readFile(dir / "t.csv"));
  const auto units = testing::readCsv(testing::readFile(dir / "t.units.csv"));
  ASSERT_TRUE(bars && units);
  agree(book, Table::Bars, (*bars)[0], {bars->begin() + 1, bars->end()});
  std::vector<std::vector<std::string>> unitRecords, totalRecords;
  for (std::size_t k = 1; k < units->size(); ++k)
    ((*units)[k][0] == "unit" ? unitRecords : totalRecords).push_back((*units)[k]);
  agree(book, Table::Units, (*units)[0], unitRecords);
  agree(book, Table::Problems, (*units)[0], totalRecords);
  const auto sizes = testing::readCsv(testing::readFile(dir / "t.sizes.csv"));
  const auto rejected = testing::readCsv(testing::readFile(dir / "t.rejected.csv"));
  ASSERT_TRUE(sizes && rejected);
  std::vector<std::vector<std::string>> problemSizes, deckSizes;
  for (std::size_t k = 1; k < sizes->size(); ++k)
    ((*sizes)[k][0] == "deck" ? deckSizes : problemSizes).push_back((*sizes)[k]);
  agree(book, Table::Sizes, (*sizes)[0], problemSizes);
  agree(book, Table::DeckSizes, (*sizes)[0], deckSizes);
  agree(book, Table::Rejected, (*rejected)[0], {rejected->begin() + 1, rejected->end()});

  // Printed: landscape, one page wide, the header row on each page, the
  // deck named above and below every page.
  for (const auto& [name, sheet] : book.sheets) {
    SCOPED_TRACE(name);
    EXPECT_NE(sheet.find("<pageSetUpPr fitToPage=\"1\"/>"), std::string::npos);
    EXPECT_NE(sheet.find("orientation=\"landscape\""), std::string::npos);
    EXPECT_NE(sheet.find("fitToHeight=\"0\""), std::string::npos);
    const std::size_t header = sheet.find("<oddHeader>");
    const std::size_t footer = sheet.find("<oddFooter>");
    ASSERT_NE(header, std::string::npos);
    ASSERT_NE(footer, std::string::npos);
    EXPECT_NE(sheet.find("&amp;L" + deck.filename().string() + "&amp;C" + name, header),
              std::string::npos);
    EXPECT_NE(sheet.find("&amp;L" + deck.filename().string(), footer), std::string::npos);
    EXPECT_NE(sheet.find("Page &amp;P of &amp;N", footer), std::string::npos);
    const std::string quoted = name.find(' ') == std::string::npos ? name : "'" + name + "'";
    EXPECT_NE(workbook.find(">" + quoted + "!$1:$1<"), std::string::npos) << "print titles";
  }
}

// The report's error line carries the card's problem, unit and mark as
// they were punched; in a cell they read as the card's own columns do
// (UTF-8, or a lone byte as its Latin-1 character), so that every text cell
// is valid UTF-8 even where a mark ends inside a character.
TEST(XlsxExportOfRejectedCards, TheMessagesCardTextIsShownAsTheCardIs) {
  testing::TempDir dir;
  testing::writeFile(dir / "m.deck",
                     "*B06P1010520ELK CREEK BRIDGE\n"
                     "UFOOTING F1       2\n"
                     " 99\xC4"
                     "01 24 6  18\n"         // Latin-1: 99Ä01
                     " 99AB\xC3 24 6  18\n"  // a character cut by the mark's end
                     "Z\n");
  const testing::ProcessResult r =
      testing::runTakeoff(dir.path, "", {"--no-reports", "--csv=t.csv", "--xlsx=t.xlsx", "m.deck"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> messages = {
      "ERROR 5, ILLEGAL BAR SIZE, PROBLEM P101 FOOTING F1       BAR 99\xC3\x84"
      "01",
      "ERROR 5, ILLEGAL BAR SIZE, PROBLEM P101 FOOTING F1       BAR 99AB\xC3\x83"};
  const std::vector<std::string> cards = {
      " 99\xC3\x84"
      "01 24 6  18",
      " 99AB\xC3\x83 24 6  18"};
  const std::size_t message = spreadsheet::columnIndex(spreadsheet::kRejectedColumns, "message");
  const std::size_t card = spreadsheet::columnIndex(spreadsheet::kRejectedColumns, "card");

  const auto csv = testing::readCsv(testing::readFile(dir / "t.rejected.csv"));
  ASSERT_TRUE(csv.has_value());
  ASSERT_EQ(csv->size(), 3u);
  const auto parts = testing::zip::parts(testing::readFile(dir / "t.xlsx"));
  ASSERT_TRUE(parts.has_value());
  const testing::SheetRows sheet = testing::sheetRows(testing::sheetsByName(*parts).at("Rejected"));
  ASSERT_GE(sheet.size(), 3u);
  for (std::size_t k = 0; k < 2; ++k) {
    EXPECT_EQ((*csv)[k + 1][message], messages[k]);
    EXPECT_EQ((*csv)[k + 1][card], cards[k]);
    EXPECT_EQ(sheet[k + 1].at(message).text, messages[k]);
    EXPECT_EQ(sheet[k + 1].at(card).text, cards[k]);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Decks, XlsxExport,
    ::testing::Values(kSource / "examples" / "first.deck", kSource / "examples" / "bridge.deck",
                      kSource / "examples" / "errors.deck",
                      kSource / "tests" / "decks" / "spreadsheet" / "awkward.deck",
                      kSource / "tests" / "decks" / "spreadsheet" / "frame.deck"),
    [](const auto& info) { return info.param.stem().string(); });

// A problem title with the header's picture codes in it ("&G",
// "&[Picture]") is text in the page header, and the workbook is made.
TEST(XlsxExportOfPictureCodes, AreTextInTheHeader) {
  testing::TempDir dir;
  std::string deck = testing::readFile(kSource / "examples" / "first.deck");
  deck.replace(deck.find("FIRST DECK"), 10, "&G&[Picture]");
  testing::writeFile(dir / "in.deck", deck);
  const std::string command = "cd '" + dir.path.string() + "' && '" + TAKEOFF_BINARY +
                              "' --no-reports --xlsx=out.xlsx in.deck 2>err.txt";
  ASSERT_EQ(std::system(command.c_str()), 0) << testing::readFile(dir / "err.txt");
  EXPECT_EQ(testing::readFile(dir / "err.txt"), "");
  const auto parts = testing::zip::parts(testing::readFile(dir / "out.xlsx"));
  ASSERT_TRUE(parts.has_value());
  const auto sheets = testing::sheetsByName(*parts);
  const std::string& bars = sheets.at("Bars");
  EXPECT_NE(bars.find("&amp;&amp;\xE2\x80\x8BG&amp;&amp;\xE2\x80\x8B[Picture]"), std::string::npos);
}

// A pipe cannot take a zip archive written with seeks: the workbook is made
// apart and sent to it whole.
TEST(XlsxExportToAPipe, ArrivesWhole) {
  testing::TempDir dir;
  testing::writeFile(dir / "in.deck", testing::readFile(kSource / "examples" / "first.deck"));
  const std::string command = "cd '" + dir.path.string() + "' && '" + TAKEOFF_BINARY +
                              "' --no-reports --xlsx=/dev/stdout in.deck | cat > piped.xlsx";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const auto parts = testing::zip::parts(testing::readFile(dir / "piped.xlsx"));
  ASSERT_TRUE(parts.has_value());
  EXPECT_EQ(testing::sheetsByName(*parts).size(), 7u);
}

// A table longer than a sheet holds goes on to the next sheet: Bars, Bars
// (2), ..., each with the header row, its filter and its totals row, and
// the sheets of the other tables after them; the rows of the sheets
// together are the CSV's, in order. (Sheets of 4 rows here; a run's hold
// 1,048,576.)
TEST(XlsxExportOfALongTable, ContinuesAFullSheetOnTheNext) {
  constexpr std::uint32_t kRows = 4;  // the header, 2 rows, the totals
  testing::TempDir dir;
  records::FixedClock clock(records::formatDate(5, 3, 2026), records::formatTime(14, 7, 31));
  {
    spreadsheet::CsvExport csv((dir / "t.csv").string());
    const auto xlsx = spreadsheet::makeXlsxExport((dir / "t.xlsx").string(), kRows);
    const driver::MemoryRun run = driver::runDeckInMemory(
        testing::readFile(kSource / "examples" / "bridge.deck"), clock, {&csv, xlsx.get()});
    ASSERT_EQ(run.outcome.status, 0);
    csv.finish({"bridge.deck", {}, {}});
    xlsx->finish({"bridge.deck", {}, {}});
    csv.putInPlace();
    xlsx->putInPlace();
  }
  const auto parts = testing::zip::parts(testing::readFile(dir / "t.xlsx"));
  ASSERT_TRUE(parts.has_value());
  const auto sheets = testing::sheetsByName(*parts);
  const std::string& workbook = parts->at("xl/workbook.xml");
  struct Long {
    std::string name;
    std::string file;
    std::string key;  // a column that tells the rows apart
  };
  for (const Long& table :
       {Long{"Bars", "t.csv", "line"}, Long{"Units", "t.units.csv", "unit_line"}}) {
    SCOPED_TRACE(table.name);
    const auto csv = testing::readCsv(testing::readFile(dir / table.file));
    ASSERT_TRUE(csv.has_value());
    const std::vector<std::string>& header = (*csv)[0];
    std::vector<std::vector<std::string>> records;
    for (std::size_t k = 1; k < csv->size(); ++k)
      if (table.name == "Bars" || (*csv)[k][0] == "unit") records.push_back((*csv)[k]);
    const std::size_t keyAt = static_cast<std::size_t>(
        std::find(header.begin(), header.end(), table.key) - header.begin());
    ASSERT_LT(keyAt, header.size());
    const std::size_t perSheet = kRows - 2;
    const std::size_t count = (records.size() + perSheet - 1) / perSheet;
    ASSERT_GE(count, 3u) << "the deck must fill more than two sheets";
    const auto columns = spreadsheet::columnsOf(table.name == "Bars" ? Table::Bars : Table::Units);
    const std::size_t keyColumn = spreadsheet::columnIndex(columns, table.key);
    std::size_t next = 0, before = workbook.find("name=\"" + table.name + "\"");
    for (std::size_t s = 0; s < count; ++s) {
      const std::string name =
          s == 0 ? table.name : table.name + " (" + std::to_string(s + 1) + ")";
      SCOPED_TRACE(name);
      ASSERT_TRUE(sheets.count(name));
      // In order, each after the one it continues.
      const std::size_t at = workbook.find("name=\"" + name + "\"");
      EXPECT_TRUE(s == 0 || at > before);
      before = at;
      const testing::SheetRows rows = testing::sheetRows(sheets.at(name));
      const std::size_t here = std::min(perSheet, records.size() - next);
      ASSERT_EQ(rows.size(), here + 2);
      EXPECT_EQ(rows[0].at(0).text, columns[0].name);
      for (std::size_t r = 1; r <= here; ++r, ++next)
        EXPECT_EQ(rows[r].at(keyColumn).text, records[next][keyAt]) << "row " << r + 1;
      EXPECT_EQ(rows[here + 1].at(0).text, "total");
      EXPECT_NE(sheets.at(name).find("<autoFilter ref=\"A1:" + columnName(columns.size() - 1) +
                                     std::to_string(here + 1) + "\"/>"),
                std::string::npos);
    }
    EXPECT_EQ(next, records.size());
    EXPECT_FALSE(sheets.count(table.name + " (" + std::to_string(count + 1) + ")"));
  }
  EXPECT_LT(workbook.find("name=\"Bars (2)\""), workbook.find("name=\"Units\""));
}

// A problem's sizes begun near a sheet's end go on in the next: its total
// adds its rows on both sheets, so that a spreadsheet that calculates the
// SUBTOTAL again finds the total the program wrote. Each total's formula
// is worked here as a spreadsheet works it: the numbers of its ranges, a
// SUBTOTAL among them left out.
TEST(XlsxExportOfALongTable, AProblemsSizesTotalAddsItsRowsOnEverySheet) {
  constexpr std::uint32_t kRows = 5;  // the header, 3 rows, the totals
  testing::TempDir dir;
  records::FixedClock clock(records::formatDate(5, 3, 2026), records::formatTime(14, 7, 31));
  {
    const auto xlsx = spreadsheet::makeXlsxExport((dir / "t.xlsx").string(), kRows);
    const driver::MemoryRun run = driver::runDeckInMemory(
        testing::readFile(kSource / "examples" / "bridge.deck"), clock, {xlsx.get()});
    ASSERT_EQ(run.outcome.status, 0);
    xlsx->finish({"bridge.deck", {}, {}});
    xlsx->putInPlace();
  }
  const auto parts = testing::zip::parts(testing::readFile(dir / "t.xlsx"));
  ASSERT_TRUE(parts.has_value());
  std::map<std::string, testing::SheetRows> sheets;
  for (const auto& [name, xml] : testing::sheetsByName(*parts))
    sheets[name] = testing::sheetRows(xml);
  const std::size_t kind = spreadsheet::columnIndex(spreadsheet::kSizesColumns, "kind");
  std::size_t totals = 0, spanning = 0;
  for (const std::string table : {"Sizes", "Deck sizes"}) {
    for (int n = 1; sheets.count(n == 1 ? table : table + " (" + std::to_string(n) + ")"); ++n) {
      const std::string name = n == 1 ? table : table + " (" + std::to_string(n) + ")";
      const testing::SheetRows& rows = sheets.at(name);
      for (std::size_t r = 1; r + 1 < rows.size(); ++r) {  // the last: the sheet's totals
        if (!rows[r].count(kind) || rows[r].at(kind).text != "total") continue;
        for (const auto& [col, cell] : rows[r]) {
          if (!spreadsheet::kSizesColumns[col].summed || !cell.number) continue;
          SCOPED_TRACE(name + " row " + std::to_string(r + 1) + ": " + cell.formula);
          ++totals;
          ASSERT_EQ(cell.formula.rfind("SUBTOTAL(109,", 0), 0u);
          std::string args = cell.formula.substr(13, cell.formula.size() - 14);
          double sum = 0;
          std::size_t ranges = 0;
          for (std::size_t at = 0; at <= args.size(); ++ranges) {
            std::size_t end = args.find(',', at);
            if (end == std::string::npos) end = args.size();
            std::string ref = args.substr(at, end - at);
            at = end + 1;
            std::string on = name;
            if (const std::size_t bang = ref.find("'!"); bang != std::string::npos) {
              on = ref.substr(1, bang - 1);
              ref.erase(0, bang + 2);
            }
            ASSERT_TRUE(sheets.count(on)) << on;
            const std::size_t colon = ref.find(':');
            ASSERT_NE(colon, std::string::npos);
            const std::string c = columnName(col);
            ASSERT_EQ(ref.substr(0, c.size()), c);
            const std::size_t first = std::stoul(ref.substr(c.size(), colon - c.size()));
            const std::size_t last = std::stoul(ref.substr(colon + 1 + c.size()));
            ASSERT_LE(first, last);
            ASSERT_GE(first, 2u);  // below the header
            for (std::size_t k = first; k <= last; ++k) {
              const auto& cells = sheets.at(on).at(k - 1);
              if (cells.count(col) && cells.at(col).formula.empty())
                sum += std::strtod(cells.at(col).text.c_str(), nullptr);
            }
          }
          if (ranges > 1) ++spanning;
          // The rows hold the digits of singles: their sum is the total to
          // a single's precision.
          const double total = std::strtod(cell.text.c_str(), nullptr);
          EXPECT_NEAR(sum, total, 1e-6 * std::max(1.0, std::fabs(total)));
        }
      }
    }
  }
  EXPECT_GT(totals, 0u);
  EXPECT_GT(spanning, 0u) << "the deck must have a problem's sizes on two sheets";
}

#else

TEST(XlsxExport, Skipped) { GTEST_SKIP() << TAKEOFF_TEST_NO_XLSX_READER; }

#endif

}  // namespace
}  // namespace takeoff
