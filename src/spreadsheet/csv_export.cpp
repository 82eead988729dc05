#include "spreadsheet/csv_export.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "records/base/card_text.h"
#include "records/files/file_identity.h"
#include "records/files/paths.h"

namespace takeoff::spreadsheet {

namespace {

constexpr std::string_view kEnd = "\r\n";

constexpr std::size_t unitsFileIndex(std::string_view name) {
  for (std::size_t k = 0; k < kUnitsFileColumns.size(); ++k)
    if (kUnitsFileColumns[k] == name) return k;
  return kUnitsFileColumns.size();
}

// Where each column of a table stands in the units file.
template <std::size_t N>
constexpr std::array<std::size_t, N> placesOf(const std::array<Column, N>& columns) {
  std::array<std::size_t, N> at{};
  for (std::size_t k = 0; k < N; ++k) at[k] = unitsFileIndex(columns[k].name);
  return at;
}
constexpr auto kUnitsPlaces = placesOf(kUnitsColumns);
constexpr auto kProblemsPlaces = placesOf(kProblemsColumns);

// Every column has its place after `kind`, in the table's own order.
template <std::size_t N>
constexpr bool allPlaced(const std::array<std::size_t, N>& at) {
  std::size_t before = 0;
  for (std::size_t p : at) {
    if (p <= before || p >= kUnitsFileColumns.size()) return false;
    before = p;
  }
  return true;
}
static_assert(allPlaced(kUnitsPlaces) && allPlaced(kProblemsPlaces));

// A run of separators as long as a row of the most cells.
constexpr auto kCommas = [] {
  std::array<char, Row::kMaxCells> c{};
  c.fill(',');
  return c;
}();

// The characters that make RFC 4180 quote a field.
constexpr std::array<bool, 256> kQuoted = [] {
  std::array<bool, 256> q{};
  for (unsigned char c : {',', '"', '\r', '\n'}) q[c] = true;
  return q;
}();

// A cell's characters at p, with no library call for the usual few: the
// two copies of up to eight bytes may overlap.
inline char* copyCell(char* p, const char* from, std::size_t n) {
  if (n >= 8 && n <= 16) {
    std::memcpy(p, from, 8);
    std::memcpy(p + n - 8, from + n - 8, 8);
  } else if (n >= 4 && n < 8) {
    std::memcpy(p, from, 4);
    std::memcpy(p + n - 4, from + n - 4, 4);
  } else if (n > 0 && n < 4) {
    p[0] = from[0];
    p[n / 2] = from[n / 2];
    p[n - 1] = from[n - 1];
  } else if (n > 16) {
    std::memcpy(p, from, n);
  }
  return p + n;
}

// A field as RFC 4180 writes it, at p: in double quotes, with its quotes
// doubled, when it holds a comma, a quote or a line break. Text that would
// open a formula has the apostrophe of text before it.
char* putField(char* p, std::string_view v) {
  const bool mark = records::opensFormula(v);
  if (std::none_of(v.begin(), v.end(),
                   [](char c) { return kQuoted[static_cast<unsigned char>(c)]; })) {
    if (mark) *p++ = records::kTextMark;
    return copyCell(p, v.data(), v.size());
  }
  *p++ = '"';
  if (mark) *p++ = records::kTextMark;
  for (char c : v) {
    if (c == '"') *p++ = '"';
    *p++ = c;
  }
  *p++ = '"';
  return p;
}

template <typename Names>
std::string headerOf(const Names& names) {
  std::string h;
  for (std::size_t k = 0; k < names.size(); ++k) {
    if (k != 0) h += ',';
    h.append(names[k]);
  }
  h.append(kEnd);
  return h;
}

template <typename Columns>
std::string headerOfColumns(const Columns& columns) {
  std::vector<std::string_view> names;
  for (const Column& c : columns) names.push_back(c.name);
  return headerOf(names);
}

}  // namespace

std::string besideFileName(const std::string& csvName, std::string_view part) {
  std::string leaf(records::stem(csvName));
  leaf += '.';
  leaf += part;
  leaf += records::extension(csvName);
  return records::joinPath(records::parentPath(csvName), leaf);
}

bool unitsInCsvFile(const std::string& csvName) {
  const records::FileIdentity id = records::identify(csvName);
  if (id.exists && !id.regular) return true;
  // A device's name that leads to a regular file (/dev/stdout sent to a
  // file) is still no folder to make a units file in.
  const std::string abs = records::lexicallyNormal(records::absolutePath(csvName));
  return abs.rfind("/dev/", 0) == 0 || abs.rfind("/proc/", 0) == 0;
}

CsvExport::CsvExport(const std::string& name) {
  parts_[0].file.emplace(name, "CSV export");
  const bool beside = !unitsInCsvFile(name);
  if (beside) {
    parts_[1].file.emplace(unitsFileName(name), "CSV units file");
    for (std::size_t k = 0; k < kBesideFiles.size(); ++k)
      parts_[2 + k].file.emplace(besideFileName(name, kBesideFiles[k].part),
                                 std::string(kBesideFiles[k].what));
  }
  put(parts_[0], headerOfColumns(kBarsColumns));
  put(parts_[1], headerOf(kUnitsFileColumns));
  put(parts_[2], headerOfColumns(kSizesColumns));
  put(parts_[3], headerOfColumns(kRejectedColumns));
  put(parts_[4], headerOfColumns(kCardsColumns));
}

CsvExport::CsvExport() {
  put(parts_[0], headerOfColumns(kBarsColumns));
  put(parts_[1], headerOf(kUnitsFileColumns));
  put(parts_[2], headerOfColumns(kSizesColumns));
  put(parts_[3], headerOfColumns(kRejectedColumns));
  put(parts_[4], headerOfColumns(kCardsColumns));
}

CsvExport::Part& CsvExport::partOf(Table table) {
  switch (table) {
    case Table::Bars:
      return parts_[0];
    case Table::Units:
    case Table::Problems:
      return parts_[1];
    case Table::Sizes:
    case Table::DeckSizes:
      return parts_[2];
    case Table::Rejected:
      return parts_[3];
    case Table::Cards:
      return parts_[4];
  }
  return parts_[0];
}

void CsvExport::put(Part& part, std::string_view record) {
  if (part.file)
    emit(part.out, *part.file, record);
  else if (parts_[0].file)
    part.waiting.append(record);
  else
    part.held.append(record);
}

void CsvExport::emit(Output& out, records::ReplacementFile& file, std::string_view bytes) {
  if (out.failed) return;
  try {
    file.write(bytes);
  } catch (const records::RunEnd& end) {
    out.failed = end;
  }
}

void CsvExport::row(Table table, const Row& row) {
  // The longest record of the row: every cell quoted, marked as text and
  // with each of its characters doubled, the separators, the kind and CR LF.
  const std::size_t longest = 2 * row.chars() + 4 * Row::kMaxCells + 8 + kCommas.size();
  Part& part = partOf(table);
  Output& out = part.out;
  if (out.line.size() < longest) out.line.resize(longest);
  char* const start = out.line.data();
  char* p = start;
  auto field = [&](std::size_t k) {
    const CellKind kind = row.kind(k);
    if (kind == CellKind::Empty) return;
    const std::string_view v = row.value(k);
    // A number is digits, a sign and a point, never quoted.
    p = kind == CellKind::Number ? copyCell(p, v.data(), v.size()) : putField(p, v);
  };
  if (table != Table::Units && table != Table::Problems) {
    // The cells that hold anything, each after the commas since the one
    // before; the commas laid a run at a time (the line has room for a
    // whole run past its longest record).
    const std::size_t cells = columnsOf(table).size();
    auto commas = [&p](std::size_t n) {
      std::memcpy(p, kCommas.data(), kCommas.size());
      p += n;
    };
    std::size_t at = 0;  // the column whose commas before it are laid
    for (std::uint64_t left = row.filled(); left != 0; left &= left - 1) {
      const auto k = static_cast<std::size_t>(std::countr_zero(left));
      commas(k - at);
      at = k;
      field(k);
    }
    commas(cells - 1 - at);
  } else {
    // A units or total record: each cell at its column of the units file.
    const bool unit = table == Table::Units;
    const std::size_t* at = unit ? kUnitsPlaces.data() : kProblemsPlaces.data();
    const std::size_t cells = unit ? kUnitsPlaces.size() : kProblemsPlaces.size();
    const std::string_view kind = unit ? "unit" : "total";
    std::memcpy(p, kind.data(), kind.size());
    p += kind.size();
    std::size_t next = 0;  // the next cell of the row, in units-file order
    for (std::size_t col = 1; col < kUnitsFileColumns.size(); ++col) {
      *p++ = ',';
      if (next < cells && at[next] == col) field(next++);
    }
  }
  *p++ = '\r';
  *p++ = '\n';
  put(part, std::string_view(start, static_cast<std::size_t>(p - start)));
}

void CsvExport::finish(const reports::FinishedRun&) {
  handOnHeld();
  // Held in memory: each file's bytes stay apart.
  if (!parts_[0].file) return;
  // One file: each table after an empty record.
  for (std::size_t k = 1; k < parts_.size(); ++k) {
    if (parts_[k].file) continue;
    emit(parts_[0].out, *parts_[0].file, kEnd);
    parts_[k].waiting.drain(
        [&](std::string_view bytes) { emit(parts_[0].out, *parts_[0].file, bytes); });
  }
  for (Part& part : parts_)
    if (part.out.failed) throw *part.out.failed;
  for (Part& part : parts_)
    if (part.file) part.file->complete();
}

void CsvExport::filesToPlace(std::vector<records::ReplacementFile*>& files) {
  for (Part& part : parts_)
    if (part.file) files.push_back(&*part.file);
}

}  // namespace takeoff::spreadsheet
