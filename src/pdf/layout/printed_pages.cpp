#include "pdf/layout/printed_pages.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "records/files/channels.h"
#include "records/files/output_channel.h"
#include "records/text/record_writer.h"
#include "reports/quantities.h"

namespace takeoff::pdf {

namespace {

// A line printer's forms, fed the report's bytes a piece at a time.
class FormPrinter {
 public:
  FormPrinter(const PrintedPageTake& take, int formLines) : take_(take), formLines_(formLines) {}

  void breakAt(const PageBreak& b) {
    closeStrike();
    problem_ = b.problem;
    PROBNO_ = b.PROBNO;
    newForm();
    if (b.counts) printed_ = true;
  }

  void feed(std::string_view bytes) {
    std::size_t from = 0;  // of the strike within `bytes`
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const char c = bytes[i];
      if (c != '\n' && c != '\f' && c != '\r') {
        if (!inStrike_) {
          inStrike_ = true;
          from = i;
          printed_ = true;
        }
        continue;
      }
      if (inStrike_) strike_.append(bytes.substr(from, i - from));
      closeStrike();
      if (c == '\n') {
        if (++line_ > formLines_) newForm();
      } else if (c == '\f') {
        newForm();
      }
    }
    if (inStrike_) strike_.append(bytes.substr(from));
  }

  void end() {
    closeStrike();
    if (printed_) take_(std::move(page_));
  }

 private:
  void closeStrike() {
    if (!inStrike_) return;
    const auto index = static_cast<std::size_t>(line_ - 1);
    if (page_.lines.size() <= index) page_.lines.resize(index + 1);
    page_.lines[index].strikes.push_back(std::move(strike_));
    strike_.clear();
    inStrike_ = false;
  }
  void newForm() {
    if (printed_) {
      take_(std::move(page_));
      page_ = PrintedPage{};
    }
    page_.problem = problem_;
    page_.PROBNO = PROBNO_;
    printed_ = false;
    line_ = 1;
  }

  const PrintedPageTake& take_;
  int formLines_;
  PrintedPage page_;
  bool printed_ = false;  // the form holds text, or is a page all the same
  int line_ = 1;
  bool inStrike_ = false;
  std::string strike_;
  std::int32_t problem_ = 0;
  ProblemNumber PROBNO_;
};

ReportPieces whole(std::string_view bytes) {
  return [bytes](const std::function<void(std::string_view)>& take) { take(bytes); };
}

PageBreaks heldBreaks(const std::vector<PageBreak>& breaks) {
  PageBreaks held;
  for (const PageBreak& b : breaks) held.push_back(b);
  return held;
}

std::vector<PageBreak> breaksAtHand(const PageBreaks& held) {
  std::vector<PageBreak> breaks;
  PageBreaks::Reader read(held);
  for (std::size_t k = 0; k < held.size(); ++k) breaks.push_back(read[k]);
  return breaks;
}

}  // namespace

void printForms(const ReportPieces& bytes, const PageBreaks& breaks, const PrintedPageTake& take,
                int formLines) {
  FormPrinter printer(take, formLines);
  PageBreaks::Reader next(breaks);
  std::size_t k = 0;
  std::uint64_t at = 0;  // of the piece's first byte
  bytes([&](std::string_view piece) {
    std::size_t i = 0;
    while (i < piece.size()) {
      while (k < breaks.size() && next[k].offset <= at + i) printer.breakAt(next[k++]);
      std::size_t stop = piece.size();
      if (k < breaks.size() && next[k].offset < at + piece.size())
        stop = static_cast<std::size_t>(next[k].offset - at);
      printer.feed(piece.substr(i, stop - i));
      i = stop;
    }
    at += piece.size();
  });
  while (k < breaks.size() && next[k].offset <= at) printer.breakAt(next[k++]);
  printer.end();
}

std::vector<PrintedPage> printForms(std::string_view bytes, const std::vector<PageBreak>& breaks,
                                    int formLines) {
  std::vector<PrintedPage> pages;
  printForms(
      whole(bytes), heldBreaks(breaks),
      [&](PrintedPage&& page) { pages.push_back(std::move(page)); }, formLines);
  return pages;
}

namespace {

// The header's bytes as the report wrote them, its blank line first.
std::string headerOf(const ProblemStamp& p) {
  records::OutputChannel channel(records::channel::kQuantities, "",
                                 records::Carriage::PrinterControl,
                                 std::make_unique<records::MemorySink>());
  records::write<reports::kPageHeader>(
      channel, records::Joined<9>(std::string_view(p.date.data(), p.date.size())), p.PROBNO.view(),
      records::Joined<8>(std::string_view(p.time.data(), p.time.size())));
  channel.flush();
  return static_cast<records::MemorySink&>(channel.sink()).bytes;
}

}  // namespace

