/*
 * Turns an error number, a rule or a bar type into a string key and searches the guide's one table
 * of notes for its text. The same search runs at compile time in the static_asserts, so the errors
 * and rules and the table's keys are held together before the program runs. An empty view means
 * there is no text.
 */
#include "check/notes.h"

#include "check/guide_notes.h"

namespace takeoff::check {

namespace {

// The first match wins if a key stands twice. The empty view for an unknown key is what the checks
// below test for.
constexpr std::string_view noteFor(std::string_view key) {
  for (const guide::Note& n : guide::kNotes)
    if (n.key == key) return n.text;
  return {};
}

constexpr std::string_view kNumbers[] = {"1",  "2",  "3",  "4",  "5",  "6",  "7",
                                         "8",  "9",  "10", "11", "12", "13", "14",
                                         "15", "16", "17", "18", "19", "20"};

// The guide has a text for every error and every warning rule, and no rule
// the program does not know: a guide that lacks one does not build.
static_assert([] {
  for (std::string_view n : kNumbers)
    if (noteFor(n).empty()) return false;
  for (const RuleInfo& r : kRules)
    if (noteFor(r.name).empty()) return false;
  if (noteFor("type 1").empty() || noteFor("type 59").empty()) return false;
  return !noteFor("premature").empty() && !noteFor("conversion").empty();
}());
static_assert([] {
  for (const guide::Note& n : guide::kNotes) {
    bool known = n.key == "premature" || n.key == "conversion" || ruleNamed(n.key).has_value() ||
                 n.key.substr(0, 5) == "type ";
    for (std::string_view num : kNumbers) known = known || n.key == num;
    if (!known) return false;
  }
  return true;
}());

}  // namespace

std::string_view errorNote(int error) {
  // Checked before the subtraction below, since error 20 reads the last slot, kNumbers[19].
  if (error < 1 || error > 20) return {};
  return noteFor(kNumbers[error - 1]);
}

std::string_view prematureEndNote() { return noteFor("premature"); }
std::string_view conversionNote() { return noteFor("conversion"); }
std::string_view ruleNote(Rule rule) { return noteFor(ruleName(rule)); }

std::string_view barTypeName(int type) {
  if (type < 1 || type > 59) return {};
  // The key has no leading zero: type 7 gives "type 7" with n = 6, type 42 gives "type 42" with n
  // = 7, which still fits the buffer.
  char key[8] = {'t', 'y', 'p', 'e', ' '};
  std::size_t n = 5;
  if (type >= 10) key[n++] = static_cast<char>('0' + type / 10);
  key[n++] = static_cast<char>('0' + type % 10);
  return noteFor(std::string_view(key, n));
}

}  // namespace takeoff::check
