#pragma once

namespace takeoff::testing {

// While one lives, the system makes no thread for this process: every
// pthread_create fails with EAGAIN, as under a process limit. Defined with
// the stand-in for the system's call in records/threads_test.cpp.
class NoThreads {
 public:
  NoThreads();
  ~NoThreads();
  NoThreads(const NoThreads&) = delete;
  NoThreads& operator=(const NoThreads&) = delete;
};

}  // namespace takeoff::testing
