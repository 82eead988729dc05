/*
 * Lists the files that the asked-for outputs will write and makes sure no two of them are one
 * file. outputRoles takes the names from outputFiles in option-table order, identifies each, and
 * compares it with those already accepted. A match ends in refuseAsOneFile, whose throw leaves the
 * caller no list at all.
 */
#include "driver/file_roles.h"

#include "records/ends/run_end.h"
#include "spreadsheet/csv_export.h"

namespace takeoff::driver {

void refuseAsOneFile(const Role& next, const Role& taken, std::string head) {
  head.append(": ").append(next.what).append(" and ").append(taken.what);
  // The taken file's name is added only when it is spelled differently, as with ./a.csv against
  // a.csv.
  if (taken.name != next.name)
    head.append(" (").append(records::quotedName(taken.name)).append(")");
  head.append(" are one file");
  throw records::RunEnd{static_cast<int>(records::Failure::CannotOverwrite), head, 0};
}

std::vector<OutputFile> outputFiles(const Options& options) {
  std::vector<OutputFile> outputs;
  for (std::size_t k = 0; k < kOutputCount; ++k) {
    const std::string& name = options.outputs[k];
    if (name.empty()) continue;
    outputs.push_back({kOutputRows[k]->what, kOutputRows[k]->role, name});
    // The CSV export writes its units beside its bars, in a file of their own.
    if (k == outputNamed("csv") && !spreadsheet::unitsInCsvFile(name)) {
      outputs.push_back({"the CSV units file", "CSV units file", spreadsheet::unitsFileName(name)});
      for (const spreadsheet::BesideFile& f : spreadsheet::kBesideFiles)
        outputs.push_back({f.the, f.what, spreadsheet::besideFileName(name, f.part)});
    }
  }
  return outputs;
}

std::vector<Role> outputRoles(const Options& options) {
  const std::vector<OutputFile> outputs = outputFiles(options);
  std::vector<Role> taken;
  for (const OutputFile& o : outputs) {
    const Role next = roleOf(o.what, o.name);
    refuseSecondRole(
        next,
        [&] {
          return records::RunEnd::failure(records::Failure::CannotOverwrite, o.role, o.name, 0)
              .message;
        },
        taken);
    // Added only after its own check, so a file is never compared with itself.
    taken.push_back(next);
  }
  return taken;
}

}  // namespace takeoff::driver
