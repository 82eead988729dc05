// One file, one role: the deck, the two reports and the outputs beside
// them are each a file of their own, however their names are spelled. A
// name that is a file already taken in another role would destroy what the
// run reads or has just written, so it is refused before that file is
// touched.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "driver/options.h"
#include "records/files/file_identity.h"

namespace takeoff::driver {

// A file the run has taken, in its role.
struct Role {
  std::string_view what;  // "the takeoff deck"
  std::string name;
  records::FileIdentity file;
};

inline Role roleOf(std::string_view what, const std::string& name) {
  return Role{what, name, records::identify(name)};
}

// The failure "cannot overwrite existing file" (10) for `next`, which is
// the file of `taken`: the run will not overwrite a file it must keep.
// `head` begins the diagnostic ("cannot overwrite existing file, unit 2,
// file same.out"); both roles follow.
[[noreturn]] void refuseAsOneFile(const Role& next, const Role& taken, std::string head);

// Refuses `next` when it is one of the files `taken`. `head()` makes the
// diagnostic's head, only when one is refused. Devices such as /dev/null
// may stand in every role.
template <typename Head>
void refuseSecondRole(const Role& next, Head head, const std::vector<Role>& taken) {
  for (const Role& role : taken)
    if (records::sameFile(next.file, role.file)) refuseAsOneFile(next, role, head());
}

// A file an output beside the reports writes.
struct OutputFile {
  std::string_view what;  // in the refusal of one file in two roles
  std::string_view role;  // where a unit would stand in a diagnostic
  std::string name;
};

// The files of the outputs the options ask for: --csv and the files beside
// it, --xlsx, --pdf.
std::vector<OutputFile> outputFiles(const Options& options);

// The files the outputs beside the reports write, each in its role, two of
// them one file refused.
std::vector<Role> outputRoles(const Options& options);

}  // namespace takeoff::driver
