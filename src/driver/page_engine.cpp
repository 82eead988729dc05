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
#include "pdf/layout/schedule.h"
#include "pdf/layout/schedule_pages.h"
#include "pdf/layout/svg.h"
#include "spreadsheet/csv_export.h"
#include "spreadsheet/row.h"

namespace takeoff::driver {

namespace {

using reports::CardKind;

void section(std::string& out, std::string_view name, std::string_view bytes) {
  out.append(name);
  out += ' ';
  out += std::to_string(bytes.size());
  out += '\n';
  out.append(bytes);
  out += '\n';
}

void key(std::string& out, std::string_view name) {
  out += '"';
  out.append(name);
  out += "\":";
}

void jsonText(std::string& out, std::string_view name, std::string_view value) {
  key(out, name);
  check::appendJsonString(out, value);
}

void jsonNumber(std::string& out, std::string_view name, std::int64_t value) {
  key(out, name);
  out += std::to_string(value);
}

// A value as the exports print it, to two decimals, as a JSON string: the
// page shows the digits as they are.
std::string weightText(float v) {
  char buf[64];
  return '"' + std::string(buf, spreadsheet::printedText(buf, v, 2)) + '"';
}

std::string_view kindName(CardKind kind) {
  switch (kind) {
    case CardKind::Identification: return "identification";
    case CardKind::Unit: return "unit";
    case CardKind::Subtotal: return "subtotal";
    case CardKind::End: return "end";
    case CardKind::Bar: return "bar";
    case CardKind::Recall: return "recall";
    case CardKind::Vary: return "vary";
    case CardKind::Lump: return "lump";
    case CardKind::Comment: return "comment";
    case CardKind::Skip: return "skip";
    case CardKind::Illegal: break;
  }
  return "illegal";
}

// A field of a card kind as the page names and colours it: fields first to
// last of the kind's format list, read from no further than `reach`.
struct FieldName {
  std::size_t first;
  std::size_t last;
  std::string_view name;
  std::string_view token;  // code, size, mark, count, type, feet, inches, fraction, hook, angle, text
};

struct KindFields {
  const records::FormatList* format;
  std::size_t reach;  // the columns the pass reads of this kind
  std::vector<FieldName> fields;
};

const KindFields& fieldsOf(CardKind kind) {
  using namespace bars;
  static const std::array<KindFields, 11> table = [] {
    std::array<KindFields, 11> t{};
    auto at = [&](CardKind k) -> KindFields& { return t[static_cast<std::size_t>(k)]; };
    at(CardKind::Identification) = {&IdentCard::format, IdentCard::columns,
                                    {{IdentCard::Code, IdentCard::Code, "card code", "code"},
                                     {IdentCard::DeckId, IdentCard::DeckId, "deck identifier", "text"},
                                     {IdentCard::ProbNo, IdentCard::ProbNo, "problem number", "text"},
                                     {IdentCard::DefCost, IdentCard::DefCost, "default cost per pound", "count"},
                                     {IdentCard::Title, IdentCard::End - 1, "title", "text"}}};
    const std::vector<FieldName> unit = {{UnitCard::Code, UnitCard::Code, "card code", "code"},
                                         {UnitCard::Name, UnitCard::Count - 1, "unit name", "text"},
                                         {UnitCard::Count, UnitCard::Count, "number of units", "count"},
                                         {UnitCard::Cost, UnitCard::Cost, "cost per pound", "count"},
                                         {UnitCard::Remark, UnitCard::End - 1, "remark", "text"}};
    at(CardKind::Unit) = {&UnitCard::format, UnitCard::columns, unit};
    at(CardKind::Subtotal) = {&UnitCard::format, UnitCard::subtotalColumns,
                              {unit[0], {UnitCard::Name, UnitCard::Count - 1, "subtotal name", "text"}}};
    at(CardKind::End) = {&UnitCard::format, 1, {unit[0]}};
    at(CardKind::Comment) = {&UnitCard::format, 1, {unit[0]}};
    at(CardKind::Illegal) = {&UnitCard::format, 1, {unit[0]}};
    const std::vector<FieldName> vary = {{VaryCard::Code, VaryCard::Code, "card code", "code"},
                                         {VaryCard::Size, VaryCard::Size, "bar size", "size"},
                                         {VaryCard::Mark, VaryCard::Mark, "bar mark", "mark"},
                                         {VaryCard::Count, VaryCard::Count, "number of bars", "count"},
                                         {VaryCard::Length, VaryCard::Length, "length, feet", "feet"}};
    at(CardKind::Vary) = {&VaryCard::format, VaryCard::columns, vary};
    at(CardKind::Recall) = {&VaryCard::format, VaryCard::recallColumns,
                            {vary[0], vary[1], vary[2], vary[3]}};
    at(CardKind::Lump) = {&LumpCard::format, LumpCard::columns,
                          {{LumpCard::Code, LumpCard::Code, "card code", "code"},
                           {LumpCard::Count, LumpCard::Count, "number of lumps", "count"},
                           {LumpCard::Weight, LumpCard::Weight, "weight of one lump, lb", "feet"}}};
    std::vector<FieldName> bar = {{BarCard::Code, BarCard::Code, "card code", "code"},
                                  {BarCard::Size, BarCard::Size, "bar size", "size"},
                                  {BarCard::Mark, BarCard::Mark, "bar mark", "mark"},
                                  {BarCard::GivenFeet, BarCard::GivenFeet, "given length, feet", "feet"},
                                  {BarCard::GivenInches, BarCard::GivenInches, "given length, inches", "inches"},
                                  {BarCard::Count, BarCard::Count, "number of bars", "count"},
                                  {BarCard::VaryLength, BarCard::VaryLength, "varying length (unused)", "text"},
                                  {BarCard::Type, BarCard::Type, "bar type", "type"},
                                  {BarCard::Hook1, BarCard::Hook1, "hook, first end", "hook"},
                                  {BarCard::Hook2, BarCard::Hook2, "hook, second end", "hook"}};
    static constexpr std::string_view kFeet[] = {"D1 feet", "D2 feet", "D3 feet",
                                                 "D4 feet", "D5 feet", "D6 feet"};
    static constexpr std::string_view kInches[] = {"D1 inches", "D2 inches", "D3 inches",
                                                   "D4 inches", "D5 inches", "D6 inches"};
    static constexpr std::string_view kNum[] = {"D1 numerator", "D2 numerator", "D3 numerator",
                                                "D4 numerator", "D5 numerator", "D6 numerator"};
    static constexpr std::string_view kDen[] = {"D1 denominator", "D2 denominator",
                                                "D3 denominator", "D4 denominator",
                                                "D5 denominator", "D6 denominator"};
    for (std::size_t g = 0; g < BarCard::groups; ++g) {
      bar.push_back({BarCard::feet(g), BarCard::feet(g), kFeet[g], "feet"});
      bar.push_back({BarCard::inches(g), BarCard::inches(g), kInches[g], "inches"});
      bar.push_back({BarCard::numerator(g), BarCard::numerator(g), kNum[g], "fraction"});
      bar.push_back({BarCard::denominator(g), BarCard::denominator(g), kDen[g], "fraction"});
    }
    bar.push_back({BarCard::Dim7Feet, BarCard::Dim7Feet, "D7 feet", "feet"});
    bar.push_back({BarCard::Dim7Inches, BarCard::Dim7Inches, "D7 inches", "inches"});
    bar.push_back({BarCard::Dim8Feet, BarCard::Dim8Feet, "D8 feet", "feet"});
    bar.push_back({BarCard::Dim8Inches, BarCard::Dim8Inches, "D8 inches", "inches"});
    bar.push_back({BarCard::N, BarCard::N, "N", "count"});
    bar.push_back({BarCard::Angle, BarCard::Angle, "angle, degrees", "angle"});
    at(CardKind::Bar) = {&BarCard::format, BarCard::columns, bar};
    at(CardKind::Skip) = {&BarCard::format, BarCard::skipColumns,
                          {bar[0], {BarCard::Size, BarCard::Size, "cards to skip", "count"}}};
    return t;
  }();
  return table[static_cast<std::size_t>(kind)];
}

// What the page shows of each card, from the first pass's events: how the
// pass took it, its fields, and for a steel card the bar it made.
class PageModel : public reports::PassEvents {
 public:
  reports::EventSet wanted() const override {
    using reports::Event;
    return reports::eventSet({Event::CardRead, Event::WeightAdded, Event::UnitClosed,
                              Event::CardRejected, Event::UnitOpened});
  }
  void cardRead(const reports::CardSeen& c, CardKind kind) override {
    cards_.push_back({c.line, kind, {}});
  }
  void unitOpened(const reports::UnitOpened& e) override {
    if (Card* c = at(e.card.line)) c->facts += "\"units\":" + weightText(e.NUNITS) + ",";
  }
  void weightAdded(const reports::WeightAdded& e) override {
    Card* c = at(e.card.line);
    if (c == nullptr) return;
    std::string& f = c->facts;
    if (e.kind != CardKind::Lump) {
      char len[32];
      std::snprintf(len, sizeof len, "%d'-%d\"", e.LENFT, e.LENIN);
      f += "\"length\":";
      check::appendJsonString(f, len);
      f += ",\"inches\":" + weightText(e.BARLEN) + ",";
    }
    f += "\"bars\":" + weightText(e.NUMBAR) + ",";
    f += "\"weight\":" + weightText(e.BARWT) + ",";
  }
  void unitClosed(const reports::UnitClosed& e) override {
    // The unit's totals, at the unit card that opened it.
    for (auto it = cards_.rbegin(); it != cards_.rend(); ++it) {
      if (it->line >= e.card.line) continue;
      if (it->kind != CardKind::Unit) continue;
      it->facts += "\"unitWeight\":\"" + std::to_string(e.UNITLB) + "\",\"totalWeight\":" +
                   weightText(e.TOTWT) + ",";
      return;
    }
  }
  void cardRejected(const reports::CardRejected& e) override {
    if (Card* c = at(e.card.line)) c->facts += "\"error\":" + std::to_string(e.error) + ",";
  }

