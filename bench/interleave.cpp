// Runs several commands in turn, one run of each per round, and prints for
// each its best and median wall time in seconds and the median over the
// rounds of its time divided by the first command's time in the same round.
// On a machine shared with other work the ratio within a round is steadier
// than either time: a small deck is timed against a trivial program so.
// Before each run the file system's dirty data is written out (sync), so
// that no run pays for writing back the bytes of the run before it.
//
//   interleave ROUNDS -- STDIN STDOUT COMMAND [ARGS...] [-- STDIN STDOUT COMMAND [ARGS...]]...
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

struct Command {
  const char* in;
  const char* out;
  std::vector<char*> argv;  // ends with nullptr
};

// One run's wall time, or a negative value when it did not exit with 0.
double runOnce(const Command& c) {
  sync();
  timespec t0{}, t1{};
  clock_gettime(CLOCK_MONOTONIC, &t0);
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open(c.in, O_RDONLY);
    const int out = open(c.out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    execvp(c.argv[0], c.argv.data());
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  clock_gettime(CLOCK_MONOTONIC, &t1);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return static_cast<double>(t1.tv_sec - t0.tv_sec) + (t1.tv_nsec - t0.tv_nsec) / 1e9;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<Command> commands;
  for (int k = 2; k < argc; ++k) {
    if (std::strcmp(argv[k], "--") != 0) continue;
    if (k + 3 >= argc) break;
    Command c{argv[k + 1], argv[k + 2], {}};
    for (k += 3; k < argc && std::strcmp(argv[k], "--") != 0; ++k) c.argv.push_back(argv[k]);
    c.argv.push_back(nullptr);
    commands.push_back(c);
    --k;
  }
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 0;
  if (rounds < 1 || commands.empty()) {
    std::fprintf(stderr,
                 "usage: interleave ROUNDS -- STDIN STDOUT COMMAND [ARGS...] [-- ...]...\n");
    return 2;
  }
  std::vector<std::vector<double>> times(commands.size()), ratios(commands.size());
  for (int r = 0; r < rounds; ++r) {
    std::vector<double> t(commands.size());
    for (std::size_t k = 0; k < commands.size(); ++k) {
      t[k] = runOnce(commands[k]);
      if (t[k] < 0) {
        std::fprintf(stderr, "interleave: %s did not end with status 0\n", commands[k].argv[0]);
        return 1;
      }
    }
    for (std::size_t k = 0; k < commands.size(); ++k) {
      times[k].push_back(t[k]);
      ratios[k].push_back(t[k] / t[0]);
    }
  }
  for (std::size_t k = 0; k < commands.size(); ++k)
    std::printf("%.6f %.6f %.4f\n", *std::min_element(times[k].begin(), times[k].end()),
                median(times[k]), median(ratios[k]));
  return 0;
}
