// Runs a command several times with its standard input and output taken from
// and given to files, and prints the best and the median wall time in seconds
// and the peak resident memory in kilobytes (from the kernel's resource usage
// of the child), or fails when a run does not exit with status 0. Before each
// run the file system's dirty data is written out (sync), so that no run pays
// for writing back the bytes of the run before it.
//
//   timeit RUNS STDIN STDOUT COMMAND [ARGS...]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: timeit RUNS STDIN STDOUT COMMAND [ARGS...]\n");
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  std::vector<double> times;
  long peakKb = 0;
  for (int r = 0; r < runs; ++r) {
    sync();
    timespec t0{}, t1{};
    clock_gettime(CLOCK_MONOTONIC, &t0);
    const pid_t pid = fork();
    if (pid == 0) {
      const int in = open(argv[2], O_RDONLY);
      const int out = open(argv[3], O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (in < 0 || out < 0) _exit(126);
      dup2(in, 0);
      dup2(out, 1);
      execvp(argv[4], argv + 4);
      _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return 1;
    clock_gettime(CLOCK_MONOTONIC, &t1);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "timeit: %s ended with status %d\n", argv[4],
                   WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
      return 1;
    }
    const double s = static_cast<double>(t1.tv_sec - t0.tv_sec) + (t1.tv_nsec - t0.tv_nsec) / 1e9;
    times.push_back(s);
    if (usage.ru_maxrss > peakKb) peakKb = usage.ru_maxrss;
  }
  if (times.empty()) return 1;
  std::sort(times.begin(), times.end());
  std::printf("%.6f %.6f %ld\n", times.front(), times[times.size() / 2], peakKb);
  return 0;
}