  std::string json() const {
    std::string out = "{\"kinds\":{";
    for (std::size_t k = 0; k < 11; ++k) {
      const auto kind = static_cast<CardKind>(k);
      const KindFields& kf = fieldsOf(kind);
      if (k != 0) out += ',';
      key(out, kindName(kind));
      out += '[';
      bool firstField = true;
      for (const FieldName& f : kf.fields) {
        const records::Columns cols = records::cardColumns(*kf.format, f.first, f.last);
        if (cols.first > kf.reach) continue;
        if (!firstField) out += ',';
        firstField = false;
        out += '[';
        out += std::to_string(cols.first);
        out += ',';
        out += std::to_string(std::min<int>(cols.last, static_cast<int>(kf.reach)));
        out += ',';
        check::appendJsonString(out, f.name);
        out += ',';
        check::appendJsonString(out, f.token);
        out += ']';
      }
      out += ']';
    }
    out += "},\"cards\":[";
    for (std::size_t i = 0; i < cards_.size(); ++i) {
      const Card& c = cards_[i];
      if (i != 0) out += ',';
      out += '{';
      out += c.facts;
      jsonNumber(out, "line", c.line);
      out += ',';
      jsonText(out, "kind", kindName(c.kind));
      out += '}';
    }
    out += "]}";
    return out;
  }

