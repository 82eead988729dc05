// Whether two names are one file, however each is spelled: for files that
// exist, the same device and inode (symbolic links, hard links and `./x`
// against `x` are all caught); for a file yet to be made, the same path once
// its folder is resolved.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

namespace takeoff::records {

struct FileIdentity {
  bool exists = false;
  bool regular = false;  // a regular file (after following links)
  dev_t device = 0;
  ino_t inode = 0;
  std::string resolved;  // a file yet to be made: its absolute path, folder resolved
};

FileIdentity identify(const std::string& name);
// An existing file, from what stat() or fstat() told of it.
FileIdentity identityOf(const struct stat& st);

// True when both name one regular file, existing or to be made. Character
// devices (/dev/null, a terminal), pipes and the like may stand in several
// roles at once and are never the same file here.
bool sameFile(const FileIdentity& a, const FileIdentity& b);

}  // namespace takeoff::records
