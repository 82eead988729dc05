// The outputs the command line asks for beside the reports (--csv, --xlsx,
// --pdf). The XLSX and PDF writers need libraries that the statically
// linked program leaves out, so that its start-up pays nothing for them:
// they live in a sibling executable built with them, which the program
// becomes (exec) when one of them is asked for.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "driver/compare_run.h"
#include "driver/options.h"
#include "driver/run.h"
#include "import/table.h"
#include "reports/side_output.h"

namespace takeoff::driver {

struct SideOutputs {
  std::vector<std::unique_ptr<reports::SideOutput>> list;
  bool needsReportBytes() const {
    for (const auto& o : list)
      if (o->needsReportBytes()) return true;
    return false;
  }
};

// True when this executable can make every output the options ask for.
bool canMake(const Options& options);

// When this executable cannot make an output asked for, becomes the sibling
// that can (this call then does not return). Returns the diagnostic and the
// exit status when no sibling makes it either: the feature was left out of
// the build (2), or the sibling cannot be loaded in the memory the run may
// have (41).
std::string becomeSiblingFor(const Options& options, char** argv, int& status);

// Becomes the language server, a sibling executable of its own (this call
// then does not return); returns the diagnostic when it cannot: the server
// was left out of the build, or it will not start.
std::string becomeLanguageServer(char** argv);

// The sheets of a workbook for --import, where this executable has the
// reader; else `error` says it was left out.
std::vector<import::Table> workbookTables(const std::string& file, std::string& error);

// The revision pages of --compare --pdf, where this executable has the
// PDF; canMake(options) must hold.
std::string revisionPdf(const Revision& revision, const Options& options);

// The outputs the options ask for; canMake(options) must hold.
SideOutputs makeSideOutputs(const Options& options);

// The outputs beside the reports, once the reports are complete: only after
// a run whose first pass was made and that ended with no failure (ERROR 19
// and 20 included: the outputs hold what the reports hold).
// They are all finished before any is put in place: a signal that comes
// meanwhile (the workbook takes a while) stops the run with none of them in
// place, as during the passes.
void finishSideOutputs(SideOutputs& outputs, const reports::FinishedRun& run, Outcome& outcome);

}  // namespace takeoff::driver
