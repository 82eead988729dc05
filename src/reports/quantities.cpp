#include "reports/quantities.h"

#include <string_view>

#include "records/text/edit_fields.h"
#include "records/text/record_writer.h"
#include "reports/errors.h"

namespace takeoff::reports {

namespace {

using records::PlacedRecord;
using records::truncateToInt;
using records::Values;

// A name's four words are its four A4 fields, side by side.
static_assert(records::textRun(kUnitLine, 0, 4, 16, records::RunSide::Record) &&
              records::textRun(kSubtotalLine, 0, 4, 16, records::RunSide::Record));
// Built in place: one record each, a value for every field.
static_assert(kVaryBarLine.placed() && kVaryBarLine.recordCount() == 1 &&
              kVaryBarLine.fieldCount() == 4);
static_assert(kLumpWeightLine.placed() && kLumpWeightLine.recordCount() == 1 &&
              kLumpWeightLine.fieldCount() == 2);

std::string_view view(const records::DateText& d) { return {d.data(), d.size()}; }
std::string_view view(const records::TimeText& t) { return {t.data(), t.size()}; }

}  // namespace

EventSet QuantitiesReport::wanted() const {
  return eventSet({Event::ProblemOpened, Event::VaryBarRead, Event::LumpWeightRead,
                   Event::UnitClosed, Event::SubtotalClosed, Event::GrandTotal, Event::CardRejected,
                   Event::PrematureEnd, Event::CapacityError});
}

void QuantitiesReport::problemOpened(const ProblemOpened& e) {
  write(qty_, kPageHeader, Values().cells(view(e.date)).t(e.PROBNO).cells(view(e.time)));
  write(qty_, kUnitHeading, Values().words(e.TITLE, 4));
}

void QuantitiesReport::varyBarRead(const VaryBarRead& e) {
  PlacedRecord(qty_, kVaryBarLine).i(e.ISIZE).t(e.MARK).r(e.length).i(e.number).emit();
}

void QuantitiesReport::lumpWeightRead(const LumpWeightRead& e) {
  PlacedRecord(qty_, kLumpWeightLine).r(e.LUMPWT).i(e.number).emit();
}

void QuantitiesReport::unitClosed(const UnitClosed& e) {
  PlacedRecord(qty_, kUnitLine)
      .run(e.UNITNM, 4)
      .i(e.UNITLB)
      .i(truncateToInt(e.NUNITS))
      .i(truncateToInt(e.TOTWT))
      .r(e.COSTLB)
      .r(e.TOTCST)
      .emit();
}

void QuantitiesReport::subtotalClosed(const SubtotalClosed& e) {
  PlacedRecord(qty_, kSubtotalLine).run(e.SUBNM, 4).i(truncateToInt(e.SUBWT)).r(e.SUBCST).emit();
}

void QuantitiesReport::grandTotal(const GrandTotal& e) {
  PlacedRecord(qty_, kGrandTotalLine).i(truncateToInt(e.GRDWT)).r(e.GRDCST).emit();
}

void QuantitiesReport::cardRejected(const CardRejected& e) {
  const ErrorMessage& m = errorMessage(e.error);
  Values v;
  if (m.carries != Carries::Nothing) v.t(e.current.PROBNO);
  if (m.carries == Carries::ProblemUnit || m.carries == Carries::ProblemUnitBar)
    v.words(e.current.UNITNM, 4);
  if (m.carries == Carries::ProblemUnitBar) v.i(e.current.ISIZE).t(e.current.MARK);
  write(qty_, m.format, v);
  write(qty_, kCardEcho, Values().cells(e.card.image));
}

void QuantitiesReport::prematureEnd(const PrematureEnd&) { write(qty_, kPrematureEnd); }

void QuantitiesReport::capacityError(const CapacityError&) { qty_.settle(); }

}  // namespace takeoff::reports
