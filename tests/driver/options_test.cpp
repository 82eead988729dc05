// The command line: GNU conventions for options, usage errors with their
// texts, and the names left for blank answers.
#include "driver/options.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "support/deck_text.h"
#include "support/process.h"

namespace takeoff {
namespace {

using driver::Options;
using driver::parseCommandLine;
using driver::UsageError;

// Checks how command-line words become an Options value or a UsageError, first by calling the
// parser directly and then by running the program. The parser returns one of the two, and the pair
// of helpers here unwraps the alternative a test expects, recording a failure if the other came
// back. Tests of accepted lines look at individual fields, while rejected lines are compared with
// the full message. The last tests check what the program adds around the parser: exit statuses,
// the hint line, failed writes, and names handed on to blank answers in the dialogue.
Options parsed(const std::vector<std::string>& args) {
  const auto r = parseCommandLine(args);
  if (const auto* e = std::get_if<UsageError>(&r)) ADD_FAILURE() << e->message;
  return std::get_if<Options>(&r) != nullptr ? std::get<Options>(r) : Options{};
}

// The counterpart of parsed for lines that must be rejected. The failure is recorded without
// stopping, because gtest's fatal assertions cannot be used in a function that returns a value;
// the empty string then fails the caller's comparison as well.
std::string usageError(const std::vector<std::string>& args) {
  const auto r = parseCommandLine(args);
  if (const auto* e = std::get_if<UsageError>(&r)) return e->message;
  ADD_FAILURE() << "no usage error";
  return "";
}

TEST(CommandLine, NamesAloneAreNoOptions) {
  // A single dash counts as a name and keeps its place among the others.
  const Options o = parsed({"deck", "q.out", "-", "t.out"});
  EXPECT_FALSE(o.check);
  EXPECT_FALSE(o.anyOutput());
  EXPECT_EQ(o.names, (std::vector<std::string>{"deck", "q.out", "-", "t.out"}));
}

TEST(CommandLine, ValuesPrefixesAndOrder) {
  // A required value may be the next word or follow an equals sign. The outputs array has fixed
  // places for CSV, XLSX and PDF, whatever order the options come in.
  Options o = parsed({"deck", "--csv", "a.csv", "--xlsx=b.xlsx", "--pdf=c.pdf"});
  EXPECT_EQ(o.outputs, (std::array<std::string, driver::kOutputCount>{"a.csv", "b.xlsx", "c.pdf"}));
  EXPECT_EQ(o.names, std::vector<std::string>{"deck"});

  // Long options may be shortened while they stay unambiguous: --che can only be --check, but --c
  // would also fit --compare, --color and --csv. Repeated --no-warn options add to the list
  // instead of replacing it.
  o = parsed({"--che", "--form=json", "--no-w", "number-justify", "--no-warn=tab", "d1", "d2"});
  EXPECT_TRUE(o.check);
  EXPECT_EQ(o.format, driver::CheckFormat::Json);
  EXPECT_EQ(o.noWarn, (std::vector<std::string>{"number-justify", "tab"}));
  EXPECT_EQ(o.names, (std::vector<std::string>{"d1", "d2"}));

  // Without a value, --color means always.
  EXPECT_EQ(parsed({"--check", "--color", "d"}).color, driver::Color::Always);
  EXPECT_EQ(parsed({"--check", "--color=never", "d"}).color, driver::Color::Never);
  // An optional value is taken only after '=': the next word is a deck.
  EXPECT_EQ(parsed({"--check", "--color", "auto"}).names, std::vector<std::string>{"auto"});

  // After "--" everything is a name, options included.
  o = parsed({"--", "--x", "-y"});
  EXPECT_EQ(o.names, (std::vector<std::string>{"--x", "-y"}));

  // Options are still recognised after the first name, so deck does not end them.
  o = parsed({"--no-reports", "deck", "--csv=x.csv"});
  EXPECT_TRUE(o.noReports);
  EXPECT_EQ(o.names, std::vector<std::string>{"deck"});

  // --help answers whatever else stands on the line.
  EXPECT_TRUE(parsed({"--help", "--check"}).help);
  // Batch mode: the exports take no FILE, the next argument is a deck.
  o = parsed(
      {"--batch", "--csv", "a.deck", "--pdf", "--j=3", "--output-dir", "out", "--forc", "b"});
  EXPECT_TRUE(o.batch && o.force);
  // The places are CSV, XLSX and PDF again. Here --csv and --pdf only switch the export on for
  // each deck, so the a.deck that follows --csv lands in the names and anyOutput stays false.
  EXPECT_EQ(o.eachDeck, (std::array<bool, driver::kOutputCount>{true, false, true}));
  EXPECT_FALSE(o.anyOutput());
  EXPECT_EQ(o.jobs, 3u);
  EXPECT_EQ(o.outputDir, "out");
  EXPECT_EQ(o.names, (std::vector<std::string>{"a.deck", "b"}));
  // Without --batch its options are no prefixes: --f is --format, as before.
  EXPECT_EQ(parsed({"--check", "--f=json", "d"}).format, driver::CheckFormat::Json);
  // The same --fo is ambiguous once --batch is on the line, because --force then becomes a
  // candidate beside --format.
  EXPECT_EQ(parsed({"--check", "--fo", "json", "d"}).format, driver::CheckFormat::Json);
  // --batch past -- is a name.
  EXPECT_FALSE(parsed({"--csv", "x.csv", "--", "--batch"}).batch);

  // The short forms, alone or together.
  EXPECT_TRUE(parsed({"-h", "--check"}).help);
  EXPECT_TRUE(parsed({"-V"}).version);
  // Letters behind one dash are read one by one, so both flags are set.
  o = parsed({"-Vh"});
  EXPECT_TRUE(o.help && o.version);

  // What the PDF prints: every part unless told, or the parts named.
  o = parsed({"--pdf=x.pdf", "d"});
  EXPECT_TRUE(o.pdfReports && o.pdfSchedule && o.pdfSummary && !o.pdfA4);
  // Naming parts replaces the default of printing everything, so the reports are dropped because
  // they are not listed.
  o = parsed({"--pdf=x.pdf", "--pdf-parts=schedule,summary", "--pdf-paper", "a4", "d"});
  EXPECT_FALSE(o.pdfReports);
  EXPECT_TRUE(o.pdfSchedule && o.pdfSummary && o.pdfA4);
  o = parsed({"--pdf=x.pdf", "--pdf-parts=summary", "d"});
  EXPECT_TRUE(!o.pdfReports && !o.pdfSchedule && o.pdfSummary);
}

TEST(CommandLine, UsageErrors) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // Some rows depend on how far parsing gets. In -xyz the first bad letter is the one reported,
  // and -hx fails although h asks for help: help overrides missing or conflicting options, as with
  // --help --check above, but not an unknown letter. Without --batch, the full --jobs is known and
  // reported as misplaced, while the short --j is simply unrecognised.
  const std::vector<Case> cases = {
      {{"--bogus"}, "unrecognized option '--bogus'"},
      {{"--bogus=1"}, "unrecognized option '--bogus=1'"},
      {{"-x"}, "invalid option -- 'x'"},
      {{"-xyz"}, "invalid option -- 'x'"},
      {{"-hx"}, "invalid option -- 'x'"},
      {{"-v"}, "invalid option -- 'v'"},
      {{"--c", "d"},
       "option '--c' is ambiguous; possibilities: '--check' '--compare' '--color' '--csv'"},
      {{"--help=yes"}, "option '--help' doesn't allow an argument"},
      {{"--csv"}, "option '--csv' requires an argument"},
      {{"--csv="}, "option '--csv' needs a non-empty argument"},
      {{"--check", "--format=xml", "d"},
       "invalid argument 'xml' for '--format' (valid arguments: 'text', 'json')"},
      {{"--check", "--color=sometimes", "d"},
       "invalid argument 'sometimes' for '--color' (valid arguments: 'always', 'never', 'auto')"},
      {{"--check"}, "'--check' needs at least one DECK to check"},
      {{"--check", "--csv=x", "d"},
       "'--check' writes no file: it goes with none of '--csv', '--xlsx', '--pdf' and "
       "'--no-reports'"},
      {{"--format=json", "d"}, "option '--format' goes only with '--check'"},
      {{"--no-warn=tab", "d"}, "option '--no-warn' goes only with '--check'"},
      {{"--pdf=x", "--pdf-parts=schedule,sketches", "d"},
       "invalid argument 'schedule,sketches' for '--pdf-parts' (parts: 'reports', 'schedule', "
       "'summary', separated by commas)"},
      {{"--pdf=x", "--pdf-parts=schedule,", "d"},
       "invalid argument 'schedule,' for '--pdf-parts' (parts: 'reports', 'schedule', "
       "'summary', separated by commas)"},
      {{"--pdf=x", "--pdf-paper=legal", "d"},
       "invalid argument 'legal' for '--pdf-paper' (valid arguments: 'letter', 'a4')"},
      {{"--pdf-paper=a4", "d"}, "options '--pdf-parts' and '--pdf-paper' go only with '--pdf'"},
      {{"--csv=x", "--pdf-parts=summary", "d"},
       "options '--pdf-parts' and '--pdf-paper' go only with '--pdf'"},
      {{"--pdf-p=a4", "d"},
       "option '--pdf-p' is ambiguous; possibilities: '--pdf-parts' '--pdf-paper'"},
      {{"--no-reports", "d"}, "'--no-reports' needs an output: '--csv', '--xlsx' or '--pdf'"},
      {{"--no-reports", "--csv=x"}, "'--no-reports' needs the DECK"},
      {{"--no-reports", "--csv=x", "d", "e"}, "'--no-reports' takes one DECK; extra name 'e'"},
      {{"--batch"}, "'--batch' needs at least one DECK or FOLDER"},
      {{"--batch", "--check", "d"},
       "'--batch' goes with none of '--check', '--compare', '--import' and '--no-reports'"},
      {{"--batch", "--csv=x.csv", "d"},
       "with '--batch', option '--csv' takes no FILE: each deck's export is named after the deck"},
      {{"--batch", "--jobs=0", "d"},
       "invalid argument '0' for '--jobs' (a number of decks from 1 to 4096)"},
      {{"--batch", "--jobs", "2x", "d"},
       "invalid argument '2x' for '--jobs' (a number of decks from 1 to 4096)"},
      {{"--batch", "--color", "d"}, "option '--color' goes only with '--check'"},
      {{"--batch", "--fo", "d"}, "option '--fo' is ambiguous; possibilities: '--format' '--force'"},
      {{"--force", "d"}, "option '--force' goes only with '--batch'"},
      {{"--jobs=2", "--csv=x", "d"}, "option '--jobs' goes only with '--batch'"},
      {{"--j=2", "d"}, "unrecognized option '--j=2'"},
  };
  // The first word labels a failing row, so every row needs at least one argument.
  for (const Case& c : cases) EXPECT_EQ(usageError(c.args), c.message) << c.args[0];
}

// The binary: a usage error is two lines on standard error and status 2,
// before anything is asked; a failed --help is status 1.
TEST(CommandLine, BinaryUsageErrorsAndHelpWrites) {
  testing::TempDir dir;
  auto r = testing::runTakeoff(dir.path, "", {"--bogus"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  // The program puts its own name before the parser's message and adds the hint line; the messages
  // in the table above have neither.
  EXPECT_EQ(r.err,
            "takeoff: unrecognized option '--bogus'\n"
            "Try 'takeoff --help' for more information.\n");

  for (const char* option : {"--help", "-h"}) {
    r = testing::runTakeoff(dir.path, "", {option});
    EXPECT_EQ(r.status, 0) << option;
    // Compared with the parser's own help text, so rewording the help needs no change here.
    EXPECT_EQ(r.out, std::string(driver::helpText())) << option;
    EXPECT_EQ(r.err, "") << option;
  }
  r = testing::runTakeoff(dir.path, "", {"-V"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "takeoff " TAKEOFF_VERSION "\n");

  for (const char* option : {"--help", "--version"}) {
    // Goes through the shell because standard output must be the full device, where writes fail
    // for lack of space; standard error goes to a file to be read back.
    const int status = std::system(
        (std::string(TAKEOFF_BINARY) + " " + option + " >/dev/full 2>" + (dir / "err").string())
            .c_str());
    // std::system returns a wait status, not the exit code, so it must be seen to be a normal exit
    // before the code is extracted.
    ASSERT_TRUE(WIFEXITED(status)) << option;
    // Status 1 sets a failed write apart from a usage error, which gives 2.
    EXPECT_EQ(WEXITSTATUS(status), 1) << option;
    EXPECT_EQ(testing::readFile(dir / "err"), "takeoff: write error: No space left on device\n")
        << option;
  }
}

// "--" lets a deck named like an option be taken for a blank answer.
TEST(CommandLine, DoubleDashNamesAFileThatLooksLikeAnOption) {
  testing::TempDir dir;
  // Two cards are enough for a run that succeeds and prints the problem number: the problem card
  // and the Z card.
  testing::writeFile(dir / "--x", testing::deck({testing::card({{1, "*B06P0010500T"}}),
                                                 testing::card({{1, "Z"}})}));
  // The first -- ends the options, so --x is kept as a name; the blank first answer then takes it
  // as the deck, while both reports are typed.
  const auto r = testing::runTakeoff(dir.path, "\nq.out\nt.out\n", {"--", "--x"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(testing::readFile(dir / "q.out").find("PROB. NO. P001"), std::string::npos);
}

}  // namespace
}  // namespace takeoff
