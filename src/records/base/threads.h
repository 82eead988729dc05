#pragma once

#include <cstddef>
#include <functional>
#include <thread>

namespace takeoff::records {

// The CPUs this process may run on (its affinity, as taskset or a container
// sets it), at least 1. Read again at each call: the mask may change.
unsigned usableCpus();

// How many threads, the calling one among them, work of `items` pieces
// takes: one per `perThread` pieces, at most `most` and the usable CPUs.
std::size_t threadsFor(std::size_t items, std::size_t perThread = 1, std::size_t most = 8);

// Work on a thread of its own; every thread of the program is started here.
// A thread that cannot be made is no failure of the run: the work is done on
// the calling thread instead.
class Thread {
 public:
  Thread() = default;
  // Starts `work` on a thread of its own or, where the system makes none,
  // does it here before returning.
  explicit Thread(std::function<void()> work);
  // For work that waits to be fed (a writer behind the run): starts it only
  // where a thread can be made, and says so; when not, nothing was done and
  // the caller does the work itself as it comes.
  bool tryStart(std::function<void()> work);
  Thread(Thread&&) noexcept = default;
  Thread& operator=(Thread&& other) noexcept;
  ~Thread() { join(); }

  // The work is on a thread of its own and not yet joined.
  bool running() const { return thread_.joinable(); }
  void join() {
    if (thread_.joinable()) thread_.join();
  }
  // Leaves the work to end with the process: a run stopped by a signal does
  // not wait for a library call that cannot be cut short.
  void detach() {
    if (thread_.joinable()) thread_.detach();
  }

 private:
  std::thread thread_;
};

// part(k) for every k below `parts`: the first on the calling thread, each
// other on a thread of its own (or here, after the first, where none can be
// made). Returns when every part is done; a part that threw throws here,
// once all have ended.
void runInParts(std::size_t parts, const std::function<void(std::size_t)>& part);

}  // namespace takeoff::records
