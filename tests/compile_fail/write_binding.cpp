// Compiled by CTest, not linked: with BIND_RIGHT the statement binds its
// values and the file compiles; with BIND_WRONG a text stands where the
// list has an I field, which must not compile.
#include <string_view>

#include "records/text/record_writer.h"

namespace takeoff::records {

constexpr FormatList kLine("('0', A3, I4, F6.2)");

void statement(OutputChannel& channel) {
#if defined(BIND_RIGHT)
  write<kLine>(channel, std::string_view("A01"), 12, 1.5f);
#elif defined(BIND_WRONG)
  write<kLine>(channel, std::string_view("A01"), std::string_view("12"), 1.5f);
#endif
}

}  // namespace takeoff::records
