/*
 * Turns the command line into an Options value or a UsageError, and builds the text of --help. The
 * parser walks the arguments once: lookUp resolves each long name against the option table, the
 * value is taken from the same word or the next, and a switch stores it. Rules that involve
 * several options wait for inconsistency, which runs after the walk because options may come in
 * any order. Two facts are gathered before the walk, whether the line is a batch and whether it
 * compares, since they change how other words are read. The help text draws on the same tables as
 * the parser.
 */
#include "driver/options.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <optional>

#include "check/rules.h"

namespace takeoff::driver {

namespace {

std::string quoted(std::string_view s) {
  std::string q;
  q.reserve(s.size() + 2);
  q += '\'';
  q += s;
  q += '\'';
  return q;
}

// The options' names, quoted with their dashes: "'--csv', '--xlsx' or
// '--pdf'", with `last` before the last one; `more` comes after the outputs.
std::string outputOptions(std::string_view last, bool quote, std::string_view more = {}) {
  std::vector<std::string> names;
  // The names come from kOutputRows, so an output added to that table shows up in the messages and
  // the help without a change here.
  for (const OptionRow* r : kOutputRows) names.push_back("--" + std::string(r->name));
  if (!more.empty()) names.emplace_back(more);
  std::string text;
  for (std::size_t k = 0; k < names.size(); ++k) {
    // The separator goes before each name but the first. For three names and " or ", k = 1 adds ",
    // " and k = 2, the last, adds " or "; a single name gets no separator.
    if (k > 0) text += k + 1 == names.size() ? last : ", ";
    text += quote ? quoted(names[k]) : names[k];
  }
  return text;
}

// The switch an option without a value turns on.
bool& flag(Options& o, OptionId id) {
  switch (id) {
    case OptionId::Help:
      return o.help;
    case OptionId::Version:
      return o.version;
    case OptionId::Check:
      return o.check;
    case OptionId::Compare:
      return o.compare;
    case OptionId::Lsp:
      return o.lsp;
    case OptionId::Batch:
      return o.batch;
    case OptionId::Force:
      return o.force;
    // Stands for NoReports, the one switch without a case of its own. A new switch needs a case
    // here, or it would turn on noReports.
    default:
      return o.noReports;
  }
}

// Finds the row by its address and has no end test: the row must be the very object that
// kOutputRows points to, not a copy, and must be an output's row, or the search runs past the
// array.
std::size_t outputIndex(const OptionRow& row) {
  std::size_t k = 0;
  while (kOutputRows[k] != &row) ++k;
  return k;
}

// True when `--batch`, or a prefix of it, stands on the line before the
// options end: the batch options are known by their prefixes then.
bool batchLine(const std::vector<std::string>& args) {
  for (const std::string& a : args) {
    if (a == "--") return false;
    // The lengths 3 to 7 run from "--b" to "--batch". The lower bound keeps a bare dash from
    // passing as a prefix, and the upper one refuses longer words such as "--batches".
    if (a.size() >= 3 && a.size() <= 7 && std::string_view("--batch").substr(0, a.size()) == a)
      return true;
  }
  return false;
}

// The option a name or an unambiguous prefix of one stands for.
std::variant<const OptionRow*, UsageError> lookUp(std::string_view name, std::string_view arg,
                                                  bool batch) {
  const OptionRow* found = nullptr;
  std::string possibilities;
  int matches = 0;
  for (const OptionRow& o : kOptionTable) {
    // A full name wins at once, even when it also begins other names: "--pdf" is found although
    // "--pdf-parts" and "--pdf-paper" start with it, while "--pdf-p" fits both of those and is
    // ambiguous.
    if (o.name == name) return &o;
    // Outside batch mode these options do not take part in prefix matching, so they cannot make a
    // shorter prefix ambiguous. Their full names were matched above, which lets inconsistency say
    // that the option needs '--batch'.
    if (batchOnly(o) && !batch) continue;
    if (o.name.substr(0, name.size()) == name) {
      found = &o;
      ++matches;
      possibilities += ' ';
      possibilities += quoted(std::string("--").append(o.name));
    }
  }
  // The found pointer is used only with exactly one match; with more it holds just the last row
  // seen, and the collected names go into the message instead. An empty name, as in "--=x", is a
  // prefix of each row tried and ends up there too.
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

// The most decks --jobs runs side by side.
constexpr unsigned kMaxJobs = 4096;

// Reads plain decimal digits only, so signs, spaces and an empty value are refused. "0016" gives
// 16, "4097" passes the digit test but fails the range, and "00016" is refused for its length.
std::variant<unsigned, UsageError> jobsOf(std::string_view v) {
  unsigned n = 0;
  // The limit of four characters keeps n at 9999 or less, so the sum cannot overflow. It has to
  // grow if kMaxJobs ever takes five digits, and the range is also spelled out in the message
  // below.
  bool number = !v.empty() && v.size() <= 4;
  for (const char c : v) {
    if (c < '0' || c > '9') number = false;
    // Once a character has failed, n stays as it is; the flag decides the outcome, not the value
    // gathered so far.
    if (number) n = n * 10 + static_cast<unsigned>(c - '0');
  }
  if (!number || n < 1 || n > kMaxJobs)
    return UsageError{"invalid argument " + quoted(v) +
                      " for '--jobs' (a number of decks from 1 to 4096)"};
  return n;
}

// Options that only mean something together with others. `batchOption` is
// the first option of batch mode given, if any.
std::optional<UsageError> inconsistency(const Options& o, bool formatGiven, bool colorGiven,
                                        std::string_view batchOption) {
  // Counts only outputs with a file name. Those asked of each deck in a batch are kept in eachDeck
  // and do not show here.
  const bool outputs = o.anyOutput();
  // The modes are tested one after another, and each block returns, so the tests further down may
  // assume that the modes above them are off. A new mode belongs in this chain before the tests
  // for the plain run at the end.
  if (o.lsp) {
    if (o.check || o.compare || outputs || o.noReports || formatGiven || colorGiven ||
        !o.noWarn.empty() || o.stockLength != 0 || !o.names.empty() || o.batch ||
        !batchOption.empty())
      return UsageError{"'--lsp' goes with no other option and no NAME"};
    return std::nullopt;
  }
  if (o.batch) {
    if (o.check || o.compare || !o.importTable.empty() || o.noReports)
      return UsageError{
          "'--batch' goes with none of '--check', '--compare', '--import' and '--no-reports'"};
    if (colorGiven) return UsageError{"option '--color' goes only with '--check'"};
    if (!o.noWarn.empty()) return UsageError{"option '--no-warn' goes only with '--check'"};
    if (o.stockLength != 0) return UsageError{"option '--stock-length' goes only with '--check'"};
    if (o.names.empty()) return UsageError{"'--batch' needs at least one DECK or FOLDER"};
    return std::nullopt;
  }
  // Batch mode has returned by now, so a batch option seen on the line has nothing to act on. Only
  // the first one given is named.
  if (!batchOption.empty())
    return UsageError{"option " + quoted(batchOption) + " goes only with '--batch'"};
  // This must come before the blocks for the two modes, as the first of them to match would return
  // without looking at the other.
  if (o.check && o.compare) return UsageError{"'--check' and '--compare' do not go together"};
  if (!o.importTable.empty()) {
    if (o.check || o.compare || outputs || o.noReports || formatGiven || colorGiven ||
        !o.noWarn.empty() || o.stockLength != 0)
      return UsageError{"'--import' goes with no option but '-o'"};
    if (!o.names.empty())
      return UsageError{"'--import' takes its TABLE as its value; extra name " +
                        quoted(o.names[0])};
    return std::nullopt;
  }
  // Reached only without --import, the one mode in which this deck file is written.
  if (!o.output.empty()) return UsageError{"option '--output' goes only with '--import'"};
  if (o.compare) {
    // Of the outputs, only the PDF: the revision pages.
    bool others = o.noReports;
    // Looks for a file given to any output except the PDF, which is found by its name and not by a
    // fixed position, so the table may be reordered.
    for (std::size_t k = 0; k < kOutputCount; ++k)
      others = others || (k != outputNamed("pdf") && !o.outputs[k].empty());
    if (others) {
      std::string names;
      for (const OptionRow* r : kOutputRows)
        if (r != kOutputRows[outputNamed("pdf")])
          names += quoted("--" + std::string(r->name)) + ", ";
      // Each name was added with ", " behind it, so the last two characters are always that
      // separator. With csv and xlsx, "'--csv', '--xlsx', " becomes "'--csv', '--xlsx' and ",
      // ready for '--no-reports'. This needs at least one output besides the PDF in the table.
      names.replace(names.size() - 2, 2, " and ");
      return UsageError{
          "'--compare' writes no file but the revision pages of '--pdf': it goes "
          "with none of " +
          names + "'--no-reports'"};
    }
    if (o.pdfPartsGiven) return UsageError{"option '--pdf-parts' does not go with '--compare'"};
    // --pdf-parts was refused just above, so pdfChosen can only come from --pdf-paper here, and
    // the message names that option alone.
    if (o.pdfChosen && o.outputs[outputNamed("pdf")].empty())
      return UsageError{"option '--pdf-paper' goes only with '--pdf'"};
    if (colorGiven) return UsageError{"option '--color' goes only with '--check'"};
    if (!o.noWarn.empty()) return UsageError{"option '--no-warn' goes only with '--check'"};
    if (o.names.size() != 2) return UsageError{"'--compare' takes two DECKs, the old and the new"};
    return std::nullopt;
  }
  if (o.check) {
    if (outputs || o.noReports)
      return UsageError{"'--check' writes no file: it goes with none of " +
                        outputOptions(" and ", true, "--no-reports")};
    if (o.names.empty()) return UsageError{"'--check' needs at least one DECK to check"};
    return std::nullopt;
  }
  // From here on no mode is set: this is the ordinary run with its dialogue, or with --no-reports.
  // The options of the check are refused rather than ignored.
  if (formatGiven) return UsageError{"option '--format' goes only with '--check'"};
  if (colorGiven) return UsageError{"option '--color' goes only with '--check'"};
  if (!o.noWarn.empty()) return UsageError{"option '--no-warn' goes only with '--check'"};
  if (o.stockLength != 0) return UsageError{"option '--stock-length' goes only with '--check'"};
  // Either option may have set pdfChosen here, so the message names both, unlike the one for
  // --compare.
  if (o.pdfChosen && o.outputs[outputNamed("pdf")].empty())
    return UsageError{"options '--pdf-parts' and '--pdf-paper' go only with '--pdf'"};
  // Without the dialogue there is no way to ask for the deck, so exactly one name is needed. In
  // the ordinary run the number of names is left free, as they are answers in waiting.
  if (o.noReports) {
    if (!outputs)
      return UsageError{"'--no-reports' needs an output: " + outputOptions(" or ", true)};
    if (o.names.empty()) return UsageError{"'--no-reports' needs the DECK"};
    if (o.names.size() > 1)
      return UsageError{"'--no-reports' takes one DECK; extra name " + quoted(o.names[1])};
  }
  return std::nullopt;
}

}  // namespace

// The first error met in the walk is returned at once, even when --help follows it. Help and
// version skip only the checks between options that come after the walk.
ParsedCommandLine parseCommandLine(const std::vector<std::string>& args) {
  Options o;
  bool formatGiven = false;
  std::string formatValue;
  // CSV is a format of the comparison only.
  bool comparing = false;
  // Looks ahead over the whole line, so that "--format=csv --compare OLD NEW" is accepted although
  // the format is checked before --compare is reached.
  for (const std::string& a : args) comparing = comparing || a == "--compare";
  bool colorGiven = false;
  bool optionsEnded = false;
  // Must be known before the first lookUp, because --batch may stand after the options whose
  // prefixes and values it affects.
  const bool batch = batchLine(args);
  std::string batchOption;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An empty argument and a lone "-" are names too, and after "--" so is everything else, dashes
    // or not.
    if (optionsEnded || a.size() < 2 || a[0] != '-') {
      o.names.push_back(a);
      continue;
    }
    if (a == "--") {
      optionsEnded = true;
      continue;
    }
    if (a[1] != '-') {
      // The short forms, alone or together ("-hV"); one that takes a value
      // takes the rest of its word or the next argument (-o DECK, -oDECK).
      const std::string_view shorts = std::string_view(a).substr(1);
      for (std::size_t k = 0; k < shorts.size(); ++k) {
        const char c = shorts[k];
        const auto* const row = std::find_if(kOptionTable.begin(), kOptionTable.end(),
                                             [&](const OptionRow& r) { return r.shortName == c; });
        if (row == kOptionTable.end())
          return UsageError{"invalid option -- " + quoted(std::string(1, c))};
        if (row->arg == Arg::None) {
          flag(o, row->id) = true;
          continue;
        }
        std::string value;
        // What is left of the word is the value: in "-oDECK" k is 0 and the value is "DECK".
        // Otherwise the next argument is taken whatever it looks like, even when it begins with a
        // dash, and ++i keeps the outer loop from reading it again.
        if (k + 1 < shorts.size()) {
          value = std::string(shorts.substr(k + 1));
        } else if (i + 1 < args.size()) {
          value = args[++i];
        } else {
          return UsageError{"option requires an argument -- " + quoted(std::string(1, c))};
        }
        // Only the form with a separate argument can be empty, since the attached one has at least
        // one character. An empty output means standard output, so letting it through would hide
        // the mistake.
        if (value.empty())
          return UsageError{"option '-" + std::string(1, c) + "' needs a non-empty argument"};
        o.output = value;  // -o, the only short option with a value
        // The rest of the word has been used as the value, so its letters must not be read as more
        // options.
        break;
      }
      continue;
    }

    const std::string_view body = std::string_view(a).substr(2);
    // Only the first '=' divides the word: "--import=a=b" has the name "import" and the value
    // "a=b". Without one, eq is npos and substr returns the whole body as the name.
    const std::size_t eq = body.find('=');
    const std::string_view name = body.substr(0, eq);
    auto looked = lookUp(name, a, batch);
    if (auto* e = std::get_if<UsageError>(&looked)) return *e;
    const OptionRow& opt = *std::get<const OptionRow*>(looked);
    const std::string full = quoted(std::string("--").append(opt.name));
    // With --batch each deck's exports are named after it.
    const bool eachDeck = batch && opt.id == OptionId::Output;
    // Treating the output as a plain switch keeps it from taking the next word: in "--batch --csv
    // floor.deck" the deck stays a name instead of becoming the CSV file.
    const Arg arg = eachDeck ? Arg::None : opt.arg;
    if (batchOnly(opt) && batchOption.empty()) batchOption = std::string("--").append(opt.name);

    std::string value;
    bool hasValue = false;
    if (eq != std::string_view::npos) {
      if (eachDeck)
        return UsageError{"with '--batch', option " + full +
                          " takes no FILE: each deck's export is named after the deck"};
      // The '=' alone is enough to be refused, so "--check=" fails as well as "--check=x".
      if (arg == Arg::None) return UsageError{"option " + full + " doesn't allow an argument"};
      value = std::string(body.substr(eq + 1));
      hasValue = true;
    } else if (arg == Arg::Required) {
      if (i + 1 >= args.size()) return UsageError{"option " + full + " requires an argument"};
      value = args[++i];
      hasValue = true;
    }
    // Options uses empty strings for "not given", so an empty value would silently act as if the
    // option were absent. "--color=" is not caught here but fails in colorOf.
    if (arg == Arg::Required && value.empty())
      return UsageError{"option " + full + " needs a non-empty argument"};

    switch (opt.id) {
      case OptionId::Help:
      case OptionId::Version:
      case OptionId::Check:
      case OptionId::Compare:
      case OptionId::Lsp:
      case OptionId::NoReports:
      case OptionId::Batch:
      case OptionId::Force:
        flag(o, opt.id) = true;
        break;
      case OptionId::Jobs: {
        auto n = jobsOf(value);
        if (auto* e = std::get_if<UsageError>(&n)) return *e;
        o.jobs = std::get<unsigned>(n);
        break;
      }
      case OptionId::OutputDir:
        o.outputDir = value;
        break;
      case OptionId::Format:
        formatGiven = true;
        formatValue = value;
        // Each --format is checked as it is met, though only the last one counts; csv passes only
        // when --compare was seen in the look ahead.
        if (value != "text" && value != "json" && (value != "csv" || !comparing))
          return UsageError{"invalid argument " + quoted(value) +
                            " for '--format' (valid arguments: 'text', 'json'" +
                            (comparing ? ", 'csv')" : ")")};
        break;
      case OptionId::Color: {
        colorGiven = true;
        // A bare --color means always, as for ls and grep.
        auto c = hasValue ? colorOf(value) : std::variant<Color, UsageError>(Color::Always);
        if (auto* e = std::get_if<UsageError>(&c)) return *e;
        o.color = std::get<Color>(c);
        break;
      }
      case OptionId::NoWarn:
        // Names are checked against the rule table now, so a misspelt rule stops the run instead
        // of leaving its warnings on. Repeated options add up in noWarn.
        if (value != check::kAllRules && !check::ruleNamed(value)) {
          std::string valid = quoted(check::kAllRules);
          for (const check::RuleInfo& r : check::kRules) valid += ", " + quoted(r.name);
          return UsageError{"invalid argument " + quoted(value) +
                            " for '--no-warn' (valid arguments: " + valid + ")"};
        }
        o.noWarn.push_back(value);
        break;
      case OptionId::StockLength: {
        char* end = nullptr;
        // The value is narrowed to float before it is tested, so 1e-60, which becomes 0 as a
        // float, is refused. That matters because a stockLength of 0 means that none was given.
        const auto feet = static_cast<float>(std::strtod(value.c_str(), &end));
        // The end pointer must reach the end of the value, which refuses "40ft". Writing !(feet >
        // 0) instead of feet <= 0 also refuses NaN, for which every comparison is false.
        if (end != value.c_str() + value.size() || !(feet > 0) || !std::isfinite(feet))
          return UsageError{"invalid argument " + quoted(value) +
                            " for '--stock-length' (a length in feet greater than 0)"};
        o.stockLength = feet;
        break;
      }
      case OptionId::Output:
        if (eachDeck)
          o.eachDeck[outputIndex(opt)] = true;
        else
          o.outputs[outputIndex(opt)] = value;
        break;
      case OptionId::Import:
        o.importTable = value;
        break;
      case OptionId::DeckFile:
        o.output = value;
        break;
      case OptionId::PdfParts: {
        o.pdfChosen = true;
        o.pdfPartsGiven = true;
        // All parts start as on, so they are cleared before the listed ones are turned on. A
        // second --pdf-parts clears them again and replaces the first list.
        o.pdfReports = o.pdfSchedule = o.pdfSummary = false;
        std::string_view rest = value;
        // For "reports,schedule" the first round finds the comma at 7, turns on reports and drops
        // 8 characters; the second finds no comma, turns on schedule and ends. A repeated part
        // does no harm, but an empty one, as after a trailing comma, matches no name and is
        // refused.
        for (;;) {
          const std::size_t comma = rest.find(',');
          const std::string_view part = rest.substr(0, comma);
          bool* on = part == "reports"    ? &o.pdfReports
                     : part == "schedule" ? &o.pdfSchedule
                     : part == "summary"  ? &o.pdfSummary
                                          : nullptr;
          if (on == nullptr)
            return UsageError{"invalid argument " + quoted(value) +
                              " for '--pdf-parts' (parts: 'reports', 'schedule', 'summary', "
                              "separated by commas)"};
          *on = true;
          if (comma == std::string_view::npos) break;
          rest.remove_prefix(comma + 1);
        }
        break;
      }
      case OptionId::PdfPaper:
        o.pdfChosen = true;
        if (value != "letter" && value != "a4")
          return UsageError{"invalid argument " + quoted(value) +
                            " for '--pdf-paper' (valid arguments: 'letter', 'a4')"};
        o.pdfA4 = value == "a4";
        break;
    }
  }
  // --help and --version answer whatever else stands on the line.
  if (o.help || o.version) return o;
  if (formatGiven)
    o.format = formatValue == "json"  ? CheckFormat::Json
               : formatValue == "csv" ? CheckFormat::Csv
                                      : CheckFormat::Text;
  // Runs on the finished options, after the return for help and version, so "--help --check"
  // prints the help instead of complaining of a missing deck.
  if (auto e = inconsistency(o, formatGiven, colorGiven, batchOption)) return *e;
  return o;
}

ParsedCommandLine parseCommandLine(int argc, const char* const* argv) {
  std::vector<std::string> args;
  // Starts at 1 to leave out the program's own name; with argc at 0 or 1 the list is simply empty.
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return parseCommandLine(args);
}

namespace {

// An option's lines in --help: its name and value in a column of 16, its
// help beside it and under it.
void appendHelp(std::string& out, const OptionRow& r) {
  constexpr std::size_t kColumn = 16;
  std::string label = "--" + std::string(r.name);
  if (r.arg == Arg::Required) label.append("=").append(r.value);
  if (r.arg == Arg::Optional) label.append("[=").append(r.value).append("]");
  out.append("  ").append(label);
  // A label of 10 characters gets 6 spaces, which puts the help 18 columns in, counting the two in
  // front. A label of 16 or more gets 2 spaces, so that it does not run into its help.
  out.append(label.size() < kColumn ? kColumn - label.size() : 2, ' ');
  std::string help(r.help);
  // Only the first placeholder in a help text is replaced; 9 is the length of "{outputs}".
  if (const std::size_t at = help.find("{outputs}"); at != std::string::npos)
    help.replace(at, 9, outputOptions(" and ", false));
  for (std::size_t from = 0;;) {
    const std::size_t end = help.find('\n', from);
    // On the last line end is npos, so the count is far too large, and append cuts it to what is
    // left of the string.
    out.append(help, from, end - from).append("\n");
    if (end == std::string::npos) break;
    out.append(2 + kColumn, ' ');
    from = end + 1;
  }
}

std::string makeHelpText() {
  std::string withOutputs = "  or:  takeoff";
  std::string onlyOutputs = "  or:  takeoff --no-reports (";
  for (const OptionRow* r : kOutputRows) {
    const std::string form = "--" + std::string(r->name) + "=" + std::string(r->value);
    withOutputs.append(" [").append(form).append("]");
    // The bar goes before each form but the first, which is told by comparing row pointers.
    if (r != kOutputRows.front()) onlyOutputs.append(" | ");
    onlyOutputs.append(form);
  }
  std::string text =
      "Usage: takeoff [NAME...]\n"
      "  or:  takeoff --check [--format=text|json] [--color[=WHEN]]\n"
      "                       [--no-warn=RULE]... [--stock-length=FEET]\n"
      "                       DECK...\n";
  text.append(withOutputs).append(" [NAME...]\n").append(onlyOutputs).append(")... DECK\n");
  text +=
      "  or:  takeoff --compare [--format=text|json|csv] [--pdf=FILE [--pdf-paper=SIZE]]\n"
      "                         OLD NEW\n";
  text += "  or:  takeoff --import=TABLE [-o DECK]\n";
  text += "  or:  takeoff --batch [--jobs=N] [--output-dir=DIR] [--force]\n";
  std::string batch = "                      ";
  for (const OptionRow* r : kOutputRows) batch.append(" [--").append(r->name).append("]");
  text.append(batch).append(" [--format=text|json]\n                       (DECK | FOLDER)...\n");
  text +=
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
      "a value follows as --opt=VALUE or as the next argument; -- ends the options):\n";
  // This list sets the order of the groups, and within a group the options keep the order of the
  // table. An option whose mode is not listed does not appear in the help.
  for (const Mode mode :
       {Mode::Check, Mode::Compare, Mode::Import, Mode::Takeoff, Mode::Batch, Mode::About})
    for (const OptionRow& r : kOptionTable)
      if (r.mode == mode) appendHelp(text, r);
  text +=
      "\n"
      "Exit status: 0 for every end of run the program decides (including card\n"
      "errors, a refused overwrite and a full bar store); otherwise the failure's\n"
      "number: 9 permission denied, 10 cannot overwrite, 20 rewind error, 24 end of\n"
      "file, 29 file not found, 30 open failure, 38 write error, 39 read error,\n"
      "41 out of memory, 43 bad file name, 64 input conversion error; a run stopped\n"
      "by SIGHUP, SIGINT or SIGTERM ends by the signal (129, 130 or 143 in the\n"
      "shell), its reports holding whole lines. A report may not be the deck or\n"
      "the other report (status 10). Diagnostics go to standard error.\n"
      "A command line that cannot be run exits with status 2. --check exits with 0\n"
      "when no deck has an error (warnings allowed), 1 when one has; a deck that\n"
      "cannot be read gives its failure's status, the other decks still checked,\n"
      "and the highest status of all decks counts.\n"
      "--batch exits with 0 when every deck ran without a card error, 1 when some deck\n"
      "had card errors, else the highest failure status of a deck.\n"
      "\n"
      "The deck format and both reports are described in deck-format.md;\n"
      "see takeoff(1).\n";
  return text;
}

}  // namespace

std::string_view helpText() {
  // Built at the first call and kept for the rest of the program, so the returned view stays valid
  // and later calls cost nothing.
  static const std::string text = makeHelpText();
  return text;
}

}  // namespace takeoff::driver
