// One finding of the deck check, at a line and columns of one deck, and the
// writer that shows it as compilers do (or as JSON Lines for tools).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check/rules.h"

namespace takeoff::check {

enum class Severity : std::uint8_t { Error, Warning };

struct Diagnostic {
  std::int64_t line = 0;
  int column = 1;     // first column at fault, 1-based
  int endColumn = 1;  // last column at fault; the caret line marks column..endColumn
  Severity severity = Severity::Error;
  int error = 0;  // the ERROR number; 0 for an unnumbered error and for a warning
  Rule rule{};    // the warning's rule (warnings only)
  std::string message;
  std::string_view note;    // how to mend it, in the guide's words; may be empty
  std::string_view source;  // the line shown under the message; empty shows none
  bool showSource = true;
};

enum class Format : std::uint8_t { Text, Json };

// Lays diagnostics out into a buffer that the caller writes out. Text: the
// compiler form `FILE:LINE:COLUMN: error: MESSAGE`, the line as read with a
// caret line under the columns at fault, then `FILE:LINE:COLUMN: note: ...`.
// JSON Lines: one object per diagnostic.
class DiagnosticWriter {
 public:
  DiagnosticWriter(Format format, bool color) : format_(format), color_(color) {}

  void setFile(std::string_view file) { file_ = file; }
  void write(const Diagnostic& d);

  // The laid-out bytes go to `fd` whenever 64 KiB of them wait, and at
  // flush; with no file descriptor they stay in the buffer.
  void setOutput(int fd) { fd_ = fd; }
  // False once a write has failed; nothing more is written then.
  bool flush();
  bool failed() const { return failed_; }
  int writeError() const { return errno_; }

  std::string& buffer() { return out_; }
  // Keeps a copy of every diagnostic written, without its source line.
  void keep(std::vector<Diagnostic>* into) { kept_ = into; }

 private:
  void text(const Diagnostic& d);
  void json(const Diagnostic& d);
  void locus(const Diagnostic& d);
  void paint(std::string_view sgr);
  void plain();

  Format format_;
  bool color_;
  std::string file_;
  std::string out_;
  std::vector<Diagnostic>* kept_ = nullptr;
  int fd_ = -1;
  bool failed_ = false;
  int errno_ = 0;
};

// The line as a terminal shows it one column per byte: a byte that is not a
// printable 7-bit character (a tab, a control character, a byte of UTF-8) is
// shown as '?', so that the caret line stays under its columns.
std::string shownLine(std::string_view line);

}  // namespace takeoff::check
