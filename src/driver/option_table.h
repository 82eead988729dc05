// Every option of the command line, once: the parser, `--help`, the files
// of the outputs beside the reports with their roles, and the wiring of
// their consumers (side_outputs.cpp) are all made from this table, and a
// test holds the manual page to it. Adding an output beside the reports is
// one row here and its consumer in side_outputs.cpp.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace takeoff::driver {

enum class Arg { None, Required, Optional };

enum class OptionId {
  Help,
  Version,
  Check,
  Compare,
  Lsp,
  Import,
  DeckFile,
  Format,
  Color,
  NoWarn,
  StockLength,
  Output,
  PdfParts,
  PdfPaper,
  NoReports,
  Batch,
  Jobs,
  OutputDir,
  Force
};

// The kind of run an option serves; --help shows them in this order. The
// options of batch mode other than --batch itself are known by a prefix only
// on a line with --batch, so that a prefix that stood for one option before
// still does elsewhere.
enum class Mode { Check, Compare, Import, Takeoff, Batch, About };

struct OptionRow {
  std::string_view name;  // the long option without its dashes
  char shortName;         // its one-letter form, or 0
  Arg arg;
  std::string_view value;  // the value's name in --help ("FILE"), or empty
  OptionId id;
  Mode mode;
  std::string_view help;  // its lines in --help, after the option's column
  // An output beside the reports (OptionId::Output) and its FILE:
  std::string_view what = {};     // the file in a refusal of one file in two roles
  std::string_view role = {};     // where a unit would stand in a diagnostic
  std::string_view feature = {};  // what a build without its library lacks
  bool sibling = false;           // made by the sibling executable, with its libraries
};

