// Runs the real takeoff binary with piped answers, in a folder of its own.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace takeoff::testing {

struct ProcessResult {
  int status = -1;
  std::string out;
  std::string err;
  long maxRssKb = 0;  // peak resident memory of the run
};

inline std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A fresh temporary folder, removed with the object.
struct TempDir {
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "takeoff-XXXXXX").string();
    path = mkdtemp(tmpl.data());
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::filesystem::path operator/(const std::string& name) const { return path / name; }
  std::filesystem::path path;
};

// The conditions of a run: the binary (the program itself, or its build
// with faults of the file system, TAKEOFF_FAULTS_BINARY), environment
// variables besides the test's own (NAME=VALUE), and what the system grants
// it: one CPU only, limits on its address space and on the size of a file
// it writes (bytes; 0 for none).
struct Conditions {
  std::string binary = TAKEOFF_BINARY;
  std::vector<std::string> environment;
  bool oneCpu = false;
  rlim_t addressSpace = 0;
  rlim_t fileSize = 0;
};

// Starts the binary in `cwd` with `input` on its standard input, in a session
// of its own so that it has no terminal to ask at; finish with waitTakeoff.
inline pid_t startTakeoff(const std::filesystem::path& cwd, const std::string& input,
                          const std::vector<std::string>& args = {},
                          const Conditions& conditions = {}) {
  const std::filesystem::path in = cwd / ".stdin", out = cwd / ".stdout", err = cwd / ".stderr";
  writeFile(in, input);
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    if (chdir(cwd.c_str()) != 0) _exit(127);
    const int i = open(in.c_str(), O_RDONLY);
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(i, 0);
    dup2(o, 1);
    dup2(e, 2);
    if (conditions.oneCpu) {
      cpu_set_t all, one;
      CPU_ZERO(&one);
      if (sched_getaffinity(0, sizeof all, &all) == 0) {
        for (int c = 0; c < CPU_SETSIZE; ++c) {
          if (CPU_ISSET(c, &all)) {
            CPU_SET(c, &one);
            break;
          }
        }
        sched_setaffinity(0, sizeof one, &one);
      }
    }
    if (conditions.addressSpace != 0) {
      const struct rlimit lim { conditions.addressSpace, conditions.addressSpace };
      setrlimit(RLIMIT_AS, &lim);
    }
    if (conditions.fileSize != 0) {
      const struct rlimit lim { conditions.fileSize, conditions.fileSize };
      setrlimit(RLIMIT_FSIZE, &lim);
    }
    for (const std::string& v : conditions.environment) putenv(const_cast<char*>(v.c_str()));
    std::vector<char*> argv;
    std::string bin = conditions.binary;
    argv.push_back(bin.data());
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(bin.c_str(), argv.data());
    _exit(127);
  }
  return pid;
}

// Waits for a run started in `cwd`: its status (128 + the signal for a run
// ended by one), console, diagnostics and peak memory.
inline ProcessResult waitTakeoff(const std::filesystem::path& cwd, pid_t pid) {
  int wstatus = 0;
  struct rusage usage {};
  wait4(pid, &wstatus, 0, &usage);
  ProcessResult r;
  r.maxRssKb = usage.ru_maxrss;
  r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  r.out = readFile(cwd / ".stdout");
  r.err = readFile(cwd / ".stderr");
  std::filesystem::remove(cwd / ".stdin");
  std::filesystem::remove(cwd / ".stdout");
  std::filesystem::remove(cwd / ".stderr");
  return r;
}

inline ProcessResult runTakeoff(const std::filesystem::path& cwd, const std::string& input,
                                const std::vector<std::string>& args = {},
                                const Conditions& conditions = {}) {
  return waitTakeoff(cwd, startTakeoff(cwd, input, args, conditions));
}

}  // namespace takeoff::testing
