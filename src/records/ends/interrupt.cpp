#include "records/ends/interrupt.h"

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "records/ends/run_end.h"

// GCC says it builds with AddressSanitizer by a macro, clang by a feature.
#if defined(__SANITIZE_ADDRESS__)
#define TAKEOFF_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAKEOFF_ADDRESS_SANITIZER 1
#endif
#endif

namespace takeoff::records {

namespace {

// A signal that comes again this soon after the first is the same request:
// timeout(1) and a kill of the process group send it twice at once.
constexpr std::int64_t kRepeatWithinNs = 1'000'000'000;

// Lock-free, so the handler may touch them on whichever thread it runs.
std::atomic<int> pending{0};
std::atomic<std::int64_t> firstAt{0};
std::atomic<bool> held{false};
std::atomic<const char*> temporaries[kMaxTemporaries];
static_assert(std::atomic<int>::is_always_lock_free &&
              std::atomic<std::int64_t>::is_always_lock_free &&
              std::atomic<const char*>::is_always_lock_free);

constexpr int kSignals[] = {SIGHUP, SIGINT, SIGTERM};

std::int64_t nowNs() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

extern "C" void noteInterrupt(int sig) {
  const std::int64_t now = nowNs();
  int none = 0;
  if (pending.compare_exchange_strong(none, sig)) {
    firstAt.store(now);
    return;
  }
  // firstAt is still 0 while the first signal's handler runs on another thread.
  const std::int64_t first = firstAt.load();
  if (first == 0 || now - first < kRepeatWithinNs || held.load()) return;
  // Later: the run is stuck on a file that takes no more bytes. Its
  // temporary files go (unlink is safe in a handler); the signal, blocked
  // while its handler runs, takes its default action on return.
  for (auto& t : temporaries)
    if (const char* path = t.exchange(nullptr); path != nullptr) ::unlink(path);
  std::signal(sig, SIG_DFL);
  ::raise(sig);
}

// A crash (a library that does not check its allocations, an abort) still
// takes the temporary files with it, then ends as it would have.
extern "C" void removeTemporariesAndDie(int sig) {
  for (auto& t : temporaries)
    if (const char* path = t.exchange(nullptr); path != nullptr) ::unlink(path);
  ::raise(sig);  // the default action, put back on entry
}

// The crash handlers: asked for by catchInterrupts, installed with the
// first temporary file, as until then there is nothing for them to take
// along (and a run of the reports alone makes none).
std::atomic<bool> crashesWanted{false};
std::atomic<bool> crashesCaught{false};

void catchCrashes() {
#if !defined(TAKEOFF_ADDRESS_SANITIZER)  // the sanitizer's own report comes first
  if (crashesCaught.exchange(true)) return;
  struct sigaction crash {};
  crash.sa_handler = removeTemporariesAndDie;
  sigemptyset(&crash.sa_mask);
  crash.sa_flags = SA_RESETHAND | SA_NODEFER;
  for (const int sig : {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL})
    ::sigaction(sig, &crash, nullptr);
#endif
}

}  // namespace

void catchInterrupts() {
  struct sigaction action {};
  action.sa_handler = noteInterrupt;
  sigemptyset(&action.sa_mask);
  for (const int sig : kSignals) sigaddset(&action.sa_mask, sig);
  // No SA_RESTART: a read waiting at the console returns, and the run ends
  // there.
  action.sa_flags = 0;
  // One call each: the handlers are set with the signals blocked, and a
  // signal ignored when the program started (a job run with nohup or in the
  // background) is set back to be ignored before they are let through,
  // which discards one that came meanwhile: it stays ignored throughout.
  sigset_t mask;
  sigset_t was;
  sigemptyset(&mask);
  for (const int sig : kSignals) sigaddset(&mask, sig);
  ::sigprocmask(SIG_BLOCK, &mask, &was);
  for (const int sig : kSignals) {
    struct sigaction old {};
    if (::sigaction(sig, &action, &old) == 0 && old.sa_handler == SIG_IGN)
      ::sigaction(sig, &old, nullptr);
  }
  ::sigprocmask(SIG_SETMASK, &was, nullptr);
  std::signal(SIGXFSZ, SIG_IGN);
  crashesWanted.store(true);
  for (auto& t : temporaries)
    if (t.load() != nullptr) return catchCrashes();
}

int interruptedBy() { return pending.load(); }

void endForWantOfMemory() {
  for (auto& t : temporaries)
    if (const char* path = t.exchange(nullptr); path != nullptr) ::unlink(path);
  char line[64] = "takeoff: ";
  std::size_t n = std::strlen(line);
  std::memcpy(line + n, kOutOfMemoryMessage.data(), kOutOfMemoryMessage.size());
  n += kOutOfMemoryMessage.size();
  line[n++] = '\n';
  [[maybe_unused]] const ssize_t written = ::write(2, line, n);
  ::_exit(static_cast<int>(Failure::OutOfMemory));
}

void noteTemporary(const char* path) {
  if (crashesWanted.load()) catchCrashes();
  for (auto& t : temporaries) {
    const char* none = nullptr;
    if (t.compare_exchange_strong(none, path)) return;
  }
}

void forgetTemporary(const char* path) {
  for (auto& t : temporaries) {
    const char* was = path;
    if (t.compare_exchange_strong(was, nullptr)) return;
  }
}

void holdSecondSignal(bool hold) { held.store(hold); }

void endBySignal(int sig) {
  std::signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(sig);
  ::_exit(128 + sig);  // not reached for the signals caught
}

}  // namespace takeoff::records
