// The ways a run ends before its passes are done. Thrown from wherever the
// end is decided and caught once by the driver, which closes every channel.
#pragma once

#include <string>
#include <string_view>

namespace takeoff::records {

// Failure ends and their exit statuses.
enum class Failure : int {
  PermissionDenied = 9,
  CannotOverwrite = 10,
  RewindError = 20,
  EndOfFile = 24,
  FileNotFound = 29,
  OpenFailure = 30,
  WriteError = 38,
  ReadError = 39,
  FileNameError = 43,
  InputConversion = 64,
};

struct RunEnd {
  int status = 0;
  std::string message;  // empty for an end the program decides itself

  static RunEnd stop() { return RunEnd{0, {}}; }
  static RunEnd failure(Failure f, int unit, std::string_view file);
  // A failure of a file that has no unit (an export beside the reports):
  // the role stands where the unit would, and the system's reason follows.
  static RunEnd failure(Failure f, std::string_view role, std::string_view file, int err);
};

// The message text of a failure, unit and file filled in.
std::string failureMessage(Failure f, int unit, std::string_view file);

}  // namespace takeoff::records
