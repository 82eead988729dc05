// libFuzzer target: the program as a user starts it, in a folder of its own:
// the command line, the dialogue's answers on standard input, the file roles
// (the folder holds a deck, two former reports, a symbolic and a hard link to
// them and a hard link to the deck, so that names resolving to one file are
// met), and the exports' temporary files, renames and replacement of former
// files. The input is the command line, the program's name first and its
// words separated by blanks, up to the first line end; the rest is standard
// input. No name leaves the folder: a '/' of the input is taken as '_'. The
// folder is on tmpfs where there is one, and made anew only where a run
// changed it. Besides crashes, hangs and undefined behaviour it fails on a
// status the program does not document, on a temporary file left behind,
// and on a run's deck changed by it.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/run.h"

namespace {

const char kDeck[] =
    "*B06P0010450FUZZ DECK\n"
    "*H01001UNIT ONE       \n"
    "A 4    3   2 10  0  0\n"
    "*C01002\n";
const char kFormer[] = "FORMER\r\n";

int stdinFd = -1;
std::string folder;
// What a run may change of the process and a second run must find as the
// first did: the signal mask and every signal's handling (a batch run's
// SIGCHLD; the interrupts and the crash signals, whose handlers are the
// fuzzer's own, which write the input that crashed).
// Taken at the first input: libFuzzer sets its handlers (the timeout's
// alarm among them) after its initialization.
sigset_t initialMask;
struct sigaction initialAction[NSIG];
bool initialTaken = false;

void put(const char* name, const std::string& bytes) {
  const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
    std::abort();
  ::close(fd);
}

std::string bytesOf(const char* name) {
  std::string s;
  const int fd = ::open(name, O_RDONLY);
  if (fd < 0) return "(none)";
  char buf[4096];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
    s.append(buf, static_cast<std::size_t>(n));
  ::close(fd);
  return s;
}

// What a fixture was when it was made: a run that writes, replaces,
// renames, links or removes it changes one of these (tmpfs keeps times to
// the nanosecond).
struct Made {
  const char* name;
  ino_t inode;
  off_t size;
  nlink_t links;
  mode_t mode;
  timespec changed;
};
std::vector<Made> made;

bool same(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The folder holds its fixtures as they were made, and nothing else.
bool untouched() {
  if (made.empty()) return false;
  DIR* dir = ::opendir(".");
  std::size_t entries = 0;
  for (dirent* e; (e = ::readdir(dir)) != nullptr;)
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) ++entries;
  ::closedir(dir);
  if (entries != made.size()) return false;
  for (const Made& m : made) {
    struct stat st {};
    if (::lstat(m.name, &st) != 0 || st.st_ino != m.inode || st.st_size != m.size ||
        st.st_nlink != m.links || st.st_mode != m.mode || !same(st.st_ctim, m.changed))
      return false;
  }
  return true;
}

// The folder as every run finds it: its fixtures, nothing else; made anew
// only where the run before changed it.
void resetFolder() {
  if (untouched()) return;
  DIR* dir = ::opendir(".");
  std::vector<std::string> names;
  for (dirent* e; (e = ::readdir(dir)) != nullptr;)
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
      names.emplace_back(e->d_name);
  ::closedir(dir);
  for (const std::string& n : names) {
    std::error_code failed;  // a file, or a folder a batch run made
    std::filesystem::remove_all(n, failed);
    if (failed) std::abort();
  }
  put("d.deck", kDeck);
  put("q.qty", kFormer);
  put("t.tbl", kFormer);
  put("o.csv", kFormer);
  if (::symlink("q.qty", "l.qty") != 0 || ::link("t.tbl", "h.tbl") != 0 ||
      ::link("d.deck", "k.qty") != 0)
    std::abort();
  made.clear();
  for (const char* name : {"d.deck", "q.qty", "t.tbl", "o.csv", "l.qty", "h.tbl", "k.qty"}) {
    struct stat st {};
    if (::lstat(name, &st) != 0) std::abort();
    made.push_back({name, st.st_ino, st.st_size, st.st_nlink, st.st_mode, st.st_ctim});
  }
}

// The folder and its spools' go when the fuzzer ends its run (a crash
// leaves them, to be looked at).
void removeFolder() {
  if (::chdir("/") != 0) return;
  std::error_code failed;
  std::filesystem::remove_all(folder, failed);
  std::filesystem::remove_all(folder + "-tmp", failed);
}

// The first word that is neither an option nor perhaps an option's value.
std::string firstName(const std::vector<std::string>& args) {
  bool options = true;
  for (std::size_t k = 1; k < args.size(); ++k) {
    const std::string& a = args[k];
    if (options && a == "--") {
      options = false;
    } else if (options && a.size() > 1 && a[0] == '-') {
      if (a.find('=') == std::string::npos) ++k;  // its value, perhaps
    } else {
      return a;
    }
  }
  return {};
}

// Whether the run's deck is surely the folder's deck, by either reading of
// the input: the first name (a run without the dialogue), or the
// dialogue's first answer, the first name for a blank one. Another deck's
// run may be told to write over it.
bool readsTheDeck(const std::vector<std::string>& args, const std::string& answers) {
  const auto isTheDeck = [](const std::string& name) {
    return name == "d.deck" || name == "k.qty";
  };
  const std::string name = firstName(args);
  std::string answer = answers.substr(0, answers.find('\n'));
  if (answer.find_first_not_of(" \r") == std::string::npos) answer = name;
  return (name.empty() || isTheDeck(name)) && (answer.empty() || isTheDeck(answer)) &&
         !(name.empty() && answer.empty());
}

constexpr int kDocumented[] = {0, 1, 2, 9, 10, 20, 24, 29, 30, 38, 39, 41, 43, 64};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // On tmpfs where there is one: a run's files cost no disk.
  const char* base = std::getenv("TMPDIR");
  std::string t = ::access("/dev/shm", W_OK) == 0    ? "/dev/shm"
                  : base != nullptr && *base != '\0' ? base
                                                     : "/tmp";
  t += "/program-fuzzer-XXXXXX";
  if (::mkdtemp(t.data()) == nullptr || ::chdir(t.c_str()) != 0) std::abort();
  folder = t;
  // The exports' spools and the library's temporary files beside it.
  const std::string spools = folder + "-tmp";
  if (::mkdir(spools.c_str(), 0700) != 0) std::abort();
  ::setenv("TMPDIR", spools.c_str(), 1);
  std::atexit(removeFolder);
  stdinFd = ::memfd_create("answers", 0);
  // The dialogue's prompts go nowhere (-close_fd_mask=1 in tools/fuzz
  // does the same); the diagnostics stay on standard error, with the
  // sanitizers' reports.
  const int null = ::open("/dev/null", O_WRONLY);
  ::dup2(null, 1);
  ::close(null);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  std::string in(reinterpret_cast<const char*>(data), size);
  for (char& c : in)
    if (c == '/' || c == '\0') c = '_';
  const std::size_t eol = in.find('\n');
  const std::string line = in.substr(0, eol);
  const std::string answers = eol == std::string::npos ? "" : in.substr(eol + 1);
  std::vector<std::string> args;
  for (std::size_t at = 0; at < line.size();) {
    const std::size_t blank = line.find(' ', at);
    const std::string a =
        line.substr(at, blank == std::string::npos ? std::string::npos : blank - at);
    if (!a.empty()) args.push_back(a);
    if (blank == std::string::npos) break;
    at = blank + 1;
  }
  if (args.empty()) args.emplace_back("takeoff");
  // Options that start another program or wait for a client are not run.
  for (const std::string& a : args)
    if (a.rfind("--l", 0) == 0 || a.rfind("--x", 0) == 0 || a.rfind("--p", 0) == 0) return 0;
  if (!initialTaken) {
    ::sigprocmask(SIG_SETMASK, nullptr, &initialMask);
    for (int sig = 1; sig < NSIG; ++sig) ::sigaction(sig, nullptr, &initialAction[sig]);
    initialTaken = true;
  }
  resetFolder();
  if (::ftruncate(stdinFd, 0) != 0 ||
      ::pwrite(stdinFd, answers.data(), answers.size(), 0) !=
          static_cast<ssize_t>(answers.size()) ||
      ::lseek(stdinFd, 0, SEEK_SET) != 0 || ::dup2(stdinFd, 0) != 0)
    std::abort();
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int status = takeoff::driver::mainEntry(static_cast<int>(args.size()), argv.data());
  ::sigprocmask(SIG_SETMASK, &initialMask, nullptr);
  for (int sig = 1; sig < NSIG; ++sig)
    if (sig != SIGKILL && sig != SIGSTOP) ::sigaction(sig, &initialAction[sig], nullptr);
  bool documented = false;
  for (const int s : kDocumented) documented = documented || s == status;
  const char* why = nullptr;
  if (!documented) why = "a status the program does not document";
  bool imports = false;  // an import writes a deck of its own
  for (const std::string& a : args) imports = imports || a.rfind("--i", 0) == 0;
  if (!imports && readsTheDeck(args, answers) && bytesOf("d.deck") != kDeck)
    why = "the deck was changed";
  // The program's temporary names are hidden and hold ".takeoff-"; an
  // input may name such a file itself.
  if (in.find("takeoff-") == std::string::npos) {
    DIR* dir = ::opendir(".");
    for (dirent* e; (e = ::readdir(dir)) != nullptr;)
      if (e->d_name[0] == '.' && std::strstr(e->d_name, ".takeoff-") != nullptr)
        why = "a temporary file left behind";
    ::closedir(dir);
  }
  DIR* dir = ::opendir((folder + "-tmp").c_str());  // the spools are anonymous
  for (dirent* e; (e = ::readdir(dir)) != nullptr;)
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
      why = "a spool file left behind";
  ::closedir(dir);
  if (why != nullptr) {
    std::fprintf(stderr, "program_fuzzer: %s (status %d, in %s)\n", why, status, folder.c_str());
    std::abort();
  }
  return 0;
}
