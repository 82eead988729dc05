#include "spreadsheet/xlsx/xlsx_export.h"

#include <fcntl.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include "records/ends/run_end.h"
#include "records/files/files.h"
#include "records/files/replace_file.h"
#include "spreadsheet/tables.h"
#include "spreadsheet/xlsx/temporary_files.h"

namespace takeoff::spreadsheet {

namespace {

using records::Failure;
using records::RunEnd;

constexpr std::string_view kRole = "XLSX export";
// Wider than this a column is not made, however long its texts.
constexpr double kWidestColumn = 72;

// A text as a cell holds it: the format reads "_x" followed by four hex
// digits and "_" as an escaped character, so such an underscore of the
// text itself is escaped as one (libxlsxwriter escapes control characters).
std::string cellText(std::string_view v) {
  std::string s;
  s.reserve(v.size());
  for (std::size_t k = 0; k < v.size(); ++k) {
    if (v[k] == '_' && k + 6 < v.size() && v[k + 1] == 'x' && v[k + 6] == '_' &&
        std::all_of(v.begin() + static_cast<long>(k) + 2, v.begin() + static_cast<long>(k) + 6,
                    [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; })) {
      s += "_x005F_";
      continue;
    }
    s += v[k];
  }
  return s;
}

// Characters a text takes on the screen: one per character, not per byte.
std::size_t characters(std::string_view v) {
  std::size_t n = 0;
  for (char c : v)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

// Characters a number takes in its column's format.
std::size_t numberWidth(Shown shown, std::string_view v) {
  const bool negative = !v.empty() && v[0] == '-';
  const std::size_t point = v.find('.');
  const std::size_t whole = (point == std::string_view::npos ? v.size() : point) - negative;
  const std::size_t grouped = whole + (whole > 0 ? (whole - 1) / 3 : 0) + negative;
  switch (shown) {
    case Shown::Text:
    case Shown::General:
      return v.size();
    case Shown::Inches:
      return grouped + (point == std::string_view::npos ? 0 : 3);
    case Shown::WholePounds:
      return grouped;
    case Shown::Pounds:
    case Shown::Dollars:
      return grouped + 3;
    case Shown::CostPerPound:
      return whole + negative + 4;
  }
  return v.size();
}

RunEnd writeFailure(std::string_view name, std::string_view why) {
  RunEnd end = RunEnd::failure(Failure::WriteError, kRole, name, 0);
  end.message.append(": ").append(why);
  return end;
}

// Standard error closed to the library for a while: it writes lines of its
// own there when it fails, and the run shows one diagnostic of its own. Only
// the run's thread writes to standard error, and it is here.
class QuietLibrary {
 public:
  QuietLibrary() {
    std::fflush(stderr);
    saved_ = ::dup(2);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) ::dup2(null, 2);
    if (null >= 0) ::close(null);
  }
  ~QuietLibrary() {
    std::fflush(stderr);
    if (saved_ < 0) return;
    ::dup2(saved_, 2);
    ::close(saved_);
  }
  QuietLibrary(const QuietLibrary&) = delete;
  QuietLibrary& operator=(const QuietLibrary&) = delete;

 private:
  int saved_ = -1;
};

class XlsxExport : public TableExport {
 public:
  explicit XlsxExport(const std::string& name) : file_(name, std::string(kRole)) {
    try {
      open(name);
    } catch (...) {
      release();
      throw;
    }
  }

  ~XlsxExport() override {
    stopRows();
    release();
  }

