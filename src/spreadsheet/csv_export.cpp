#include "spreadsheet/csv_export.h"

#include <filesystem>

#include "records/files/file_identity.h"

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

// A field as RFC 4180 writes it: in double quotes, with its quotes
// doubled, when it holds a comma, a quote or a line break.
void appendField(std::string& line, std::string_view v) {
  if (v.find_first_of(",\"\r\n") == std::string_view::npos) {
    line.append(v);
    return;
  }
  line += '"';
  for (char c : v) {
    if (c == '"') line += '"';
    line += c;
  }
  line += '"';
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
  const std::filesystem::path p(csvName);
  std::string leaf = p.stem().string();
  leaf += ".units";
  leaf += p.extension().string();
  return (p.parent_path() / leaf).string();
}

bool unitsInCsvFile(const std::string& csvName) {
  const records::FileIdentity id = records::identify(csvName);
  if (id.exists && !id.regular) return true;
  // A device's name that leads to a regular file (/dev/stdout sent to a
  // file) is still no folder to make a units file in.
  std::error_code ec;
  const std::string abs = std::filesystem::absolute(csvName, ec).lexically_normal().string();
  return abs.rfind("/dev/", 0) == 0 || abs.rfind("/proc/", 0) == 0;
}

CsvExport::CsvExport(const std::string& name) : bars_(name, "CSV export") {
  if (!unitsInCsvFile(name)) units_.emplace(unitsFileName(name), "CSV units file");
  emit(bars_, barsHeader());
  heldUnits_ = headerOf(kUnitsFileColumns);
  if (units_) {
    emit(*units_, heldUnits_);
    heldUnits_.clear();
  }
}

void CsvExport::emit(records::ReplacementFile& file, const std::string& bytes) {
  if (failed_) return;
  try {
    file.write(bytes);
  } catch (const records::RunEnd& end) {
    failed_ = end;
  }
}

void CsvExport::row(Table table, const Row& row) {
  line_.clear();
  auto field = [&](std::size_t k) {
    if (row.kind(k) != CellKind::Empty) appendField(line_, row.value(k));
  };
  if (table == Table::Bars) {
    for (std::size_t k = 0; k < kBarsColumns.size(); ++k) {
      if (k != 0) line_ += ',';
      field(k);
    }
    line_.append(kEnd);
    emit(bars_, line_);
    return;
  }
  // A units or total record: each cell at its column of the units file.
  const bool unit = table == Table::Units;
  const std::size_t* at = unit ? kUnitsPlaces.data() : kProblemsPlaces.data();
  const std::size_t cells = unit ? kUnitsPlaces.size() : kProblemsPlaces.size();
  line_ += unit ? "unit" : "total";
  std::size_t next = 0;  // the next cell of the row, in units-file order
  for (std::size_t col = 1; col < kUnitsFileColumns.size(); ++col) {
    line_ += ',';
    if (next < cells && at[next] == col) field(next++);
  }
  line_.append(kEnd);
  if (units_)
    emit(*units_, line_);
  else
    heldUnits_ += line_;
}

void CsvExport::finish(const reports::FinishedRun&) {
  handOnHeld();
  if (!units_) {
    // One file: the units table after an empty record.
    emit(bars_, std::string(kEnd) + heldUnits_);
    heldUnits_.clear();
  }
  if (failed_) throw *failed_;
  bars_.complete();
  if (units_) units_->complete();
  bars_.commit();
  if (units_) units_->commit();
}

}  // namespace takeoff::spreadsheet
