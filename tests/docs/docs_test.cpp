// The deck-writing guide and the manual page say what the program does: the
// guide's tables of bar types, bar sizes, hook styles and error messages are
// read back and compared with the program's own tables, and `takeoff --help`
// and the manual page list the same exit statuses and prompts.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bars/bar_tables.h"
#include "bars/bar_types.h"
#include "driver/option_table.h"
#include "reports/errors.h"
#include "support/process.h"

namespace takeoff {
namespace {

// Keeps the guide, the README and the manual page in step with the program by parsing their text
// and comparing it with the compiled-in tables, the example files and the output of the real
// binary. Guide tables go through section and numberedRows, which turn markdown into trimmed cells
// keyed by number; shown decks, reports and CSV go through fencedBlocks and joined. The ManualPage
// tests take helpText and manPage as plain text and cut sections out of them by their headings.
// Nothing is cached between tests, so each helper reads its file or runs the program again when
// called.
const std::filesystem::path kDocs = std::filesystem::path(TAKEOFF_SOURCE_DIR) / "docs";

// Strips blanks only, not tabs. A string of nothing but blanks gives "", and the early return for
// it keeps npos out of the substr arithmetic.
std::string trim(std::string_view s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return "";
  return std::string(s.substr(b, s.find_last_not_of(' ') - b + 1));
}

std::string without(std::string s, char c) {
  s.erase(std::remove(s.begin(), s.end(), c), s.end());
  return s;
}

// The lines of the guide from a "## " heading to the next one.
std::vector<std::string> section(const std::string& heading) {
  std::istringstream in(testing::readFile(kDocs / "deck-format.md"));
  std::vector<std::string> lines;
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    // Only a level-two heading opens or closes the section. A "### " line does not match, since
    // its third character is '#', so subsections stay part of the section. The heading must equal
    // the whole line, with no trailing blank.
    if (line.rfind("## ", 0) == 0)
      inside = line == "## " + heading;
    else if (inside)
      lines.push_back(line);
  }
  // EXPECT rather than ASSERT, because gtest's fatal assertions need a function returning void.
  // The caller goes on with an empty vector.
  EXPECT_FALSE(lines.empty()) << "no section " << heading;
  return lines;
}

// The rows of the section's tables whose first cell is a number, by number;
// cells trimmed, a number given twice is a failure.
std::map<int, std::vector<std::string>> numberedRows(const std::string& heading) {
  std::map<int, std::vector<std::string>> rows;
  for (const std::string& line : section(heading)) {
    if (line.size() < 3 || line[0] != '|') continue;
    std::vector<std::string> cells;
    // Starts past the opening bar. A cell is stored only when its closing bar is found: "| 5 |
    // 1.043 |" has bars at 0, 4 and 12 and gives "5" and "1.043", while text after the last bar is
    // dropped.
    std::size_t from = 1;
    for (std::size_t bar = line.find('|', from); bar != std::string::npos;
         bar = line.find('|', from)) {
      cells.push_back(trim(std::string_view(line).substr(from, bar - from)));
      from = bar + 1;
    }
    // Passes over the header row and the dashed line under it, and keeps anything but digits away
    // from std::stoi, which would throw. The empty test is needed because all_of is true for an
    // empty cell.
    if (cells.empty() || cells[0].empty() ||
        !std::all_of(cells[0].begin(), cells[0].end(),
                     [](unsigned char c) { return std::isdigit(c); }))
      continue;
    const int number = std::stoi(cells[0]);
    EXPECT_FALSE(rows.contains(number)) << heading << ": " << number << " given twice";
    // After a duplicate has been reported, the later row replaces the earlier one.
    rows[number] = cells;
  }
  return rows;
}

// The guide's words for the checks of a bar type, as the program runs them.
bars::Checks checksNamed(const std::string& hooks, const std::string& also) {
  // The key is the pair of the guide's "hooks" and "also" cells, matched to the letter,
  // punctuation included. A new combination in the guide needs an entry here.
  static const std::map<std::pair<std::string, std::string>, bars::Checks> kWords = {
      {{"none", "none"}, bars::Checks::None},
      {{"first end", "none"}, bars::Checks::Hk1},
      {{"second end", "none"}, bars::Checks::Hk2},
      {{"both ends", "none"}, bars::Checks::Hks},
      {{"none", "angle; N"}, bars::Checks::Ang},
      {{"none", "N"}, bars::Checks::N},
      {{"both ends", "parabola D2, D3"}, bars::Checks::HksPos23},
      {{"both ends", "parabolas D2, D3 and D1, D4"}, bars::Checks::HksPos23Pos14},
      {{"none", "parabolas D2, D3 and D1, D4"}, bars::Checks::Pos23Pos14},
      {{"both ends", "parabolas D2, D3 and D1, D4 and D5, D6"}, bars::Checks::HksPos23Pos14Pos56},
  };
  const auto it = kWords.find({hooks, also});
  EXPECT_NE(it, kWords.end()) << "unknown checks: " << hooks << " / " << also;
  // The lookup failure above is not fatal, so None is returned here instead of dereferencing the
  // end iterator.
  return it == kWords.end() ? bars::Checks::None : it->second;
}

TEST(DeckGuide, BarTypeTableIsTheProgramsTable) {
  const auto rows = numberedRows("Bar types");
  // Together with the lookup of each type below, equal counts rule out extra rows in the guide as
  // long as the program's types are distinct.
  ASSERT_EQ(rows.size(), bars::kBarTypes.size());
  for (const bars::BarTypeInfo& info : bars::kBarTypes) {
    SCOPED_TRACE("bar type " + std::to_string(info.type));
    ASSERT_TRUE(rows.contains(info.type));
    const std::vector<std::string>& cells = rows.at(info.type);
    ASSERT_GE(cells.size(), 5u);
    // The guide's two cells become a Checks value, and that value's text is what is compared with
    // the table.
    EXPECT_EQ(bars::checksText(checksNamed(cells[1], cells[2])), info.checks);
    const std::string formula = without(cells[3], '`');
    // For these types the guide may put other words around the error, so the mention is enough;
    // other formulas must match exactly once the backquotes are gone.
    if (info.formula == "ERROR 7") {
      EXPECT_NE(formula.find("ERROR 7"), std::string::npos) << formula;
    } else {
      EXPECT_EQ(formula, info.formula);
    }
    EXPECT_FALSE(cells[4].empty());
    // A type measured under another type's rule must say so in its last cell: with measuredAs 3,
    // the cell has to contain "as type 3".
    if (info.measuredAs != info.type && info.formula != "ERROR 7") {
      EXPECT_NE(cells[4].find("as type " + std::to_string(info.measuredAs)), std::string::npos)
          << cells[4];
    }
  }
}

TEST(DeckGuide, BarSizeTableIsTheWeightTable) {
  const auto rows = numberedRows("Bar sizes and weights");
  std::set<int> valid;
  // A weight of zero marks a size that does not exist, and index 0 is passed over. Only the
  // remaining sizes are expected in the guide.
  for (int size = 1; size < static_cast<int>(bars::WTFT.size()); ++size)
    if (bars::WTFT[static_cast<std::size_t>(size)] != 0.0f) valid.insert(size);
  std::set<int> listed;
  for (const auto& [size, cells] : rows) {
    listed.insert(size);
    ASSERT_GE(cells.size(), 2u);
    // Guards the index on the next line, since the size comes from the guide's text and not from
    // the program.
    ASSERT_LT(static_cast<std::size_t>(size), bars::WTFT.size()) << size;
    // Compared exactly, without a tolerance, so the guide must give enough digits to read back as
    // the same float.
    EXPECT_EQ(std::stof(cells[1]), bars::WTFT[static_cast<std::size_t>(size)]) << "size " << size;
  }
  // Comparing the sets catches both a valid size missing from the guide and a listed size that has
  // no weight.
  EXPECT_EQ(listed, valid);
}

TEST(DeckGuide, HookTableIsTheHookTable) {
  std::vector<int> sizes;
  std::map<int, std::vector<std::string>> styles;
  for (const std::string& line : section("Hook styles")) {
    // The column sizes stand in the header row, which numberedRows leaves out because its first
    // cell is a word. With the bars removed, "| Style | 3 | 4 |" reads as the word and then 3 and
    // 4.
    if (line.rfind("| Style |", 0) == 0) {
      std::istringstream head(without(line, '|'));
      std::string word;
      head >> word;  // "Style"
      for (int size; head >> size;) sizes.push_back(size);
    }
  }
  const auto rows = numberedRows("Hook styles");
  ASSERT_EQ(sizes.size(), 11u);
  ASSERT_EQ(rows.size(), 6u);
  for (const auto& [style, cells] : rows) {
    // One cell more than there are sizes, as cell 0 holds the style. This check also makes cells[i
    // + 1] below a valid index.
    ASSERT_EQ(cells.size(), sizes.size() + 1) << "style " << style;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
      // The table is indexed by the style and the bar size themselves, not by the column's
      // position, so the sizes read from the header choose the entry.
      const float inches =
          bars::HOOK[static_cast<std::size_t>(style)][static_cast<std::size_t>(sizes[i])];
      const std::string& cell = cells[i + 1];
      SCOPED_TRACE("style " + std::to_string(style) + " size " + std::to_string(sizes[i]));
      if (cell == "-") {
        // Styles 4 and 5 exist for sizes 3 to 6 only.
        EXPECT_TRUE((style == 4 || style == 5) && sizes[i] > 6);
      } else {
        EXPECT_EQ(std::stof(cell), inches);
      }
    }
  }
}

