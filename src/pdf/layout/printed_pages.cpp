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

std::vector<PrintedPage> printForms(std::string_view bytes, const std::vector<PageBreak>& breaks,
                                    int formLines) {
  std::vector<PrintedPage> pages;
  PrintedPage page;
  bool printed = false;  // the form holds text, or is a page all the same
  int line = 1;
  bool inStrike = false;
  std::size_t strikeFrom = 0;
  std::size_t nextBreak = 0;
  std::int32_t problem = 0;

  auto closeStrike = [&](std::size_t at) {
    if (!inStrike) return;
    const auto index = static_cast<std::size_t>(line - 1);
    if (page.lines.size() <= index) page.lines.resize(index + 1);
    page.lines[index].strikes.push_back(bytes.substr(strikeFrom, at - strikeFrom));
    inStrike = false;
  };
  auto newForm = [&] {
    if (printed) {
      pages.push_back(std::move(page));
      page = PrintedPage{};
    }
    page.problem = problem;
    printed = false;
    line = 1;
  };
  page.problem = problem;
  for (std::size_t i = 0; i <= bytes.size(); ++i) {
    while (nextBreak < breaks.size() && breaks[nextBreak].offset <= i) {
      closeStrike(i);
      problem = breaks[nextBreak].problem;
      newForm();
      if (breaks[nextBreak].counts) printed = true;
      ++nextBreak;
    }
    if (i == bytes.size()) break;
    switch (bytes[i]) {
      case '\n':
        closeStrike(i);
        if (++line > formLines) newForm();
        break;
      case '\f':
        closeStrike(i);
        newForm();
        break;
      case '\r':
        closeStrike(i);
        break;
      default:
        if (!inStrike) {
          inStrike = true;
          strikeFrom = i;
          printed = true;
        }
        break;
    }
  }
  closeStrike(bytes.size());
  if (printed) pages.push_back(std::move(page));
  return pages;
}

std::vector<PageBreak> headerBreaks(std::string_view qty,
                                    const std::vector<ProblemStamp>& problems) {
  std::vector<PageBreak> breaks;
  std::size_t from = 0;
  for (const ProblemStamp& p : problems) {
    // The header's bytes as the report wrote them, its blank line first.
    records::OutputChannel channel(records::channel::kQuantities, "",
                                   records::Carriage::PrinterControl,
                                   std::make_unique<records::MemorySink>());
    records::write<reports::kPageHeader>(
        channel, records::Joined<9>(std::string_view(p.date.data(), p.date.size())), p.PROBNO,
        records::Joined<8>(std::string_view(p.time.data(), p.time.size())));
    channel.flush();
    const std::string& header = static_cast<records::MemorySink&>(channel.sink()).bytes;
    const std::size_t at = qty.find(header, from);
    if (at == std::string_view::npos) continue;
    breaks.push_back({at, p.problem});
    from = at + header.size();
  }
  return breaks;
}

std::vector<PageBreak> recordBreaks(std::string_view table,
                                    std::span<const reports::ListingPage> pages) {
  std::vector<PageBreak> breaks;
  std::int64_t record = 0;
  std::size_t at = 0;
  for (const reports::ListingPage& p : pages) {
    while (record < p.record && at < table.size()) {
      const std::size_t lf = table.find('\n', at);
      at = lf == std::string_view::npos ? table.size() : lf + 1;
      ++record;
    }
    breaks.push_back({at, p.problem, true});
  }
  return breaks;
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

std::size_t widestLine(const std::vector<PrintedPage>& pages) {
  std::size_t widest = 0;
  for (const PrintedPage& p : pages)
    for (const PrintedLine& l : p.lines)
      for (std::string_view s : l.strikes) widest = std::max(widest, s.size());
  return widest;
}

}  // namespace takeoff::pdf
