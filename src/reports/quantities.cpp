/*
 * Writes the quantities report's headings, totals and refused cards, passing the values of each
 * event to one of the header's format lists.
 */
#include "reports/quantities.h"

#include <string_view>

#include "records/text/record_writer.h"
#include "reports/errors.h"

namespace takeoff::reports {

namespace {

using records::Joined;
using records::write;

std::string_view view(const records::DateText& d) { return {d.data(), d.size()}; }
std::string_view view(const records::TimeText& t) { return {t.data(), t.size()}; }

}  // namespace

void QuantitiesReport::problemOpened(const ProblemOpened& e) {
  // The Joined counts here and below equal the repeat counts in the format lists (9 for 9A1, 8 for
  // 8A1, 17 for 17A4), and the arguments follow the order of the items, so change both together.
  write<kPageHeader>(qty_, Joined<9>(view(e.date)), e.PROBNO, Joined<8>(view(e.time)));
  write<kUnitHeading>(qty_, Joined<17>(e.TITLE));
}

void QuantitiesReport::subtotalClosed(const SubtotalClosed& e) {
  write<kSubtotalLine>(qty_, Joined<4>(e.SUBNM), e.SUBLB, e.SUBCST);
}

void QuantitiesReport::grandTotal(const GrandTotal& e) {
  write<kGrandTotalLine>(qty_, e.GRDLB, e.GRDCST);
}

void QuantitiesReport::cardRejected(const CardRejected& e) {
  writeError(qty_, errorMessage(e.error), e.current);
  write<kCardEcho>(qty_, Joined<80>(e.card.image));
}

void QuantitiesReport::prematureEnd(const PrematureEnd&) { write<kPrematureEnd>(qty_); }

}  // namespace takeoff::reports
