#include "check/diagnostic.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>

#include "records/base/card_text.h"
#include "records/base/text.h"
#include "records/ends/run_end.h"
#include "records/files/write_all.h"

namespace takeoff::check {

namespace {

// The colours compilers use: a bold locus, red errors, magenta warnings,
// cyan notes and a green caret.
constexpr std::string_view kBold = "\033[01m\033[K";
constexpr std::string_view kRed = "\033[01;31m\033[K";
constexpr std::string_view kMagenta = "\033[01;35m\033[K";
constexpr std::string_view kCyan = "\033[01;36m\033[K";
constexpr std::string_view kGreen = "\033[01;32m\033[K";
constexpr std::string_view kReset = "\033[m\033[K";

// After the echo of a line cut short, and after the marks under it.
constexpr std::string_view kCutMark = "...";

void appendNumber(std::string& out, std::int64_t v) {
  char digits[24];
  auto* const end = std::to_chars(digits, digits + sizeof digits, v).ptr;
  out.append(digits, end);
}

}  // namespace

// Text of a diagnostic as the terminal is to show it: as it is, or, where it
// holds a byte a terminal would act on (ESC, BEL, NUL; a byte that is no
// UTF-8), quoted as file names are.
void appendShown(std::string& out, std::string_view s) {
  const std::string quoted = records::quotedName(s);
  const auto backslashes = static_cast<std::size_t>(std::count(s.begin(), s.end(), '\\'));
  if (quoted.size() > s.size() + backslashes)
    out += quoted;
  else
    out += s;
}

std::string shownLine(std::string_view line) {
  std::string shown(records::withoutTrailing(line));
  for (char& ch : shown) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c >= 0x7f) ch = '?';
  }
  return shown;
}

void DiagnosticWriter::write(const Diagnostic& d) {
  if (kept_ != nullptr) {
    kept_->push_back(d);
    kept_->back().source = {};
  }
  if (format_ == Format::Json)
    json(d);
  else
    text(d);
  constexpr std::size_t kFlushAt = std::size_t{1} << 16;
  if (fd_ >= 0 && out_.size() >= kFlushAt) flush();
}

bool DiagnosticWriter::flush() {
  if (fd_ < 0) return !failed_;
  if (!failed_) {
    errno_ = records::writeAll(fd_, out_.data(), out_.size());
    failed_ = errno_ != 0;
  }
  out_.clear();
  return !failed_;
}

void DiagnosticWriter::paint(std::string_view sgr) {
  if (color_) out_ += sgr;
}

void DiagnosticWriter::plain() { paint(kReset); }

void DiagnosticWriter::locus(const Diagnostic& d) {
  paint(kBold);
  out_ += records::quotedName(file_);  // a name with control bytes stays one line
  out_ += ':';
  appendNumber(out_, d.line);
  out_ += ':';
  appendNumber(out_, d.column);
  out_ += ':';
  plain();
  out_ += ' ';
}

void DiagnosticWriter::text(const Diagnostic& d) {
  locus(d);
  const bool error = d.severity == Severity::Error;
  paint(error ? kRed : kMagenta);
  out_ += error ? "error:" : "warning:";
  plain();
  out_ += ' ';
  appendShown(out_, d.message);
  if (!error) {
    out_ += " [";
    paint(kMagenta);
    out_ += "-W";
    out_ += ruleName(d.rule);
    plain();
    out_ += ']';
  }
  out_ += '\n';

  if (d.showSource) {
    std::string number;
    appendNumber(number, d.line);
    const std::size_t width = std::max<std::size_t>(5, number.size() + 1);
    out_.append(width - number.size(), ' ');
    out_ += number;
    out_ += " | ";
    const std::string shown = shownLine(d.source);
    out_ += shown;
    // A line longer than its echo (a card continued far past column 80)
    // is cut where the echo ends: "..." after the echo and after the
    // marks under it, so that a line of any length is shown in a few
    // hundred columns.
    const auto shownEnd = static_cast<int>(d.source.size());
    const bool cut = d.endColumn > shownEnd && d.column <= shownEnd;
    if (cut) out_.append(static_cast<std::size_t>(shownEnd) - shown.size(), ' ').append(kCutMark);
    out_ += '\n';
    out_.append(width, ' ');
    out_ += " | ";
    out_.append(static_cast<std::size_t>(std::max(d.column, 1) - 1), ' ');
    paint(kGreen);
    out_ += '^';
    const int end = cut ? shownEnd : d.endColumn;
    if (end > d.column) out_.append(static_cast<std::size_t>(end - d.column), '~');
    if (cut) out_ += kCutMark;
    plain();
    out_ += '\n';
  }

  if (!d.note.empty()) {
    locus(d);
    paint(kCyan);
    out_ += "note:";
    plain();
    out_ += ' ';
    appendShown(out_, d.note);
    out_ += '\n';
  }
}

void DiagnosticWriter::json(const Diagnostic& d) {
  out_ += "{\"file\":";
  records::appendJsonString(out_, file_);
  out_ += ",\"line\":";
  appendNumber(out_, d.line);
  out_ += ",\"column\":";
  appendNumber(out_, d.column);
  out_ += ",\"endColumn\":";
  appendNumber(out_, std::max(d.endColumn, d.column));
  const bool error = d.severity == Severity::Error;
  out_ += error ? ",\"severity\":\"error\",\"error\":" : ",\"severity\":\"warning\",\"error\":";
  if (error && d.error != 0)
    appendNumber(out_, d.error);
  else
    out_ += "null";
  out_ += ",\"rule\":";
  if (error)
    out_ += "null";
  else
    records::appendJsonString(out_, ruleName(d.rule));
  out_ += ",\"message\":";
  records::appendJsonString(out_, d.message);
  out_ += ",\"note\":";
  if (d.note.empty())
    out_ += "null";
  else
    records::appendJsonString(out_, d.note);
  out_ += "}\n";
}

}  // namespace takeoff::check
