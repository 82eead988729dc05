#include "records/ends/run_end.h"

#include <cstring>

namespace takeoff::records {

namespace {
const char* failureText(Failure f) {
  switch (f) {
    case Failure::PermissionDenied:
      return "permission to access file denied";
    case Failure::CannotOverwrite:
      return "cannot overwrite existing file";
    case Failure::RewindError:
      return "REWIND error";
    case Failure::EndOfFile:
      return "end-of-file during read";
    case Failure::FileNotFound:
      return "file not found";
    case Failure::OpenFailure:
      return "open failure";
    case Failure::WriteError:
      return "error during write";
    case Failure::ReadError:
      return "error during read";
    case Failure::FileNameError:
      return "file name specification error";
    case Failure::InputConversion:
      return "input conversion error";
  }
  return "open failure";
}
}  // namespace

std::string failureMessage(Failure f, int unit, std::string_view file) {
  std::string m = failureText(f);
  m += ", unit ";
  m += std::to_string(unit);
  m += ", file ";
  m += file;
  return m;
}

RunEnd RunEnd::failure(Failure f, int unit, std::string_view file) {
  return RunEnd{static_cast<int>(f), failureMessage(f, unit, file)};
}

RunEnd RunEnd::failure(Failure f, std::string_view role, std::string_view file, int err) {
  std::string m = failureText(f);
  m += ", ";
  m += role;
  m += ", file ";
  m += file;
  if (err != 0) {
    m += ": ";
    m += std::strerror(err);
  }
  return RunEnd{static_cast<int>(f), m};
}

}  // namespace takeoff::records