// Each error's message as the report prints it, up to its first value.
std::string messageText(const reports::ErrorMessage& e) {
  // Counts the literals of the format and returns the second one, trimmed. A format with fewer
  // than two gives an empty string.
  int literal = 0;
  for (const records::Item& item : e.format)
    if (item.op == records::Op::Literal && ++literal == 2) return trim(item.text);
  return "";
}

TEST(DeckGuide, ErrorTableIsTheCatalogue) {
  const auto rows = numberedRows("Errors");
  ASSERT_EQ(rows.size(), reports::kErrors.size());
  for (const reports::ErrorMessage& e : reports::kErrors) {
    SCOPED_TRACE("ERROR " + std::to_string(e.number));
    ASSERT_TRUE(rows.contains(e.number));
    const std::vector<std::string>& cells = rows.at(e.number);
    ASSERT_GE(cells.size(), 4u);
    const std::string message = without(cells[1], '`');
    // The guide's message only has to begin with the program's text, because placeholders for the
    // values may follow it.
    EXPECT_EQ(message.rfind(messageText(e), 0), 0u) << message;
    // The values build on each other: an error that carries a bar also carries its unit and
    // problem, and one that carries a unit also carries its problem.
    const bool problem = e.carries != reports::Carries::Nothing;
    const bool unit =
        e.carries == reports::Carries::ProblemUnit || e.carries == reports::Carries::ProblemUnitBar;
    const bool bar = e.carries == reports::Carries::ProblemUnitBar;
    // Each placeholder is compared with a flag, so the test fails when one is missing and also
    // when the guide shows a value the error does not carry.
    EXPECT_EQ(message.find("*prob") != std::string::npos, problem) << message;
    EXPECT_EQ(message.find("unit*") != std::string::npos, unit) << message;
    EXPECT_EQ(message.find("BAR *size mark*") != std::string::npos, bar) << message;
    EXPECT_FALSE(cells[2].empty());
    EXPECT_FALSE(cells[3].empty());
  }
}

