#include "records/text/field_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "records/base/text.h"
#include "records/text/short_copy.h"

namespace takeoff::records {

namespace {

// Copies the field without its blanks; returns the count kept.
std::size_t squeeze(std::string_view field, char* out) {
  std::size_t n = 0;
  for (char c : field)
    if (c != ' ') out[n++] = c;
  return n;
}

}  // namespace

void throwConversionError() { throw ConversionError{}; }

bool detail::readIntegerInFull(std::string_view field, std::int32_t& out) {
  char buf[256];
  if (field.size() > sizeof buf) return false;
  const std::size_t n = squeeze(field, buf);
  std::size_t i = 0;
  bool negative = false;
  if (i < n && (buf[i] == '+' || buf[i] == '-')) negative = buf[i++] == '-';
  std::int64_t v = 0;
  for (; i < n; ++i) {
    if (!isDigit(buf[i])) return false;
    v = v * 10 + (buf[i] - '0');
    if (v > 2147483648LL) return false;  // cannot be a 4-byte integer
  }
  if (negative) v = -v;
  if (v > 2147483647LL) return false;
  out = static_cast<std::int32_t>(v);
  return true;
}

bool detail::readRealInFull(std::string_view field, unsigned decimals, float& out) {
  char buf[256];
  if (field.size() > sizeof buf) return false;
  std::size_t n = squeeze(field, buf);
  std::size_t i = 0;
  while (i < n && buf[i] == '\t') ++i;  // leading tabs are skipped like blanks

  bool negative = false;
  if (i < n && (buf[i] == '+' || buf[i] == '-')) negative = buf[i++] == '-';

  // Mantissa digits, with at most one point; leading zeros dropped.
  char digits[256];
  std::size_t nd = 0;
  long scale = 0;  // power of ten to apply to the digit string
  bool point = false;
  for (; i < n; ++i) {
    const char c = buf[i];
    if (isDigit(c)) {
      if (nd == 0 && c == '0') {
        if (point) --scale;
        continue;
      }
      digits[nd++] = c;
      if (point) --scale;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!point) scale -= static_cast<long>(decimals);

  // Exponent: a letter E/e/D/d with an optional sign, or a bare sign.
  long exponent = 0;
  if (i < n) {
    const char c = buf[i];
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
      ++i;
      if (i < n && (buf[i] == '+' || buf[i] == '-')) ++i;
    } else if (c == '+' || c == '-') {
      ++i;
    } else {
      return false;
    }
    const bool expNegative = buf[i - 1] == '-';
    for (; i < n; ++i) {
      if (!isDigit(buf[i])) return false;
      if (exponent < 100000) exponent = exponent * 10 + (buf[i] - '0');
    }
    if (expNegative) exponent = -exponent;
  }
  if (nd == 0) {  // no significant digit: zero, also for a lone sign or point
    out = negative ? -0.0f : 0.0f;
    return true;
  }
  const long e10 = scale + exponent;
  // Up to seven digits are an integer below 2^24, and 10^0 to 10^10 are exact
  // singles, so one single multiplication or division is correctly rounded.
  if (nd <= 7 && e10 >= -10 && e10 <= 10) {
    std::int32_t m = 0;
    for (std::size_t k = 0; k < nd; ++k) m = m * 10 + (digits[k] - '0');
    const float fm = static_cast<float>(m);
    const float v = e10 >= 0 ? fm * edit::kPowersOfTen<float>[static_cast<std::size_t>(e10)]
                             : fm / edit::kPowersOfTen<float>[static_cast<std::size_t>(-e10)];
    out = negative ? -v : v;
    return true;
  }
  // Otherwise strtof: it rounds correctly, overflowing to infinity and
  // underflowing to zero or a subnormal.
  char text[300];
  std::size_t t = 0;
  if (negative) text[t++] = '-';
  std::memcpy(text + t, digits, nd);
  t += nd;
  long e = e10;
  if (e > 1000000) e = 1000000;
  if (e < -1000000) e = -1000000;
  text[t++] = 'e';
  if (e < 0) {
    text[t++] = '-';
    e = -e;
  }
  char rev[12];
  std::size_t r = 0;
  do {
    rev[r++] = static_cast<char>('0' + e % 10);
    e /= 10;
  } while (e != 0);
  while (r > 0) text[t++] = rev[--r];
  text[t] = '\0';
  out = std::strtof(text, nullptr);
  return true;
}

namespace {

// One field's value into its target; `field` holds exactly the field's columns.
inline void store(const Field& f, std::string_view field, const detail::Target& target) {
  switch (f.op) {
    case Op::A: {
      char* p = static_cast<char*>(target.p);
      const std::size_t len = target.len;
      if (field.size() <= len) {
        copySmall(p, field.data(), field.size());
        blankSmall(p + field.size(), len - field.size());
      } else {
        copySmall(p, field.data() + field.size() - len, len);
      }
      break;
    }
    case Op::I: {
      std::int32_t v = 0;
      if (!readInteger(field, v)) throwConversionError();
      *static_cast<std::int32_t*>(target.p) = v;
      break;
    }
    default: {
      float v = 0;
      if (!readReal(field, f.d, v)) throwConversionError();
      *static_cast<float*>(target.p) = v;
      break;
    }
  }
}

}  // namespace

void decodeField(const Field& f, std::string_view card, std::size_t limit,
                 const detail::Target& target) {
  const std::size_t column = f.inColumn;
  if (column + f.w <= limit) {
    store(f, card.substr(column, f.w), target);
    return;
  }
  // Blanks past the decoded width or the card's end.
  char blanks[256];
  const std::size_t w = std::min<std::size_t>(f.w, sizeof blanks);
  std::memset(blanks, ' ', w);
  if (column < limit) std::memcpy(blanks, card.data() + column, std::min(limit - column, w));
  store(f, std::string_view(blanks, w), target);
}

void decodeRunPastEnd(std::size_t from, std::string_view card, std::size_t limit,
                      const detail::Target& target) {
  char* to = static_cast<char*>(target.p);
  const std::size_t have = from < limit ? std::min(limit - from, target.len) : 0;
  if (have != 0) std::memcpy(to, card.data() + from, have);
  std::memset(to + have, ' ', target.len - have);
}

}  // namespace takeoff::records
