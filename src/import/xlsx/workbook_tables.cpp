/*
 * Opens an XLSX file as a zip container with minizip and reads its XML members with expat, giving
 * one Table for each sheet it can resolve. The order of the passes matters: the relationships come
 * first because the sheet list names its members through them, and the shared strings and styles
 * come before the sheets because cells refer to both by index. Each pass sets handlers on its own
 * Sax object, and these gather into local variables of readWorkbook. Missing strings or styles are
 * tolerated, but a missing or malformed sheet ends the import with an error and no tables.
 */
#include "import/xlsx/workbook_tables.h"

#include <expat.h>
#include <minizip/unzip.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string_view>

namespace takeoff::import {

namespace {

// One member of the zip container, whole; nullopt when it is not there.
std::optional<std::string> member(unzFile zip, const std::string& name) {
  if (unzLocateFile(zip, name.c_str(), 0) != UNZ_OK) return std::nullopt;
  if (unzOpenCurrentFile(zip) != UNZ_OK) return std::nullopt;
  std::string bytes;
  char buf[1 << 16];
  for (;;) {
    // A positive result is a count of bytes, zero the member's end and a negative one a read or
    // decompression error, which discards what was gathered.
    const int n = unzReadCurrentFile(zip, buf, sizeof buf);
    if (n < 0) {
      unzCloseCurrentFile(zip);
      return std::nullopt;
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<std::size_t>(n));
  }
  // Closing a member read to its end checks its CRC, so damaged content is reported like an absent
  // member.
  if (unzCloseCurrentFile(zip) != UNZ_OK) return std::nullopt;
  return bytes;
}

// The local name of an element, its namespace prefix dropped.
std::string_view local(const XML_Char* name) {
  std::string_view n(name);
  const std::size_t colon = n.find(':');
  return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

// Expat passes names and values alternately, ended by a null pointer, hence the step of two.
// Prefixes are dropped before comparing, so "id" finds r:id. The result points into expat's memory
// and holds only during the handler call; a caller must copy what it keeps.
const char* attribute(const XML_Char** attrs, std::string_view name) {
  for (int i = 0; attrs[i] != nullptr; i += 2)
    if (local(attrs[i]) == name) return attrs[i + 1];
  return nullptr;
}

// A SAX pass over one document: start, end and text handlers.
struct Sax {
  // A handler left unset is skipped. Expat may deliver one run of text in several pieces, so text
  // handlers must append rather than assign.
  std::function<void(std::string_view, const XML_Char**)> start;
  std::function<void(std::string_view)> end;
  std::function<void(std::string_view)> text;

  bool parse(const std::string& xml) {
    // The parser is freed on each way out of the function.
    const std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype(&XML_ParserFree)> p(
        XML_ParserCreate(nullptr), &XML_ParserFree);
    if (!p) return false;
    // Expat takes plain function pointers, so the lambdas below capture nothing and find this
    // object through the user data.
    XML_SetUserData(p.get(), this);
    XML_SetElementHandler(
        p.get(),
        [](void* self, const XML_Char* name, const XML_Char** attrs) {
          auto* s = static_cast<Sax*>(self);
          if (s->start) s->start(local(name), attrs);
        },
        [](void* self, const XML_Char* name) {
          auto* s = static_cast<Sax*>(self);
          if (s->end) s->end(local(name));
        });
    XML_SetCharacterDataHandler(p.get(), [](void* self, const XML_Char* data, int len) {
      auto* s = static_cast<Sax*>(self);
      if (s->text) s->text(std::string_view(data, static_cast<std::size_t>(len)));
    });
    // The last argument marks the data as final: the document is given whole, and one that breaks
    // off is an error.
    return XML_Parse(p.get(), xml.data(), static_cast<int>(xml.size()), 1) == XML_STATUS_OK;
  }
};

// A number format shows a date or a time: the built-in ones, or a format
// code with a day, month, year, hour or second letter outside quotes.
bool isDateFormat(int id, const std::string& code) {
  if ((id >= 14 && id <= 22) || (id >= 45 && id <= 47)) return true;
  bool quoted = false;
  for (std::size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    // The character after a backslash is shown as it stands, so it is stepped over.
    if (c == '\\') {
      ++i;
      continue;
    }
    // Without this skip the d in "[Red]0.00" would make a plain number a date. An elapsed time
    // such as "[h]:mm" is still recognised by its minutes.
    if (c == '[') {  // a colour or a locale
      const std::size_t close = code.find(']', i);
      if (close == std::string::npos) break;
      i = close;
      continue;
    }
    if (std::string_view("dmyhsDMYHS").find(c) != std::string_view::npos) return true;
  }
  return false;
}

// A serial date (days since 1899-12-30) as text: 2026-03-05, with the time
// of day where it has one: 2026-03-05 14:07:31, or the time alone.
std::string dateText(double serial) {
  // Rounding to whole seconds before splitting lets a time just short of midnight carry into the
  // next day instead of showing 24:00:00. Serial 46086.5 becomes day 46086 and 43200 seconds,
  // shown as 2026-03-05 12:00:00.
  const long long seconds = std::llround(serial * 86400.0);
  long long days = seconds / 86400;
  const long long s = seconds % 86400;
  char buf[96];
  // Day zero with a fraction is a time without a date: 0.25 gives 06:00:00.
  if (days == 0 && s != 0) {
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    return buf;
  }
  // Civil date from days since 1970-01-01 (Howard Hinnant's algorithm).
  long long z = days - 25569 + 719468;
  // An era is 400 years, 146097 days. Division truncates toward zero, so a negative z is shifted
  // first to round down. For serial 46086, z is 739985, the era 5 and the day within it 9500.
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long long y = yoe + era * 400;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months count from March, which puts the leap day at the end of the year. Day 9500 of the era
  // is year 26, day 4, so mp is 0 and the date March 5.
  const long long mp = (5 * doy + 2) / 153;
  const long long d = doy - (153 * mp + 2) / 5 + 1;
  const long long m = mp < 10 ? mp + 3 : mp - 9;
  // January and February close a year that began in March, so they belong to the next calendar
  // year.
  if (m <= 2) ++y;
  if (s == 0) {
    std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02lld", y, m, d);
  } else {
    std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld", y, m, d, s / 3600,
                  s / 60 % 60, s % 60);
  }
  (void)days;
  return buf;
}

// The column of a cell reference ("F12" is 5), and its row (12).
bool reference(std::string_view r, std::size_t& column, std::int64_t& row) {
  std::size_t i = 0, c = 0;
  // Letters are digits of base 26 with A as 1: "AB" is 1 * 26 + 2 = 28, stored as column 27.
  while (i < r.size() && r[i] >= 'A' && r[i] <= 'Z')
    c = c * 26 + static_cast<std::size_t>(r[i++] - 'A' + 1);
  // Letters without digits, or digits without letters, are no reference. The outputs are set only
  // on success, so a caller's values survive a refusal.
  if (i == 0 || i == r.size()) return false;
  std::int64_t n = 0;
  for (; i < r.size(); ++i) {
    if (r[i] < '0' || r[i] > '9') return false;
    n = n * 10 + (r[i] - '0');
  }
  column = c - 1;
  row = n;
  return true;
}

}  // namespace

std::vector<Table> readWorkbook(const std::string& file, std::string& error) {
  std::vector<Table> tables;
  const std::unique_ptr<void, int (*)(unzFile)> zip(unzOpen64(file.c_str()), &unzClose);
  if (!zip) {
    error = "not an XLSX workbook (not a zip container)";
    return {};
  }
  const auto workbook = member(zip.get(), "xl/workbook.xml");
  const auto rels = member(zip.get(), "xl/_rels/workbook.xml.rels");
  if (!workbook || !rels) {
    error = "not an XLSX workbook (no xl/workbook.xml)";
    return {};
  }
  std::map<std::string, std::string> targets;  // relationship id to member
  {
    Sax sax;
    sax.start = [&](std::string_view name, const XML_Char** a) {
      if (name != "Relationship") return;
      const char* id = attribute(a, "Id");
      const char* target = attribute(a, "Target");
      if (id == nullptr || target == nullptr) return;
      std::string t = target;
      // A target with a leading slash counts from the container's root, others from the xl folder:
      // "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml".
      t = t.rfind('/', 0) == 0 ? t.substr(1) : "xl/" + t;
      targets[id] = t;
    };
    if (!sax.parse(*rels)) {
      error = "the workbook's relationships are not well-formed XML";
      return {};
    }
  }
  std::vector<std::pair<std::string, std::string>> sheets;  // name, member
  {
    Sax sax;
    sax.start = [&](std::string_view name, const XML_Char** a) {
      if (name != "sheet") return;
      const char* n = attribute(a, "name");
      const char* id = attribute(a, "id");
      if (n != nullptr && id != nullptr && targets.count(id)) sheets.emplace_back(n, targets[id]);
    };
    if (!sax.parse(*workbook)) {
      error = "xl/workbook.xml is not well-formed XML";
      return {};
    }
  }
  std::vector<std::string> shared;
  if (const auto strings = member(zip.get(), "xl/sharedStrings.xml")) {
    Sax sax;
    bool inT = false, inRph = false;
    sax.start = [&](std::string_view name, const XML_Char**) {
      // Each si adds an entry even when it holds no text, since cells name strings by position.
      if (name == "si") shared.emplace_back();
      if (name == "t") inT = true;
      if (name == "rPh") inRph = true;  // phonetic runs are not the text
    };
    sax.end = [&](std::string_view name) {
      if (name == "t") inT = false;
      if (name == "rPh") inRph = false;
    };
    sax.text = [&](std::string_view t) {
      // Formatted text is split over several t elements; appending joins them into one string.
      if (inT && !inRph && !shared.empty()) shared.back() += t;
    };
    if (!sax.parse(*strings)) {
      error = "xl/sharedStrings.xml is not well-formed XML";
      return {};
    }
  }
  std::vector<bool> dateStyle;  // by cell style index
  if (const auto styles = member(zip.get(), "xl/styles.xml")) {
    std::map<int, std::string> formats;
    Sax sax;
    bool inXfs = false;
    sax.start = [&](std::string_view name, const XML_Char** a) {
      if (name == "numFmt") {
        const char* id = attribute(a, "numFmtId");
        const char* code = attribute(a, "formatCode");
        if (id != nullptr && code != nullptr) formats[std::atoi(id)] = code;
      } else if (name == "cellXfs") {
        // Cells index the xf entries of cellXfs alone. The ones in cellStyleXfs have the same
        // element name and would shift the index if counted.
        inXfs = true;
      } else if (name == "xf" && inXfs) {
        const char* id = attribute(a, "numFmtId");
        const int n = id != nullptr ? std::atoi(id) : 0;
        dateStyle.push_back(isDateFormat(n, formats.count(n) ? formats[n] : std::string()));
      }
    };
    sax.end = [&](std::string_view name) {
      if (name == "cellXfs") inXfs = false;
    };
    sax.parse(*styles);  // a workbook without usable styles shows no dates
  }

  for (const auto& [sheetName, path] : sheets) {
    const auto xml = member(zip.get(), path);
    if (!xml) {
      error = "the workbook has no member " + path + " for its sheet '" + sheetName + "'";
      return {};
    }
    Table t;
    t.file = file;
    t.sheet = sheetName;
    TableRow row;
    bool inRow = false;
    std::string type, value;
    int style = 0;
    std::size_t column = 0;
    std::int64_t rowNumber = 0;
    bool inValue = false, inInline = false, inT = false;
    std::size_t nextColumn = 0;
    Sax sax;
    sax.start = [&](std::string_view name, const XML_Char** a) {
      if (name == "row") {
        inRow = true;
        row = TableRow{};
        const char* r = attribute(a, "r");
        // The row number is optional; a row without one follows the row before it.
        row.line = r != nullptr ? std::atoll(r) : rowNumber + 1;
        rowNumber = row.line;
        nextColumn = 0;
      } else if (name == "c" && inRow) {
        const char* r = attribute(a, "r");
        const char* tt = attribute(a, "t");
        const char* s = attribute(a, "s");
        std::int64_t ignored = 0;
        // A cell without a usable reference stands right after the previous cell.
        if (r == nullptr || !reference(r, column, ignored)) column = nextColumn;
        nextColumn = column + 1;
        type = tt != nullptr ? tt : "n";
        style = s != nullptr ? std::atoi(s) : 0;
        // Cleared for each cell, so that one without a value does not take its neighbour's.
        value.clear();
      } else if (name == "v") {
        inValue = true;
      } else if (name == "is") {
        inInline = true;
      } else if (name == "t" && inInline) {
        inT = true;
      }
    };
    sax.text = [&](std::string_view text) {
      // Only v and inline t elements are gathered, so a formula's own text in f stays out and its
      // cached result is used.
      if (inValue || inT) value += text;
    };
    sax.end = [&](std::string_view name) {
      if (name == "v") {
        inValue = false;
      } else if (name == "t") {
        inT = false;
      } else if (name == "is") {
        inInline = false;
      } else if (name == "c" && inRow) {
        TableCell cell;
        if (type == "s") {
          const std::size_t k = static_cast<std::size_t>(std::atoll(value.c_str()));
          // An index past the end of the shared strings gives an empty cell.
          cell.text = k < shared.size() ? shared[k] : std::string();
        } else if (type == "b") {
          cell.text = value == "1" ? "TRUE" : "FALSE";
        } else if (type == "n" || type.empty()) {
          // The style index comes from the file, so it is checked against the table; without
          // styles the cell stays a plain number.
          const bool date = style >= 0 && static_cast<std::size_t>(style) < dateStyle.size() &&
                            dateStyle[static_cast<std::size_t>(style)];
          if (date && !value.empty()) {
            cell.text = dateText(std::strtod(value.c_str(), nullptr));
          } else {
            cell.text = value;
            cell.number = !value.empty();
          }
        } else {  // inlineStr, str (a formula's text), e (an error value)
          cell.text = value;
        }
        // Sheets leave out empty cells. Filling the gap keeps a cell's index equal to its column:
        // a row starting at C gets two empty cells first.
        if (row.cells.size() <= column) row.cells.resize(column + 1);
        row.cells[column] = std::move(cell);
      } else if (name == "row") {
        inRow = false;
        bool any = false;
        for (const TableCell& c : row.cells) any = any || !c.text.empty();
        // Rows that hold only formatting are dropped, and so cannot become the header.
        if (!any) return;
        if (t.header.empty()) {
          for (TableCell& c : row.cells) t.header.push_back(std::move(c.text));
          t.headerLine = row.line;
        } else {
          t.rows.push_back(std::move(row));
        }
      }
    };
    if (!sax.parse(*xml)) {
      error = "the sheet '" + sheetName + "' is not well-formed XML";
      return {};
    }
    // A sheet without content is still added, with an empty header and no rows.
    tables.push_back(std::move(t));
  }
  return tables;
}

}  // namespace takeoff::import
