/*
 * Compares two takeoffs, kept as tables of cells, and writes their differences as aligned text,
 * JSON lines or CSV. TablesKept gathers the rows of one takeoff into problems, a Problems row
 * closing the one that is open. compareTakeoffs pairs the problems of both, and Comparer goes down
 * from each pair to its units and their bars, adding to one shared list of changes. That list
 * stands in reading order, a problem before its units and a unit before its bars. The writers at
 * the end print one record for each changed field, so a heading without fields puts out nothing.
 */
#include "spreadsheet/revisions.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "records/base/text.h"

namespace takeoff::spreadsheet {

namespace {

// ---- the rows kept ----------------------------------------------------------

Cells cellsOf(Table table, const Row& row) {
  // Empty cells are left out of the map, so a cell that was empty and a column the table does not
  // have read alike through cell().
  Cells cells;
  const auto columns = columnsOf(table);
  for (std::size_t k = 0; k < columns.size(); ++k)
    if (row.kind(k) != CellKind::Empty) cells.emplace(columns[k].name, row.value(k));
  return cells;
}

// A missing column gives a reference to one shared empty string, so callers can compare cells
// without testing for them first. The reference to a cell that is there lasts as long as its row
// does.
const std::string& cell(const Cells& row, std::string_view column) {
  static const std::string kEmpty;
  const auto it = row.find(column);
  return it == row.end() ? kEmpty : it->second;
}

// ---- what is compared -------------------------------------------------------

// What a bar, vary bar or lump weight is compared by: its code, count,
// type, hooks, dimensions (each as inches, whatever feet, inches and
// fraction made it), N, angle, length and weight, and its card error. What
// says where it stands (problem, unit, line) or follows from its unit (the
// units' weight, the costs) is not.
constexpr std::string_view kBarCompared[] = {
    "code",           "number",    "bar_type",  "hook_1",    "hook_2",       "d1_inches",
    "d2_inches",      "d3_inches", "d4_inches", "d5_inches", "d6_inches",    "d7_inches",
    "d8_inches",      "n",         "angle",     "length_in", "length_ft_in", "weight_lb",
    "lump_weight_lb", "error"};

// The unit's name is not among them, since units are paired by name and it cannot differ within a
// pair. The subtotal is compared here but left out of kUnitShown.
constexpr std::string_view kUnitFields[] = {"weight_per_unit_lb", "units",      "total_weight_lb",
                                            "cost_per_lb",        "total_cost", "subtotal"};
// A change of marked counts between two versions of a problem, but kProblemShown leaves it out
// when the whole problem is added or removed.
constexpr std::string_view kProblemFields[] = {"title", "total_weight_lb", "total_cost", "marked"};
// What an added or removed bar is shown by.
constexpr std::string_view kBarShown[] = {"code",         "number",    "bar_type",
                                          "hook_1",       "hook_2",    "length_in",
                                          "length_ft_in", "weight_lb", "error"};
constexpr std::string_view kUnitShown[] = {"weight_per_unit_lb", "units", "total_weight_lb",
                                           "cost_per_lb", "total_cost"};
constexpr std::string_view kProblemShown[] = {"title", "total_weight_lb", "total_cost"};

// Gathers the digits of the line cell and skips all else: "12" gives 1, then 1 * 10 + 2 = 12. A
// row without a line gives 0.
std::int64_t lineOf(const Cells& bar) {
  std::int64_t n = 0;
  for (const char ch : cell(bar, "line"))
    if (ch >= '0' && ch <= '9') n = n * 10 + (ch - '0');
  return n;
}

// Any code but V and W, an empty one included, counts as a plain bar.
Subject subjectOf(const Cells& bar) {
  const std::string& code = cell(bar, "code");
  if (code == "V") return Subject::VaryBar;
  if (code == "W") return Subject::LumpWeight;
  return Subject::Bar;
}

// The fields of a bars row that are compared.
std::vector<std::string_view> barFields(const Cells*, const Cells*) {
  // One list serves bars, vary bars and lump weights, so neither row is looked at. A field that
  // neither row has reads as empty on both sides and does not count as a difference.
  return {std::begin(kBarCompared), std::end(kBarCompared)};
}

// Cells are compared as text, not as numbers: "1.5" against "1.50" is a change. The result keeps
// the order of the fields given, which is also the order they are printed in.
template <typename Fields>
std::vector<FieldChange> differing(const Cells& a, const Cells& b, const Fields& fields) {
  std::vector<FieldChange> out;
  for (std::string_view f : fields) {
    const std::string& x = cell(a, f);
    const std::string& y = cell(b, f);
    if (x != y) out.push_back({std::string(f), x, y});
  }
  return out;
}

// Puts a row's values on one side of the change and leaves the other side empty: an added weight
// of 12.5 becomes before "" and after "12.5", a removed one the reverse. Empty cells would say
// nothing on either side and are skipped.
template <typename Fields>
std::vector<FieldChange> shown(const Cells& row, const Fields& fields, bool added) {
  std::vector<FieldChange> out;
  for (std::string_view f : fields) {
    const std::string& v = cell(row, f);
    if (v.empty()) continue;
    out.push_back(added ? FieldChange{std::string(f), "", v} : FieldChange{std::string(f), v, ""});
  }
  return out;
}

// ---- matching ---------------------------------------------------------------

// The pairs of `a` and `b` items that match, in the order of b, each of a's
// items that matches nothing placed before the first of b's items whose
// match follows it in a: (i, j), (i, -1) for removed, (-1, j) for added.
// Items match by key; the n-th item of a key in a matches the n-th in b.
std::vector<std::pair<long, long>> align(const std::vector<std::string>& a,
                                         const std::vector<std::string>& b) {
  // For a = A, B, C and b = B, D, C the matches of b are 1, -1, 2. The result is (0, -1) for the
  // lost A, (1, 0), (-1, 1) for the new D, and (2, 2).
  std::map<std::string, std::vector<long>> waiting;  // a's items by key, in order
  for (long i = 0; i < static_cast<long>(a.size()); ++i) waiting[a[i]].push_back(i);
  std::map<std::string, std::size_t> used;
  std::vector<long> matchOfB(b.size(), -1);
  std::vector<bool> matched(a.size(), false);
  for (std::size_t j = 0; j < b.size(); ++j) {
    const auto it = waiting.find(b[j]);
    if (it == waiting.end()) continue;
    std::size_t& n = used[b[j]];
    // When b has more items of a key than a, the surplus keeps its -1 and comes out as added.
    if (n < it->second.size()) {
      matchOfB[j] = it->second[n++];
      matched[static_cast<std::size_t>(matchOfB[j])] = true;
    }
  }
  std::vector<std::pair<long, long>> out;
  long nextA = 0;  // a's items before it are placed
  auto placeRemovedBefore = [&](long end) {
    for (; nextA < end; ++nextA)
      if (!matched[static_cast<std::size_t>(nextA)]) out.emplace_back(nextA, -1);
  };
  for (std::size_t j = 0; j < b.size(); ++j) {
    if (matchOfB[j] >= 0) {
      placeRemovedBefore(matchOfB[j]);
      // A match may lie before items already placed, when the order changed between a and b.
      // Taking the larger value keeps nextA from going back and placing a removed item twice. With
      // a = A, B and b = B, A the pairs are (1, 0) and (0, 1), with nothing removed.
      nextA = std::max(nextA, matchOfB[j] + 1);
    }
    out.emplace_back(matchOfB[j], static_cast<long>(j));
  }
  // What is left of a after the last match has no item of b to stand before, so it goes to the
  // end.
  placeRemovedBefore(static_cast<long>(a.size()));
  return out;
}

// A unit of a problem: its Units row, where it has one, and its bars rows.
struct UnitView {
  std::string name;
  // Null when bars rows name a unit that has no Units row to go with them. This and the bars point
  // into the problem's own rows, so a view must not outlive its problem.
  const Cells* row = nullptr;
  std::vector<const Cells*> bars;
};

// The units of a problem, in deck order. A unit's bars rows follow each
// other; the n-th run of rows with one unit name belongs to the n-th Units
// row of that name.
std::vector<UnitView> unitsOf(const TakeoffTables::Problem& p) {
  std::vector<UnitView> units;
  std::map<std::string, std::vector<std::size_t>> byName;  // units' indices by name
  for (const Cells& u : p.units) {
    byName[cell(u, "unit")].push_back(units.size());
    units.push_back({cell(u, "unit"), &u, {}});
  }
  // With Units rows A, B, A and bars rows running A, A, B, A, the first run of A goes to unit 0, B
  // to unit 1 and the second run of A to unit 2, because runs["A"] is 1 by then.
  std::map<std::string, std::size_t> runs;  // runs of bars rows seen, by unit name
  const std::string* previous = nullptr;
  std::size_t current = 0;
  for (const Cells& b : p.bars) {
    const std::string& name = cell(b, "unit");
    if (previous == nullptr || *previous != name) {
      const std::size_t n = runs[name]++;
      const auto it = byName.find(name);
      if (it != byName.end() && n < it->second.size()) {
        current = it->second[n];
      } else {
        // No Units row is left for this run, so it gets a view of its own after the units that
        // have one. The current unit is held as an index because push_back may move the views.
        current = units.size();
        units.push_back({name, nullptr, {}});
      }
      previous = &name;
    }
    units[current].bars.push_back(&b);
  }
  return units;
}

// Makes repeated names distinct by adding their count so far: A, B, A become A with 0, B with 0
// and A with 1. The count is looked up under the plain name, as the right side is worked out
// before the name grows.
std::vector<std::string> keysByOccurrence(std::vector<std::string> names) {
  std::map<std::string, int> seen;
  for (std::string& n : names) n += '\x1f' + std::to_string(seen[n]++);
  return names;
}

// A bars row's key within its unit: bars and vary bars by size and mark,
// lump weights all alike (their count and weight tell them apart).
std::string barKey(const Cells& b) {
  // The leading letter keeps a vary bar from pairing with a bar of the same size and mark. The
  // separator keeps size 1 with mark 1A apart from size 11 with mark A. Since the mark is part of
  // the key, a bar whose mark was changed shows as one removed and one added.
  switch (subjectOf(b)) {
    case Subject::VaryBar:
      return "V\x1f" + cell(b, "size") + '\x1f' + cell(b, "mark");
    case Subject::LumpWeight:
      return "W";
    default:
      return "B\x1f" + cell(b, "size") + '\x1f' + cell(b, "mark");
  }
}

// Each method takes the two sides of a pair, null for a side that lacks it, and appends to the
// caller's list. The order of the calls is therefore the order of the output.
struct Comparer {
  std::vector<Change>& out;

