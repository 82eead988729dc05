// What the fuzzers of an output beside the reports share: a folder of their
// own (on tmpfs where there is one, the temporary files and spools too),
// a deck's run with the output beside it written whole and put in place,
// and the look for a temporary file left.
#pragma once

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "driver/run.h"
#include "records/clock/clock.h"
#include "records/ends/run_end.h"
#include "records/files/spool.h"
#include "reports/side_output.h"

namespace takeoff::fuzz {

inline std::string& outputFolder() {
  static std::string folder;
  return folder;
}

[[noreturn]] inline void fail(const char* fuzzer, const char* why) {
  std::fprintf(stderr, "%s: %s (in %s)\n", fuzzer, why, outputFolder().c_str());
  std::abort();
}

// Makes the folder, `stem` and six letters, and sends every temporary file
// there; it is removed at the end, empty after every run.
inline void makeOutputFolder(const char* stem) {
  std::string t = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm/" : "/tmp/";
  t += stem;
  t += "-XXXXXX";
  if (::mkdtemp(t.data()) == nullptr) std::abort();
  outputFolder() = t;
  ::setenv("TMPDIR", t.c_str(), 1);
  std::atexit([] { ::rmdir(outputFolder().c_str()); });
}

// The deck's run with the output `make` makes beside it, finished and put
// in place as the program does it: the run's exit status.
template <class Make>
int runBeside(Make make, const std::string& deck) {
  auto clock = records::FixedClock(records::formatDate(5, 3, 26), records::formatTime(14, 7, 31));
  try {
    const auto made = make();
    reports::SideOutput& output = *made;
    const driver::MemoryRun run = driver::runDeckInMemory(deck, clock, {&output}, "fuzz.deck");
    if (run.outcome.status != 0) return run.outcome.status;
    records::HeldBytes qty;
    records::HeldBytes table;
    const bool bytes = output.needsReportBytes();
    if (bytes) {
      qty.append(run.qty);
      table.append(run.table);
    }
    output.finish({"fuzz.deck", bytes ? &qty : nullptr, bytes ? &table : nullptr, run.tablePages});
    output.putInPlace();
    return 0;
  } catch (const records::RunEnd& end) {
    return end.status;
  }
}

// Fails when anything but `.` and `..` is left in the folder.
inline void nothingLeft(const char* fuzzer) {
  DIR* dir = ::opendir(outputFolder().c_str());
  for (dirent* e; (e = ::readdir(dir)) != nullptr;)
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
      fail(fuzzer, "a temporary file left behind");
  ::closedir(dir);
}

}  // namespace takeoff::fuzz