// Fenced blocks of a markdown file, each as its lines with trailing blanks
// removed and without column rulers (lines of digits and blanks only).
std::vector<std::vector<std::string>> fencedBlocks(const std::filesystem::path& file) {
  std::istringstream in(testing::readFile(file));
  std::vector<std::vector<std::string>> blocks;
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    // Any line starting with three backquotes toggles the state, so an opening fence may name a
    // language. Indented fences are not recognised.
    if (line.rfind("```", 0) == 0) {
      inside = !inside;
      if (inside) blocks.emplace_back();
      continue;
    }
    if (!inside) continue;
    // The second condition asks for at least one digit; without it, blank lines inside a block
    // would count as rulers and be lost.
    const bool ruler = line.find_first_not_of(" 0123456789") == std::string::npos &&
                       line.find_first_of("0123456789") != std::string::npos;
    // For an empty or all-blank line find_last_not_of gives npos, and npos + 1 wraps to 0, so the
    // line is kept as an empty string.
    if (!ruler) blocks.back().push_back(line.substr(0, line.find_last_not_of(' ') + 1));
  }
  return blocks;
}

// A report file as a screen shows it after `tr -d '\\r'`, a form feed
// starting a new line, with trailing blanks removed.
std::string screenLines(const std::string& bytes) {
  std::string text;
  // Carriage returns are dropped first, so a line ending in CR LF leaves no stray character that
  // would stop the trimming of blanks below.
  for (char c : bytes)
    if (c != '\r') text += c == '\f' ? '\n' : c;
  std::istringstream in(text);
  std::string lines;
  for (std::string line; std::getline(in, line);)
    lines += line.substr(0, line.find_last_not_of(' ') + 1) + "\n";
  return lines;
}

