// Two revisions of a deck compared: pairs of decks with known edits, and a
// deck against itself with its cards reordered.

#include "spreadsheet/revisions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/compare_run.h"
#include "support/deck_text.h"
#include "support/process.h"

namespace takeoff::spreadsheet {
namespace {

// Two units of the bridge example's first problem, and a vary bar and a
// lump weight (values of the example's own export: F02 is 168 inches,
// 22 bars, 462.616 lb).
const std::vector<std::string> kBase = {
    "*B06P1010520ELK CREEK BRIDGE",
    "UFOOTING F1       2    PIERS 1 AND 2 - SPREAD FOOTING",
    "S 6F01 24 6  18",
    "  6F02 14 0  22",
    "  5F03       12      101113 4",
    "UPIER CAP         20610CAP BEAM, PIERS 1 AND 2",
    "  8C01        8      202230 0   1 6",
    "V 5C04        6 10.75",
    "W             2 36.40",
    "Z",
};

// Takes a deck off in memory, with no file written. A status other than 0 is recorded by a
// non-fatal check, so the tables are still returned and the calling test runs on with whatever
// they hold.
TakeoffTables tablesOf(const std::vector<std::string>& cards) {
  driver::DeckTables t = driver::takeOffTables(
      "d.deck", std::make_unique<records::MemorySource>(testing::deck(cards)));
  EXPECT_EQ(t.status, 0) << t.message;
  // The tables are a member of the local result, so a plain return would copy them; the move hands
  // them over.
  return std::move(t.tables);
}

// The order of the arguments carries meaning: a card found only in the second deck comes out as
// Added, one found only in the first as Removed.
std::vector<Change> changes(const std::vector<std::string>& before,
                            const std::vector<std::string>& after) {
  return compareTakeoffs(tablesOf(before), tablesOf(after));
}

// One line a change: "changed bar 6F02 FOOTING F1 number 22>24".
std::vector<std::string> summary(const std::vector<Change>& cs) {
  std::vector<std::string> out;
  for (const Change& c : cs) {
    std::string s = std::string(changeName(c.kind)) + " " + std::string(subjectName(c.subject));
    // Size and mark are joined without a space, as on the card: size 6 and mark F02 give 6F02. A
    // part that is empty is left out, with its space.
    if (!c.size.empty() || !c.mark.empty()) s += " " + c.size + c.mark;
    if (!c.unit.empty()) s += " " + c.unit;
    for (const FieldChange& f : c.fields) s += " " + f.field + " " + f.before + ">" + f.after;
    out.push_back(s);
  }
  return out;
}

// Returns the first match in the order of the list, or null. The pointer points into the caller's
// vector, so the changes must be held in a variable that outlives it. Neither unit nor size is
// looked at; tests that care check them on the result.
const Change* find(const std::vector<Change>& cs, ChangeKind k, Subject s, std::string_view mark) {
  for (const Change& c : cs)
    if (c.kind == k && c.subject == s && c.mark == mark) return &c;
  return nullptr;
}

// Null when the change does not list that field. The pointer lives only as long as the change it
// was taken from.
const FieldChange* field(const Change& c, std::string_view name) {
  for (const FieldChange& f : c.fields)
    if (f.field == name) return &f;
  return nullptr;
}

TEST(Revisions, ADeckAgainstItselfHasNoChangeEvenReordered) {
  EXPECT_TRUE(changes(kBase, kBase).empty());
  std::vector<std::string> reordered = kBase;
  std::swap(reordered[2], reordered[4]);  // F01 and F03
  std::swap(reordered[7], reordered[8]);  // the vary bar and the lump weight
  // After the swap before it, index 7 holds the lump weight and index 8 the vary bar, so this
  // leaves the pier cap as C04, lump weight, C01. The swaps all stay between one U card and the
  // next, since a bar belongs to the unit it follows.
  std::swap(reordered[6], reordered[8]);  // C01 after them
  EXPECT_TRUE(changes(kBase, reordered).empty())
      << ::testing::PrintToString(summary(changes(kBase, reordered)));
  // With no changes the text is wholly empty, without even its heading line.
  EXPECT_EQ(revisionText(changes(kBase, reordered)), "");
}

TEST(Revisions, ACountChangedShowsTheBarItsUnitAndItsProblem) {
  std::vector<std::string> after = kBase;
  // The new count takes the same columns as the old one, so the rest of the card reads as before.
  after[3] = "  6F02 14 0  24";
  const std::vector<Change> cs = changes(kBase, after);
  const Change* bar = find(cs, ChangeKind::Changed, Subject::Bar, "F02");
  ASSERT_NE(bar, nullptr) << ::testing::PrintToString(summary(cs));
  EXPECT_EQ(bar->size, "6");
  EXPECT_EQ(bar->unit, "FOOTING F1");
  ASSERT_NE(field(*bar, "number"), nullptr);
  EXPECT_EQ(field(*bar, "number")->before, "22");
  EXPECT_EQ(field(*bar, "number")->after, "24");
  ASSERT_NE(field(*bar, "weight_lb"), nullptr);
  // 22 bars of 14 ft are 308 ft, at 1.502 lb/ft 462.616 lb. Values are compared as text, so the
  // three decimals count too.
  EXPECT_EQ(field(*bar, "weight_lb")->before, "462.616");
  // Nothing but the count and what follows from it.
  for (const FieldChange& f : bar->fields)
    EXPECT_TRUE(f.field == "number" || f.field == "weight_lb") << f.field;
  // F01, F02 and F03 weigh 662.382 + 462.616 + 181.482 = 1306.480 lb; two
  // more bars of 14 ft at 1.502 lb/ft add 42.056: 1348.536, 1349 rounded.
  const Change* unit = nullptr;
  // The unit is looked up by its name, which find does not compare.
  for (const Change& c : cs)
    if (c.subject == Subject::Unit && c.unit == "FOOTING F1") unit = &c;
  ASSERT_NE(unit, nullptr);
  ASSERT_NE(field(*unit, "weight_per_unit_lb"), nullptr);
  // Rounding adds a half and truncates: 1306.480 becomes 1306.98 and gives 1306, while 1348.536
  // becomes 1349.036 and gives 1349.
  EXPECT_EQ(field(*unit, "weight_per_unit_lb")->before, "1306");
  EXPECT_EQ(field(*unit, "weight_per_unit_lb")->after, "1349");
  // A problem's own change comes ahead of those of its units and bars. The list cannot be empty
  // here, because the bar was found in it above.
  const Change& problem = cs.front();
  EXPECT_EQ(problem.subject, Subject::Problem);
  EXPECT_EQ(problem.problem, "P101");
  EXPECT_NE(field(problem, "total_weight_lb"), nullptr);
  EXPECT_NE(field(problem, "total_cost"), nullptr);
  // The other unit did not change.
  for (const Change& c : cs) EXPECT_NE(c.unit, "PIER CAP");
}

TEST(Revisions, ASizeChangedIsOneMarkRemovedAndAnotherAdded) {
  std::vector<std::string> after = kBase;
  // Size is part of what pairs a bar with its counterpart, so this single edit gives two changes
  // and not one with a size field.
  after[3] = "  5F02 14 0  22";
  const std::vector<Change> cs = changes(kBase, after);
  const Change* removed = find(cs, ChangeKind::Removed, Subject::Bar, "F02");
  const Change* added = find(cs, ChangeKind::Added, Subject::Bar, "F02");
  ASSERT_NE(removed, nullptr);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(removed->size, "6");
  EXPECT_EQ(added->size, "5");
  // A removed bar has its values on the before side, an added one on the after side.
  EXPECT_EQ(field(*removed, "number")->before, "22");
  EXPECT_EQ(field(*added, "number")->after, "22");
}

TEST(Revisions, AMarkMovedToAnotherUnit) {
  std::vector<std::string> after = kBase;
  const std::string f02 = after[3];
  after.erase(after.begin() + 3);
  // The erase has moved the later cards up by one, so C01 is now at index 5 and the vary bar at 6;
  // inserting at 6 puts F02 between them.
  after.insert(after.begin() + 6, f02);  // after C01, in the pier cap
  const std::vector<Change> cs = changes(kBase, after);
  const Change* removed = find(cs, ChangeKind::Removed, Subject::Bar, "F02");
  const Change* added = find(cs, ChangeKind::Added, Subject::Bar, "F02");
  ASSERT_NE(removed, nullptr);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(removed->unit, "FOOTING F1");
  EXPECT_EQ(added->unit, "PIER CAP");
}

TEST(Revisions, AUnitRemovedTakesItsBarsWithIt) {
  // The first five cards end with F03. This drops the pier cap's cards and the closing Z as well,
  // which is therefore put back.
  std::vector<std::string> after(kBase.begin(), kBase.begin() + 5);
  after.push_back("Z");
  const std::vector<Change> cs = changes(kBase, after);
  const std::vector<std::string> s = summary(cs);
  const Change* unit = nullptr;
  for (const Change& c : cs)
    if (c.subject == Subject::Unit && c.unit == "PIER CAP") unit = &c;
  ASSERT_NE(unit, nullptr) << ::testing::PrintToString(s);
  EXPECT_EQ(unit->kind, ChangeKind::Removed);
  EXPECT_NE(find(cs, ChangeKind::Removed, Subject::Bar, "C01"), nullptr);
  EXPECT_NE(find(cs, ChangeKind::Removed, Subject::VaryBar, "C04"), nullptr);
  // The lump weight's card has no mark to search by, so subject and kind pick it out.
  bool lump = false;
  for (const Change& c : cs)
    lump = lump || (c.subject == Subject::LumpWeight && c.kind == ChangeKind::Removed);
  EXPECT_TRUE(lump);
  // The footing is untouched.
  for (const Change& c : cs) EXPECT_NE(c.unit, "FOOTING F1");
}

TEST(Revisions, ALumpWeightChangedIsChanged) {
  std::vector<std::string> after = kBase;
  // Only the count differs, and the two cards are still paired: one Changed, not a removal and an
  // addition.
  after[8] = "W             3 36.40";
  const std::vector<Change> cs = changes(kBase, after);
  const Change* lump = nullptr;
  for (const Change& c : cs)
    if (c.subject == Subject::LumpWeight) lump = &c;
  ASSERT_NE(lump, nullptr);
  EXPECT_EQ(lump->kind, ChangeKind::Changed);
  EXPECT_EQ(field(*lump, "number")->before, "2");
  EXPECT_EQ(field(*lump, "number")->after, "3");
}

TEST(Revisions, TheFormatsCarryTheSameChanges) {
  std::vector<std::string> after = kBase;
  after[3] = "  6F02 14 0  24";
  const std::vector<Change> cs = changes(kBase, after);
  const std::string text = revisionText(cs);
  EXPECT_EQ(text.substr(0, text.find('\n')).substr(0, 7), "PROBLEM");
  EXPECT_NE(text.find("bar  6F02"), std::string::npos) << text;
  const std::string json = revisionJsonLines(cs);
  EXPECT_NE(json.find("{\"change\":\"changed\",\"subject\":\"bar\",\"problem\":\"P101\","
                      "\"unit\":\"FOOTING F1\",\"size\":\"6\",\"mark\":\"F02\","
                      "\"field\":\"number\",\"before\":\"22\",\"after\":\"24\"}\n"),
            std::string::npos)
      << json;
  const std::string csv = revisionCsv(cs);
  EXPECT_EQ(csv.substr(0, csv.find("\r\n")),
            "change,subject,problem,unit,size,mark,field,before,after");
  EXPECT_NE(csv.find("changed,bar,P101,FOOTING F1,6,F02,number,22,24\r\n"), std::string::npos)
      << csv;
  // One JSON line and one CSV record for each line of the table.
  const auto count = [](const std::string& s, std::string_view end) {
    std::size_t n = 0;
    for (std::size_t p = s.find(end); p != std::string::npos; p = s.find(end, p + 1)) ++n;
    return n;
  };
  // The text opens with a heading and the CSV with its column names, while the JSON has neither.
  // For n changed fields that makes n + 1 lines of text, n + 1 CSV records and n JSON lines.
  EXPECT_EQ(count(json, "\n"), count(text, "\n") - 1);
  EXPECT_EQ(count(csv, "\r\n"), count(text, "\n"));
}

// The command: exit 0 for the same takeoff, 1 for a changed one, the deck's
// failure for one that cannot be read.
TEST(Revisions, TheCommandsExitStatusSaysWhetherTheyDiffer) {
  testing::TempDir dir;
  testing::writeFile(dir / "a.deck", testing::deck(kBase));
  std::vector<std::string> changed = kBase;
  changed[3] = "  6F02 14 0  24";
  testing::writeFile(dir / "b.deck", testing::deck(changed));
  const testing::ProcessResult same =
      testing::runTakeoff(dir.path, "", {"--compare", "a.deck", "a.deck"});
  EXPECT_EQ(same.status, 0);
  EXPECT_EQ(same.out, "");
  const testing::ProcessResult differ =
      testing::runTakeoff(dir.path, "", {"--compare", "--format=csv", "a.deck", "b.deck"});
  EXPECT_EQ(differ.status, 1);
  EXPECT_NE(differ.out.find("changed,bar,P101,FOOTING F1,6,F02,number,22,24"), std::string::npos);
  const testing::ProcessResult missing =
      testing::runTakeoff(dir.path, "", {"--compare", "a.deck", "none.deck"});
  EXPECT_EQ(missing.status, 29);
  // Searching backwards from position 0 can match only at the very start, so this tests for a
  // prefix.
  EXPECT_EQ(missing.err.rfind("takeoff: ", 0), 0u) << missing.err;
  // A missing second deck name gives 2, which keeps a wrong command line apart from the 1 of decks
  // that differ.
  EXPECT_EQ(testing::runTakeoff(dir.path, "", {"--compare", "a.deck"}).status, 2);
}

}  // namespace
}  // namespace takeoff::spreadsheet
