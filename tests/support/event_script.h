// Feeds an output beside the reports the events of a deck by hand, as the
// first pass would make them, for tests of the outputs alone.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "bars/bar_card.h"
#include "bars/bar_record.h"
#include "records/clock/clock.h"
#include "reports/events.h"
#include "reports/side_output.h"

namespace takeoff::testing {

inline std::string padded(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}

// The events of a deck, as the first pass makes them, fed to one output.
struct EventScript {
  explicit EventScript(reports::SideOutput& o) : out(o) {}
  reports::SideOutput& out;
  std::int32_t problem = 0;
  std::string card = std::string(80, ' ');
  std::string probno, title, unitnm = std::string(16, '\0'), subnm, mark;
  std::int32_t unitNo = 0;    // the unit cards so far
  std::int64_t unitLine = 0;  // the line of the unit card in force
  std::string unitrm = std::string(57, '\0');
  bool marked = false;  // a card of the open problem refused
  float units = 0;
  bars::BarRecord bar;
  // The bar store entry the next weight makes, and the one a recall finds.
  std::int32_t entry = 0, recalled = 0;
  // The blank fields of each S card's bar, by its entry: a recall carries them.
  std::map<std::int32_t, bars::BarBlanks> storedBlanks;

  reports::CardSeen seen(std::int64_t line, std::string image = "") {
    card = padded(std::move(image), 80);
    return {line, card};
  }
  // The open problem's marks are final, as the pass says before the next
  // problem opens and when the deck ends.
  void settle() {
    reports::ProblemSettled e;
    e.problem = problem;
    e.marked = marked;
    e.listed = problem >= 1 && !marked;
    out.problemSettled(e);
  }
  void open(std::int64_t line, const std::string& no, const std::string& t) {
    settle();
    marked = false;
    probno = padded(no, 4);
    title = padded(t, 68);
    reports::ProblemOpened e;
    e.card = seen(line);
    e.problem = ++problem;
    e.date = records::formatDate(5, 3, 2026);
    e.time = records::formatTime(14, 7, 31);
    e.PROBNO = probno;
    e.TITLE = title;
    out.problemOpened(e);
  }
  void unit(std::int64_t line, const std::string& name, float n) {
    unitnm = padded(name, 16);
    ++unitNo;
    unitLine = line;
    unitrm = std::string(57, ' ');
    units = n;
    reports::UnitOpened e;
    e.card = seen(line);
    e.unit = unitNo;
    e.UNITNM = unitnm;
    e.NUNITS = n;
    e.COSTLB = 0.45f;
    e.UNITRM = unitrm;
    out.unitOpened(e);
  }
  void weight(std::int64_t line, reports::CardKind kind, char code, int size, const std::string& m,
              float number, float barlen, int ft, int in, float wt, bool missing = false,
              std::string image = "") {
    mark = padded(m, 3);
    reports::WeightAdded e;
    e.card = seen(line, std::move(image));
    e.kind = kind;
    e.code = code;
    e.ISIZE = size;
    e.MARK = mark;
    e.NUMBAR = number;
    e.BARLEN = barlen;
    e.LENFT = ft;
    e.LENIN = in;
    e.BARWT = wt;
    e.entry = entry;
    e.recalled = recalled;
    // A lump weight's card gives the weight of one lump.
    if (kind == reports::CardKind::Lump) e.LUMPWT = wt / number;
    e.countMissing = missing;
    // The unit in force, and the weight in all its units as the pass works it out.
    e.problem = problem;
    e.unit = unitNo;
    e.UNITNM = unitnm;
    e.NUNITS = units;
    e.COSTLB = unitNo == 0 ? 0.0f : 0.45f;
    e.unitLine = unitLine;
    e.allUnits = static_cast<float>(static_cast<double>(wt) * units);
    e.bar = kind == reports::CardKind::Bar || kind == reports::CardKind::Recall ? &bar : nullptr;
    if (kind == reports::CardKind::Bar) {
      e.blanks = bars::blankFields(card);
      if (code == 'S') storedBlanks[entry] = e.blanks;
    }
    if (kind == reports::CardKind::Recall) e.blanks = storedBlanks[recalled];
    out.weightAdded(e);
  }
  void close(std::int64_t line, int lb, float n, float totwt, float cost, float totcst) {
    reports::UnitClosed e;
    e.card = seen(line);
    e.unit = unitNo;
    e.UNITNM = unitnm;
    e.UNITLB = lb;
    e.NUNITS = n;
    e.TOTWT = totwt;
    e.COSTLB = cost;
    e.TOTCST = totcst;
    e.units = static_cast<std::int32_t>(n);  // as printed: truncated
    e.TOTLB = static_cast<std::int32_t>(totwt);
    e.unitLine = unitLine;
    e.UNITRM = unitrm;
    out.unitClosed(e);
  }
  void subtotal(std::int64_t line, const std::string& name) {
    subnm = padded(name, 16);
    reports::SubtotalClosed e;
    e.card = seen(line);
    e.SUBNM = subnm;
    out.subtotalClosed(e);
  }
  void total(std::int64_t line, float wt, float cost) {
    reports::GrandTotal e;
    e.card = seen(line);
    e.problem = problem;
    e.GRDWT = wt;
    e.GRDCST = cost;
    e.GRDLB = static_cast<std::int32_t>(wt);
    out.grandTotal(e);
  }
  void reject(std::int64_t line, int error) {
    marked = true;
    reports::CardRejected e;
    e.card = seen(line);
    e.error = error;
    e.problem = problem;
    // What the error line carries, as wide as the pass holds it.
    probno = padded(probno, 4);
    unitnm = padded(unitnm, 16);
    mark = padded(mark, 3);
    e.current = {probno, unitnm, 0, mark};
    out.cardRejected(e);
  }
  void end() {
    settle();
    out.finish({});
    out.putInPlace();
  }
};

}  // namespace takeoff::testing