// Every line gets a newline, the last one too, so a text found inside a report must match to the
// end of its last line.
std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

// Report excerpts and whole decks shown in the README and the guide are those
// of the example decks, so they change when the examples do.
TEST(DeckGuide, ShownDecksAndReportsAreTheExamples) {
  const std::filesystem::path examples = std::filesystem::path(TAKEOFF_SOURCE_DIR) / "examples";
  std::vector<std::string> decks, reports;
  for (const auto& entry : std::filesystem::directory_iterator(examples)) {
    if (entry.path().extension() == ".deck") decks.push_back(testing::readFile(entry.path()));
    if (entry.path().extension() == ".expected")
      reports.push_back(screenLines(testing::readFile(entry.path())));
  }
  ASSERT_FALSE(decks.empty());
  // The counts matter because blocks of neither kind are passed over in silence; the minimums at
  // the end stop the test from succeeding when none was recognised.
  std::size_t shownDecks = 0, shownReports = 0;
  for (const auto& file :
       {std::filesystem::path(TAKEOFF_SOURCE_DIR) / "README.md", kDocs / "deck-format.md"}) {
    for (const std::vector<std::string>& block : fencedBlocks(file)) {
      if (block.empty()) continue;
      const std::string text = joined(block);
      SCOPED_TRACE(file.filename().string() + ":\n" + text);
      // A block counts as a whole deck only when it starts with the "*B06" card and ends with a
      // lone "Z". It must then equal an example file completely, while a report excerpt only has
      // to occur within one.
      if (block.front().rfind("*B06", 0) == 0 && block.back() == "Z") {
        ++shownDecks;
        EXPECT_TRUE(std::any_of(decks.begin(), decks.end(),
                                [&](const std::string& d) { return d == text; }));
      } else if (text.find(" LBS.") != std::string::npos ||
                 text.find(" E    ") != std::string::npos) {
        ++shownReports;
        EXPECT_TRUE(std::any_of(reports.begin(), reports.end(), [&](const std::string& r) {
          return r.find(text) != std::string::npos;
        }));
      }
    }
  }
  EXPECT_GE(shownDecks, 2u);
  EXPECT_GE(shownReports, 4u);
}

