/*
 * Turns the reasons for an early end into what the driver catches: an exit status, a one-line
 * message and a signal number. A failure's code is its status, and its fixed text opens the
 * message, followed by the unit or the role and then the file name, quoted. An interruption is
 * thrown from here, while failures are returned for the caller to throw.
 */
#include "records/ends/run_end.h"

#include <cstring>

#include "records/base/card_text.h"
#include "records/ends/interrupt.h"

namespace takeoff::records {

void stopIfInterrupted() {
  if (const int sig = interruptedBy(); sig != 0) throw RunEnd::interrupted(sig);
}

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
    case Failure::OutOfMemory:
      // The view covers a whole string literal, so its data ends in a null and can serve as a C
      // string.
      return kOutOfMemoryMessage.data();
    case Failure::FileNameError:
      return "file name specification error";
    case Failure::InputConversion:
      return "input conversion error";
  }
  // Every enumerator returns above; only a value cast from some other number gets here.
  return "open failure";
}

}  // namespace

std::string quotedName(std::string_view name) {
  std::string q;
  q.reserve(name.size());
  for (std::size_t k = 0; k < name.size();) {
    // Unsigned, so that bytes from 0x80 up compare as large numbers and shift without a sign.
    const auto c = static_cast<unsigned char>(name[k]);
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      q += static_cast<char>(c);
      ++k;
      continue;
    }
    if (c >= 0x80) {
      // A character is shown as it is; a byte that is no UTF-8 by its number,
      // so that the name can be typed again.
      if (const auto ch = cardCharacterAt(name, k); ch.utf8 && !controlCharacter(ch.code)) {
        q.append(name.substr(k, ch.length));
        k += ch.length;
        continue;
      }
    }
    q += '\\';
    switch (c) {
      case '\\':
        q += '\\';
        break;
      case '\a':
        q += 'a';
        break;
      case '\b':
        q += 'b';
        break;
      case '\t':
        q += 't';
        break;
      case '\n':
        q += 'n';
        break;
      case '\v':
        q += 'v';
        break;
      case '\f':
        q += 'f';
        break;
      case '\r':
        q += 'r';
        break;
      default:
        // Always three digits, so a digit that follows in the name cannot be read as part of the
        // number: ESC, 27, gives 0, 3, 3.
        q += static_cast<char>('0' + (c >> 6));
        q += static_cast<char>('0' + ((c >> 3) & 7));
        q += static_cast<char>('0' + (c & 7));
        break;
    }
    ++k;
  }
  return q;
}

std::string failureMessage(Failure f, int unit, std::string_view file) {
  std::string m = failureText(f);
  m += ", unit ";
  m += std::to_string(unit);
  m += ", file ";
  m += quotedName(file);
  return m;
}

RunEnd RunEnd::failure(Failure f, int unit, std::string_view file) {
  return RunEnd{static_cast<int>(f), failureMessage(f, unit, file), 0};
}

RunEnd RunEnd::failure(Failure f, std::string_view role, std::string_view file, int err) {
  std::string m = failureText(f);
  m += ", ";
  m += role;
  m += ", file ";
  m += quotedName(file);
  // An err of 0 means the system gave no reason, and the message ends at the name.
  if (err != 0) {
    m += ": ";
    m += std::strerror(err);
  }
  return RunEnd{static_cast<int>(f), m, 0};
}

}  // namespace takeoff::records