 private:
  struct Card {
    std::int64_t line;
    CardKind kind;
    std::string facts;  // JSON members, each followed by a comma
  };
  Card* at(std::int64_t line) {
    // Events come for the card read last, or one shortly before.
    for (auto it = cards_.rbegin(); it != cards_.rend() && it - cards_.rbegin() < 4; ++it)
      if (it->line == line) return &*it;
    return nullptr;
  }
  std::vector<Card> cards_;
};

std::string scheduleJson(const pdf::ScheduleBook& book) {
  const std::vector<pdf::SchedulePage> pages = pdf::laySchedule(book.problems());
  std::string out = "{\"pages\":[";
  for (std::size_t p = 0; p < pages.size(); ++p) {
    if (p != 0) out += ',';
    check::appendJsonString(out, pdf::svgOfPage(pages[p]));
  }
  out += "],\"sketches\":[";
  bool first = true;
  for (std::size_t p = 0; p < pages.size(); ++p)
    for (const pdf::SketchCell& c : pages[p].sketches) {
      if (!first) out += ',';
      first = false;
      out += '{';
      jsonNumber(out, "page", static_cast<std::int64_t>(p));
      out += ',';
      jsonText(out, "svg", pdf::svgOfSketch(c));
      out += '}';
    }
  out += "]}";
  return out;
}

}  // namespace

std::string runForPage(std::string_view deck, std::string_view name, records::DateText date,
                       records::TimeText time) {
  records::FixedClock clock(date, time);
  spreadsheet::CsvText csv;
  pdf::ScheduleBook schedule;
  PageModel model;
  MemoryRun run = runDeckInMemory(std::string(deck), clock, {&csv, &schedule, &model}, std::string(name));
  std::string out;
  section(out, "status", std::to_string(run.outcome.status));
  const std::string_view diagnostic = run.outcome.diagnostic();
  section(out, "message", diagnostic.empty() ? std::string() : "takeoff: " + std::string(diagnostic));
  section(out, "console", run.console);
  section(out, "quantities", run.qty);
  section(out, "listing", run.table);

  check::DiagnosticWriter writer(check::Format::Json, false);
  checkDeck(std::string(name), deck, check::RuleSet{}, writer);
  section(out, "check", writer.buffer());

  // The export is made only after a run with no failure, as the program's.
  bool csvMade = run.outcome.status == 0;
  if (csvMade) {
    try {
      csv.finish({});
    } catch (const records::RunEnd&) {
      csvMade = false;
    }
  }
  section(out, "bars.csv", csvMade ? csv.bars() : std::string());
  section(out, "units.csv", csvMade ? csv.units() : std::string());
  section(out, "model", model.json());
  section(out, "schedule", run.outcome.status == 0 ? scheduleJson(schedule) : "{\"pages\":[],\"sketches\":[]}");
  return out;
}

records::DateText pageDate(int day, int month, int year) { return records::formatDate(day, month, year); }
records::TimeText pageTime(int hours, int minutes, int seconds) {
  return records::formatTime(hours, minutes, seconds);
}

}  // namespace takeoff::driver
