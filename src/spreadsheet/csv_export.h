// The takeoff as CSV (RFC 4180: commas, double quotes where a field needs
// them, CR LF after every record, UTF-8 without a byte order mark, a header
// record first). FILE holds the Bars table; the units file beside it holds
// the Units table and one total record per problem, told apart by their
// first field, `kind`.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "records/ends/run_end.h"
#include "records/files/replace_file.h"
#include "spreadsheet/tables.h"

namespace takeoff::spreadsheet {

// A file beside FILE: `.units`, `.sizes`, `.rejected` or `.cards` before the
// extension of its last part, or after that part when it has none
// ("out/takeoff.csv" gives "out/takeoff.units.csv", "run.d/takeoff" gives
// "run.d/takeoff.units").
std::string besideFileName(const std::string& csvName, std::string_view part);
inline std::string unitsFileName(const std::string& csvName) {
  return besideFileName(csvName, "units");
}

// The files beside FILE, after the units file: the sizes table, the
// rejected cards and the card text no other table carries, each with the
// table's columns.
struct BesideFile {
  std::string_view part;  // of its name
  std::string_view what;  // its role, in a diagnostic
  std::string_view the;   // in the refusal of one file for two roles
};
inline constexpr std::array<BesideFile, 3> kBesideFiles = {{
    {"sizes", "CSV sizes file", "the CSV sizes file"},
    {"rejected", "CSV rejected cards file", "the CSV rejected cards file"},
    {"cards", "CSV card text file", "the CSV card text file"},
}};

// True when FILE is a device or a pipe (/dev/null, /dev/stdout, a FIFO):
// the units table, the sizes and the rejected cards then follow the bars
// table in FILE itself, each after an empty record, and no file is made
// beside it.
bool unitsInCsvFile(const std::string& csvName);

// The columns of the units file: the kind of record, then every column of
// the Units and Problems tables, each once.
inline constexpr std::array<std::string_view, 16> kUnitsFileColumns = {"kind",
                                                                       "problem",
                                                                       "title",
                                                                       "date",
                                                                       "time",
                                                                       "unit",
                                                                       "weight_per_unit_lb",
                                                                       "units",
                                                                       "total_weight_lb",
                                                                       "cost_per_lb",
                                                                       "total_cost",
                                                                       "subtotal",
                                                                       "marked",
                                                                       "unit_line",
                                                                       "subtotal_line",
                                                                       "remark"};

class CsvExport : public TableExport {
 public:
  // Makes the temporary files beside FILE (and its units file); a bad name
  // or a folder that cannot take them ends the run before anything is
  // written.
  explicit CsvExport(const std::string& name);
  // Every file kept in memory instead, each apart as beside a regular FILE
  // (the page in the browser): FILE, then the units, sizes, rejected cards
  // and card text files, as heldFile(0) to heldFile(4) once finished.
  CsvExport();
  std::string_view heldFile(std::size_t k) const { return parts_[k].held; }
  ~CsvExport() override { stopRows(); }

  // Writes the last rows and puts both files in place together.
  void finish(const reports::FinishedRun& run) override;
  void filesToPlace(std::vector<records::ReplacementFile*>& files) override;

 protected:
  void row(Table table, const Row& row) override;
  // The two files are written apart, each on a thread of its own.
  bool tablesApart() const override { return true; }

 private:
  // One file and what its thread keeps.
  struct Output {
    std::string line;  // room for the longest record
    // A failed write during the run: it ends the run once the reports are
    // complete, not in the middle of them.
    std::optional<records::RunEnd> failed;
  };
  void emit(Output& out, records::ReplacementFile& file, std::string_view bytes);

  // FILE, then the units, sizes, rejected cards and card text files, each with what
  // its thread writes; a file beside FILE is not made when they all follow
  // the bars table in FILE.
  struct Part {
    std::optional<records::ReplacementFile> file;
    HeldBytes waiting;  // its table, when it follows the bars table in FILE
    std::string held;   // its file, kept in memory
    Output out;
  };
  static constexpr std::size_t kParts = 1 + 1 + kBesideFiles.size();
  void put(Part& part, std::string_view record);
  Part& partOf(Table table);
  std::array<Part, kParts> parts_;
};

}  // namespace takeoff::spreadsheet
