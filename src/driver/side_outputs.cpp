// Compiled into each executable with the features it is built with:
// TAKEOFF_HAVE_XLSX and TAKEOFF_HAVE_PDF, and TAKEOFF_SIBLING, the file name
// of the executable to become for what this one lacks.
#include "driver/side_outputs.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "records/ends/run_end.h"
#include "records/files/paths.h"
#include "spreadsheet/csv_export.h"
#if defined(TAKEOFF_HAVE_XLSX)
#include "spreadsheet/xlsx/xlsx_export.h"
#endif
#if defined(TAKEOFF_HAVE_PDF)
#include "pdf/pdf_output.h"
#endif

namespace takeoff::driver {

namespace {

#if defined(TAKEOFF_HAVE_XLSX)
constexpr bool kHaveXlsx = true;
#else
constexpr bool kHaveXlsx = false;
#endif
#if defined(TAKEOFF_HAVE_PDF)
constexpr bool kHavePdf = true;
#else
constexpr bool kHavePdf = false;
#endif

// Why a feature is missing from this build, as the build recorded it.
#if !defined(TAKEOFF_LEFT_OUT_XLSX)
#define TAKEOFF_LEFT_OUT_XLSX "libxlsxwriter was not found when takeoff was built"
#endif
#if !defined(TAKEOFF_LEFT_OUT_PDF)
#define TAKEOFF_LEFT_OUT_PDF "cairo was not found when takeoff was built"
#endif

// The sibling beside this executable, or where an installation puts it.
std::string siblingPath() {
#if defined(TAKEOFF_SIBLING)
  char self[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self);
  if (n <= 0 || static_cast<std::size_t>(n) == sizeof self) return {};
  const std::string_view folder =
      records::parentPath(std::string_view(self, static_cast<std::size_t>(n)));
  for (const std::string& p : {records::joinPath(folder, TAKEOFF_SIBLING),
                               records::joinPath(folder, "../libexec/takeoff/" TAKEOFF_SIBLING)})
    if (::access(p.c_str(), X_OK) == 0) return p;
#endif
  return {};
}

}  // namespace

bool canMake(const Options& options) {
  return (options.xlsx.empty() || kHaveXlsx) && (options.pdf.empty() || kHavePdf);
}

std::string becomeSiblingFor(const Options& options, char** argv) {
  const std::string sibling = siblingPath();
  if (!sibling.empty()) {
    ::execv(sibling.c_str(), argv);
    // Not become: the sibling is there but will not start.
    return "cannot start " + records::quotedName(sibling) + ": " + std::strerror(errno);
  }
  if (!options.pdf.empty() && !kHavePdf)
    return "option '--pdf': PDF output was left out of this build (" TAKEOFF_LEFT_OUT_PDF ")";
  return "option '--xlsx': XLSX export was left out of this build (" TAKEOFF_LEFT_OUT_XLSX ")";
}

SideOutputs makeSideOutputs(const Options& options) {
  SideOutputs outputs;
  // Each output is added here as it is built: --csv, --xlsx, --pdf.
  if (!options.csv.empty())
    outputs.list.push_back(std::make_unique<spreadsheet::CsvExport>(options.csv));
#if defined(TAKEOFF_HAVE_XLSX)
  if (!options.xlsx.empty()) outputs.list.push_back(spreadsheet::makeXlsxExport(options.xlsx));
#endif
#if defined(TAKEOFF_HAVE_PDF)
  if (!options.pdf.empty()) outputs.list.push_back(pdf::makePdfOutput(options.pdf));
#endif
  return outputs;
}

}  // namespace takeoff::driver
