// The catalogue of the twenty numbered error messages.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "bars/bar_fault.h"
#include "records/files/output_channel.h"
#include "records/text/format_list.h"
#include "records/text/record_writer.h"
#include "reports/events.h"

namespace takeoff::reports {

// The catalogue's numbers, by what each reports.
namespace error {
// Unscoped, so that a name converts straight to the int that errorMessage takes; the enclosing
// namespace keeps the names apart. Each value is the message's place in kErrors plus one:
// IllegalCode, 4, is kErrors[3].
enum Number : int {
  NoIdentificationCard = 1,
  NoUnitCard = 2,
  NoUnits = 3,
  IllegalCode = 4,
  IllegalBarSize = 5,
  IllegalFraction = 6,
  BarLengthNotGiven = 7,
  IllegalBarType = 8,
  IllegalHookStyle = 9,
  ErroneousDimension = 10,
  IllegalAngle = 11,
  NBelowTwo = 12,
  IllegalParabola = 13,
  NoBars = 14,
  LumpWeightNotGiven = 15,
  IllegalRecallBar = 16,
  InchesOverEleven = 17,
  AlphabeticData = 18,
  TooManyBars = 19,
  TooManyStoreBars = 20,
};
}  // namespace error

// Which current values an error line carries, in this order.
enum class Carries : std::uint8_t {
  // Each later kind adds values behind those of the kind before. A new kind needs its case both in
  // bindsWhatItCarries and in writeError, with the same value types in the same order.
  Nothing,         // ERROR 1, 18, 19, 20
  Problem,         // PROBNO
  ProblemUnit,     // PROBNO, UNITNM
  ProblemUnitBar,  // PROBNO, UNITNM, ISIZE, MARK
};

// One catalogue entry. `carries` must agree with the data descriptors of `format`, because it
// alone decides which values writeError passes.
struct ErrorMessage {
  int number;
  Carries carries;
  bool console;  // ERROR 19 and 20 go to the console and end the run
  records::FormatList format;
};

using records::FormatList;

// Card errors go to the quantities report ("0" leaves a blank line before
// them, "1" of ERROR 1 starts a new page); capacity errors to the console.
inline constexpr std::array<ErrorMessage, 20> kErrors = {{
    {1, Carries::Nothing, false, FormatList("('1', 'ERROR 1, NO IDENTIFICATION CARD')")},
    {2, Carries::Problem, false, FormatList("('0', 'ERROR 2, NO UNIT CARD, PROBLEM ', A4)")},
    {3, Carries::ProblemUnit, false,
     FormatList("('0', 'ERROR 3, NO. OF UNITS NOT GIVEN, PROBLEM ', A4, 1X, 4A4)")},
    {4, Carries::ProblemUnit, false,
     FormatList("('0', 'ERROR 4, ILLEGAL CODE, PROBLEM ', A4, 1X, 4A4)")},
    {5, Carries::ProblemUnitBar, false,
     FormatList("('0', 'ERROR 5, ILLEGAL BAR SIZE, PROBLEM ', A4, 1X, 4A4, ' BAR', I3, A3)")},
    {6, Carries::ProblemUnitBar, false,
     FormatList("('0', 'ERROR 6, ILLEGAL FRACTION, PROBLEM ', A4, 1X, 4A4, ' BAR', I3, A3)")},
    {7, Carries::ProblemUnitBar, false,
     FormatList("('0', 'ERROR 7, BAR LENGTH NOT GIVEN, PROBLEM ', A4, 1X, 4A4, ' BAR', I3, A3)")},
    {8, Carries::ProblemUnitBar, false,
     FormatList("('0', 'ERROR 8, ILLEGAL BAR TYPE, PROBLEM ', A4, 1X, 4A4, ' BAR', I3, A3)")},
    {9, Carries::ProblemUnitBar, false,
     FormatList("('0', 'ERROR 9, ILLEGAL HOOK STYLE, PROBLEM ', A4, 1X, 4A4, ' BAR', I3, A3)")},
    {10, Carries::ProblemUnitBar, false,
     FormatList("('0', 'ERROR 10, ERRONEOUS DIMENSION, PROBLEM ', A4, 1X, 4A4, ' BAR', I3, A3)")},
    {11, Carries::ProblemUnitBar, false,
     FormatList("('0', 'ERROR 11, ILLEGAL ANGLE, PROBLEM ', A4, 1X, 4A4, ' BAR', I3, A3)")},
    {12, Carries::ProblemUnitBar, false,
     FormatList("('0', 'ERROR 12, N 1S LESS THAN 2, PROBLEM ', A4, 1X, 4A4, ' BAR', I3, A3)")},
    {13, Carries::ProblemUnitBar, false,
     FormatList("('0', 'ERROR 13, ILLEGAL PARABOLA, PROBLEM ', A4, 1X, 4A4, ' BAR', I3, A3)")},
    {14, Carries::ProblemUnitBar, false,
     FormatList("('0', 'ERROR 14, NO. OF BARS NOT GIVEN, PROBLEM ', A4, 1X, 4A4, ' BAR', I3, A3)")},
    {15, Carries::ProblemUnit, false,
     FormatList("('0', 'ERROR 15, LUMP WEIGHT NOT GIVEN, PROBLEM ', A4, 1X, 4A4)")},
    {16, Carries::ProblemUnitBar, false,
     FormatList("('0', 'ERROR 16, ILLEGAL RECALL BAR, PROBLEM ', A4, 1X, 4A4, ' BAR', I3, A3)")},
    {17, Carries::ProblemUnitBar, false,
     FormatList("('0', 'ERROR 17, INCHES DIM. GREATER THAN 11 ', A4, 1X, 4A4, ' BAR', I3, A3)")},
    {18, Carries::Nothing, false,
     FormatList("('0', 'ERROR 18, ALPHABETIC DATA IN NUMERIC FIELD')")},
    {19, Carries::Nothing, true,
     FormatList("('0', 'ERROR 19, TOO MANY BARS; BREAK INTO TWO RUNS.')")},
    {20, Carries::Nothing, true,
     FormatList("('0', 'ERROR 20, TOO MANY STORE BARS; USE TWO RUNS.')")},
}};

// The number must be 1 to 20 and is not checked here: 19 gives kErrors[18], while the 0 that
// errorOf returns for no fault has no entry.
constexpr const ErrorMessage& errorMessage(int number) { return kErrors[number - 1]; }

// The catalogue lists the numbers in order.
constexpr bool numbered() {
  // Positions count from 0 and numbers from 1, so the entry at k = 6 must hold number 7.
  for (std::size_t k = 0; k < kErrors.size(); ++k)
    if (kErrors[k].number != static_cast<int>(k) + 1) return false;
  return true;
}
// errorMessage goes by position alone: an entry inserted out of order would print another error's
// text, so it stops the build here.
static_assert(numbered());

// Every message's list takes exactly the values it carries: PROBNO (A4),
// UNITNM (4A4 side by side), ISIZE (I3), MARK (A3).
constexpr bool bindsWhatItCarries(const ErrorMessage& e) {
  using records::binds;
  using records::Joined;
  using std::string_view;
  switch (e.carries) {
    case Carries::Nothing:
      // The field count is tested as well because binds with no values also accepts a list that
      // opens with a data descriptor, for which writeList would emit an empty record.
      return binds<>(e.format) && e.format.fieldCount() == 0;
    case Carries::Problem:
      return binds<string_view>(e.format);
    case Carries::ProblemUnit:
      return binds<string_view, Joined<4>>(e.format);
    case Carries::ProblemUnitBar:
      // The values take 1, 4, 1 and 1 fields, so the binding's index runs 0, 1, 5, 6, 7 and must
      // end at the list's field count. Literals and 1X take no value.
      return binds<string_view, Joined<4>, std::int32_t, string_view>(e.format);
  }
  // Reached only by a value outside the four kinds, which then fails the build through
  // catalogueBinds.
  return false;
}
constexpr bool catalogueBinds() {
  for (const ErrorMessage& e : kErrors)
    if (!bindsWhatItCarries(e)) return false;
  return true;
}
// The entry is chosen at run time, so writeError calls writeList directly and passes by the check
// in write. This assertion stands in for it over the whole catalogue.
static_assert(catalogueBinds());

// The message's line with the values it carries, bound as catalogueBinds
// checks.
inline void writeError(records::OutputChannel& channel, const ErrorMessage& e, const Current& v) {
  using records::detail::writeList;
  switch (e.carries) {
    case Carries::Nothing:
      // `v` is not read here, so a caller may pass an empty Current for these messages.
      return writeList(channel, e.format);
    case Carries::Problem:
      return writeList(channel, e.format, v.PROBNO);
    case Carries::ProblemUnit:
      // Joined copies the full width of its four fields, whatever the length of the view: UNITNM
      // must hold at least 16 characters.
      return writeList(channel, e.format, v.PROBNO, records::Joined<4>(v.UNITNM));
    case Carries::ProblemUnitBar:
      return writeList(channel, e.format, v.PROBNO, records::Joined<4>(v.UNITNM), v.ISIZE, v.MARK);
  }
}

// The number of what refuses a bar card.
constexpr int errorOf(bars::BarFault fault) {
  // Mapped name by name, so the numbers do not depend on the order or values of BarFault.
  switch (fault) {
    case bars::BarFault::None:
      break;
    case bars::BarFault::InchesOverEleven:
      return error::InchesOverEleven;
    case bars::BarFault::Size:
      return error::IllegalBarSize;
    case bars::BarFault::Fraction:
      return error::IllegalFraction;
    case bars::BarFault::LengthNotGiven:
      return error::BarLengthNotGiven;
    case bars::BarFault::Type:
      return error::IllegalBarType;
    case bars::BarFault::Hook:
      return error::IllegalHookStyle;
    case bars::BarFault::ErroneousDimension:
      return error::ErroneousDimension;
    case bars::BarFault::Angle:
      return error::IllegalAngle;
    case bars::BarFault::NBelowTwo:
      return error::NBelowTwo;
    case bars::BarFault::Parabola:
      return error::IllegalParabola;
  }
  // No fault gives 0, which is no catalogue number: test for it before calling errorMessage.
  return 0;
}

}  // namespace takeoff::reports
