// Compiled by CTest, not linked: with READ_RIGHT the decode binds its
// targets and the file compiles; with READ_INTEGER_ON_TEXT an integer
// stands where the list has an A field, with READ_FEWER the decode leaves
// a field of its columns without a target: neither may compile.
#include <array>
#include <cstdint>
#include <string_view>

#include "records/text/field_reader.h"

namespace takeoff::records {

constexpr FormatList kCard("(A1, I2, A3, F4.0)");

void statement(std::string_view card) {
  char code;
  std::int32_t size;
  std::array<char, 3> mark;
  float count;
#if defined(READ_RIGHT)
  decode<kCard, 10>(card, code, size, mark, count);
#elif defined(READ_INTEGER_ON_TEXT)
  std::int32_t markNumber;
  decode<kCard, 10>(card, code, size, markNumber, count);
#elif defined(READ_FEWER)
  decode<kCard, 10>(card, code, size, mark);
#endif
  (void)code, (void)size, (void)mark, (void)count;
}

}  // namespace takeoff::records
