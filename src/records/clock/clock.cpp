/*
 * Formats a day or a time of day as fixed-width characters without a terminating null, and lets
 * the system clock take a fresh local reading for each.
 */
#include "records/clock/clock.h"

#include <cstdio>
#include <cstring>
#include <ctime>

namespace takeoff::records {

namespace {
constexpr const char* kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                   "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

std::tm localNow() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return tm;
}

void twoDigits(char* out, int v) {
  // The tens digit wraps too, so exactly two characters are written: 123 gives "23".
  out[0] = static_cast<char>('0' + (v / 10) % 10);
  out[1] = static_cast<char>('0' + v % 10);
}
}  // namespace

DateText formatDate(int day, int month, int year) {
  DateText d{};
  twoDigits(d.data(), day);
  d[2] = '-';
  std::memcpy(d.data() + 3, kMonths[(month - 1) % 12], 3);
  d[6] = '-';
  // The second remainder brings a negative year into 0 to 99: -1 gives 99, as 2024 gives 24.
  twoDigits(d.data() + 7, ((year % 100) + 100) % 100);
  return d;
}

TimeText formatTime(int hours, int minutes, int seconds) {
  TimeText t{};
  twoDigits(t.data(), hours);
  t[2] = ':';
  twoDigits(t.data() + 3, minutes);
  t[5] = ':';
  twoDigits(t.data() + 6, seconds);
  return t;
}

DateText SystemClock::date() {
  const std::tm tm = localNow();
  return formatDate(tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900);
}

TimeText SystemClock::time() {
  const std::tm tm = localNow();
  return formatTime(tm.tm_hour, tm.tm_min, tm.tm_sec);
}

}  // namespace takeoff::records
