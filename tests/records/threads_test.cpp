#include "records/base/threads.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "support/no_threads.h"

namespace {
std::atomic<bool> refused{false};
}

// The system's call, seen first by every thread start in this test program
// (the C++ library's included): it fails while a NoThreads lives.
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*),
                              void* arg) {
  using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  static const auto real = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
  if (refused) return EAGAIN;
  return real(thread, attr, start, arg);
}

namespace takeoff::testing {
NoThreads::NoThreads() { refused = true; }
NoThreads::~NoThreads() { refused = false; }
}  // namespace takeoff::testing

namespace takeoff::records {
namespace {

// Which threads did the parts, each part's once.
struct Parts {
  std::mutex mutex;
  std::vector<std::thread::id> by;
  explicit Parts(std::size_t n) : by(n) {}
  void done(std::size_t k) {
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(by.at(k), std::thread::id()) << "part " << k << " done twice";
    by.at(k) = std::this_thread::get_id();
  }
};

TEST(Threads, EveryPartIsDoneOnThreadsOfTheirOwn) {
  Parts parts(4);
  runInParts(4, [&](std::size_t k) { parts.done(k); });
  EXPECT_EQ(parts.by[0], std::this_thread::get_id());
  const std::set<std::thread::id> ids(parts.by.begin(), parts.by.end());
  EXPECT_EQ(ids.size(), 4u);
  EXPECT_EQ(ids.count(std::thread::id()), 0u);
}

TEST(Threads, WithoutAThreadTheWorkIsDoneByTheCaller) {
  const testing::NoThreads none;
  Parts parts(3);
  runInParts(3, [&](std::size_t k) { parts.done(k); });
  for (const auto id : parts.by) EXPECT_EQ(id, std::this_thread::get_id());

  bool done = false;
  Thread t([&] { done = true; });
  EXPECT_TRUE(done);  // before the constructor returned
  EXPECT_FALSE(t.running());

  // Work that waits to be fed is not done here: the caller is told.
  bool started = false;
  Thread feeder;
  EXPECT_FALSE(feeder.tryStart([&] { started = true; }));
  EXPECT_FALSE(started);
}

TEST(Threads, NoMoreThreadsThanCpusOrWork) {
  const std::size_t cpus = usableCpus();
  ASSERT_GE(cpus, 1u);
  EXPECT_EQ(threadsFor(0), 1u);
  EXPECT_EQ(threadsFor(1000, 1, 8), std::min<std::size_t>(cpus, 8));
  EXPECT_EQ(threadsFor(100, 64, 8), 1u);  // one part's worth of work
  EXPECT_EQ(threadsFor(1000, 64, 2), std::min<std::size_t>(cpus, 2));
}

}  // namespace
}  // namespace takeoff::records