// In the order a prefix's possibilities are named; --help shows them by
// their mode, in this order within each. "{outputs}" in a help text stands
// for the outputs' options ("--csv, --xlsx and --pdf").
inline constexpr std::array kOptionTable = {
    OptionRow{"lsp", 0, Arg::None, "", OptionId::Lsp, Mode::About,
              "be a language server for an editor, over stdin and stdout"},
    OptionRow{"help", 'h', Arg::None, "", OptionId::Help, Mode::About, "show this text and exit"},
    OptionRow{"version", 'V', Arg::None, "", OptionId::Version, Mode::About,
              "show the version and exit"},
    OptionRow{"check", 0, Arg::None, "", OptionId::Check, Mode::Check,
              "check each DECK and show every fault at its line and column:\n"
              "each error the quantities report would show, with a note on\n"
              "how to mend it, and warnings of likely slips; no dialogue,\n"
              "no file written"},
    OptionRow{"compare", 0, Arg::None, "", OptionId::Compare, Mode::Compare,
              "take off the decks OLD and NEW and show what changed between\n"
              "them, problem by problem and unit by unit: marks added and\n"
              "removed, what changed of a mark, the units' and problems'\n"
              "weights and costs; --format 'text' (a table), 'json' (JSON\n"
              "Lines) or 'csv'; exits 0 when the takeoffs are the same, 1\n"
              "when they differ; no file written"},
    OptionRow{"import", 0, Arg::Required, "TABLE", OptionId::Import, Mode::Import,
              "write a deck from TABLE, a CSV file or an XLSX workbook: the\n"
              "program's own export (edited or not) or a plain bar list;\n"
              "every number right-justified in its field; a value that\n"
              "cannot be put on a card is shown at its place in the\n"
              "table and nothing is written (status 1)"},
    OptionRow{"output", 'o', Arg::Required, "DECK", OptionId::DeckFile, Mode::Import,
              "with --import (also -o DECK): the deck's file, replaced\n"
              "whole; standard output without it"},
    OptionRow{"format", 0, Arg::Required, "FORMAT", OptionId::Format, Mode::Check,
              "with --check: 'text' (the default, as compilers write) or\n"
              "'json' (JSON Lines, one object per diagnostic)"},
    OptionRow{"color", 0, Arg::Optional, "WHEN", OptionId::Color, Mode::Check,
              "with --check: colour the diagnostics 'always', 'never' or\n"
              "'auto' (the default: only on a terminal)"},
    OptionRow{"no-warn", 0, Arg::Required, "RULE", OptionId::NoWarn, Mode::Check,
              "with --check: do not show the warnings of RULE, or of all\n"
              "with 'all'. Rules: long-line, tab, non-ascii, control-char,\n"
              "empty-line, number-blanks, number-justify, inches, fraction,\n"
              "denominator, unread-columns, unused-field, after-end,\n"
              "not-listed, no-length, stock-length, shape, no-end-card"},
    OptionRow{"stock-length", 0, Arg::Required, "FEET", OptionId::StockLength, Mode::Check,
              "with --check: the length of the stock bars are cut\n"
              "from (default 60); a longer bar warns [-Wstock-length]"},
    OptionRow{"csv", 0, Arg::Required, "FILE", OptionId::Output, Mode::Takeoff,
              "also write the takeoff as CSV: FILE (bars) and FILE with\n"
              ".units (units and problem totals), .sizes (bars by size),\n"
              ".rejected (cards with errors) and .cards (card text no\n"
              "other table carries) before its extension",
              "the CSV export", "CSV export", "CSV export"},
    OptionRow{"xlsx", 0, Arg::Required, "FILE", OptionId::Output, Mode::Takeoff,
              "also write the takeoff as an XLSX workbook (sheets Bars,\n"
              "Units, Problems, Sizes, Deck sizes, Rejected and Cards); the\n"
              "exports are put in place once the reports are complete",
              "the XLSX export", "XLSX export", "XLSX export", true},
    OptionRow{"pdf", 0, Arg::Required, "FILE", OptionId::Output, Mode::Takeoff,
              "also write both reports as printed and a bar bending\n"
              "schedule with a sketch of every bar as a PDF; with\n"
              "--compare, the revision pages: the changes as a table\n"
              "and each changed mark's sketch, old and new",
              "the PDF", "PDF", "PDF output", true},
    OptionRow{"pdf-parts", 0, Arg::Required, "PARTS", OptionId::PdfParts, Mode::Takeoff,
              "with --pdf: the parts to print, of 'reports' (both\n"
              "reports as printed), 'schedule' (the bars with their\n"
              "sketches) and 'summary' (the bars by size), separated\n"
              "by commas; all three unless given"},
    OptionRow{"pdf-paper", 0, Arg::Required, "SIZE", OptionId::PdfPaper, Mode::Takeoff,
              "with --pdf (also with --compare): the paper, 'letter'\n"
              "(the default) or 'a4'"},
    OptionRow{"no-reports", 0, Arg::None, "", OptionId::NoReports, Mode::Takeoff,
              "no dialogue and no reports: the first NAME is the deck, and\n"
              "only the files of {outputs} are written"},
    OptionRow{"batch", 0, Arg::None, "", OptionId::Batch, Mode::Batch,
              "run each DECK (a FOLDER stands for its .deck files) with no\n"
              "dialogue, writing its reports STEM.qty and STEM.tbl beside\n"
              "it, and with {outputs} (no FILE then)\n"
              "STEM.csv, STEM.xlsx, STEM.pdf; one summary line per deck on\n"
              "standard output (--format=json: JSON Lines)"},
    OptionRow{"jobs", 0, Arg::Required, "N", OptionId::Jobs, Mode::Batch,
              "with --batch: run N decks side by side (default: as many as\n"
              "there are CPUs to run on)"},
    OptionRow{"output-dir", 0, Arg::Required, "DIR", OptionId::OutputDir, Mode::Batch,
              "with --batch: write the outputs into DIR"},
    OptionRow{"force", 0, Arg::None, "", OptionId::Force, Mode::Batch,
              "with --batch: replace outputs that exist (else such a deck\n"
              "is refused, status 10)"},
};

// An option of batch mode, known by a prefix only on a line with --batch.
constexpr bool batchOnly(const OptionRow& r) {
  return r.mode == Mode::Batch && r.id != OptionId::Batch;
}

// The outputs beside the reports: their rows, in the table's order.
inline constexpr std::size_t kOutputCount = [] {
  std::size_t n = 0;
  for (const OptionRow& r : kOptionTable) n += r.id == OptionId::Output ? 1 : 0;
  return n;
}();

inline constexpr std::array<const OptionRow*, kOutputCount> kOutputRows = [] {
  std::array<const OptionRow*, kOutputCount> rows{};
  std::size_t n = 0;
  for (const OptionRow& r : kOptionTable)
    if (r.id == OptionId::Output) rows[n++] = &r;
  return rows;
}();

// The index of an output's row among kOutputRows, by its option's name.
consteval std::size_t outputNamed(std::string_view name) {
  for (std::size_t k = 0; k < kOutputCount; ++k)
    if (kOutputRows[k]->name == name) return k;
  throw "no output of that name";
}

}  // namespace takeoff::driver
