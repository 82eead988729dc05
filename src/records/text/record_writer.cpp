/*
 * Joins the texts behind one blank into a single record, emitted without a prompt.
 */
#include "records/text/record_writer.h"

#include <string>

namespace takeoff::records {

void consoleLine(OutputChannel& channel, std::initializer_list<std::string_view> texts) {
  std::string rec(1, ' ');
  for (std::string_view t : texts) rec.append(t);
  channel.emit(rec, false);
}

}  // namespace takeoff::records