  void finish(const reports::FinishedRun& run) override {
    handOnHeld();
    if (failed_) throw *failed_;
    for (Sheet& s : sheets_) {
      for (std::size_t k = 0; k < s.columns.size(); ++k)
        worksheet_set_column(s.sheet, static_cast<lxw_col_t>(k), static_cast<lxw_col_t>(k),
                             std::min(s.widths[k] + 1, kWidestColumn), nullptr);
      worksheet_freeze_panes(s.sheet, 1, 0);
      worksheet_autofilter(s.sheet, 0, 0, s.next - 1, static_cast<lxw_col_t>(s.columns.size() - 1));
    }
    const std::string title = documentTitle(run.deckName);
    lxw_doc_properties properties{};
    properties.title = const_cast<char*>(title.c_str());
    properties.subject = const_cast<char*>("Reinforcing steel takeoff");
    workbook_set_properties(workbook_, &properties);
    errno = 0;  // the library's own errors set none
    lxw_error closed;
    int err;
    {
      const QuietLibrary quiet;
      closed = workbook_close(workbook_);
      err = errno;
    }
    workbook_ = nullptr;
    // A temporary file that lost bytes is a sheet cut short, which the
    // library itself does not see.
    if (const int lost = takeTemporaryFileError(); lost != 0)
      throw writeFailure(file_.name(), std::strerror(lost));
    if (closed != LXW_NO_ERROR) {
      std::string why = lxw_strerror(closed);
      if (err != 0) why.append(" (").append(std::strerror(err)).append(")");
      throw writeFailure(file_.name(), why);
    }
    if (!staging_.empty()) copyStaged();
    file_.complete();
  }

  void filesToPlace(std::vector<records::ReplacementFile*>& files) override {
    files.push_back(&file_);
  }

 protected:
  void row(Table table, const Row& row) override {
    if (failed_) return;
    Sheet& s = sheets_[static_cast<std::size_t>(table)];
    if (s.next >= LXW_ROW_MAX) {
      failed_ = writeFailure(
          file_.name(), "the " + std::string(sheetName(table)) + " sheet would need more than " +
                            std::to_string(LXW_ROW_MAX) +
                            " rows, the most a sheet holds (--csv has no limit)");
      return;
    }
    for (std::size_t k = 0; k < s.columns.size(); ++k) {
      const CellKind kind = row.kind(k);
      if (kind == CellKind::Empty) continue;
      const std::string_view v = row.value(k);
      const auto col = static_cast<lxw_col_t>(k);
      lxw_error e;
      double width;
      if (kind == CellKind::Number) {
        scratch_.assign(v);
        const Shown shown = s.columns[k].shown;
        e = worksheet_write_number(s.sheet, s.next, col, std::strtod(scratch_.c_str(), nullptr),
                                   formatFor(shown, v));
        width = static_cast<double>(numberWidth(shown, v));
      } else {
        scratch_ = cellText(v);
        e = worksheet_write_string(s.sheet, s.next, col, scratch_.c_str(), nullptr);
        width = static_cast<double>(characters(v));
      }
      if (e != LXW_NO_ERROR) {
        failed_ = writeFailure(file_.name(), lxw_strerror(e));
        return;
      }
      s.widths[k] = std::max(s.widths[k], width);
    }
    ++s.next;
  }

 private:
  // The workbook, its formats and its sheets with their header rows.
  void open(const std::string& name) {
    // A device or a pipe cannot take the workbook's zip archive, which is
    // written with seeks: the workbook is made in a temporary file first
    // and copied to it whole.
    workbookPath_ = file_.path();
    if (file_.direct()) {
      std::error_code ec;
      std::string tmpl =
          (std::filesystem::temp_directory_path(ec) / "takeoff-xlsx-XXXXXX").string();
      const int fd = ::mkstemp(tmpl.data());
      if (fd < 0) {
        const int err = errno;
        throw RunEnd::failure(records::openFailureOf(err), kRole, tmpl, err);
      }
      ::close(fd);
      workbookPath_ = tmpl;
      staging_ = tmpl;
    }
    std::error_code ec;
    tmpdir_ = std::filesystem::temp_directory_path(ec).string();
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = tmpdir_.empty() ? nullptr : tmpdir_.data();
    takeTemporaryFileError();  // this workbook's own failures from here
    const QuietLibrary quiet;
    workbook_ = workbook_new_opt(workbookPath_.c_str(), &options);
    if (workbook_ == nullptr) throw writeFailure(name, "the workbook cannot be made");
    header_ = workbook_add_format(workbook_);
    format_set_bold(header_);
    wholeInches_ = numberFormat("#,##0");
    inches_ = numberFormat("#,##0.00");
    pounds_ = numberFormat("#,##0.00");
    wholePounds_ = numberFormat("#,##0");
    costPerPound_ = numberFormat("0.000");
    dollars_ = numberFormat("#,##0.00");
    for (std::size_t t = 0; t < kTables; ++t) {
      Sheet& s = sheets_[t];
      const std::string sheet(sheetName(static_cast<Table>(t)));
      s.columns = columnsOf(static_cast<Table>(t));
      s.sheet = workbook_add_worksheet(workbook_, sheet.c_str());
      if (s.sheet == nullptr) throw writeFailure(name, "the sheet " + sheet + " cannot be made");
      for (std::size_t k = 0; k < s.columns.size(); ++k) {
        const std::string head(s.columns[k].name);
        worksheet_write_string(s.sheet, 0, static_cast<lxw_col_t>(k), head.c_str(), header_);
        // The header's own width and room for the filter's button.
        s.widths[k] = static_cast<double>(head.size()) + 3;
      }
    }
  }

