#include "records/files/file_identity.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <set>

#include "records/files/paths.h"

namespace takeoff::records {

namespace {

// The folder part and the last part of a path.
std::pair<std::string, std::string> split(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// The real path of the folder the name stands in, joined with its last
// part; lexically normalised where the folder itself does not resolve. A
// dangling symbolic link is followed to the file that opening it would make.
// Called only for a name that does not stat, so that the usual run (the
// deck exists, each report exists or stands in a real folder) costs a few
// system calls and no more.
std::string resolvedPath(const std::string& name) {
  std::string path = name;
  for (int hops = 0; hops < 40; ++hops) {
    auto [folder, leaf] = split(path);
    char real[PATH_MAX];
    if (::realpath(folder.c_str(), real) != nullptr) {
      folder = real;
    } else {
      const std::string absolute = absolutePath(folder);
      if (!absolute.empty()) folder = lexicallyNormal(absolute);
    }
    if (leaf == "." || leaf == "..") return lexicallyNormal(folder + "/" + leaf);
    path = folder == "/" ? "/" + leaf : folder + "/" + leaf;
    char target[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
    if (n <= 0) break;
    const std::string to(target, static_cast<std::size_t>(n));
    path = to[0] == '/' ? to : folder + "/" + to;
  }
  return path;
}

// The path of an existing file, links followed; the name itself where it
// does not resolve.
std::string realPathOf(const std::string& name) {
  char real[PATH_MAX];
  if (::realpath(name.c_str(), real) != nullptr) return real;
  return resolvedPath(name);
}

bool alike(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_mode == b.st_mode && a.st_nlink == b.st_nlink &&
         a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
         a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// Whether two resolved paths name one place: the same folder (by its
// identity, or on a file system that folds names, by these same questions
// one level up) and last parts the file system takes as one. `unknown` is
// the answer where the file system cannot be asked.
bool samePlace(const std::string& a, const std::string& b, bool unknown, int depth) {
  if (a == b) return true;
  if (depth > 64) return false;
  const auto [fa, la] = split(a);
  const auto [fb, lb] = split(b);
  if (fa != fb) {
    struct stat sa {
    }, sb{};
    if (::stat(fa.c_str(), &sa) != 0 || ::stat(fb.c_str(), &sb) != 0) return false;
    if (sa.st_dev != sb.st_dev) return false;
    if (sa.st_ino != sb.st_ino && !(alike(sa, sb) && samePlace(fa, fb, true, depth + 1)))
      return false;
  }
  return la == lb || oneNameIn(fa, la, lb, unknown);
}

}  // namespace

bool oneNameIn(const std::string& folder, const std::string& a, const std::string& b,
               bool unknown) {
  std::string probe = joinPath(folder, ".takeoff-XXXXXX");
  if (::mkdtemp(probe.data()) == nullptr) return unknown;
  const std::string first = joinPath(probe, a);
  const std::string second = joinPath(probe, b);
  bool one = unknown;
  const int fd = ::open(first.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) {
    ::close(fd);
    const int other = ::open(second.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    one = other < 0 && errno == EEXIST;
    if (other >= 0) {
      ::close(other);
      ::unlink(second.c_str());
    }
    ::unlink(first.c_str());
  }
  ::rmdir(probe.c_str());
  return one;
}

std::vector<std::size_t> namesIn(const std::string& folder, const std::vector<std::string>& names) {
  std::vector<std::size_t> first(names.size());
  for (std::size_t k = 0; k < names.size(); ++k) first[k] = k;
  if (names.size() < 2) return first;
  std::string probe = joinPath(folder, ".takeoff-XXXXXX");
  if (::mkdtemp(probe.data()) == nullptr) return first;
  const auto make = [&](std::size_t k) {
    const int fd =
        ::open(joinPath(probe, names[k]).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
    return fd >= 0 ? 0 : errno;
  };
  std::vector<std::size_t> made;
  for (std::size_t k = 0; k < names.size(); ++k) {
    const int err = make(k);
    if (err == 0) {
      made.push_back(k);
      continue;
    }
    if (err != EEXIST) continue;
    // Taken as a name made before: removed by this spelling, that one is
    // the name the folder no longer lists (its entries as the file system
    // holds them; a lookup by name may be answered from the kernel's cache),
    // made again.
    if (::unlink(joinPath(probe, names[k]).c_str()) != 0) continue;
    std::set<std::string> listed;
    if (DIR* dir = ::opendir(probe.c_str())) {
      while (const dirent* e = ::readdir(dir)) listed.insert(e->d_name);
      ::closedir(dir);
    }
    for (const std::size_t j : made) {
      if (listed.contains(names[j])) continue;
      first[k] = j;
      make(j);
      break;
    }
  }
  for (const std::size_t j : made) ::unlink(joinPath(probe, names[j]).c_str());
  ::rmdir(probe.c_str());
  return first;
}

FileIdentity identify(const std::string& name) {
  FileIdentity id;
  if (name.empty() || name.find('\0') != std::string::npos) return id;
  struct stat st {};
  // An existing file is known by what stat() tells of it.
  if (::stat(name.c_str(), &st) == 0) return identityOf(st, name);
  id.name = name;
  id.resolved = resolvedPath(name);
  return id;
}

FileIdentity identityOf(const struct stat& st, std::string name) {
  FileIdentity id;
  id.exists = true;
  id.regular = S_ISREG(st.st_mode);
  id.device = st.st_dev;
  id.inode = st.st_ino;
  id.size = st.st_size;
  id.mode = st.st_mode;
  id.links = st.st_nlink;
  id.modified = st.st_mtim;
  id.name = std::move(name);
  return id;
}

bool sameFile(const FileIdentity& a, const FileIdentity& b) {
  if (a.exists && b.exists) {
    if (!a.regular || !b.regular || a.device != b.device) return false;
    if (a.inode == b.inode) return true;
    // Two inodes that agree in everything else may be two spellings of one
    // file where the file system folds names; an ordinary pair of files
    // seldom agrees to the nanosecond and is never asked about.
    const bool alikeFiles = a.size == b.size && a.mode == b.mode && a.links == b.links &&
                            a.modified.tv_sec == b.modified.tv_sec &&
                            a.modified.tv_nsec == b.modified.tv_nsec;
    if (!alikeFiles || a.name.empty() || b.name.empty()) return false;
    // Where the file system cannot be asked, files alike in all are taken
    // as one: a refusal costs a retyped name, a wrong guess the file.
    return samePlace(realPathOf(a.name), realPathOf(b.name), true, 0);
  }
  if (a.exists != b.exists) return false;
  // Neither exists yet: each would be made as a regular file at its path.
  if (a.resolved.empty() || b.resolved.empty()) return false;
  return samePlace(a.resolved, b.resolved, false, 0);
}

}  // namespace takeoff::records
