#include "records/ends/interrupt.h"

#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <initializer_list>

namespace takeoff::records {

namespace {

volatile std::sig_atomic_t pending = 0;

extern "C" void noteInterrupt(int sig) { pending = sig; }

}  // namespace

void catchInterrupts() {
  struct sigaction action {};
  action.sa_handler = noteInterrupt;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a read waiting at the console returns, and the run ends
  // there. SA_RESETHAND: the next signal of the kind takes its default action.
  action.sa_flags = SA_RESETHAND;
  for (const int sig : {SIGINT, SIGTERM}) {
    struct sigaction old {};
    // A signal ignored when the program started (a job run with nohup or in
    // the background) stays ignored.
    if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    ::sigaction(sig, &action, nullptr);
  }
  std::signal(SIGXFSZ, SIG_IGN);
}

int interruptedBy() { return pending; }

void endBySignal(int sig) {
  std::signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(sig);
  ::_exit(128 + sig);  // not reached for SIGINT and SIGTERM
}

}  // namespace takeoff::records