// CSV shown in the README and the guide is part of an example's kept export.
TEST(DeckGuide, ShownCsvIsTheExamplesExport) {
  const std::filesystem::path examples = std::filesystem::path(TAKEOFF_SOURCE_DIR) / "examples";
  std::vector<std::string> exports;
  for (const auto& entry : std::filesystem::directory_iterator(examples)) {
    if (entry.path().extension() != ".csv") continue;
    std::string text = testing::readFile(entry.path());
    // The blocks are joined with plain newlines, so the exports must lose their carriage returns
    // before the search.
    std::erase(text, '\r');
    exports.push_back(text);
  }
  std::size_t shown = 0;
  for (const auto& file :
       {std::filesystem::path(TAKEOFF_SOURCE_DIR) / "README.md", kDocs / "deck-format.md"}) {
    for (const std::vector<std::string>& block : fencedBlocks(file)) {
      // CSV blocks are known by the start of their header line, so an excerpt shown without its
      // header is not checked.
      if (block.empty() || (block.front().rfind("problem,title,", 0) != 0 &&
                            block.front().rfind("kind,problem,", 0) != 0 &&
                            block.front().rfind("scope,problem,", 0) != 0 &&
                            block.front().rfind("problem,line,", 0) != 0))
        continue;
      ++shown;
      const std::string text = joined(block);
      SCOPED_TRACE(file.filename().string() + ":\n" + text);
      EXPECT_TRUE(std::any_of(exports.begin(), exports.end(), [&](const std::string& e) {
        return e.find(text) != std::string::npos;
      }));
    }
  }
  EXPECT_GE(shown, 2u);
}

// The numbers a text gives as exit statuses.
std::set<int> numbersIn(const std::string& text) {
  std::set<int> found;
  // Each run of digits is one number, whatever stands around it: "128+15" gives 128 and 15.
  for (std::size_t i = 0; i < text.size();) {
    if (std::isdigit(static_cast<unsigned char>(text[i]))) {
      std::size_t end = i;
      while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
      found.insert(std::stoi(text.substr(i, end - i)));
      i = end;
    } else {
      ++i;
    }
  }
  return found;
}

std::string helpText() {
  testing::TempDir dir;
  const testing::ProcessResult r = testing::runTakeoff(dir.path, "", {"--help"});
  EXPECT_EQ(r.status, 0);
  return r.out;
}

// The manual page with its roff escapes for the minus sign and the backslash undone.
std::string manPage() {
  std::string page = testing::readFile(kDocs / "takeoff.1");
  EXPECT_FALSE(page.empty());
  // The minus sign is undone first, so an escaped backslash followed by a hyphen, "\e-", ends as
  // "\-" and is not shortened to "-". Each search resumes after the replacement, so new text is
  // not scanned again.
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"\\-", "-"}, {"\\e", "\\"}})
    for (std::size_t at = page.find(from); at != std::string::npos;
         at = page.find(from, at + to.size()))
      page.replace(at, from.size(), to);
  return page;
}

TEST(ManualPage, ExitStatusesAgreeWithHelp) {
  const std::string help = helpText();
  const std::size_t from = help.find("Exit status:");
  ASSERT_NE(from, std::string::npos) << help;
  // The list runs to the first blank line. Every number in it is taken as a status, so an
  // unrelated number in that paragraph would break the comparison below.
  const std::string helpStatuses = help.substr(from, help.find("\n\n", from) - from);

  const std::string page = manPage();
  const std::size_t at = page.find(".SH EXIT STATUS");
  ASSERT_NE(at, std::string::npos);
  // Searching from at + 1 avoids finding this section's own heading. If no section follows, the
  // count is larger than the text and substr stops at its end.
  const std::string section = page.substr(at, page.find(".SH ", at + 1) - at);
  std::set<int> pageStatuses;
  std::istringstream in(section);
  // In this section each line starting with ".B " must go on with a number, because std::stoi
  // throws otherwise.
  for (std::string line; std::getline(in, line);)
    if (line.rfind(".B ", 0) == 0) pageStatuses.insert(std::stoi(line.substr(3)));

  EXPECT_EQ(pageStatuses, numbersIn(helpStatuses));
  // Two known statuses make sure that the equality above did not merely compare two empty sets.
  EXPECT_TRUE(pageStatuses.contains(0));
  EXPECT_TRUE(pageStatuses.contains(64));
}