  // Frees what the library holds and the staging file.
  void release() {
    if (workbook_ != nullptr) lxw_workbook_free(workbook_);
    workbook_ = nullptr;
    if (!staging_.empty()) ::unlink(staging_.c_str());
    staging_.clear();
  }

  struct Sheet {
    lxw_worksheet* sheet = nullptr;
    std::span<const Column> columns;
    std::array<double, Row::kMaxCells> widths{};
    lxw_row_t next = 1;  // the header is row 0
  };

  lxw_format* numberFormat(const char* code) {
    lxw_format* f = workbook_add_format(workbook_);
    format_set_num_format(f, code);
    return f;
  }

  lxw_format* formatFor(Shown shown, std::string_view v) const {
    switch (shown) {
      case Shown::Text:
      case Shown::General:
        return nullptr;
      case Shown::Inches:
        return v.find('.') == std::string_view::npos ? wholeInches_ : inches_;
      case Shown::Pounds:
        return pounds_;
      case Shown::WholePounds:
        return wholePounds_;
      case Shown::CostPerPound:
        return costPerPound_;
      case Shown::Dollars:
        return dollars_;
    }
    return nullptr;
  }

  // The deck's file name, without its folder, as valid UTF-8 text.
  static std::string documentTitle(std::string_view deckName) {
    const std::string leaf = std::filesystem::path(std::string(deckName)).filename().string();
    std::string text;
    appendCardText(text, leaf);
    std::erase_if(text, [](char c) { return static_cast<unsigned char>(c) < 0x20; });
    return text;
  }

  // The workbook made in the staging file, copied whole to the device.
  void copyStaged() {
    std::FILE* in = std::fopen(staging_.c_str(), "rb");
    if (in == nullptr) {
      const int err = errno;
      throw RunEnd::failure(Failure::ReadError, kRole, staging_, err);
    }
    std::string chunk(std::size_t{1} << 16, '\0');
    for (;;) {
      const std::size_t n = std::fread(chunk.data(), 1, chunk.size(), in);
      if (n == 0) break;
      try {
        file_.write(std::string_view(chunk.data(), n));
      } catch (...) {
        std::fclose(in);
        throw;
      }
    }
    const bool bad = std::ferror(in) != 0;
    std::fclose(in);
    if (bad) throw RunEnd::failure(Failure::ReadError, kRole, staging_, EIO);
  }

  records::ReplacementFile file_;
  std::string workbookPath_;
  std::string staging_;  // the temporary workbook of a device or a pipe
  std::string tmpdir_;
  lxw_workbook* workbook_ = nullptr;
  lxw_format* header_ = nullptr;
  lxw_format* wholeInches_ = nullptr;
  lxw_format* inches_ = nullptr;
  lxw_format* pounds_ = nullptr;
  lxw_format* wholePounds_ = nullptr;
  lxw_format* costPerPound_ = nullptr;
  lxw_format* dollars_ = nullptr;
  std::array<Sheet, kTables> sheets_;
  std::string scratch_;
  // A failed write during the run ends the run once the reports are
  // complete.
  std::optional<RunEnd> failed_;
};

}  // namespace

std::unique_ptr<reports::SideOutput> makeXlsxExport(const std::string& name) {
  return std::make_unique<XlsxExport>(name);
}

}  // namespace takeoff::spreadsheet
