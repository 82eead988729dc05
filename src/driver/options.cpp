#include "driver/options.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstddef>
#include <optional>

#include "check/rules.h"

namespace takeoff::driver {

namespace {

enum class Arg { None, Required, Optional };

enum class Id {
  Help,
  Version,
  Check,
  Compare,
  Format,
  Color,
  NoWarn,
  StockLength,
  Csv,
  Xlsx,
  Pdf,
  NoReports
};

struct LongOption {
  std::string_view name;
  Arg arg;
  Id id;
};

constexpr std::array<LongOption, 12> kOptions = {{
    {"help", Arg::None, Id::Help},
    {"version", Arg::None, Id::Version},
    {"check", Arg::None, Id::Check},
    {"compare", Arg::None, Id::Compare},
    {"format", Arg::Required, Id::Format},
    {"color", Arg::Optional, Id::Color},
    {"no-warn", Arg::Required, Id::NoWarn},
    {"stock-length", Arg::Required, Id::StockLength},
    {"csv", Arg::Required, Id::Csv},
    {"xlsx", Arg::Required, Id::Xlsx},
    {"pdf", Arg::Required, Id::Pdf},
    {"no-reports", Arg::None, Id::NoReports},
}};

std::string quoted(std::string_view s) {
  std::string q;
  q.reserve(s.size() + 2);
  q += '\'';
  q += s;
  q += '\'';
  return q;
}

// The option a name or an unambiguous prefix of one stands for.
std::variant<const LongOption*, UsageError> lookUp(std::string_view name, std::string_view arg) {
  const LongOption* found = nullptr;
  std::string possibilities;
  int matches = 0;
  for (const LongOption& o : kOptions) {
    if (o.name == name) return &o;
    if (o.name.substr(0, name.size()) == name) {
      found = &o;
      ++matches;
      possibilities += ' ';
      possibilities += quoted(std::string("--").append(o.name));
    }
  }
  if (matches == 1) return found;
  if (matches == 0) return UsageError{"unrecognized option " + quoted(arg)};
  return UsageError{"option " + quoted("--" + std::string(name)) +
                    " is ambiguous; possibilities:" + possibilities};
}

std::variant<Color, UsageError> colorOf(std::string_view v) {
  if (v == "auto") return Color::Auto;
  if (v == "always") return Color::Always;
  if (v == "never") return Color::Never;
  return UsageError{"invalid argument " + quoted(v) +
                    " for '--color' (valid arguments: 'always', 'never', 'auto')"};
}

// Options that only mean something together with others.
std::optional<UsageError> inconsistency(const Options& o, bool formatGiven, bool colorGiven) {
  const bool outputs = !o.csv.empty() || !o.xlsx.empty() || !o.pdf.empty();
  if (o.check && o.compare) return UsageError{"'--check' and '--compare' do not go together"};
  if (o.compare) {
    if (outputs || o.noReports)
      return UsageError{
          "'--compare' writes no file: it goes with none of '--csv', '--xlsx', "
          "'--pdf' and '--no-reports'"};
    if (colorGiven) return UsageError{"option '--color' goes only with '--check'"};
    if (!o.noWarn.empty()) return UsageError{"option '--no-warn' goes only with '--check'"};
    if (o.names.size() != 2)
      return UsageError{"'--compare' takes two DECKs, the old and the new"};
    return std::nullopt;
  }
  if (o.check) {
    if (outputs || o.noReports)
      return UsageError{
          "'--check' writes no file: it goes with none of '--csv', '--xlsx', "
          "'--pdf' and '--no-reports'"};
    if (o.names.empty()) return UsageError{"'--check' needs at least one DECK to check"};
    return std::nullopt;
  }
  if (formatGiven) return UsageError{"option '--format' goes only with '--check'"};
  if (colorGiven) return UsageError{"option '--color' goes only with '--check'"};
  if (!o.noWarn.empty()) return UsageError{"option '--no-warn' goes only with '--check'"};
  if (o.stockLength != 0)
    return UsageError{"option '--stock-length' goes only with '--check'"};
  if (o.noReports) {
    if (!outputs) return UsageError{"'--no-reports' needs an output: '--csv', '--xlsx' or '--pdf'"};
    if (o.names.empty()) return UsageError{"'--no-reports' needs the DECK"};
    if (o.names.size() > 1)
      return UsageError{"'--no-reports' takes one DECK; extra name " + quoted(o.names[1])};
  }
  return std::nullopt;
}

}  // namespace

ParsedCommandLine parseCommandLine(const std::vector<std::string>& args) {
  Options o;
  bool formatGiven = false;
  std::string formatValue;
  // CSV is a format of the comparison only.
  bool comparing = false;
  for (const std::string& a : args) comparing = comparing || a == "--compare";
  bool colorGiven = false;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (optionsEnded || a.size() < 2 || a[0] != '-') {
      o.names.push_back(a);
      continue;
    }
    o.anyOption = true;
    if (a == "--") {
      optionsEnded = true;
      continue;
    }
    if (a[1] != '-') {
      // The short forms, alone or together ("-hV").
      for (const char c : std::string_view(a).substr(1)) {
        if (c == 'h') {
          o.help = true;
        } else if (c == 'V') {
          o.version = true;
        } else {
          return UsageError{"invalid option -- " + quoted(std::string(1, c))};
        }
      }
      continue;
    }

    const std::string_view body = std::string_view(a).substr(2);
    const std::size_t eq = body.find('=');
    const std::string_view name = body.substr(0, eq);
    auto looked = lookUp(name, a);
    if (auto* e = std::get_if<UsageError>(&looked)) return *e;
    const LongOption& opt = *std::get<const LongOption*>(looked);
    const std::string full = quoted(std::string("--").append(opt.name));

    std::string value;
    bool hasValue = false;
    if (eq != std::string_view::npos) {
      if (opt.arg == Arg::None) return UsageError{"option " + full + " doesn't allow an argument"};
      value = std::string(body.substr(eq + 1));
      hasValue = true;
    } else if (opt.arg == Arg::Required) {
      if (i + 1 >= args.size()) return UsageError{"option " + full + " requires an argument"};
      value = args[++i];
      hasValue = true;
    }
    if (opt.arg == Arg::Required && value.empty())
      return UsageError{"option " + full + " needs a non-empty argument"};

    switch (opt.id) {
      case Id::Help:
        o.help = true;
        break;
      case Id::Version:
        o.version = true;
        break;
      case Id::Check:
        o.check = true;
        break;
      case Id::Compare:
        o.compare = true;
        break;
      case Id::Format:
        formatGiven = true;
        formatValue = value;
        if (value != "text" && value != "json" && (value != "csv" || !comparing))
          return UsageError{"invalid argument " + quoted(value) +
                            " for '--format' (valid arguments: 'text', 'json'" +
                            (comparing ? ", 'csv')" : ")")};
        break;
      case Id::Color: {
        colorGiven = true;
        // A bare --color means always, as for ls and grep.
        auto c = hasValue ? colorOf(value) : std::variant<Color, UsageError>(Color::Always);
        if (auto* e = std::get_if<UsageError>(&c)) return *e;
        o.color = std::get<Color>(c);
        break;
      }
      case Id::NoWarn:
        if (value != check::kAllRules && !check::ruleNamed(value)) {
          std::string valid = quoted(check::kAllRules);
          for (const check::RuleInfo& r : check::kRules) valid += ", " + quoted(r.name);
          return UsageError{"invalid argument " + quoted(value) +
                            " for '--no-warn' (valid arguments: " + valid + ")"};
        }
        o.noWarn.push_back(value);
        break;
      case Id::StockLength: {
        char* end = nullptr;
        const auto feet = static_cast<float>(std::strtod(value.c_str(), &end));
        if (end != value.c_str() + value.size() || !(feet > 0) || !std::isfinite(feet))
          return UsageError{"invalid argument " + quoted(value) +
                            " for '--stock-length' (a length in feet greater than 0)"};
        o.stockLength = feet;
        break;
      }
      case Id::Csv:
        o.csv = value;
        break;
      case Id::Xlsx:
        o.xlsx = value;
        break;
      case Id::Pdf:
        o.pdf = value;
        break;
      case Id::NoReports:
        o.noReports = true;
        break;
    }
  }
  // --help and --version answer whatever else stands on the line.
  if (o.help || o.version) return o;
  if (formatGiven)
    o.format = formatValue == "json"  ? CheckFormat::Json
               : formatValue == "csv" ? CheckFormat::Csv
                                      : CheckFormat::Text;
  if (auto e = inconsistency(o, formatGiven, colorGiven)) return *e;
  return o;
}

