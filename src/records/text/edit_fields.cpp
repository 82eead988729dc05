#include "records/text/edit_fields.h"

#include <cstring>
#include <string_view>

#include "records/text/real_digits.h"

namespace takeoff::records::edit {

void longRealField(char* field, unsigned w, unsigned d, float v) {
  // A float has at most 39 whole digits and, exactly, 149 decimals.
  char buf[256];
  const char* end = fixedDigits(buf, buf + sizeof buf, static_cast<double>(v), static_cast<int>(d));
  if (end == nullptr) return stars(field, w);
  std::string_view s(buf, static_cast<std::size_t>(end - buf));
  bool negative = !s.empty() && s[0] == '-';
  if (negative) s.remove_prefix(1);
  const bool zero = s.find_first_not_of("0.") == std::string_view::npos;
  if (zero) negative = false;  // no sign on a value that rounds to zero
  const bool point = d > 0;    // Fw.0 keeps its point too
  std::size_t len = s.size() + (point ? 0 : 1) + (negative ? 1 : 0);
  // The zero before the point only where there is room for it.
  if (s.size() > 1 && s[0] == '0' && s[1] == '.' && len > w) {
    s.remove_prefix(1);
    --len;
  }
  if (len > w) return stars(field, w);
  char* p = field;
  for (std::size_t k = 0; k < w - len; ++k) *p++ = ' ';
  if (negative) *p++ = '-';
  std::memcpy(p, s.data(), s.size());
  p += s.size();
  if (!point) *p = '.';
}

}  // namespace takeoff::records::edit

namespace takeoff::records {

void editInteger(char* field, unsigned w, std::int32_t v) { edit::integerField(field, w, v); }
void editReal(char* field, unsigned w, unsigned d, float v) { edit::realField(field, w, d, v); }

}  // namespace takeoff::records
