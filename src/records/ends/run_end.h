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
  // Beside the file failures, with the number their family gives it.
  OutOfMemory = 41,
  FileNameError = 43,
  InputConversion = 64,
};

// The diagnostic of the out-of-memory end, kept as a constant: it is shown
// when the heap may have no room left for a message built at the time.
inline constexpr std::string_view kOutOfMemoryMessage = "insufficient virtual memory";

struct RunEnd {
  int status = 0;
  std::string message;  // empty for an end the program decides itself
  int signal = 0;       // the signal that interrupted the run, or 0

  static RunEnd stop() { return RunEnd{0, {}, 0}; }
  static RunEnd failure(Failure f, int unit, std::string_view file);
  // A failure of a file that has no unit (an export beside the reports):
  // the role stands where the unit would, and the system's reason follows.
  static RunEnd failure(Failure f, std::string_view role, std::string_view file, int err);
  // Stopped by SIGHUP, SIGINT or SIGTERM at a card boundary; the process then ends
  // by the signal itself, so its status shows it (128 + the signal).
  static RunEnd interrupted(int sig) { return RunEnd{128 + sig, {}, sig}; }
  // Memory ran out: status 41, and no message built when memory runs out.
  static RunEnd outOfMemory() { return RunEnd{static_cast<int>(Failure::OutOfMemory), {}, 0}; }

  bool failedWrite() const { return status == static_cast<int>(Failure::WriteError); }
  // The diagnostic to show: the message, or for the out-of-memory end its
  // constant text.
  std::string_view diagnostic() const {
    if (message.empty() && status == static_cast<int>(Failure::OutOfMemory))
      return kOutOfMemoryMessage;
    return message;
  }
};

// Long work after the deck's last read (an export's rows, the PDF's pages)
// calls this between two pieces: once a signal asked the run to stop, it
// ends the run there (RunEnd::interrupted), within a piece's time.
void stopIfInterrupted();

// The message text of a failure, unit and file filled in.
std::string failureMessage(Failure f, int unit, std::string_view file);

// A file name as every diagnostic shows it: as given, except that bytes a
// terminal would act on are quoted as GNU tools quote them, so that the
// diagnostic stays one line and shows what the name holds. A backslash is
// "\\"; BEL, BS, TAB, LF, VT, FF and CR are "\a", "\b", "\t", "\n", "\v",
// "\f" and "\r"; any other control byte (ESC included), DEL, a C1 control
// written in UTF-8 and a byte that is not part of a UTF-8 character are
// three octal digits after a backslash ("\033"). Letters of any script in
// UTF-8 are shown as they are.
std::string quotedName(std::string_view name);

}  // namespace takeoff::records