  Change base(ChangeKind kind, Subject subject, const std::string& problem,
              const std::string& unit) {
    Change c;
    c.kind = kind;
    c.subject = subject;
    c.problem = problem;
    c.unit = unit;
    return c;
  }

  void bar(const std::string& problem, const std::string& unit, const Cells* a, const Cells* b) {
    if (a == nullptr && b == nullptr) return;  // on neither side: nothing changed
    // The names and the key cells are taken from the later row where there is one, otherwise from
    // the removed one.
    const Cells& any = b != nullptr ? *b : *a;
    Change c = base(a == nullptr   ? ChangeKind::Added
                    : b == nullptr ? ChangeKind::Removed
                                   : ChangeKind::Changed,
                    subjectOf(any), problem, unit);
    if (c.subject != Subject::LumpWeight) {
      c.size = cell(any, "size");
      c.mark = cell(any, "mark");
    }
    if (a != nullptr) c.lineBefore = lineOf(*a);
    if (b != nullptr) c.lineAfter = lineOf(*b);
    if (a != nullptr && b != nullptr) {
      c.fields = differing(*a, *b, barFields(a, b));
      // Rows that differ just in their line number leave no change, since the line is not among
      // the compared fields.
      if (c.fields.empty()) return;
    } else {
      c.fields = shown(any, kBarShown, a == nullptr);
    }
    out.push_back(std::move(c));
  }