void headerBreaks(const ReportPieces& qty, const ProblemStamps& problems, PageBreaks& breaks) {
  ProblemStamps::Reader stamps(problems);
  std::size_t k = 0;
  std::uint64_t from = 0;  // where the next header may begin
  // Each header is looked for from the end of the one before; one that is
  // not there (none is missing in a report the run wrote) is passed over and
  // the next looked for from the same place.
  while (k < problems.size()) {
    std::string header = headerOf(stamps[k]);
    std::string window;  // the bytes from `windowAt` not yet ruled out
    std::uint64_t windowAt = 0;
    std::uint64_t at = 0;
    qty([&](std::string_view piece) {
      const std::uint64_t pieceAt = at;
      at += piece.size();
      if (k >= problems.size() || at <= from) return;
      if (window.empty()) windowAt = std::max(from, pieceAt);
      window.append(piece.substr(static_cast<std::size_t>(windowAt + window.size() - pieceAt)));
      for (;;) {
        const std::size_t found = window.find(header);
        if (found == std::string::npos) break;
        const std::uint64_t offset = windowAt + found;
        breaks.push_back({offset, stamps[k].problem, false, stamps[k].PROBNO});
        from = offset + header.size();
        window.erase(0, found + header.size());
        windowAt = from;
        if (++k >= problems.size()) return;
        header = headerOf(stamps[k]);
      }
      // Only the last bytes can begin a header that the next piece ends.
      if (window.size() >= header.size()) {
        const std::size_t keep = header.size() - 1;
        windowAt += window.size() - keep;
        window.erase(0, window.size() - keep);
      }
    });
    if (k < problems.size()) ++k;  // not found: the next from the same place
  }
}

std::vector<PageBreak> headerBreaks(std::string_view qty,
                                    const std::vector<ProblemStamp>& problems) {
  ProblemStamps held;
  for (const ProblemStamp& p : problems) held.push_back(p);
  PageBreaks breaks;
  headerBreaks(whole(qty), held, breaks);
  return breaksAtHand(breaks);
}

void recordBreaks(const ReportPieces& table, std::span<const reports::ListingPage> pages,
                  PageBreaks& breaks) {
  std::size_t k = 0;
  std::int64_t record = 0;
  std::uint64_t at = 0;  // of the record's first byte
  std::uint64_t size = 0;
  auto due = [&] {
    while (k < pages.size() && pages[k].record <= record)
      breaks.push_back({at, pages[k++].problem, true, {}});
  };
  due();
  table([&](std::string_view piece) {
    for (std::size_t i = piece.find('\n'); i != std::string_view::npos;
         i = piece.find('\n', i + 1)) {
      ++record;
      at = size + i + 1;
      due();
    }
    size += piece.size();
  });
  // A page past the last record begins at the end.
  at = size;
  while (k < pages.size()) breaks.push_back({at, pages[k++].problem, true, {}});
}

std::vector<PageBreak> recordBreaks(std::string_view table,
                                    std::span<const reports::ListingPage> pages) {
  PageBreaks breaks;
  recordBreaks(whole(table), pages, breaks);
  return breaksAtHand(breaks);
}

namespace {

constexpr double kSide = 36;                // left and right margins
constexpr double kTop = 24;                 // above line 1
constexpr double kFooter = 40;              // below the last line: the footer's band
constexpr double kAdvance = 1233.0 / 2048;  // DejaVu Sans Mono, of the em
constexpr double kSetting = 0.9;            // a tenth of the line between the lines

FormSheet sheetOn(double width, double height, std::size_t columns, int formLines) {
  FormSheet s;
  s.width = width;
  s.height = height;
  s.left = kSide;
  s.top = kTop;
  s.lead = (height - kTop - kFooter) / formLines;
  const double across =
      (width - 2 * kSide) / (static_cast<double>(std::max<std::size_t>(columns, 1)) * kAdvance);
  s.size = std::min(s.lead * kSetting, across);
  s.pitch = s.size * kAdvance;
  return s;
}

}  // namespace

FormSheet formSheetFor(std::size_t columns, int formLines, double width, double height) {
  const FormSheet portrait = sheetOn(width, height, columns, formLines);
  const FormSheet landscape = sheetOn(height, width, columns, formLines);
  return landscape.size > portrait.size ? landscape : portrait;
}

std::size_t widestLine(const PrintedPage& page) {
  std::size_t widest = 0;
  for (const PrintedLine& l : page.lines)
    for (const std::string& s : l.strikes) widest = std::max(widest, s.size());
  return widest;
}

}  // namespace takeoff::pdf
