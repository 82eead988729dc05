// The command line: options in the manner of GNU tools (long options, and
// -h and -V for --help and --version; `--opt=VALUE` or `--opt VALUE`, any unambiguous prefix of a
// name, options before or after the names, `--` ending the options) and the names, which the
// dialogue takes in order for blank answers.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "driver/option_table.h"

namespace takeoff::driver {

enum class Color { Auto, Always, Never };
enum class CheckFormat { Text, Json, Csv };

struct Options {
  bool help = false;
  bool version = false;

  // Deck check: every deck named is checked; nothing is written or asked.
  bool check = false;
  CheckFormat format = CheckFormat::Text;
  Color color = Color::Auto;
  std::vector<std::string> noWarn;  // warning rules turned off, as given
  float stockLength = 0;            // feet of --stock-length; 0 when not given

  // A deck made from a table: the table, and the deck's file (standard
  // output when empty).
  std::string importTable;
  std::string output;

  // Revisions compared: the two names are the decks, old and new.
  bool compare = false;

  // The language server on standard input and output; nothing else.
  bool lsp = false;

  // The files of the outputs beside the two reports, each at its row's
  // place in kOutputRows; empty when not asked for.
  std::array<std::string, kOutputCount> outputs;
  bool noReports = false;  // no dialogue: the first name is the deck

  // What the PDF prints, and on what paper.
  bool pdfReports = true;
  bool pdfSchedule = true;
  bool pdfSummary = true;
  bool pdfA4 = false;
  bool pdfChosen = false;  // --pdf-parts or --pdf-paper given
  bool pdfPartsGiven = false;

  bool anyOutput() const {
    for (const std::string& o : outputs)
      if (!o.empty()) return true;
    return false;
  }

  // Batch mode: each deck (a folder stands for its .deck files) run with no
  // dialogue, its outputs named after it. The outputs' options then take no
  // FILE, and --format is the form of the summaries.
  bool batch = false;
  unsigned jobs = 0;      // decks side by side; 0: as many as the CPUs the process may use
  std::string outputDir;  // empty: each deck's outputs beside it
  bool force = false;     // existing outputs are replaced
  std::array<bool, kOutputCount> eachDeck{};  // the outputs asked of each deck, as `outputs`

  // An output asked for, by its place in kOutputRows: with its FILE, or of
  // each deck of a batch.
  bool asks(std::size_t k) const { return !outputs[k].empty() || eachDeck[k]; }

  std::vector<std::string> names;  // the operands, in order
};

// A command line that cannot be run; `message` follows "takeoff: " and is
// followed by the pointer to --help. Exit status 2.
struct UsageError {
  std::string message;
};

using ParsedCommandLine = std::variant<Options, UsageError>;

// Parses argv[1..argc-1]; also checks that the options go together.
ParsedCommandLine parseCommandLine(int argc, const char* const* argv);
ParsedCommandLine parseCommandLine(const std::vector<std::string>& args);

// The text of `takeoff --help`.
std::string_view helpText();

}  // namespace takeoff::driver
