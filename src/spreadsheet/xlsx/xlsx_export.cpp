#include "spreadsheet/xlsx/xlsx_export.h"

#include <fcntl.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <new>
#include <optional>

#include "records/base/threads.h"
#include "records/ends/interrupt.h"
#include "records/ends/run_end.h"
#include "records/files/files.h"
#include "records/files/replace_file.h"
#include "spreadsheet/tables.h"
#include "spreadsheet/xlsx/library_memory.h"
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
    case Shown::Feet:
    case Shown::Dollars:
      return grouped + 3;
    case Shown::CostPerPound:
      return whole + negative + 4;
    case Shown::Date:
    case Shown::Time:
      return 9;
  }
  return v.size();
}

// Day and time of the run as the page header prints them, 05-MAR-26 and
// 14:07:31, as a spreadsheet's serial day (days since 1899-12-30, the
// time as a fraction of a day); false when the text is not one.
bool serialOf(Shown shown, std::string_view v, double& serial) {
  auto digits = [&](std::size_t at, int& out) {
    if (at + 2 > v.size() || !std::isdigit(static_cast<unsigned char>(v[at])) ||
        !std::isdigit(static_cast<unsigned char>(v[at + 1])))
      return false;
    out = (v[at] - '0') * 10 + (v[at + 1] - '0');
    return true;
  };
  if (shown == Shown::Time) {
    int h = 0, m = 0, sec = 0;
    if (v.size() != 8 || v[2] != ':' || v[5] != ':' || !digits(0, h) || !digits(3, m) ||
        !digits(6, sec) || h > 23 || m > 59 || sec > 59)
      return false;
    serial = (h * 3600.0 + m * 60.0 + sec) / 86400.0;
    return true;
  }
  static constexpr std::string_view kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                 "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  int day = 0, year = 0, month = 0;
  if (v.size() != 9 || v[2] != '-' || v[6] != '-' || !digits(0, day) || !digits(7, year))
    return false;
  for (int k = 0; k < 12; ++k)
    if (v.substr(3, 3) == kMonths[k]) month = k + 1;
  if (month == 0 || day < 1 || day > 31) return false;
  lxw_datetime d{2000 + year, month, day, 0, 0, 0};
  serial = lxw_datetime_to_excel_datetime(&d);
  return true;
}

// The columns of the sizes tables, by name.
std::size_t sizesColumn(std::string_view name) { return columnIndex(kSizesColumns, name); }

// A header or footer text: "&" starts a code of the header's own, so a
// deck's "&" is written "&&". The library counts "&G" and "&[Picture]" as
// pictures even after "&&" and fails its close for want of them, so a
// zero-width space stands between such an ampersand and a G or "[".
std::string headerText(std::string_view v) {
  std::string s;
  for (std::size_t k = 0; k < v.size(); ++k) {
    s += v[k];
    if (v[k] != '&') continue;
    s += '&';
    if (k + 1 < v.size() && (v[k + 1] == 'G' || v[k + 1] == '[')) s += "\xE2\x80\x8B";
  }
  return s;
}

