// Building card images by column and report bytes by record, for fixtures.
#pragma once

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "reports/quantities.h"
#include "support/laid_record.h"

namespace takeoff::testing {

// A card image: `base` with text punched over it from (first column, text)
// pairs; unset columns are blank and trailing blanks are left off, as an
// editor would save the line.
inline std::string punched(std::string base,
                           std::initializer_list<std::pair<int, std::string_view>> fields) {
  std::string c = std::move(base);
  c.resize(80, ' ');
  for (const auto& [col, text] : fields)
    c.replace(static_cast<std::size_t>(col - 1), text.size(), text);
  c.resize(c.find_last_not_of(' ') == std::string::npos ? 0 : c.find_last_not_of(' ') + 1);
  return c;
}
inline std::string card(std::initializer_list<std::pair<int, std::string_view>> fields) {
  return punched(std::string(), fields);
}

// A deck: one line per card, each ended by LF.
inline std::string deck(const std::vector<std::string>& cards) {
  std::string d;
  for (const auto& c : cards) d += c + "\n";
  return d;
}

inline std::vector<std::string> operator+(std::vector<std::string> a,
                                          const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The records every accepted problem starts with, read at 05-MAR-26
// 14:07:31, laid from their lists: the page header (the date, the problem
// number of four characters, the time) and the unit heading.
inline std::vector<std::string> pageStart(const std::string& probno, const std::string& title) {
  if (probno.size() != 4) throw std::invalid_argument("a problem number of four characters");
  std::string t = title;
  t.resize(68, ' ');
  return laidRecords(reports::kPageHeader,
                     {std::string_view("05-MAR-26"), probno, std::string_view("14:07:31")}) +
         laidRecords(reports::kUnitHeading, {t});
}

// The bytes a printer-control file holds for these records (control
// character first): "0" is LF LF (one LF for the file's first record),
// "1" FF, a blank LF (none first), each record ended by CR, one LF at close.
inline std::string printerFile(const std::vector<std::string>& records) {
  std::string out;
  bool pending = false;
  for (const auto& r : records) {
    const char control = r.empty() ? ' ' : r[0];
    if (control == '0')
      out += pending ? "\n\n" : "\n";
    else if (control == '1')
      out += "\f";
    else if (pending)
      out += "\n";
    out += r.empty() ? std::string() : r.substr(1);
    out += "\r";
    pending = true;
  }
  if (pending) out += "\n";
  return out;
}

// The bytes of a plain file: each record ended by CR LF.
inline std::string plainFile(const std::vector<std::string>& records) {
  std::string out;
  for (const auto& r : records) out += r + "\r\n";
  return out;
}

// The run's clock, read at the page header, set to the tests' own moment:
// every dd-MMM-yy and hh:mm:ss in the report.
inline bool fitsShape(const std::string& s, std::size_t at, const char* shape) {
  for (std::size_t k = 0; shape[k] != '\0'; ++k) {
    if (at + k >= s.size()) return false;
    const char c = s[at + k];
    const bool ok = shape[k] == '9'   ? (c >= '0' && c <= '9')
                    : shape[k] == 'A' ? (c >= 'A' && c <= 'Z')
                                      : c == shape[k];
    if (!ok) return false;
  }
  return true;
}

inline std::string atTestClock(std::string qty) {
  for (std::size_t at = 0; at < qty.size(); ++at) {
    if (fitsShape(qty, at, "99-AAA-99")) qty.replace(at, 9, "05-MAR-26");
    if (fitsShape(qty, at, "99:99:99")) qty.replace(at, 8, "14:07:31");
  }
  return qty;
}

}  // namespace takeoff::testing
