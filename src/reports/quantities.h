// The quantities report: every record of it, and the consumer of the first
// pass's events that writes them. The pass computes every value; this only
// lays them out.
#pragma once

#include "records/files/output_channel.h"
#include "records/text/format_list.h"
#include "records/text/record_writer.h"
#include "reports/events.h"

namespace takeoff::reports {

using records::FormatList;

inline constexpr FormatList kPageHeader(
    "('0', 9A1, 13X, 'VELDORA STATE HIGHWAY ADMINISTRATION', 9X, 'PROB. NO. ', A4, /, ' ', 8A1, "
    "1X, 'VELDORA DESIGN BUREAU - OFFICE OF BRIDGE AND', ' CULVERT STANDARDS', /, ' ', 17X, "
    "'VELDORA STEEL BARS TAKEOFF AND COST TABULATION', 4X, /, 30X, 'REVISED:  JUNE 30, 2008')");
inline constexpr FormatList kUnitHeading(
    "('0', 4X, 17A4, /, /, '  NAME OF UNIT      WEIGHT/UNIT', 3X, 'NO. UN', 3X, "
    "'TOTAL WEIGHT   COST/LB.   TOTAL COST')");
inline constexpr FormatList kUnitLine(
    "('0', 4A4, I9, ' LBS.  X', 2X, I2, 2X, '=', I9, ' LBS. AT', F6.3, 2X, '= $', F10.2)");
inline constexpr FormatList kSubtotalLine(
    "('0', 13X, 4A4, ' SUBTOTAL =', I9, ' LBS.', 13X, '$', F10.2)");
inline constexpr FormatList kGrandTotalLine(
    "('0', 27X, 'GRAND TOTAL =', I9, ' LBS.', 13X, '$', F10.2)");
inline constexpr FormatList kVaryBarLine("('0', 'VARY BAR ', I2, A3, 4X, F7.2, ' LEN.  X', I4)");
inline constexpr FormatList kLumpWeightLine("('0', 'LUMP WEIGHT', 7X, F7.2, ' LBS.  X', I4)");
// A refused card after its error line (reports/errors.h), and the end of a
// deck inside a problem.
inline constexpr FormatList kCardEcho("(' ', 80A1)");
inline constexpr FormatList kPrematureEnd("(' PREMATURE END OF FILE')");

class QuantitiesReport final : public Consumer<QuantitiesReport> {
 public:
  explicit QuantitiesReport(records::OutputChannel& qty) : qty_(qty) {}

  void problemOpened(const ProblemOpened& e) override;
  // The lines of the usual cards, inline where the pass calls them.
  void varyBarRead(const VaryBarRead& e) override {
    records::write<kVaryBarLine>(qty_, e.ISIZE, e.MARK, e.length, e.number);
  }
  void lumpWeightRead(const LumpWeightRead& e) override {
    records::write<kLumpWeightLine>(qty_, e.LUMPWT, e.number);
  }
  void unitClosed(const UnitClosed& e) override {
    records::write<kUnitLine>(qty_, records::Joined<4>(e.UNITNM), e.UNITLB, e.units, e.TOTLB,
                              e.COSTLB, e.TOTCST);
  }
  void subtotalClosed(const SubtotalClosed& e) override;
  void grandTotal(const GrandTotal& e) override;
  void cardRejected(const CardRejected& e) override;
  void prematureEnd(const PrematureEnd& e) override;

 private:
  records::OutputChannel& qty_;
};

}  // namespace takeoff::reports
