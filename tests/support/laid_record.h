// An expected report line laid from its format list, not from a second
// layout written by hand: the list's literals at the columns it places them,
// and each value edited on its own (I and F editing, held by their own
// tests) into the columns of its field. Moving a field in the list moves it
// here too; a report that binds a value to the wrong field, or edits it
// with the wrong width or decimals, still differs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "records/text/edit_fields.h"
#include "records/text/format_list.h"

namespace takeoff::testing {

// The worked text of one I or F field, as the rules edit it: right-justified
// in its field's columns.
struct Printed {
  std::string_view text;
};

// A value of a laid record: an integer for an I field, a real for an F
// field, text for one or more A fields side by side (as wide as they are),
// or the worked text of an I or F field.
using LaidValue = std::variant<std::int32_t, float, std::string_view, Printed>;

// The records of `list` with `values` in field order: each record's
// literals where the list places them, each value in its field's columns.
inline std::vector<std::string> laidRecords(const records::FormatList& list,
                                            std::vector<LaidValue> values) {
  std::vector<std::string> lines;
  for (std::size_t r = 0; r < list.recordCount(); ++r)
    lines.emplace_back(list.layout() + list.shape(r).start, list.shape(r).length);
  std::size_t k = 0;
  for (const LaidValue& v : values) {
    if (k >= list.fieldCount()) throw std::invalid_argument("more values than fields");
    const records::Field& f = list.field(k);
    std::string& line = lines[f.record];
    char* at = line.data() + f.column;
    if (const auto* i = std::get_if<std::int32_t>(&v)) {
      if (f.op != records::Op::I) throw std::invalid_argument("an integer for another field");
      records::edit::integerField(at, f.w, *i);
      ++k;
    } else if (const auto* r = std::get_if<float>(&v)) {
      if (f.op != records::Op::F) throw std::invalid_argument("a real for another field");
      records::edit::realField(at, f.w, f.d, *r);
      ++k;
    } else if (const auto* p = std::get_if<Printed>(&v)) {
      if (f.op == records::Op::A || p->text.size() > f.w)
        throw std::invalid_argument("worked text wider than its I or F field");
      line.replace(f.column + f.w - p->text.size(), p->text.size(), p->text);
      ++k;
    } else {
      // Text fills A fields left to right, each its width of the text.
      std::string_view text = std::get<std::string_view>(v);
      while (!text.empty()) {
        if (k >= list.fieldCount()) throw std::invalid_argument("text past the last field");
        const records::Field& a = list.field(k);
        if (a.op != records::Op::A || a.w > text.size())
          throw std::invalid_argument("text that does not fill its A fields");
        lines[a.record].replace(a.column, a.w, text.substr(0, a.w));
        text.remove_prefix(a.w);
        ++k;
      }
    }
  }
  if (k != list.fieldCount()) throw std::invalid_argument("fewer values than fields");
  return lines;
}

// The single record of `list` with `values` in field order.
inline std::string laidRecord(const records::FormatList& list, std::vector<LaidValue> values) {
  if (list.recordCount() != 1) throw std::invalid_argument("one record only");
  return laidRecords(list, std::move(values)).front();
}

// Worked text of a record of `list` as the file holds it: the record's
// length comes from the list (blanks written by its fields stay).
inline std::string recordOf(const records::FormatList& list, std::string_view text) {
  if (list.recordCount() != 1 || text.size() > list.shape(0).length)
    throw std::invalid_argument("worked text longer than its record");
  std::string line(text);
  line.resize(list.shape(0).length, ' ');
  return line;
}

}  // namespace takeoff::testing
