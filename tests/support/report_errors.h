// The error lines of a run, read back from what it wrote: those of the
// quantities report (a record with carriage control 0 or 1 that begins with
// an error's text from the catalogue, which no other record can), the
// premature end, and the
// capacity errors of the console; each without its carriage control and its
// trailing blanks, in order. What the deck check must list.
#pragma once

#include <string>
#include <vector>

#include "reports/errors.h"

namespace takeoff::testing {

inline std::vector<std::string> reportErrors(const std::string& qty, const std::string& console) {
  auto trimmed = [](std::string s) {
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  };
  // Each error's text up to its first value.
  auto isErrorLine = [](const std::string& text) {
    for (const reports::ErrorMessage& e : reports::kErrors) {
      const std::string_view opening = e.format[1].text;
      if (text.compare(0, opening.size(), opening) == 0) return true;
    }
    return false;
  };
  std::vector<std::string> errors;
  bool first = true, echoNext = false;
  // A record ends at a CR that an LF, an FF or the file's end follows; a CR
  // of a card's text stands inside its record. (A card holding CR FF
  // cannot be told from two records.)
  auto recordEnd = [&](std::size_t from) {
    for (std::size_t cr = qty.find('\r', from); cr != std::string::npos;
         cr = qty.find('\r', cr + 1))
      if (cr + 1 == qty.size() || qty[cr + 1] == '\n' || qty[cr + 1] == '\f') return cr;
    return std::string::npos;
  };
  for (std::size_t at = 0; at < qty.size();) {
    const std::size_t cr = recordEnd(at);
    if (cr == std::string::npos) break;
    std::string record = qty.substr(at, cr - at);
    at = cr + 1;
    // The bytes before a record's text tell its carriage control: FF for
    // 1, LF LF for 0 (one LF for the file's first record), LF or nothing
    // for a blank.
    char control = ' ';
    if (!record.empty() && record[0] == '\f') {
      control = '1';
      record.erase(0, 1);
    } else if (record.rfind(first ? "\n" : "\n\n", 0) == 0) {
      control = '0';
      record.erase(0, first ? 1 : 2);
    } else if (!first && record.rfind("\n", 0) == 0) {
      record.erase(0, 1);
    }
    first = false;
    if (echoNext) {
      echoNext = false;
      continue;
    }
    if ((control == '0' || control == '1') && isErrorLine(record)) {
      errors.push_back(trimmed(record));
      echoNext = true;
    } else if (control == ' ' && record == "PREMATURE END OF FILE") {
      errors.push_back(record);
    }
  }
  for (std::size_t at = 0; at < console.size();) {
    std::size_t end = console.find('\n', at);
    if (end == std::string::npos) end = console.size();
    std::string line = console.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("0ERROR ", 0) == 0) errors.push_back(line.substr(1));
  }
  return errors;
}

}  // namespace takeoff::testing
