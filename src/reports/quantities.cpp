#include "reports/quantities.h"

#include <string_view>

namespace takeoff::reports {

namespace {
template <std::size_t N>
std::string_view sv(const std::array<char, N>& a) {
  return std::string_view(a.data(), N);
}
// A name's four words are its four A4 fields, side by side.
static_assert(records::textRun(kUnitLine, 0, 4, 16, records::RunSide::Record) &&
              records::textRun(kSubtotalLine, 0, 4, 16, records::RunSide::Record));
}  // namespace

void writePageHeader(records::OutputChannel& qty, const records::DateText& date,
                     const std::array<char, 4>& PROBNO, const records::TimeText& time) {
  write(qty, kPageHeader, records::Values().cells(sv(date)).t(sv(PROBNO)).cells(sv(time)));
}

void writeUnitHeading(records::OutputChannel& qty, const std::array<char, 68>& TITLE) {
  write(qty, kUnitHeading, records::Values().words(sv(TITLE), 4));
}

UnitTotals writeUnitLine(records::OutputChannel& qty, const std::array<char, 16>& UNITNM,
                         float& UNITWT, float NUNITS, float COSTLB) {
  // The piece weight is rounded half up to whole pounds once; the totals
  // are the rounded weight times the units, at single precision.
  const float t = static_cast<float>(static_cast<double>(UNITWT) + 0.5);
  const std::int32_t UNITLB = truncateToInt(t);
  UNITWT = static_cast<float>(UNITLB);
  const float TOTWT = static_cast<float>(static_cast<double>(UNITWT) * NUNITS);
  const float TOTCST = static_cast<float>(static_cast<double>(TOTWT) * COSTLB);
  records::PlacedRecord(qty, kUnitLine)
      .run(sv(UNITNM), 4)
      .i(UNITLB)
      .i(truncateToInt(NUNITS))
      .i(truncateToInt(TOTWT))
      .r(COSTLB)
      .r(TOTCST)
      .emit();
  return {TOTWT, TOTCST};
}

void writeSubtotalLine(records::OutputChannel& qty, const std::array<char, 16>& SUBNM, float SUBWT,
                       float SUBCST) {
  records::PlacedRecord(qty, kSubtotalLine)
      .run(sv(SUBNM), 4)
      .i(truncateToInt(SUBWT))
      .r(SUBCST)
      .emit();
}

void writeGrandTotalLine(records::OutputChannel& qty, float GRDWT, float GRDCST) {
  records::PlacedRecord(qty, kGrandTotalLine).i(truncateToInt(GRDWT)).r(GRDCST).emit();
}

}  // namespace takeoff::reports
