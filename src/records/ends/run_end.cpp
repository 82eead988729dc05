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
    case Failure::OutOfMemory:
      return kOutOfMemoryMessage.data();
    case Failure::FileNameError:
      return "file name specification error";
    case Failure::InputConversion:
      return "input conversion error";
  }
  return "open failure";
}

// The length of the UTF-8 character at `s` that is shown as it is: a whole,
// shortest-form sequence of a code point that is neither a surrogate nor a
// C1 control; 0 for anything else.
std::size_t shownCharacter(std::string_view s) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const auto follows = [&](std::size_t k, unsigned lo, unsigned hi) {
    return k < s.size() && byte(k) >= lo && byte(k) <= hi;
  };
  const unsigned lead = byte(0);
  if (lead == 0xC2) return follows(1, 0xA0, 0xBF) ? 2 : 0;  // U+0080 to U+009F are C1
  if (lead >= 0xC3 && lead <= 0xDF) return follows(1, 0x80, 0xBF) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    const unsigned lo = lead == 0xE0 ? 0xA0 : 0x80;
    const unsigned hi = lead == 0xED ? 0x9F : 0xBF;
    return follows(1, lo, hi) && follows(2, 0x80, 0xBF) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    const unsigned lo = lead == 0xF0 ? 0x90 : 0x80;
    const unsigned hi = lead == 0xF4 ? 0x8F : 0xBF;
    return follows(1, lo, hi) && follows(2, 0x80, 0xBF) && follows(3, 0x80, 0xBF) ? 4 : 0;
  }
  return 0;
}
}  // namespace

std::string quotedName(std::string_view name) {
  std::string q;
  q.reserve(name.size());
  for (std::size_t k = 0; k < name.size();) {
    const auto c = static_cast<unsigned char>(name[k]);
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      q += static_cast<char>(c);
      ++k;
      continue;
    }
    if (c >= 0x80) {
      if (const std::size_t n = shownCharacter(name.substr(k)); n > 0) {
        q.append(name.substr(k, n));
        k += n;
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
  if (err != 0) {
    m += ": ";
    m += std::strerror(err);
  }
  return RunEnd{static_cast<int>(f), m, 0};
}

}  // namespace takeoff::records