  // The rows of one key in both units: equal rows pair first, whatever
  // their order; what is left pairs in turn as changed.
  void group(const std::string& problem, const std::string& unit, std::vector<const Cells*> a,
             std::vector<const Cells*> b) {
    // With weights 10 and 20 before, and 20 and 30 after, the two 20s pair and drop out, and a
    // single change from 10 to 30 remains. Pairing strictly in turn would have reported two
    // changes.
    const std::vector<std::string_view> fields = barFields(nullptr, nullptr);
    auto same = [&](const Cells* x, const Cells* y) { return differing(*x, *y, fields).empty(); };
    std::vector<bool> takenB(b.size(), false);
    std::vector<const Cells*> leftA;
    for (const Cells* x : a) {
      bool paired = false;
      // The search stops at the first free equal row, so one row of b is used up for each row of
      // a. Three equal rows against two leave one over.
      for (std::size_t j = 0; j < b.size() && !paired; ++j)
        if (!takenB[j] && same(x, b[j])) takenB[j] = paired = true;
      if (!paired) leftA.push_back(x);
    }
    std::vector<const Cells*> leftB;
    for (std::size_t j = 0; j < b.size(); ++j)
      if (!takenB[j]) leftB.push_back(b[j]);
    // Of three rows left before and one after, the first pairs as changed and the other two come
    // out as removed. No equal rows can meet here, since those were taken above.
    const std::size_t both = std::min(leftA.size(), leftB.size());
    for (std::size_t k = 0; k < both; ++k) bar(problem, unit, leftA[k], leftB[k]);
    for (std::size_t k = both; k < leftA.size(); ++k) bar(problem, unit, leftA[k], nullptr);
    for (std::size_t k = both; k < leftB.size(); ++k) bar(problem, unit, nullptr, leftB[k]);
  }

