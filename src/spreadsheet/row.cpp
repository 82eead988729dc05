#include "spreadsheet/row.h"

#include <charconv>
#include <cmath>

#include "records/text/record_writer.h"

namespace takeoff::spreadsheet {

namespace {

bool continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The length of the valid UTF-8 sequence at p (n bytes left), or 0. Only
// characters that XML may hold count: no surrogates, no U+FFFE or U+FFFF.
std::size_t utf8Sequence(const unsigned char* p, std::size_t n) {
  const unsigned char b = p[0];
  if (b >= 0xC2 && b <= 0xDF) return n >= 2 && continuation(p[1]) ? 2 : 0;
  if (b >= 0xE0 && b <= 0xEF) {
    if (n < 3 || !continuation(p[1]) || !continuation(p[2])) return 0;
    if (b == 0xE0 && p[1] < 0xA0) return 0;                   // overlong
    if (b == 0xED && p[1] > 0x9F) return 0;                   // surrogate
    if (b == 0xEF && p[1] == 0xBF && p[2] >= 0xBE) return 0;  // U+FFFE, U+FFFF
    return 3;
  }
  if (b >= 0xF0 && b <= 0xF4) {
    if (n < 4 || !continuation(p[1]) || !continuation(p[2]) || !continuation(p[3])) return 0;
    if (b == 0xF0 && p[1] < 0x90) return 0;  // overlong
    if (b == 0xF4 && p[1] > 0x8F) return 0;  // beyond U+10FFFF
    return 4;
  }
  return 0;
}

std::size_t notANumber(char* out, float v) {
  const std::string_view s = std::isnan(v) ? "nan" : v < 0 ? "-inf" : "inf";
  s.copy(out, s.size());
  return s.size();
}

}  // namespace

void appendCardText(std::string& out, std::string_view bytes) {
  std::size_t first = 0;
  std::size_t last = bytes.size();
  auto blank = [](char c) { return c == ' ' || c == '\0'; };
  while (first < last && blank(bytes[first])) ++first;
  while (last > first && blank(bytes[last - 1])) --last;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  for (std::size_t k = first; k < last;) {
    const unsigned char b = p[k];
    if (b < 0x80) {
      if (b != 0) out += static_cast<char>(b);
      ++k;
      continue;
    }
    if (const std::size_t n = utf8Sequence(p + k, last - k); n != 0) {
      out.append(bytes.data() + k, n);
      k += n;
      continue;
    }
    out += static_cast<char>(0xC0 | (b >> 6));
    out += static_cast<char>(0x80 | (b & 0x3F));
    ++k;
  }
}

std::size_t realText(char* out, float v) {
  if (!std::isfinite(v)) return notANumber(out, v);
  // The shortest digits come in scientific form, d.ddde+XX; they are laid
  // out again with the point in its place.
  char sci[32];
  const auto r = std::to_chars(sci, sci + sizeof sci, v, std::chars_format::scientific);
  const std::string_view s(sci, static_cast<std::size_t>(r.ptr - sci));
  const std::size_t e = s.find('e');
  char digits[16];
  std::size_t n = 0;
  for (char c : s.substr(0, e))
    if (c >= '0' && c <= '9') digits[n++] = c;
  int exponent = 0;
  std::string_view ex = s.substr(e + 1);
  if (ex[0] == '+') ex.remove_prefix(1);
  std::from_chars(ex.data(), ex.data() + ex.size(), exponent);
  char* p = out;
  if (s[0] == '-') *p++ = '-';
  const long whole = exponent + 1;  // digits before the point
  if (whole <= 0) {
    *p++ = '0';
    *p++ = '.';
    for (long k = 0; k < -whole; ++k) *p++ = '0';
    for (std::size_t k = 0; k < n; ++k) *p++ = digits[k];
  } else {
    for (long k = 0; k < whole; ++k) *p++ = static_cast<std::size_t>(k) < n ? digits[k] : '0';
    if (static_cast<std::size_t>(whole) < n) {
      *p++ = '.';
      for (std::size_t k = static_cast<std::size_t>(whole); k < n; ++k) *p++ = digits[k];
    }
  }
  return static_cast<std::size_t>(p - out);
}

std::size_t printedText(char* out, float v, unsigned decimals) {
  if (!std::isfinite(v)) return notANumber(out, v);
  // Wide enough for the largest single with its decimals: never stars.
  constexpr unsigned kWidth = 48;
  static_assert(kWidth <= kRealTextMax);
  char field[kWidth];
  records::editReal(field, kWidth, decimals, v);
  std::size_t k = 0;
  while (k < kWidth && field[k] == ' ') ++k;
  std::string_view(field + k, kWidth - k).copy(out, kWidth - k);
  return kWidth - k;
}

void Row::set(std::size_t column, CellKind kind, std::size_t at) {
  cells_[column] =
      Cell{kind, static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(chars_.size() - at)};
  if (cells_[column].size == 0) cells_[column].kind = CellKind::Empty;
}

void Row::text(std::size_t column, std::string_view cardBytes) {
  const std::size_t at = chars_.size();
  appendCardText(chars_, cardBytes);
  set(column, CellKind::Text, at);
}

void Row::word(std::size_t column, std::string_view ascii) {
  const std::size_t at = chars_.size();
  chars_.append(ascii);
  set(column, CellKind::Text, at);
}

void Row::number(std::size_t column, const char* digits, std::size_t size) {
  const std::size_t at = chars_.size();
  chars_.append(digits, size);
  // inf, -inf and nan are no numbers a spreadsheet reads.
  const char last = digits[size - 1];
  set(column, last >= '0' && last <= '9' ? CellKind::Number : CellKind::Text, at);
}

void Row::integer(std::size_t column, std::int64_t v) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  number(column, buf, static_cast<std::size_t>(r.ptr - buf));
}

void Row::real(std::size_t column, float v) {
  char buf[kRealTextMax];
  number(column, buf, realText(buf, v));
}

void Row::printed(std::size_t column, float v, unsigned decimals) {
  char buf[kRealTextMax];
  number(column, buf, printedText(buf, v, decimals));
}

}  // namespace takeoff::spreadsheet
