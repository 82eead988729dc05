/*
 * Makes a deck from a workbook or a CSV table in three steps: gather the tables, convert them,
 * write the result. importRun fills one ImportTables from either source, so importDeck needs no
 * knowledge of the file format. Diagnostics are printed between conversion and writing, and a
 * failed conversion returns before the output is touched. Failures thrown while reading or writing
 * are caught here and become a message and a status.
 */
#include "driver/import_run.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "import/deck_import.h"
#include "records/ends/run_end.h"
#include "records/files/file_identity.h"
#include "records/files/files.h"
#include "records/files/replace_file.h"
#include "records/files/write_all.h"
#include "spreadsheet/csv_export.h"

namespace takeoff::driver {

using records::Failure;
using records::RunEnd;

namespace {

// Changes only ASCII letters, whatever the locale; other bytes stay as they are.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The whole file, read as the deck is (its failures end the import).
std::string readWhole(const std::string& name) {
  const std::unique_ptr<records::ByteSource> source = records::openForReading(4, name);
  std::string bytes;
  char buf[1 << 16];
  for (;;) {
    const long n = source->read(buf, sizeof buf);
    // A negative count is a read failure and zero is the end of the file; a short read just goes
    // round again.
    if (n < 0) throw RunEnd::failure(Failure::ReadError, 4, name);
    if (n == 0) break;
    bytes.append(buf, static_cast<std::size_t>(n));
  }
  return bytes;
}

// Takes the last entry of kBesideFiles as the card text; the assertion below stops the build if
// another entry comes to stand there.
std::string cardTextFileName(const std::string& csvName) {
  return spreadsheet::besideFileName(csvName, spreadsheet::kBesideFiles.back().part);
}
static_assert(spreadsheet::kBesideFiles.back().part == "cards");

int fail(const RunEnd& end) {
  std::fprintf(stderr, "takeoff: %s\n", end.message.c_str());
  return end.status;
}

}  // namespace

bool importIsWorkbook(const std::string& table) {
  // The length test keeps substr in range and means that a bare ".xlsx" is not a workbook, while
  // "a.XLSX" is.
  return table.size() > 5 && lower(table.substr(table.size() - 5)) == ".xlsx";
}

int importRun(const Options& options, WorkbookReader readWorkbook) {
  const std::string& name = options.importTable;
  import::ImportTables tables;
  // These three outlive the try block because tables keeps pointers into them until importDeck has
  // run.
  std::vector<import::Table> sheets;
  import::Table units;
  import::Table cards;
  try {
    if (importIsWorkbook(name)) {
      // The reader opens the file by name: the usual failures first.
      readWhole(name);
      std::string error;
      sheets = readWorkbook(name, error);
      if (!error.empty()) {
        std::fprintf(stderr, "takeoff: %s: %s\n", records::quotedName(name).c_str(), error.c_str());
        return 1;
      }
      // The Bars sheet and those that continue it, the Units and Problems
      // sheets beside it; a workbook without a Bars sheet is a plain list
      // on its first sheet.
      const import::Table* bars = nullptr;
      for (const import::Table& t : sheets) {
        const std::string s = lower(t.sheet);
        // Only the first Bars sheet is taken. Its rows are copied, so that those of "Bars (2)" and
        // the like can be appended in sheet order; such a sheet standing before Bars is passed
        // over.
        if (s == "bars" && bars == nullptr) {
          bars = &t;
          tables.bars = t;
        } else if (bars != nullptr && s.rfind("bars (", 0) == 0) {
          tables.bars.rows.insert(tables.bars.rows.end(), t.rows.begin(), t.rows.end());
        } else if (s == "units") {
          tables.units = &t;
        } else if (s == "problems") {
          tables.problems = &t;
        } else if (s == "cards") {
          tables.cards = &t;
        }
      }
      if (bars == nullptr) {
        if (sheets.empty()) {
          std::fprintf(stderr, "takeoff: %s: the workbook has no sheet\n",
                       records::quotedName(name).c_str());
          return 1;
        }
        tables.bars = sheets.front();
        // The loop may have found these sheets even without a Bars sheet; the plain list is read
        // without them.
        tables.units = tables.problems = tables.cards = nullptr;
      }
    } else {
      tables.bars = import::readCsvTable(name, readWhole(name));
      // The program's own export: its units file beside it.
      const std::string unitsName = spreadsheet::unitsFileName(name);
      if (unitsName != name && ::access(unitsName.c_str(), F_OK) == 0) {
        units = import::readCsvTable(unitsName, readWhole(unitsName));
        // The units file holds the problem totals too, so both pointers lead to the one table.
        tables.units = tables.problems = &units;
        // The card text no other table carries, where the export wrote it.
        const std::string cardsName = cardTextFileName(name);
        if (::access(cardsName.c_str(), F_OK) == 0) {
          cards = import::readCsvTable(cardsName, readWhole(cardsName));
          tables.cards = &cards;
        }
      }
    }
  } catch (const RunEnd& end) {
    return fail(end);
  }

  const import::ImportedDeck deck = import::importDeck(tables);
  for (const import::ImportDiagnostic& d : deck.diagnostics)
    std::fprintf(stderr, "%s: %s: %s\n", d.place.c_str(), d.error ? "error" : "warning",
                 d.message.c_str());
  // Tested after the loop, so every diagnostic is shown first; warnings alone do not stop the
  // deck.
  if (deck.failed()) return 1;

  try {
    if (options.output.empty() || options.output == "-") {
      if (records::writeAll(STDOUT_FILENO, deck.deck.data(), deck.deck.size()) != 0)
        throw RunEnd::failure(Failure::WriteError, 1, "stdout");
    } else {
      // The deck may not be written over the table it came from.
      const records::FileIdentity out = records::identify(options.output);
      // The units and cards names are compared even when those files were not read, and for a
      // workbook too. An output that does not exist yet cannot be one of them.
      for (const std::string& source :
           {name, spreadsheet::unitsFileName(name), cardTextFileName(name)})
        if (out.exists && records::sameFile(out, records::identify(source)))
          throw RunEnd::failure(Failure::CannotOverwrite, 4, options.output);
      records::ReplacementFile file(options.output, "deck");
      file.write(deck.deck);
      // Reached only when the write did not throw.
      file.commit();
    }
  } catch (const RunEnd& end) {
    return fail(end);
  }
  return 0;
}

}  // namespace takeoff::driver
