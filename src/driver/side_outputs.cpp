// Compiled into each executable with the features it is built with:
// TAKEOFF_HAVE_XLSX and TAKEOFF_HAVE_PDF, and TAKEOFF_SIBLING, the file name
// of the executable to become for what this one lacks.
#include "driver/side_outputs.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <iterator>
#include <new>
#include <vector>

#include "records/ends/interrupt.h"
#include "records/ends/run_end.h"
#include "records/files/paths.h"
#include "records/files/replace_file.h"
#include "spreadsheet/csv_export.h"
#if defined(TAKEOFF_HAVE_XLSX)
#include "spreadsheet/xlsx/xlsx_export.h"
#endif
#if defined(TAKEOFF_HAVE_PDF)
#include "pdf/pdf_output.h"
#endif

#include "driver/import_run.h"
#if defined(TAKEOFF_HAVE_WORKBOOK_READER)
#include "import/xlsx/workbook_tables.h"
#endif

namespace takeoff::driver {

namespace {

#if defined(TAKEOFF_HAVE_WORKBOOK_READER)
constexpr bool kHaveWorkbookReader = true;
#else
constexpr bool kHaveWorkbookReader = false;
#endif
constexpr const char* kWorkbookReaderLeftOut =
    "minizip or expat was not found when takeoff was built";

bool needsWorkbookReader(const Options& options) {
  return !options.importTable.empty() && importIsWorkbook(options.importTable);
}

// Why a feature is missing from this build.
[[maybe_unused]] constexpr const char* kXlsxLeftOut =
    "libxlsxwriter was not found when takeoff was built";
[[maybe_unused]] constexpr const char* kLspLeftOut =
    "nlohmann-json was not found when takeoff was built";
[[maybe_unused]] constexpr const char* kPdfLeftOut = "cairo was not found when takeoff was built";

// A sibling beside this executable, or where an installation puts it.
[[maybe_unused]] std::string siblingPath(std::string_view name) {
  char self[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self);
  if (n <= 0 || static_cast<std::size_t>(n) == sizeof self) return {};
  const std::string_view folder =
      records::parentPath(std::string_view(self, static_cast<std::size_t>(n)));
  const std::string libexec = "../libexec/takeoff/" + std::string(name);
  for (const std::string& p : {records::joinPath(folder, name), records::joinPath(folder, libexec)})
    if (::access(p.c_str(), X_OK) == 0) return p;
  return {};
}

std::string siblingPath() {
#if defined(TAKEOFF_SIBLING)
  return siblingPath(TAKEOFF_SIBLING);
#else
  return {};
#endif
}

}  // namespace

namespace {

using Make = std::unique_ptr<reports::SideOutput> (*)(const std::string& file,
                                                      const Options& options);

// The consumer of each output row, where this executable has it.
struct Consumer {
  std::string_view option;
  Make make;             // nullptr: left out of this executable
  std::string_view why;  // why it was left out of the build, where it was
};

constexpr Consumer kConsumers[] = {
    {"csv",
     [](const std::string& f, const Options&) -> std::unique_ptr<reports::SideOutput> {
       return std::make_unique<spreadsheet::CsvExport>(f);
     },
     ""},
#if defined(TAKEOFF_HAVE_XLSX)
    {"xlsx", [](const std::string& f, const Options&) { return spreadsheet::makeXlsxExport(f); },
     ""},
#else
    {"xlsx", nullptr, kXlsxLeftOut},
#endif
#if defined(TAKEOFF_HAVE_PDF)
    {"pdf",
     [](const std::string& f, const Options& o) {
       return pdf::makePdfOutput(f, {o.pdfReports, o.pdfSchedule, o.pdfSummary, o.pdfA4});
     },
     ""},
#else
    {"pdf", nullptr, kPdfLeftOut},
#endif
};

// Every output row has its consumer here, at its place, and only the
// sibling's outputs may be left out.
constexpr bool consumersMatchTheTable() {
  if (std::size(kConsumers) != kOutputCount) return false;
  for (std::size_t k = 0; k < kOutputCount; ++k)
    if (kConsumers[k].option != kOutputRows[k]->name ||
        (kConsumers[k].make == nullptr && !kOutputRows[k]->sibling))
      return false;
  return true;
}
static_assert(consumersMatchTheTable(), "an output row without its consumer in kConsumers");

}  // namespace

bool canMake(const Options& options) {
  if (needsWorkbookReader(options) && !kHaveWorkbookReader) return false;
  for (std::size_t k = 0; k < kOutputCount; ++k)
    if (options.asks(k) && kConsumers[k].make == nullptr) return false;
  return true;
}

std::vector<import::Table> workbookTables(const std::string& file, std::string& error) {
#if defined(TAKEOFF_HAVE_WORKBOOK_READER)
  return import::readWorkbook(file, error);
#else
  (void)file;
  error =
      std::string("the XLSX import was left out of this build (") + kWorkbookReaderLeftOut + ")";
  return {};
#endif
}

namespace {

// Under a limit on its address space the sibling may not even map its
// libraries, and the loader's own end (127, its message) would be the
// run's. Where a limit is set, the sibling is started once to say its
// version: one that cannot load is the run's out of memory. A process that
// cannot be made to ask leaves the start itself to tell.
bool siblingLoads(const std::string& sibling, char** argv) {
  struct rlimit space {};
  if (::getrlimit(RLIMIT_AS, &space) != 0 || space.rlim_cur == RLIM_INFINITY) return true;
  std::string version = "--version";
  char* probe[] = {argv[0], version.data(), nullptr};
  const pid_t pid = ::fork();
  if (pid < 0) return true;
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    for (int fd = 0; fd < 3; ++fd) ::dup2(null, fd);
    ::execv(sibling.c_str(), probe);
    ::_exit(126);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return true;
  return !WIFEXITED(status) || WEXITSTATUS(status) != 127;
}

}  // namespace

std::string becomeSiblingFor(const Options& options, char** argv, int& status) {
  status = 2;
  const std::string sibling = siblingPath();
  if (!sibling.empty()) {
    if (!siblingLoads(sibling, argv)) {
      status = static_cast<int>(records::Failure::OutOfMemory);
      return std::string(records::kOutOfMemoryMessage);
    }
    ::execv(sibling.c_str(), argv);
    // Not become: the sibling is there but will not start.
    return "cannot start " + records::quotedName(sibling) + ": " + std::strerror(errno);
  }
  if (needsWorkbookReader(options) && !kHaveWorkbookReader)
    return std::string("option '--import': the XLSX import was left out of this build (") +
           kWorkbookReaderLeftOut + ")";
  // The last output asked for that this build lacks is named.
  for (std::size_t k = kOutputCount; k-- > 0;) {
    if (!options.asks(k) || kConsumers[k].make != nullptr) continue;
    const OptionRow& r = *kOutputRows[k];
    return "option '--" + std::string(r.name) + "': " + std::string(r.feature) +
           " was left out of this build (" + std::string(kConsumers[k].why) + ")";
  }
  return {};
}

std::string becomeLanguageServer(char** argv) {
#if defined(TAKEOFF_LSP)
  const std::string server = siblingPath(TAKEOFF_LSP);
  if (server.empty()) return "option '--lsp': the language server " TAKEOFF_LSP " is not installed";
  ::execv(server.c_str(), argv);
  return "cannot start " + records::quotedName(server) + ": " + std::strerror(errno);
#else
  (void)argv;
  return std::string("option '--lsp': the language server was left out of this build (") +
         kLspLeftOut + ")";
#endif
}

std::string revisionPdf(const Revision& revision, const Options& options) {
#if defined(TAKEOFF_HAVE_PDF)
  pdf::RevisionSheet sheet;
  sheet.oldName = revision.oldName;
  sheet.newName = revision.newName;
  for (spreadsheet::RevisionLine& l : spreadsheet::revisionLines(revision.changes))
    sheet.rows.push_back({std::move(l.problem), std::move(l.unit), std::move(l.what),
                          std::move(l.change), std::move(l.field), std::move(l.before),
                          std::move(l.after)});
  // Each changed mark that either deck has a bar for, with that bar.
  for (const spreadsheet::Change& c : revision.changes) {
    if (c.subject != spreadsheet::Subject::Bar) continue;
    const auto old = revision.oldBars.find(c.lineBefore);
    const auto now = revision.newBars.find(c.lineAfter);
    pdf::RevisionMark m;
    m.inOld = c.lineBefore != 0 && old != revision.oldBars.end();
    m.inNew = c.lineAfter != 0 && now != revision.newBars.end();
    if (!m.inOld && !m.inNew) continue;
    if (m.inOld) m.old = old->second;
    if (m.inNew) m.now = now->second;
    m.problem = c.problem;
    m.unit = c.unit;
    m.what = spreadsheet::whatChanged(c);
    m.change = std::string(spreadsheet::changeName(c.kind));
    sheet.marks.push_back(std::move(m));
  }
  return pdf::revisionPdf(sheet, options.pdfA4);
#else
  (void)revision;
  (void)options;
  return {};
#endif
}

SideOutputs makeSideOutputs(const Options& options) {
  SideOutputs outputs;
  for (std::size_t k = 0; k < kOutputCount; ++k)
    if (!options.outputs[k].empty())
      outputs.list.push_back(kConsumers[k].make(options.outputs[k], options));
  return outputs;
}

void finishSideOutputs(SideOutputs& outputs, const reports::FinishedRun& run, Outcome& outcome) {
  if (outcome.status != 0) return;
  try {
    for (const auto& o : outputs.list) {
      if (records::interruptedBy() != 0) return;
      o->finish(run);
    }
    if (records::interruptedBy() != 0) return;
    std::vector<records::ReplacementFile*> files;
    for (const auto& o : outputs.list) o->filesToPlace(files);
    records::commitAll(files);
  } catch (const records::RunEnd& end) {
    outcome = end;
  } catch (const std::bad_alloc&) {
    outcome = records::RunEnd::outOfMemory();
  }
}

}  // namespace takeoff::driver