ParsedCommandLine parseCommandLine(int argc, const char* const* argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return parseCommandLine(args);
}

std::string_view helpText() {
  return "Usage: takeoff [NAME...]\n"
         "  or:  takeoff --check [--format=text|json] [--color[=WHEN]]\n"
         "                       [--no-warn=RULE]... [--stock-length=FEET]\n"
         "                       DECK...\n"
         "  or:  takeoff [--csv=FILE] [--xlsx=FILE] [--pdf=FILE] [NAME...]\n"
         "  or:  takeoff --no-reports (--csv=FILE | --xlsx=FILE | --pdf=FILE)... DECK\n"
         "  or:  takeoff --compare [--format=text|json|csv] OLD NEW\n"
         "\n"
         "Takes off reinforcing steel from a deck of 80-column card images and writes\n"
         "the quantities report and the bar table listing.\n"
         "\n"
         "takeoff asks on the console for three file names, one line each:\n"
         "  ENTER INPUT FILE NAME                : the takeoff deck (must exist)\n"
         "  ENTER OUTPUT FILE NAME FOR QUANTITIES: the quantities report\n"
         "  ENTER OUTPUT FILE NAME FOR BAR TABLES: the bar table listing\n"
         "For a report that exists it asks whether to replace it; only Y or y replaces.\n"
         "The answers may be piped on standard input, one per line. A blank answer\n"
         "takes the next NAME from the command line, or asks again at the terminal.\n"
         "\n"
         "Options (a long option may be shortened to any prefix that is not ambiguous;\n"
         "a value follows as --opt=VALUE or as the next argument; -- ends the options):\n"
         "  --check         check each DECK and show every fault at its line and column:\n"
         "                  each error the quantities report would show, with a note on\n"
         "                  how to mend it, and warnings of likely slips; no dialogue,\n"
         "                  no file written\n"
         "  --format=FORMAT with --check: 'text' (the default, as compilers write) or\n"
         "                  'json' (JSON Lines, one object per diagnostic)\n"
         "  --color[=WHEN]  with --check: colour the diagnostics 'always', 'never' or\n"
         "                  'auto' (the default: only on a terminal)\n"
         "  --no-warn=RULE  with --check: do not show the warnings of RULE, or of all\n"
         "                  with 'all'. Rules: long-line, tab, non-ascii, control-char,\n"
         "                  empty-line, number-blanks, number-justify, inches, fraction,\n"
         "                  denominator, unread-columns, unused-field, after-end,\n"
         "                  not-listed, no-length, stock-length, shape, no-end-card\n"
         "  --stock-length=FEET  with --check: the length of the stock bars are cut\n"
         "                  from (default 60); a longer bar warns [-Wstock-length]\n"
         "  --compare       take off the decks OLD and NEW and show what changed between\n"
         "                  them, problem by problem and unit by unit: marks added and\n"
         "                  removed, what changed of a mark, the units' and problems'\n"
         "                  weights and costs; --format 'text' (a table), 'json' (JSON\n"
         "                  Lines) or 'csv'; exits 0 when the takeoffs are the same, 1\n"
         "                  when they differ; no file written\n"
         "  --csv=FILE      also write the takeoff as CSV: FILE (bars) and FILE with\n"
         "                  .units before its extension (units and problem totals)\n"
         "  --xlsx=FILE     also write the takeoff as an XLSX workbook (sheets Bars,\n"
         "                  Units and Problems); both exports are put in place once\n"
         "                  the reports are complete\n"
         "  --pdf=FILE      also write both reports as printed and a bar bending\n"
         "                  schedule with a sketch of every bar as a PDF\n"
         "  --no-reports    no dialogue and no reports: the first NAME is the deck, and\n"
         "                  only the files of --csv, --xlsx and --pdf are written\n"
         "  --help          show this text and exit\n"
         "  --version       show the version and exit\n"
         "\n"
         "Exit status: 0 for every end of run the program decides (including card\n"
         "errors, a refused overwrite and a full bar store); otherwise the failure's\n"
         "number: 9 permission denied, 10 cannot overwrite, 20 rewind error, 24 end of\n"
         "file, 29 file not found, 30 open failure, 38 write error, 39 read error,\n"
         "41 out of memory, 43 bad file name, 64 input conversion error; a run stopped\n"
         "by SIGINT or SIGTERM ends by the signal (130 or 143 in the shell), its\n"
         "reports holding whole lines. A report may not be the deck or the other\n"
         "report (status 10). Diagnostics go to standard error.\n"
         "A command line that cannot be run exits with status 2. --check exits with 0\n"
         "when no deck has an error (warnings allowed), 1 when one has; a deck that\n"
         "cannot be read gives its failure's status, the other decks still checked,\n"
         "and the highest status of all decks counts.\n"
         "\n"
         "The deck format and both reports are described in deck-format.md;\n"
         "see takeoff(1).\n";
}

}  // namespace takeoff::driver
