#include "records/files/file_identity.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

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

}  // namespace

FileIdentity identify(const std::string& name) {
  FileIdentity id;
  if (name.empty() || name.find('\0') != std::string::npos) return id;
  struct stat st {};
  // An existing file is known by its device and inode alone.
  if (::stat(name.c_str(), &st) == 0) return identityOf(st);
  id.resolved = resolvedPath(name);
  return id;
}

FileIdentity identityOf(const struct stat& st) {
  FileIdentity id;
  id.exists = true;
  id.regular = S_ISREG(st.st_mode);
  id.device = st.st_dev;
  id.inode = st.st_ino;
  return id;
}

bool sameFile(const FileIdentity& a, const FileIdentity& b) {
  if (a.exists && b.exists)
    return a.regular && b.regular && a.device == b.device && a.inode == b.inode;
  if (a.exists != b.exists) return false;
  // Neither exists yet: each would be made as a regular file at its path.
  return !a.resolved.empty() && a.resolved == b.resolved;
}

}  // namespace takeoff::records