// "A1"-style name of a column, from 0.
std::string columnName(std::size_t k) {
  std::string n;
  for (std::size_t c = k + 1; c > 0; c = (c - 1) / 26)
    n.insert(n.begin(), char('A' + (c - 1) % 26));
  return n;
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
 private:
  struct Sheet {
    lxw_worksheet* sheet = nullptr;
    std::string name;
    std::array<double, Row::kMaxCells> widths{};
    std::array<double, Row::kMaxCells> sums{};  // of the summed columns
    lxw_row_t next = 1;                         // the header is row 0
  };
  struct TableSheets {
    std::span<const Column> columns;
    std::vector<Sheet> sheets;   // its sheet, then those that continue it
    std::FILE* spool = nullptr;  // its rows until its sheets are begun
    // Where a sizes table's problem begins: its sheet and row. A problem
    // begun near a sheet's end goes on in the next.
    std::size_t groupSheet = 0;
    lxw_row_t groupFirst = 1;
  };

 public:
  XlsxExport(const std::string& name, std::uint32_t rowsPerSheet)
      : file_(name, std::string(kRole)),
        rowsPerSheet_(std::clamp<lxw_row_t>(rowsPerSheet, 3, LXW_ROW_MAX)) {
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
    const LibraryCall call;
    // The Bars sheets are written; the other tables' sheets follow them,
    // each from its spooled rows.
    for (std::size_t t = 1; t < kTables; ++t) writeSpooled(static_cast<Table>(t));
    if (failed_) throw *failed_;
    const std::string title = documentTitle(run.deckName);
    for (TableSheets& table : tables_) {
      for (Sheet& s : table.sheets) {
        // The filter over the table, the totals row under it.
        worksheet_autofilter(s.sheet, 0, 0, s.next - 1,
                             static_cast<lxw_col_t>(table.columns.size() - 1));
        totalsRow(table, s);
        for (std::size_t k = 0; k < table.columns.size(); ++k)
          worksheet_set_column(s.sheet, static_cast<lxw_col_t>(k), static_cast<lxw_col_t>(k),
                               std::min(s.widths[k] + 1, kWidestColumn), nullptr);
        worksheet_freeze_panes(s.sheet, 1, 0);
        pageSetup(s, title, s.name);
      }
    }
    lxw_doc_properties properties{};
    properties.title = const_cast<char*>(title.c_str());
    properties.subject = const_cast<char*>("Reinforcing steel takeoff");
    workbook_set_properties(workbook_, &properties);
    lxw_error closed;
    int err;
    {
      const QuietLibrary quiet;
      closeWorkbook(closed, err);
    }
    // A temporary file that lost bytes is a sheet cut short, which the
    // library itself does not see.
    if (const int lost = takeTemporaryFileError(); lost != 0)
      throw writeFailure(file_.name(), std::strerror(lost));
    // Memory the library could not have, in its own code or zlib's.
    if (closed == LXW_ERROR_MEMORY_MALLOC_FAILED || (closed != LXW_NO_ERROR && err == ENOMEM))
      throw std::bad_alloc();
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
    const LibraryCall call;
    if (table == Table::Problems) problemNamed(row);
    TableSheets& t = tables_[static_cast<std::size_t>(table)];
    if (t.spool != nullptr)
      spool(t, row);
    else
      sheetRow(table, row);
  }

 private:
  // A row on the table's sheet; a full sheet is continued on the next,
  // "Bars (2)", its header again (the last row of each is its totals row).
  void sheetRow(Table table, const Row& row) {
    TableSheets& t = tables_[static_cast<std::size_t>(table)];
    if (t.sheets.back().next + 1 >= rowsPerSheet_) beginSheet(table);
    Sheet& s = t.sheets.back();
    // A sizes table's total of a problem adds that problem's rows, as a
    // SUBTOTAL, which the sheet's own totals row leaves out.
    const bool groupTotal = (table == Table::Sizes || table == Table::DeckSizes) &&
                            row.value(sizesColumn("kind")) == "total";
    for (std::size_t k = 0; k < t.columns.size(); ++k) {
      const CellKind kind = row.kind(k);
      if (kind == CellKind::Empty) continue;
      const std::string_view v = row.value(k);
      const auto col = static_cast<lxw_col_t>(k);
      lxw_error e;
      double width;
      const Shown shown = t.columns[k].shown;
      double serial = 0;
      if (kind == CellKind::Number) {
        scratch_.assign(v);
        const double value = std::strtod(scratch_.c_str(), nullptr);
        if (groupTotal && t.columns[k].summed && groupSpans(t, k, scratch_)) {
          e = worksheet_write_formula_num(s.sheet, s.next, col, scratch_.c_str(),
                                          formatFor(shown, v), value);
        } else {
          e = worksheet_write_number(s.sheet, s.next, col, value, formatFor(shown, v));
          if (t.columns[k].summed) s.sums[k] += value;
        }
        width = static_cast<double>(numberWidth(shown, v));
      } else if ((shown == Shown::Date || shown == Shown::Time) && serialOf(shown, v, serial)) {
        e = worksheet_write_number(s.sheet, s.next, col, serial,
                                   shown == Shown::Date ? date_ : time_);
        width = static_cast<double>(numberWidth(shown, v));
      } else {
        scratch_ = cellText(v);
        e = worksheet_write_string(s.sheet, s.next, col, scratch_.c_str(), nullptr);
        width = static_cast<double>(characters(v));
      }
      if (e == LXW_ERROR_MEMORY_MALLOC_FAILED) throw std::bad_alloc();
      if (e != LXW_NO_ERROR) {
        failed_ = writeFailure(file_.name(), lxw_strerror(e));
        return;
      }
      s.widths[k] = std::max(s.widths[k], width);
    }
    ++s.next;
    if (groupTotal) {
      t.groupSheet = t.sheets.size() - 1;
      t.groupFirst = s.next;
    }
  }

  // The formula of a problem's total in column k of a sizes table: the
  // SUBTOTAL of the problem's rows on every sheet they stand on, so that
  // a spreadsheet that calculates it again finds the program's total. False
  // when the problem has no rows but its total.
  static bool groupSpans(const TableSheets& t, std::size_t k, std::string& formula) {
    const std::string c = columnName(k);
    formula = "=SUBTOTAL(109";
    bool any = false;
    for (std::size_t i = t.groupSheet; i < t.sheets.size(); ++i) {
      const Sheet& s = t.sheets[i];
      const lxw_row_t first = i == t.groupSheet ? t.groupFirst : 1;
      if (first >= s.next) continue;  // 0-based rows: first to next - 1
      formula += ',';
      if (i + 1 < t.sheets.size()) formula += "'" + s.name + "'!";
      formula += c + std::to_string(first + 1) + ":" + c + std::to_string(s.next);
      any = true;
    }
    formula += ')';
    return any;
  }

  // A table's sheet, or the next that continues it, with its header row.
  void beginSheet(Table table) {
    TableSheets& t = tables_[static_cast<std::size_t>(table)];
    Sheet s;
    s.name = std::string(sheetName(table));
    if (!t.sheets.empty())
      s.name.append(" (").append(std::to_string(t.sheets.size() + 1)).append(")");
    s.sheet = workbook_add_worksheet(workbook_, s.name.c_str());
    if (s.sheet == nullptr)
      throw writeFailure(file_.name(), "the sheet " + s.name + " cannot be made");
    for (std::size_t k = 0; k < t.columns.size(); ++k) {
      const std::string head(t.columns[k].name);
      worksheet_write_string(s.sheet, 0, static_cast<lxw_col_t>(k), head.c_str(), header_);
      // The header's own width and room for the filter's button.
      s.widths[k] = static_cast<double>(head.size()) + 3;
    }
    t.sheets.push_back(std::move(s));
  }

  // A row kept in the table's temporary file: each cell its kind, its
  // length and its characters. Its sheet comes after those written before.
  void spool(TableSheets& t, const Row& row) {
    spooled_.clear();
    for (std::size_t k = 0; k < t.columns.size(); ++k) {
      const std::string_view v = row.kind(k) == CellKind::Empty ? std::string_view() : row.value(k);
      const auto n = static_cast<std::uint32_t>(v.size());
      spooled_.push_back(static_cast<char>(row.kind(k)));
      spooled_.append(reinterpret_cast<const char*>(&n), sizeof n);
      spooled_.append(v);
    }
    if (std::fwrite(spooled_.data(), 1, spooled_.size(), t.spool) != spooled_.size())
      failed_ = writeFailure(file_.name(), std::strerror(errno));
  }

  // The table's sheets, from its temporary file.
  void writeSpooled(Table table) {
    TableSheets& t = tables_[static_cast<std::size_t>(table)];
    beginSheet(table);
    std::FILE* in = t.spool;
    t.spool = nullptr;
    const bool flushed = std::fflush(in) == 0;
    std::rewind(in);
    Row row;
    std::vector<std::string> cells(t.columns.size());
    for (std::size_t rows = 0; flushed && !failed_; ++rows) {
      if (rows % 4096 == 4095) records::stopIfInterrupted();
      row.clear();
      bool whole = true;
      for (std::size_t k = 0; k < t.columns.size() && whole; ++k) {
        char kind = 0;
        std::uint32_t n = 0;
        if (std::fread(&kind, 1, 1, in) != 1) {
          whole = false;
          if (k != 0) failed_ = writeFailure(file_.name(), "a temporary file was cut short");
          break;
        }
        cells[k].resize(0);
        if (std::fread(&n, sizeof n, 1, in) != 1) {
          whole = false;
          failed_ = writeFailure(file_.name(), "a temporary file was cut short");
          break;
        }
        cells[k].resize(n);
        if (n > 0 && std::fread(cells[k].data(), 1, n, in) != n) {
          whole = false;
          failed_ = writeFailure(file_.name(), "a temporary file was cut short");
          break;
        }
        row.asHanded(k, static_cast<CellKind>(kind), cells[k]);
      }
      if (!whole) break;
      sheetRow(table, row);
    }
    if (!flushed || std::ferror(in) != 0) failed_ = writeFailure(file_.name(), std::strerror(EIO));
    std::fclose(in);
  }

  // The workbook, its formats and its sheets with their header rows.
  void open(const std::string& name) {
    const LibraryCall call;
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
    date_ = numberFormat("dd-mmm-yy");
    time_ = numberFormat("hh:mm:ss");
    auto boldNumber = [&](const char* code) {
      lxw_format* f = numberFormat(code);
      format_set_bold(f);
      return f;
    };
    totalPounds_ = boldNumber("#,##0.00");
    totalDollars_ = boldNumber("#,##0.00");
    totalWholePounds_ = boldNumber("#,##0");
    // The library writes a sheet's rows in order as they come and holds
    // none; its sheets stand in the order they are made. The Bars table is
    // written as it comes, and continued on sheets of its own; the others,
    // whose sheets follow, wait in temporary files of their own.
    for (std::size_t t = 0; t < kTables; ++t) {
      tables_[t].columns = columnsOf(static_cast<Table>(t));
      if (t == 0) continue;
      tables_[t].spool = lxw_tmpfile(tmpdir_.empty() ? nullptr : tmpdir_.data());
      if (tables_[t].spool == nullptr) {
        const int err = errno;
        throw RunEnd::failure(records::openFailureOf(err), kRole,
                              tmpdir_.empty() ? std::string(P_tmpdir) : tmpdir_, err);
      }
    }
    beginSheet(Table::Bars);
  }

  // The workbook zipped and closed (seconds for a large one), on a thread
  // of its own while this one looks for a signal: a run stopped meanwhile
  // ends at once, leaving the library's work to end with the process.
  void closeWorkbook(lxw_error& closed, int& err) {
    struct Closing {
      std::mutex mutex;
      std::condition_variable changed;
      bool done = false;
      bool noMemory = false;  // the reserve served the library on its thread
      lxw_error closed = LXW_NO_ERROR;
      int err = 0;
    };
    auto closing = std::make_shared<Closing>();
    lxw_workbook* workbook = workbook_;
    auto work = [workbook, closing] {
      lxw_error e = LXW_NO_ERROR;
      int err = 0;
      bool noMemory = false;
      try {
        // The reserve serves the library on this thread too.
        const LibraryCall call;
        errno = 0;  // the library's own errors set none
        e = workbook_close(workbook);
        err = errno;
      } catch (const std::bad_alloc&) {
        noMemory = true;
      }
      const std::lock_guard<std::mutex> lock(closing->mutex);
      closing->closed = e;
      closing->err = err;
      closing->noMemory = noMemory;
      closing->done = true;
      closing->changed.notify_all();
    };
    records::Thread closer;
    if (!closer.tryStart(work)) work();
    {
      std::unique_lock<std::mutex> lock(closing->mutex);
      while (!closing->changed.wait_for(lock, std::chrono::milliseconds(50),
                                        [&] { return closing->done; })) {
        if (records::interruptedBy() == 0) continue;
        lock.unlock();
        workbook_ = nullptr;  // the library's still: not freed under it
        closer.detach();
        records::stopIfInterrupted();
      }
      closed = closing->closed;
      err = closing->err;
      if (closing->noMemory) {
        lock.unlock();
        closer.join();
        workbook_ = nullptr;  // closed, and freed by the library
        throw std::bad_alloc();
      }
    }
    closer.join();
    workbook_ = nullptr;
  }

  // Frees what the library holds and the staging file.
  void release() {
    for (TableSheets& t : tables_) {
      if (t.spool != nullptr) std::fclose(t.spool);
      t.spool = nullptr;
    }
    if (workbook_ != nullptr) lxw_workbook_free(workbook_);
    workbook_ = nullptr;
    if (!staging_.empty()) ::unlink(staging_.c_str());
    staging_.clear();
  }

  // Under the table, the SUBTOTAL of each summed column: it adds the rows
  // a filter shows, and leaves out the subtotals inside the table.
  void totalsRow(const TableSheets& t, Sheet& s) {
    if (s.next == 1 || s.next >= LXW_ROW_MAX) return;
    worksheet_write_string(s.sheet, s.next, 0, "total", header_);
    for (std::size_t k = 0; k < t.columns.size(); ++k) {
      if (!t.columns[k].summed) continue;
      const std::string c = columnName(k);
      const std::string formula = "=SUBTOTAL(109," + c + "2:" + c + std::to_string(s.next) + ")";
      worksheet_write_formula_num(s.sheet, s.next, static_cast<lxw_col_t>(k), formula.c_str(),
                                  totalFormat(t.columns[k].shown), s.sums[k]);
    }
  }

  lxw_format* totalFormat(Shown shown) const {
    switch (shown) {
      case Shown::Pounds:
      case Shown::Feet:
        return totalPounds_;
      case Shown::Dollars:
        return totalDollars_;
      case Shown::WholePounds:
        return totalWholePounds_;
      default:
        return header_;
    }
  }

  // Printed: landscape, one page wide, the header row on every page, the
  // deck and its problems named above and below.
  void pageSetup(Sheet& s, const std::string& deck, std::string_view sheet) {
    worksheet_set_landscape(s.sheet);
    worksheet_fit_to_pages(s.sheet, 1, 0);
    worksheet_repeat_rows(s.sheet, 0, 0);
    std::string problems;
    if (problemCount_ == 1)
      problems = firstNamed_;
    else if (problemCount_ > 1)
      problems =
          std::to_string(problemCount_) + " problems, " + firstProblem_ + " to " + lastProblem_;
    // The header takes at most 255 characters, its codes included.
    auto cut = [](std::string t, std::size_t n) {
      if (t.size() <= n) return t;
      t.resize(n);
      while (!t.empty() && (static_cast<unsigned char>(t.back()) & 0xC0) == 0x80) t.pop_back();
      if (!t.empty() && (static_cast<unsigned char>(t.back()) & 0x80) != 0) t.pop_back();
      return t;
    };
    const std::string d = headerText(cut(deck, 80));
    const std::string p = headerText(cut(problems, 90));
    const std::string header = "&L" + d + "&C" + std::string(sheet) + "&R" + p;
    const std::string footer = "&L" + d + "&C" + p + "&RPage &P of &N";
    worksheet_set_header(s.sheet, header.c_str());
    worksheet_set_footer(s.sheet, footer.c_str());
  }

  // The problems of the deck, for the page headers: a problem's number and
  // title.
  void problemNamed(const Row& row) {
    const std::string_view number = row.value(columnIndex(kProblemsColumns, "problem"));
    const std::string_view title = row.value(columnIndex(kProblemsColumns, "title"));
    if (number.empty() && title.empty()) return;
    if (problemCount_++ == 0) {
      firstProblem_ = std::string(number);
      firstNamed_ = firstProblem_;
      if (!title.empty()) firstNamed_.append(number.empty() ? "" : " ").append(title);
    }
    lastProblem_ = std::string(number);
  }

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
      case Shown::Feet:
        return pounds_;
      case Shown::Date:
        return date_;
      case Shown::Time:
        return time_;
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
  lxw_format* date_ = nullptr;
  lxw_format* time_ = nullptr;
  lxw_format* totalPounds_ = nullptr;
  lxw_format* totalDollars_ = nullptr;
  lxw_format* totalWholePounds_ = nullptr;
  std::size_t problemCount_ = 0;
  std::string firstNamed_;  // its number and title
  std::string firstProblem_;
  std::string lastProblem_;
  std::array<TableSheets, kTables> tables_;
  lxw_row_t rowsPerSheet_ = LXW_ROW_MAX;
  std::string spooled_;  // a row on its way to its temporary file
  std::string scratch_;
  // A failed write during the run ends the run once the reports are
  // complete.
  std::optional<RunEnd> failed_;
};

}  // namespace

std::unique_ptr<reports::SideOutput> makeXlsxExport(const std::string& name,
                                                    std::uint32_t rowsPerSheet) {
  return std::make_unique<XlsxExport>(name, rowsPerSheet);
}

}  // namespace takeoff::spreadsheet