  void unit(const std::string& problem, const UnitView* a, const UnitView* b) {
    if (a == nullptr && b == nullptr) return;  // on neither side: nothing changed
    const UnitView& any = b != nullptr ? *b : *a;
    // Remembered as an index, not an iterator, because the list may be reallocated as it grows.
    // From here on it holds just this unit's changes.
    const std::size_t first = out.size();
    if (a == nullptr || b == nullptr) {
      if (any.row != nullptr) {
        Change c = base(a == nullptr ? ChangeKind::Added : ChangeKind::Removed, Subject::Unit,
                        problem, any.name);
        c.fields = shown(*any.row, kUnitShown, a == nullptr);
        out.push_back(std::move(c));
      }
    } else if (a->row != nullptr && b->row != nullptr) {
      // This is reached with a Units row on both sides. Where one of them lacks it there are no
      // totals to set against each other, and the bars alone are compared.
      Change c = base(ChangeKind::Changed, Subject::Unit, problem, any.name);
      c.fields = differing(*a->row, *b->row, kUnitFields);
      if (!c.fields.empty()) out.push_back(std::move(c));
    }
    // The bars, by key, in the order of the unit after (what was removed
    // where it stood before).
    std::vector<std::string> keysA, keysB;
    // A key is listed when its first row is met and the later rows join its group, so align sees
    // no key twice and group() gets all the rows of a key at once.
    std::map<std::string, std::vector<const Cells*>> rowsA, rowsB;
    if (a != nullptr)
      for (const Cells* r : a->bars) {
        const std::string k = barKey(*r);
        if (rowsA[k].empty()) keysA.push_back(k);
        rowsA[k].push_back(r);
      }
    if (b != nullptr)
      for (const Cells* r : b->bars) {
        const std::string k = barKey(*r);
        if (rowsB[k].empty()) keysB.push_back(k);
        rowsB[k].push_back(r);
      }
    for (const auto& [i, j] : align(keysA, keysB)) {
      const std::string& k =
          j >= 0 ? keysB[static_cast<std::size_t>(j)] : keysA[static_cast<std::size_t>(i)];
      // The key is the same on both sides of a pair. A side with index -1 passes an empty group,
      // which makes all the rows of the other side added or removed.
      group(problem, any.name, i >= 0 ? rowsA[k] : std::vector<const Cells*>{},
            j >= 0 ? rowsB[k] : std::vector<const Cells*>{});
    }
    // A unit whose bars changed but whose totals did not still heads them.
    if (out.size() > first && (out[first].subject != Subject::Unit)) {
      // This also heads an added or removed unit that has no Units row of its own. The heading
      // carries no fields; inserting it at the remembered place puts it before the unit's bars.
      Change heading = base(ChangeKind::Changed, Subject::Unit, problem, any.name);
      out.insert(out.begin() + static_cast<long>(first), std::move(heading));
    }
  }

