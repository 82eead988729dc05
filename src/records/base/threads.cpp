#include "records/base/threads.h"

#include <sched.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <new>
#include <system_error>
#include <vector>

namespace takeoff::records {

unsigned usableCpus() {
#ifdef __EMSCRIPTEN__
  // A WebAssembly module without shared memory runs on one thread.
  return 1;
#else
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0)
    return std::max(std::thread::hardware_concurrency(), 1U);
  return static_cast<unsigned>(std::max(CPU_COUNT(&set), 1));
#endif
}

std::size_t threadsFor(std::size_t items, std::size_t perThread, std::size_t most) {
  const std::size_t wanted = std::max<std::size_t>(items / std::max<std::size_t>(perThread, 1), 1);
  // Work for one thread needs no look at the CPUs.
  if (wanted == 1 || most <= 1) return 1;
  return std::clamp<std::size_t>(std::min<std::size_t>(wanted, usableCpus()), 1,
                                 std::max<std::size_t>(most, 1));
}

bool Thread::tryStart(std::function<void()> work) {
  join();
  try {
    thread_ = std::thread(std::move(work));
  } catch (const std::system_error&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

Thread::Thread(std::function<void()> work) {
  // The work is copied into the thread only where one is made: kept here,
  // it is done here when none is.
  auto shared = std::make_shared<std::function<void()>>(std::move(work));
  if (!tryStart([shared] { (*shared)(); })) (*shared)();
}

Thread& Thread::operator=(Thread&& other) noexcept {
  if (this != &other) {
    join();
    thread_ = std::move(other.thread_);
  }
  return *this;
}

void runInParts(std::size_t parts, const std::function<void(std::size_t)>& part) {
  // A part that fails (out of memory, on whichever thread) fails the whole
  // once every part has ended: the first failure is thrown here, on the
  // calling thread, as if all had run on it.
  std::vector<std::exception_ptr> failed(parts);
  auto guarded = [&part, &failed](std::size_t k) {
    try {
      part(k);
    } catch (...) {
      failed[k] = std::current_exception();
    }
  };
  std::vector<Thread> others;
  std::vector<std::size_t> here;
  try {
    others.reserve(parts > 0 ? parts - 1 : 0);
    here.reserve(parts);
  } catch (const std::bad_alloc&) {
    // No room to keep threads: every part here, one after another.
    for (std::size_t k = 0; k < parts; ++k) part(k);
    return;
  }
  for (std::size_t k = 1; k < parts; ++k) {
    Thread t;
    if (t.tryStart([&guarded, k] { guarded(k); }))
      others.push_back(std::move(t));
    else
      here.push_back(k);
  }
  if (parts > 0) guarded(0);
  for (const std::size_t k : here) guarded(k);
  for (Thread& t : others) t.join();
  for (const std::exception_ptr& e : failed)
    if (e) std::rethrow_exception(e);
}

}  // namespace takeoff::records
