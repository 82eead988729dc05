// A report as a line printer puts it on continuous forms: LF moves to the
// next line, FF to the top of the next form, CR back to the start of the
// line, so that text after a CR that no LF follows is printed over the
// line again. A form holds a fixed number of lines; a line feed past the
// last begins the next form. The PDF's report pages are these forms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/clock/clock.h"
#include "records/files/spool.h"
#include "reports/listing_pages.h"

namespace takeoff::pdf {

// A problem's number as its identification card gives it (PROBNO, four
// characters), held by value.
using ProblemNumber = records::HeldText<4>;

// A new form from this byte on, unless the form so far is blank (for
// filing: each problem on forms of its own). `problem` numbers the problem
// the forms from here belong to (0 for none). A form begun by a break that
// `counts` is a page even when nothing is printed on it: the listing's own
// page count makes a page of empty lines a page.
struct PageBreak {
  std::uint64_t offset = 0;
  std::int32_t problem = 0;
  bool counts = false;
  ProblemNumber PROBNO;
};
using PageBreaks = records::HeldList<PageBreak>;

// One printed line: the runs of text struck on it, each from the start of
// the line, in the order printed.
struct PrintedLine {
  std::vector<std::string> strikes;
};

struct PrintedPage {
  std::vector<PrintedLine> lines;  // line 1 first; none after the last printed
  std::int32_t problem = 0;
  ProblemNumber PROBNO;  // the problem's, where the break that began its form named it
};

inline constexpr int kFormLines = 66;  // 11 inches at 6 lines an inch

// A report's bytes, handed to `take` a piece at a time, in order, as often
// as asked (records::HeldBytes::read).
using ReportPieces = std::function<void(const std::function<void(std::string_view)>&)>;
// Where the pages of a report go, one at a time, as each form is done.
using PrintedPageTake = std::function<void(PrintedPage&&)>;

// The forms `bytes` print on, each to `take` once it is done. A form that
// receives no text is not a page, unless a break that counts began it.
void printForms(const ReportPieces& bytes, const PageBreaks& breaks, const PrintedPageTake& take,
                int formLines = kFormLines);
// The same for bytes at hand, the pages kept.
std::vector<PrintedPage> printForms(std::string_view bytes, const std::vector<PageBreak>& breaks,
                                    int formLines = kFormLines);

// The page header of an accepted problem, as the quantities report stamps it.
struct ProblemStamp {
  std::int32_t problem = 0;
  records::DateText date{};
  records::TimeText time{};
  ProblemNumber PROBNO;
};
using ProblemStamps = records::HeldList<ProblemStamp>;

// Where the quantities report begins each problem's page header: at the
// line feed of the blank line above it, so that the header stands on the
// second line of its form as the first problem's does.
void headerBreaks(const ReportPieces& qty, const ProblemStamps& problems, PageBreaks& breaks);
std::vector<PageBreak> headerBreaks(std::string_view qty,
                                    const std::vector<ProblemStamp>& problems);

// Where the listing's pages begin, from the record each page begins with;
// each is a page, blank or not.
void recordBreaks(const ReportPieces& table, std::span<const reports::ListingPage> pages,
                  PageBreaks& breaks);
std::vector<PageBreak> recordBreaks(std::string_view table,
                                    std::span<const reports::ListingPage> pages);

// The longest printed line of `page`, in columns.
std::size_t widestLine(const PrintedPage& page);

// A report's forms on paper: a US Letter page and a monospaced font size at
// which the widest line fits across and the form's lines fit down; line k
// of the form has its baseline at top + (k - 1 + 0.8) x lead.
struct FormSheet {
  double width = 612, height = 792;
  double size = 10;  // font size, points
  double pitch = 6;  // column pitch
  double lead = 11;  // line pitch
  double left = 36;  // where column 1 begins
  double top = 24;   // where line 1 begins
  double baseline(int line) const { return top + (line - 1 + 0.8) * lead; }
};
// Portrait, unless landscape sets lines `columns` wide in a larger font.
// On a sheet of `width` by `height` points standing (US Letter unless given).
FormSheet formSheetFor(std::size_t columns, int formLines = kFormLines, double width = 612,
                       double height = 792);

}  // namespace takeoff::pdf
