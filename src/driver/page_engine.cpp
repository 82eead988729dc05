/*
 * Runs a deck held in memory and packs the results into one string of named sections, each with
 * its length. runForPage does the takeoff run, then checks the same deck separately to build its
 * model, and adds the CSV files, the model as JSON and the chosen schedule pages as SVG. When
 * given a PageSession it leaves the model and the laid-out pages there, and sheetsOf can later
 * draw other pages from them without running the deck again.
 */
#include "driver/page_engine.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "bars/cards.h"
#include "check/diagnostic.h"
#include "check/rules.h"
#include "driver/check_run.h"
#include "driver/run.h"
#include "model/deck_model.h"
#include "pdf/layout/schedule.h"
#include "pdf/layout/schedule_pages.h"
#include "pdf/layout/svg.h"
#include "records/base/text.h"
#include "spreadsheet/csv_export.h"
#include "spreadsheet/row.h"

namespace takeoff::driver {

namespace {

using reports::CardKind;

// Writes the name, the size in bytes, a newline, the bytes and a closing newline: "status" with
// "0" becomes "status 1", then "0". The size allows the bytes to hold newlines of their own, and
// the closing newline is not counted in it. An empty section still has its header, with size 0.
void section(std::string& out, std::string_view name, std::string_view bytes) {
  out.append(name);
  out += ' ';
  out += std::to_string(bytes.size());
  out += '\n';
  out.append(bytes);
  out += '\n';
}

// The name goes out without escaping, so it must hold no quote, backslash or control character.
// Values go through appendJsonString instead.
void key(std::string& out, std::string_view name) {
  out += '"';
  out.append(name);
  out += "\":";
}

void jsonText(std::string& out, std::string_view name, std::string_view value) {
  key(out, name);
  records::appendJsonString(out, value);
}

void jsonNumber(std::string& out, std::string_view name, std::int64_t value) {
  key(out, name);
  out += std::to_string(value);
}

std::string_view kindName(CardKind kind) {
  switch (kind) {
    case CardKind::Identification:
      return "identification";
    case CardKind::Unit:
      return "unit";
    case CardKind::Subtotal:
      return "subtotal";
    case CardKind::End:
      return "end";
    case CardKind::Bar:
      return "bar";
    case CardKind::Recall:
      return "recall";
    case CardKind::Vary:
      return "vary";
    case CardKind::Lump:
      return "lump";
    case CardKind::Comment:
      return "comment";
    case CardKind::Skip:
      return "skip";
    // Leaves the switch for the shared return below, which also answers for a value outside the
    // enumeration. With no default, compilers can warn when a new kind has no case.
    case CardKind::Illegal:
      break;
  }
  return "illegal";
}

// What the page shows of each card, from the deck model: the fields and
// tokens of every card kind, per card its kind, the text at its line's end
// and its error, and the mends of each diagnostic as edits.
std::string modelJson(const model::DeckModel& m) {
  std::string out = "{\"kinds\":{";
  // The bound is the number of kinds that kindName tells apart, and the cast relies on their
  // values running from 0 to 10. A new kind needs a higher bound, or it is missing from the
  // output.
  for (std::size_t k = 0; k < 11; ++k) {
    const auto kind = static_cast<CardKind>(k);
    const model::CardLayout& l = model::layoutOf(kind);
    if (k != 0) out += ',';
    key(out, kindName(kind));
    out += "{\"fields\":[";
    for (std::size_t i = 0; i < l.fields.size(); ++i) {
      const model::FieldInfo& f = l.fields[i];
      if (i != 0) out += ',';
      // A field is written as an array of first, last, name and token kind, and a token below as
      // the same without the name. Readers go by position, so the order must not change.
      out += '[' + std::to_string(f.first) + ',' + std::to_string(f.last) + ',';
      records::appendJsonString(out, f.name);
      out += ',';
      records::appendJsonString(out, model::kTokenKindNames[static_cast<std::size_t>(f.kind)]);
      out += ']';
    }
    out += "],\"tokens\":[";
    for (std::size_t i = 0; i < l.tokens.size(); ++i) {
      const model::Token& t = l.tokens[i];
      if (i != 0) out += ',';
      out += '[' + std::to_string(t.first) + ',' + std::to_string(t.last) + ',';
      records::appendJsonString(out, model::kTokenKindNames[static_cast<std::size_t>(t.kind)]);
      out += ']';
    }
    out += "]}";
  }
  out += "},\"cards\":[";
  for (std::size_t i = 0; i < m.cards.size(); ++i) {
    const model::Card& c = m.cards[i];
    if (i != 0) out += ',';
    out += '{';
    jsonNumber(out, "line", c.line);
    out += ',';
    jsonText(out, "kind", kindName(c.kind));
    // The inlay and the error are written only when there is one, which keeps the entries of
    // ordinary cards short.
    if (const std::string inlay = m.inlay(c); !inlay.empty()) {
      out += ',';
      jsonText(out, "inlay", inlay);
    }
    if (c.error != 0) {
      out += ',';
      jsonNumber(out, "error", c.error);
    }
    out += '}';
  }
  out += "],\"mends\":[";
  // One diagnostic may have no mend or several, so neither loop's index can tell whether a comma
  // is due; this flag lasts across both loops.
  bool first = true;
  for (std::size_t d = 0; d < m.diagnostics.size(); ++d) {
    for (const model::CodeAction& a : m.codeActions(d)) {
      if (!first) out += ',';
      first = false;
      const check::Diagnostic& g = m.diagnostics[d];
      out += '{';
      // Each mend repeats the place and message of its diagnostic, so it can be matched to that
      // diagnostic without an index.
      jsonNumber(out, "line", g.line);
      out += ',';
      jsonNumber(out, "column", g.column);
      out += ',';
      jsonText(out, "message", g.message);
      out += ',';
      jsonText(out, "title", a.title);
      out += ",\"edits\":[";
      for (std::size_t e = 0; e < a.edits.size(); ++e) {
        const model::TextEdit& t = a.edits[e];
        if (e != 0) out += ',';
        // An edit is the start line and byte, the end line and byte, and then the new text.
        out += '[' + std::to_string(t.from.line) + ',' + std::to_string(t.from.byte) + ',' +
               std::to_string(t.to.line) + ',' + std::to_string(t.to.byte) + ',';
        records::appendJsonString(out, t.text);
        out += ']';
      }
      out += "]}";
    }
  }
  out += "]}";
  return out;
}

// The pages of the window as SVG, each after a form feed but the first.
std::string svgOfSheets(const std::vector<pdf::SchedulePage>& pages, SheetWindow window) {
  std::string out;
  // Both ends are cut to the pages there are. With 5 pages, a window from 3 with a count of 10
  // gives pages 3 and 4, and one from 7 gives none. Subtracting first from the size, instead of
  // adding the count to it, avoids overflow for a huge count.
  const std::size_t first = std::min(window.first, pages.size());
  const std::size_t end = first + std::min(window.count, pages.size() - first);
  for (std::size_t p = first; p < end; ++p) {
    if (p != first) out += '\f';
    out += pdf::svgOfPage(pages[p]);
  }
  return out;
}

}  // namespace

// Needs a session that runForPage has filled. If that run failed or was made without the schedule,
// there are no pages and the result is empty.
std::string sheetsOf(const PageSession& session, SheetWindow window) {
  return svgOfSheets(session.sheets, window);
}

std::string runForPage(std::string_view deck, std::string_view name, records::DateText date,
                       records::TimeText time, PageSession* keep, bool withSchedule,
                       SheetWindow window) {
  // The run takes its date and time from the caller, not from the system's clock.
  records::FixedClock clock(date, time);
  spreadsheet::CsvExport csv;
  pdf::ScheduleBook schedule;
  // The CSV export and the schedule are both fed by this one run, so they describe the same pass
  // over the deck.
  MemoryRun run = runDeckInMemory(std::string(deck), clock, {&csv, &schedule}, std::string(name));
  std::string out;
  section(out, "status", std::to_string(run.outcome.status));
  const std::string_view diagnostic = run.outcome.diagnostic();
  section(out, "message",
          diagnostic.empty() ? std::string() : "takeoff: " + std::string(diagnostic));
  section(out, "console", run.console);
  section(out, "quantities", run.qty);
  section(out, "listing", run.table);

  // The check and the deck model from one pass, as --check --format=json
  // and the language server have them.
  model::DeckModel m{std::string(deck)};
  model::ModelBuilder builder(m);
  check::DiagnosticWriter writer(check::Format::Json, false);
  // The diagnostics are kept in the model as well as written as JSON, because modelJson needs them
  // to find the mends.
  writer.keep(&m.diagnostics);
  const DeckChecked checked =
      checkDeck(std::string(name), m.text(), check::RuleSet{}, writer, &builder);
  // The builder has to finish before modelJson reads the model below.
  builder.finish();
  m.status = checked.status;
  m.failure = checked.message;
  section(out, "check", writer.buffer());

  // The export is made only after a run with no failure, as the program's.
  const bool csvMade = run.outcome.status == 0;
  // The files are read only after finish. After a failed run neither happens, but the five
  // sections are still written, empty, so the sequence of sections stays the same.
  if (csvMade) csv.finish({});
  static constexpr std::string_view kCsvSections[] = {"bars.csv", "units.csv", "sizes.csv",
                                                      "rejected.csv", "cards.csv"};
  // The index k picks both the section's name and the held file, so the names above must stay in
  // the order in which the export numbers its files.
  for (std::size_t k = 0; k < std::size(kCsvSections); ++k)
    section(out, kCsvSections[k], csvMade ? csv.heldFile(k) : std::string_view());
  section(out, "model", modelJson(m));
  std::vector<pdf::SchedulePage> sheets;
  if (withSchedule && run.outcome.status == 0)
    sheets = pdf::laySchedule(schedule, {}, 1, {}, keep != nullptr ? &keep->sketches : nullptr);
  // Holds the total number of pages and the first one drawn, cut to that total: 5 pages with a
  // window from 2 give "5 2". It is empty when there are no pages.
  section(out, "sheets",
          sheets.empty() ? std::string()
                         : std::to_string(sheets.size()) + ' ' +
                               std::to_string(std::min(window.first, sheets.size())));
  section(out, "schedule", svgOfSheets(sheets, window));
  if (keep != nullptr) {
    // The moves come last because the sections above still read the model and the pages. The
    // session's pages are replaced even when there are none, so pages of an earlier deck do not
    // stay beside the new model.
    keep->model = std::move(m);
    keep->sheets = std::move(sheets);
  }
  return out;
}

records::DateText pageDate(int day, int month, int year) {
  return records::formatDate(day, month, year);
}
records::TimeText pageTime(int hours, int minutes, int seconds) {
  return records::formatTime(hours, minutes, seconds);
}

}  // namespace takeoff::driver
