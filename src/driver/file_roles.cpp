#include "driver/file_roles.h"

#include "records/ends/run_end.h"
#include "spreadsheet/csv_export.h"

namespace takeoff::driver {

void refuseAsOneFile(const Role& next, const Role& role, std::string head) {
  head.append(": ").append(next.what).append(" and ").append(role.what);
  if (role.name != next.name) head.append(" (").append(records::quotedName(role.name)).append(")");
  head.append(" are one file");
  throw records::RunEnd{static_cast<int>(records::Failure::CannotOverwrite), head, 0};
}

std::vector<Role> outputRoles(const Options& options) {
  struct Output {
    std::string_view what;  // in the refusal
    std::string_view role;  // where a unit would stand in the diagnostic
    std::string name;
  };
  std::vector<Output> outputs;
  if (!options.csv.empty()) {
    outputs.push_back({"the CSV export", "CSV export", options.csv});
    if (!spreadsheet::unitsInCsvFile(options.csv))
      outputs.push_back(
          {"the CSV units file", "CSV units file", spreadsheet::unitsFileName(options.csv)});
  }
  if (!options.xlsx.empty()) outputs.push_back({"the XLSX export", "XLSX export", options.xlsx});
  if (!options.pdf.empty()) outputs.push_back({"the PDF", "PDF", options.pdf});
  std::vector<Role> taken;
  for (const Output& o : outputs) {
    const Role next = roleOf(o.what, o.name);
    refuseSecondRole(
        next,
        [&] {
          return records::RunEnd::failure(records::Failure::CannotOverwrite, o.role, o.name, 0)
              .message;
        },
        taken);
    taken.push_back(next);
  }
  return taken;
}

}  // namespace takeoff::driver