// The README's table of exit statuses has a row for every status of the
// manual page.
TEST(ManualPage, ReadmeTableHoldsEveryExitStatus) {
  const std::string page = manPage();
  const std::size_t at = page.find(".SH EXIT STATUS");
  ASSERT_NE(at, std::string::npos);
  std::istringstream section(page.substr(at, page.find(".SH ", at + 1) - at));
  std::set<int> pageStatuses;
  for (std::string line; std::getline(section, line);)
    if (line.rfind(".B ", 0) == 0) pageStatuses.insert(std::stoi(line.substr(3)));

  const std::string readme =
      testing::readFile(std::filesystem::path(TAKEOFF_SOURCE_DIR) / "README.md");
  const std::size_t from = readme.find("## Exit status");
  ASSERT_NE(from, std::string::npos);
  std::istringstream table(readme.substr(from, readme.find("\n## ", from + 1) - from));
  std::set<int> rows;
  // Only the first cell is searched, so numbers in the description do not count: "| 64 | 2 files
  // |" is cut to "| 64" before the digits are read. One cell may hold several statuses.
  for (std::string line; std::getline(table, line);)
    if (line.rfind("| ", 0) == 0) rows.merge(numbersIn(line.substr(0, line.find(" |", 1))));
  // Checked in one direction only: the README may list statuses that the manual page does not
  // have.
  for (const int status : pageStatuses) EXPECT_TRUE(rows.contains(status)) << status;
  EXPECT_TRUE(rows.contains(129));  // SIGHUP, beside the others
}

TEST(ManualPage, ShowsThePromptsAndOptionsOfHelp) {
  const std::string help = helpText();
  const std::string page = manPage();
  // The prompts are compared with their padding blanks, so realigning one in the program means
  // changing both texts.
  for (const char* text :
       {"ENTER INPUT FILE NAME                :", "ENTER OUTPUT FILE NAME FOR QUANTITIES:",
        "ENTER OUTPUT FILE NAME FOR BAR TABLES:", "--help", "--version"}) {
    EXPECT_NE(help.find(text), std::string::npos) << text;
    EXPECT_NE(page.find(text), std::string::npos) << text;
  }
}

// The options of the table are the ones the manual's OPTIONS section and
// --help document, each of them and nothing else.
TEST(ManualPage, DocumentsTheOptionsOfTheTableAndNoOthers) {
  // Two sets are needed because the manual is held to long and short names, while the help lines
  // are read only for the name they start with.
  std::set<std::string> table;
  std::set<std::string> longOnly;
  for (const driver::OptionRow& r : driver::kOptionTable) {
    table.insert("--" + std::string(r.name));
    longOnly.insert("--" + std::string(r.name));
    if (r.shortName != 0) table.insert(std::string("-") + r.shortName);
  }
  // An option must follow the line's start, a blank or a quote, so the hyphen inside a word such
  // as "output-dir" does not begin one. The match ends before '=', so "--name=VALUE" gives
  // "--name".
  const std::regex option("(^|[ \"])(--?[A-Za-z][A-Za-z-]*)");

  // The manual: the tag line of each item (.TP) of the OPTIONS section.
  const std::string page = manPage();
  const std::size_t at = page.find(".SH OPTIONS");
  ASSERT_NE(at, std::string::npos);
  std::istringstream section(page.substr(at, page.find("\n.SH ", at + 1) - at));
  std::set<std::string> manual;
  for (std::string line, tag; std::getline(section, line);) {
    // The tag is read only after a .TP line and consumed with it. Options mentioned in an item's
    // running text are therefore not collected.
    if (line != ".TP" || !std::getline(section, tag)) continue;
    for (std::sregex_iterator m(tag.begin(), tag.end(), option), end; m != end; ++m)
      manual.insert((*m)[2]);
  }
  EXPECT_EQ(manual, table);

  // --help: the first word of each line of its options that starts with one.
  const std::string help = helpText();
  const std::size_t from = help.find("\nOptions (");
  ASSERT_NE(from, std::string::npos) << help;
  std::istringstream block(help.substr(from, help.find("\n\n", from) - from));
  std::set<std::string> listed;
  std::smatch m;
  // Exactly two blanks must precede the option, so deeper indented continuation lines are ignored.
  // A line that began with a short name would add that name and fail the comparison with longOnly.
  for (std::string line; std::getline(block, line);)
    if (std::regex_search(line, m, std::regex("^  (--?[A-Za-z][A-Za-z-]*)"))) listed.insert(m[1]);
  EXPECT_EQ(listed, longOnly);
}

}  // namespace
}  // namespace takeoff
