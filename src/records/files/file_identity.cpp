#include "records/files/file_identity.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <filesystem>

namespace takeoff::records {

namespace {

namespace fs = std::filesystem;

// The real path of the folder the name stands in, joined with its last
// part; lexically normalised where the folder itself does not resolve. A
// dangling symbolic link is followed to the file that opening it would make.
std::string resolvedPath(const std::string& name) {
  std::error_code ec;
  fs::path path = fs::absolute(fs::path(name), ec);
  if (ec) return name;
  for (int hops = 0; hops < 40; ++hops) {
    path = path.lexically_normal();
    fs::path folder = path.parent_path();
    const fs::path real = fs::canonical(folder, ec);
    if (!ec) folder = real;
    path = folder / path.filename();
    if (!fs::is_symlink(fs::symlink_status(path, ec))) break;
    const fs::path target = fs::read_symlink(path, ec);
    if (ec) break;
    path = target.is_absolute() ? target : folder / target;
  }
  return path.string();
}

}  // namespace

FileIdentity identify(const std::string& name) {
  FileIdentity id;
  if (name.empty() || name.find('\0') != std::string::npos) return id;
  struct stat st {};
  if (::stat(name.c_str(), &st) == 0) {
    id.exists = true;
    id.regular = S_ISREG(st.st_mode);
    id.device = st.st_dev;
    id.inode = st.st_ino;
  }
  id.resolved = resolvedPath(name);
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
