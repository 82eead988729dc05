// Date and time texts of the page header, from the local clock.
#pragma once

#include <array>

namespace takeoff::records {

using DateText = std::array<char, 9>;  // dd-MMM-yy
using TimeText = std::array<char, 8>;  // hh:mm:ss

DateText formatDate(int day, int month, int year);  // month 1-12
TimeText formatTime(int hours, int minutes, int seconds);

// Each text is its own reading of the clock.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual DateText date() = 0;
  virtual TimeText time() = 0;
};

class SystemClock : public Clock {
 public:
  DateText date() override;
  TimeText time() override;
};

// A clock that always reads the same moment, for tests.
class FixedClock : public Clock {
 public:
  FixedClock(DateText d, TimeText t) : date_(d), time_(t) {}
  DateText date() override { return date_; }
  TimeText time() override { return time_; }

 private:
  DateText date_;
  TimeText time_;
};

}  // namespace takeoff::records
