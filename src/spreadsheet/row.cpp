#include "spreadsheet/row.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "records/base/card_text.h"
#include "records/text/edit_fields.h"
#include "records/text/real_digits.h"
#include "records/text/record_writer.h"

namespace takeoff::spreadsheet {

namespace {

// XML holds no U+FFFE or U+FFFF: their bytes are shown one by one.
bool cellHolds(const records::CardCharacter& ch) {
  return ch.utf8 && ch.code != 0xFFFE && ch.code != 0xFFFF;
}

std::size_t notANumber(char* out, float v) {
  const std::string_view s = std::isnan(v) ? "nan" : v < 0 ? "-inf" : "inf";
  s.copy(out, s.size());
  return s.size();
}

}  // namespace

std::size_t showCardText(char* out, std::string_view bytes) {
  std::size_t first = 0;
  std::size_t last = bytes.size();
  auto blank = [](char c) { return c == ' ' || c == '\0'; };
  while (first < last && blank(bytes[first])) ++first;
  while (last > first && blank(bytes[last - 1])) --last;
  const std::string_view shown = bytes.substr(0, last);
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  char* q = out;
  for (std::size_t k = first; k < last;) {
    const unsigned char b = p[k];
    if (b < 0x80) {
      if (b != 0) *q++ = static_cast<char>(b);
      ++k;
      continue;
    }
    if (const auto ch = records::cardCharacterAt(shown, k); cellHolds(ch)) {
      std::memcpy(q, p + k, ch.length);
      q += ch.length;
      k += ch.length;
      continue;
    }
    q = records::putUtf8(q, b);
    ++k;
  }
  return static_cast<std::size_t>(q - out);
}

std::size_t showWords(char* out, std::string_view bytes) {
  char* q = out;
  for (std::size_t k = 0; k < bytes.size();) {
    const auto b = static_cast<unsigned char>(bytes[k]);
    if (b < 0x80) {
      *q++ = static_cast<char>(b);
      ++k;
    } else if (const auto ch = records::cardCharacterAt(bytes, k); cellHolds(ch)) {
      std::memcpy(q, bytes.data() + k, ch.length);
      q += ch.length;
      k += ch.length;
    } else {
      q = records::putUtf8(q, b);
      ++k;
    }
  }
  return static_cast<std::size_t>(q - out);
}

void appendCardText(std::string& out, std::string_view bytes) {
  const std::size_t at = out.size();
  out.resize(at + 2 * bytes.size());
  out.resize(at + showCardText(out.data() + at, bytes));
}

std::size_t realText(char* out, float v) {
  if (std::fabs(v) < 0x1p24f) {
    // A whole number there is a single of its own, so its own digits are
    // the fewest.
    const auto whole = static_cast<std::int32_t>(v);
    const bool minusZero = whole == 0 && std::signbit(v);
    if (static_cast<float>(whole) == v && !minusZero)
      return static_cast<std::size_t>(std::to_chars(out, out + kRealTextMax, whole).ptr - out);
  }
  if (!std::isfinite(v)) return notANumber(out, v);
  // Any other value: the shortest digits that read back, with the point in
  // its place. From 2^24 up a fixed form would give a whole number's every
  // digit.
  const records::ShortestDigits s = records::shortestDigits(v);
  char* p = out;
  if (s.negative) *p++ = '-';
  const long whole = s.exponent + 1;  // digits before the point
  const auto n = static_cast<std::size_t>(s.count);
  if (whole <= 0) {
    *p++ = '0';
    *p++ = '.';
    for (long k = 0; k < -whole; ++k) *p++ = '0';
    for (std::size_t k = 0; k < n; ++k) *p++ = s.digits[k];
  } else {
    for (long k = 0; k < whole; ++k) *p++ = static_cast<std::size_t>(k) < n ? s.digits[k] : '0';
    if (static_cast<std::size_t>(whole) < n) {
      *p++ = '.';
      for (std::size_t k = static_cast<std::size_t>(whole); k < n; ++k) *p++ = s.digits[k];
    }
  }
  return static_cast<std::size_t>(p - out);
}

std::size_t printedText(char* out, float v, unsigned decimals) {
  if (!std::isfinite(v)) return notANumber(out, v);
  // A field wide enough that it never turns to stars: a narrow one for the
  // usual values, one for the largest single with its decimals.
  char field[48];
  const unsigned width = std::fabs(v) < 1e15f && decimals <= 3 ? 24 : sizeof field;
  std::memset(field, ' ', width);
  records::edit::realField<false>(field, width, decimals, v);
  std::size_t k = 0;
  while (k < width && field[k] == ' ') ++k;
  std::memcpy(out, field + k, width - k);
  return width - k;
}

void Row::set(std::size_t column, CellKind kind, std::size_t size) {
  put(column, Cell{size == 0 ? CellKind::Empty : kind, static_cast<std::uint32_t>(size), end()});
  size_ += size;
  total_ += size;
}

void Row::text(std::size_t column, std::string_view cardBytes) {
  // Card text of one field: at most 80 columns.
  set(column, CellKind::Text, showCardText(end(), cardBytes.substr(0, kMaxCellChars / 2)));
}

void Row::plain(std::size_t column, std::string_view text) {
  put(column, Cell{text.empty() ? CellKind::Empty : CellKind::Text,
                   static_cast<std::uint32_t>(text.size()), text.data()});
  total_ += text.size();
}

void Row::number(std::size_t column, std::size_t size) {
  // inf, -inf and nan are no numbers a spreadsheet reads.
  const char last = end()[size - 1];
  set(column, last >= '0' && last <= '9' ? CellKind::Number : CellKind::Text, size);
}

void Row::integer(std::size_t column, std::int64_t v) {
  const auto r = std::to_chars(end(), end() + kMaxCellChars, v);
  number(column, static_cast<std::size_t>(r.ptr - end()));
}

void Row::real(std::size_t column, float v) { number(column, realText(end(), v)); }

void Row::printed(std::size_t column, float v, unsigned decimals) {
  number(column, printedText(end(), v, decimals));
}

}  // namespace takeoff::spreadsheet
