// Reads a CSV file as a spreadsheet would (RFC 4180), strictly: every
// record ends with CR LF, a quoted field doubles its quotes, and anything
// else (a bare LF, a quote inside an unquoted field) is an error.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace takeoff::testing {

using CsvRecords = std::vector<std::vector<std::string>>;

// The records of `text`, or nothing with `error` set.
inline std::optional<CsvRecords> readCsv(std::string_view text, std::string* error = nullptr) {
  auto fail = [&](std::size_t at, const char* why) -> std::optional<CsvRecords> {
    if (error != nullptr) *error = std::string(why) + " at byte " + std::to_string(at);
    return std::nullopt;
  };
  CsvRecords records;
  std::vector<std::string> record;
  std::string field;
  std::size_t k = 0;
  while (k < text.size()) {
    // One field.
    field.clear();
    if (text[k] == '"') {
      ++k;
      for (;;) {
        if (k >= text.size()) return fail(k, "unterminated quoted field");
        if (text[k] == '"') {
          if (k + 1 < text.size() && text[k + 1] == '"') {
            field += '"';
            k += 2;
            continue;
          }
          ++k;
          break;
        }
        field += text[k++];
      }
    } else {
      while (k < text.size() && text[k] != ',' && text[k] != '\r' && text[k] != '\n') {
        if (text[k] == '"') return fail(k, "quote in an unquoted field");
        field += text[k++];
      }
    }
    record.push_back(field);
    if (k < text.size() && text[k] == ',') {
      ++k;
      continue;
    }
    if (k + 1 < text.size() && text[k] == '\r' && text[k + 1] == '\n') {
      k += 2;
      records.push_back(record);
      record.clear();
      continue;
    }
    return fail(k, "a record not ended by CR LF");
  }
  if (!record.empty()) return fail(k, "a last record not ended by CR LF");
  return records;
}

}  // namespace takeoff::testing
