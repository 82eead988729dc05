#include "spreadsheet/csv_export.h"

#include <algorithm>
#include <cstring>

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

// The characters that make RFC 4180 quote a field.
constexpr std::array<bool, 256> kQuoted = [] {
  std::array<bool, 256> q{};
  for (unsigned char c : {',', '"', '\r', '\n'}) q[c] = true;
  return q;
}();

// A field as RFC 4180 writes it, at p: in double quotes, with its quotes
// doubled, when it holds a comma, a quote or a line break.
char* putField(char* p, std::string_view v) {
  if (std::none_of(v.begin(), v.end(),
                   [](char c) { return kQuoted[static_cast<unsigned char>(c)]; })) {
    std::memcpy(p, v.data(), v.size());
    return p + v.size();
  }
  *p++ = '"';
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

std::string barsHeader() {
  std::array<std::string_view, kBarsColumns.size()> names;
  for (std::size_t k = 0; k < names.size(); ++k) names[k] = kBarsColumns[k].name;
  return headerOf(names);
}

}  // namespace

std::string unitsFileName(const std::string& csvName) {
  std::string leaf(records::stem(csvName));
  leaf += ".units";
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

CsvExport::CsvExport(const std::string& name) : bars_(name, "CSV export") {
  if (!unitsInCsvFile(name)) units_.emplace(unitsFileName(name), "CSV units file");
  emit(barsOut_, bars_, barsHeader());
  heldUnits_ = headerOf(kUnitsFileColumns);
  if (units_) {
    emit(unitsOut_, *units_, heldUnits_);
    heldUnits_.clear();
  }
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
  // The longest record of the row: every cell quoted with each of its
  // characters doubled, the separators, the kind and CR LF.
  const std::size_t longest = 2 * row.chars() + 3 * Row::kMaxCells + 8;
  Output& out = table == Table::Bars ? barsOut_ : unitsOut_;
  if (out.line.size() < longest) out.line.resize(longest);
  char* const start = out.line.data();
  char* p = start;
  auto field = [&](std::size_t k) {
    const CellKind kind = row.kind(k);
    if (kind == CellKind::Empty) return;
    const std::string_view v = row.value(k);
    // A number is digits, a sign and a point, never quoted.
    p = kind == CellKind::Number ? std::copy(v.begin(), v.end(), p) : putField(p, v);
  };
  if (table == Table::Bars) {
    for (std::size_t k = 0; k < kBarsColumns.size(); ++k) {
      if (k != 0) *p++ = ',';
      field(k);
    }
    *p++ = '\r';
    *p++ = '\n';
    emit(out, bars_, std::string_view(start, static_cast<std::size_t>(p - start)));
    return;
  }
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
  *p++ = '\r';
  *p++ = '\n';
  const std::string_view record(start, static_cast<std::size_t>(p - start));
  if (units_)
    emit(out, *units_, record);
  else
    heldUnits_.append(record);
}

void CsvExport::finish(const reports::FinishedRun&) {
  handOnHeld();
  if (!units_) {
    // One file: the units table after an empty record.
    emit(barsOut_, bars_, std::string(kEnd) + heldUnits_);
    heldUnits_.clear();
  }
  if (barsOut_.failed) throw *barsOut_.failed;
  if (unitsOut_.failed) throw *unitsOut_.failed;
  bars_.complete();
  if (units_) units_->complete();
}

void CsvExport::filesToPlace(std::vector<records::ReplacementFile*>& files) {
  files.push_back(&bars_);
  if (units_) files.push_back(&*units_);
}

}  // namespace takeoff::spreadsheet