  void problem(const TakeoffTables::Problem* a, const TakeoffTables::Problem* b) {
    if (a == nullptr && b == nullptr) return;  // on neither side: nothing changed
    const TakeoffTables::Problem& any = b != nullptr ? *b : *a;
    // A problem that never got its Problems row has an empty total, so its number is read from its
    // first bars row.
    const std::string& number = cell(any.total, "problem").empty() && !any.bars.empty()
                                    ? cell(any.bars.front(), "problem")
                                    : cell(any.total, "problem");
    const std::size_t first = out.size();
    if (a == nullptr || b == nullptr) {
      // An added or removed problem is entered even if its total row has nothing to show, and so
      // it needs no heading later.
      Change c = base(a == nullptr ? ChangeKind::Added : ChangeKind::Removed, Subject::Problem,
                      number, "");
      c.fields = shown(any.total, kProblemShown, a == nullptr);
      out.push_back(std::move(c));
    } else {
      Change c = base(ChangeKind::Changed, Subject::Problem, number, "");
      c.fields = differing(a->total, b->total, kProblemFields);
      if (!c.fields.empty()) out.push_back(std::move(c));
    }
    // A problem missing on one side gives an empty list of units, so all units of the other side,
    // and their bars, are listed as added or removed as well. The pointers handed to unit() lead
    // into these two vectors, which stay unchanged during the loop.
    const std::vector<UnitView> ua = a != nullptr ? unitsOf(*a) : std::vector<UnitView>{};
    const std::vector<UnitView> ub = b != nullptr ? unitsOf(*b) : std::vector<UnitView>{};
    std::vector<std::string> na, nb;
    for (const UnitView& u : ua) na.push_back(u.name);
    for (const UnitView& u : ub) nb.push_back(u.name);
    for (const auto& [i, j] : align(keysByOccurrence(na), keysByOccurrence(nb)))
      unit(number, i >= 0 ? &ua[static_cast<std::size_t>(i)] : nullptr,
           j >= 0 ? &ub[static_cast<std::size_t>(j)] : nullptr);
    // Done after the units, when it is known whether any of them changed. A problem with no change
    // at all leaves the list as it was.
    if (out.size() > first && out[first].subject != Subject::Problem) {
      Change heading = base(ChangeKind::Changed, Subject::Problem, number, "");
      out.insert(out.begin() + static_cast<long>(first), std::move(heading));
    }
  }
};

// The key problems are paired by. One with neither a total nor bars gives an empty string, which
// pairs with another such problem in the other takeoff.
std::string problemNumber(const TakeoffTables::Problem& p) {
  if (!p.total.empty()) return cell(p.total, "problem");
  return p.bars.empty() ? std::string() : cell(p.bars.front(), "problem");
}

// ---- writing ----------------------------------------------------------------

std::string what(const Change& c) {
  switch (c.subject) {
    case Subject::Problem:
      return "problem";
    case Subject::Unit:
      return "unit";
    case Subject::Bar:
      // The size is padded to two places so that marks line up: size 5 with mark A1 gives "bar
      // 5A1", size 11 gives "bar 11A1". The test on the length comes first because 2 minus a
      // longer length would wrap around, the type being unsigned.
      return "bar " + (c.size.size() < 2 ? std::string(2 - c.size.size(), ' ') : "") + c.size +
             c.mark;
    case Subject::VaryBar:
      return "vary " + (c.size.size() < 2 ? std::string(2 - c.size.size(), ' ') : "") + c.size +
             c.mark;
    case Subject::LumpWeight:
      return "lump weight";
  }
  return {};
}

// The cells' text is UTF-8 already; only what JSON requires is escaped.
void appendJson(std::string& out, std::string_view s) {
  records::appendJsonString(out, s, records::JsonEscapes::Required);
}

void appendCsv(std::string& out, std::string_view s) {
  // Most text goes out as it is. A field with a comma, a quote or a line break is put in quotes
  // with its own quotes doubled, so a"b becomes "a""b".
  if (s.find_first_of(",\"\r\n") == std::string_view::npos) {
    out += s;
    return;
  }
  out += '"';
  for (const char ch : s) {
    if (ch == '"') out += '"';
    out += ch;
  }
  out += '"';
}

using Line = RevisionLine;

// Display width of UTF-8 text: one column for each character.
std::size_t widthOf(std::string_view s) {
  // Bytes of the form 10xxxxxx continue a character and are not counted: an e with an acute accent
  // takes two bytes but one column. Padding by the byte count would push the later columns out of
  // line.
  std::size_t n = 0;
  for (const char ch : s)
    if ((static_cast<unsigned char>(ch) & 0xc0) != 0x80) ++n;
  return n;
}

}  // namespace

std::string whatChanged(const Change& c) { return what(c); }

std::vector<RevisionLine> revisionLines(const std::vector<Change>& changes) {
  std::vector<RevisionLine> lines;
  for (const Change& c : changes) {
    // The first four cells are the same for all fields of a change, so one line is filled once and
    // copied out with each field's name and values.
    RevisionLine l{c.problem, c.unit, what(c), std::string(changeName(c.kind)), "", "", ""};
    for (const FieldChange& f : c.fields) {  // a heading has none: the lines below it say it
      l.field = f.field;
      l.before = f.before;
      l.after = f.after;
      lines.push_back(l);
    }
  }
  return lines;
}

// These words are the subject values of the JSON and CSV records, where size and mark have places
// of their own. what() serves the text table instead, with size and mark joined in.
std::string_view subjectName(Subject s) {
  switch (s) {
    case Subject::Problem:
      return "problem";
    case Subject::Unit:
      return "unit";
    case Subject::Bar:
      return "bar";
    case Subject::VaryBar:
      return "vary_bar";
    case Subject::LumpWeight:
      return "lump_weight";
  }
  return {};
}

std::string_view changeName(ChangeKind k) {
  switch (k) {
    case ChangeKind::Added:
      return "added";
    case ChangeKind::Removed:
      return "removed";
    case ChangeKind::Changed:
      return "changed";
  }
  return {};
}

// Bars and Units rows collect in the open problem until its Problems row arrives, so that row has
// to come after the others of the same problem.
void TablesKept::row(Table table, const Row& row) {
  switch (table) {
    case Table::Bars:
      open_.bars.push_back(cellsOf(table, row));
      openHasRows_ = true;
      break;
    case Table::Units:
      open_.units.push_back(cellsOf(table, row));
      openHasRows_ = true;
      break;
    case Table::Problems:
      open_.total = cellsOf(table, row);
      tables_.problems.push_back(std::move(open_));
      // The members of a moved-from problem have no promised contents, so it is made new before
      // the next problem's rows are added.
      open_ = {};
      openHasRows_ = false;
      break;
    case Table::Sizes:
    case Table::DeckSizes:
    case Table::Rejected:
    case Table::Cards:
      break;  // sums of the rows above, the report's words, the listing's: nothing to compare
  }
}

TakeoffTables TablesKept::take() {
  handOnHeld();
  // Rows that no Problems row has closed, as when a deck stops inside a problem, are kept as a
  // last problem with an empty total.
  if (openHasRows_) {
    tables_.problems.push_back(std::move(open_));
    open_ = {};
    openHasRows_ = false;
  }
  // The tables are moved out, not copied, so call this once, after the last row.
  return std::move(tables_);
}

// Problems pair by number and occurrence: the second problem 12 before is compared with the second
// problem 12 after. The changes follow the order of the later takeoff, with removed problems
// placed near where they stood.
std::vector<Change> compareTakeoffs(const TakeoffTables& before, const TakeoffTables& after) {
  std::vector<std::string> na, nb;
  for (const auto& p : before.problems) na.push_back(problemNumber(p));
  for (const auto& p : after.problems) nb.push_back(problemNumber(p));
  std::vector<Change> out;
  Comparer c{out};
  for (const auto& [i, j] : align(keysByOccurrence(na), keysByOccurrence(nb)))
    c.problem(i >= 0 ? &before.problems[static_cast<std::size_t>(i)] : nullptr,
              j >= 0 ? &after.problems[static_cast<std::size_t>(j)] : nullptr);
  return out;
}

std::string revisionText(const std::vector<Change>& changes) {
  const std::vector<Line> lines = revisionLines(changes);
  // No changed field gives an empty string, without even the heading line.
  if (lines.empty()) return {};
  Line heading{"PROBLEM", "UNIT", "WHAT", "CHANGE", "FIELD", "BEFORE", "AFTER"};
  // Widths of the first six columns. AFTER comes last and needs no padding, so it is not measured.
  std::size_t w[6] = {};
  for (const Line* l : {&heading}) {
    const std::string* f[6] = {&l->problem, &l->unit, &l->what, &l->change, &l->field, &l->before};
    for (int k = 0; k < 6; ++k) w[k] = std::max(w[k], widthOf(*f[k]));
  }
  for (const Line& l : lines) {
    const std::string* f[6] = {&l.problem, &l.unit, &l.what, &l.change, &l.field, &l.before};
    for (int k = 0; k < 6; ++k) w[k] = std::max(w[k], widthOf(*f[k]));
  }
  std::string out;
  auto put = [&](const Line& l) {
    const std::string* f[7] = {&l.problem, &l.unit,   &l.what, &l.change,
                               &l.field,   &l.before, &l.after};
    std::string line;
    for (int k = 0; k < 7; ++k) {
      line += *f[k];
      // Each cell is filled to its column's width plus two spaces. A width of 8 leaves 8 - 4 + 2 =
      // 6 spaces after the heading WHAT. The difference cannot go below zero, as the heading and
      // all lines were measured first.
      if (k < 6) line.append(w[k] - widthOf(*f[k]) + 2, ' ');
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line;
    out += '\n';
  };
  put(heading);
  for (const Line& l : lines) put(l);
  return out;
}

// One object stands on each line, its values all written as strings, numbers included. Keys that
// do not apply are left out: the unit of a problem, the size and mark of a unit or lump weight,
// before for something added and after for something removed. In a changed record an empty side is
// still written, as "".
std::string revisionJsonLines(const std::vector<Change>& changes) {
  std::string out;
  for (const Change& c : changes) {
    for (const FieldChange& f : c.fields) {
      out += "{\"change\":";
      appendJson(out, changeName(c.kind));
      out += ",\"subject\":";
      appendJson(out, subjectName(c.subject));
      out += ",\"problem\":";
      appendJson(out, c.problem);
      if (c.subject != Subject::Problem) {
        out += ",\"unit\":";
        appendJson(out, c.unit);
      }
      if (c.subject == Subject::Bar || c.subject == Subject::VaryBar) {
        out += ",\"size\":";
        appendJson(out, c.size);
        out += ",\"mark\":";
        appendJson(out, c.mark);
      }
      out += ",\"field\":";
      appendJson(out, f.field);
      if (c.kind != ChangeKind::Added) {
        out += ",\"before\":";
        appendJson(out, f.before);
      }
      if (c.kind != ChangeKind::Removed) {
        out += ",\"after\":";
        appendJson(out, f.after);
      }
      out += "}\n";
    }
  }
  return out;
}

std::string revisionCsv(const std::vector<Change>& changes) {
  // The header is written even when nothing changed. Unlike the JSON, a record has all nine
  // fields, with those that do not apply left empty, so the columns stay in place.
  std::string out = "change,subject,problem,unit,size,mark,field,before,after\r\n";
  for (const Change& c : changes) {
    for (const FieldChange& f : c.fields) {
      for (std::string_view v :
           {changeName(c.kind), subjectName(c.subject), std::string_view(c.problem),
            std::string_view(c.unit), std::string_view(c.size), std::string_view(c.mark),
            std::string_view(f.field), std::string_view(f.before)}) {
        appendCsv(out, v);
        out += ',';
      }
      // The last field stands outside the loop because it is followed by the line end and not by a
      // comma.
      appendCsv(out, f.after);
      out += "\r\n";
    }
  }
  return out;
}

}  // namespace takeoff::spreadsheet
