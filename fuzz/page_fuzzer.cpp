// libFuzzer target: a deck through everything the page shows, in memory:
// both passes and reports, the check with the deck model, the CSV export's
// files and the bending schedule laid out with its bar sketches (as
// SVG; cairo's drawing of the same layout is left to the program's tests,
// as too slow here). Besides crashes, hangs and undefined behaviour it
// fails on output sections that do not frame, and on a CSV file whose
// records do not all have its header's number of fields (a quote or a
// separator of card text let through).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "driver/page_engine.h"

namespace {

[[noreturn]] void fail(const char* why, std::string_view detail) {
  std::fprintf(stderr, "page_fuzzer: %s: %.*s\n", why, static_cast<int>(detail.size()),
               detail.data());
  std::abort();
}

// The fields of each record of a CSV file (RFC 4180: a quoted field may
// hold commas, doubled quotes and line ends); -1 for a file that does not
// parse (a quote in an unquoted field, an unended quote).
long checkFields(std::string_view csv) {
  long expected = -1;
  long fields = 1;
  bool quoted = false, fieldStart = true, inQuotes = false;
  for (std::size_t k = 0; k < csv.size(); ++k) {
    const char c = csv[k];
    if (inQuotes) {
      if (c != '"') continue;
      if (k + 1 < csv.size() && csv[k + 1] == '"') {
        ++k;
        continue;
      }
      inQuotes = false;
      continue;
    }
    if (c == '"') {
      if (!fieldStart) return -1;
      inQuotes = quoted = true;
      fieldStart = false;
    } else if (c == ',') {
      ++fields;
      fieldStart = true;
      quoted = false;
    } else if (c == '\n' || (c == '\r' && k + 1 < csv.size() && csv[k + 1] == '\n')) {
      if (c == '\r') ++k;
      if (expected < 0) expected = fields;
      if (fields != expected) return -1;
      fields = 1;
      fieldStart = true;
      quoted = false;
    } else {
      if (quoted) return -1;  // bytes after a closing quote
      fieldStart = false;
    }
  }
  if (inQuotes) return -1;
  return expected;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first byte: whether the schedule is laid out, for one input in
  // four (its sketches' labels are placed by search, most of a run's time).
  if (size == 0) return 0;
  const bool schedule = data[0] % 4 == 1;
  const std::string_view deck(reinterpret_cast<const char*>(data + 1), size - 1);
  namespace d = takeoff::driver;
  const std::string out = d::runForPage(deck, "fuzz.deck", d::pageDate(5, 3, 2026),
                                        d::pageTime(14, 7, 31), nullptr, schedule);
  // "NAME LENGTH\n", the bytes, "\n", section after section.
  std::size_t at = 0;
  bool sawStatus = false;
  while (at < out.size()) {
    const std::size_t space = out.find(' ', at);
    const std::size_t eol = out.find('\n', at);
    if (space == std::string::npos || eol == std::string::npos || space > eol)
      fail("a section without its head", std::string_view(out).substr(at, 80));
    const std::string name = out.substr(at, space - at);
    char* end = nullptr;
    const unsigned long long length = std::strtoull(out.c_str() + space + 1, &end, 10);
    if (end != out.c_str() + eol || eol + 1 + length + 1 > out.size() ||
        out[eol + 1 + length] != '\n')
      fail("a section's length that does not frame it", name);
    const std::string_view bytes = std::string_view(out).substr(eol + 1, length);
    if (name == "status") sawStatus = !bytes.empty();
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".csv") == 0 && !bytes.empty() &&
        checkFields(bytes) < 0)
      fail("a CSV file whose records do not keep the header's fields", name);
    at = eol + 1 + length + 1;
  }
  if (!sawStatus) fail("no status", "");
  return 0;
}
