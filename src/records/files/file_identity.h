// Whether two names are one file, however each is spelled: for files that
// exist, the same device and inode (symbolic links, hard links and `./x`
// against `x` are all caught); for a file yet to be made, the same path once
// its folder is resolved. A file system that folds names (case on exFAT, a
// share or an ext4 casefold folder; Unicode normalization) may show one file
// under each spelling with an inode of its own: there the file system itself
// is asked whether it takes the two names as one.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <ctime>
#include <string>
#include <vector>

namespace takeoff::records {

struct FileIdentity {
  bool exists = false;
  bool regular = false;  // a regular file (after following links)
  dev_t device = 0;
  ino_t inode = 0;
  // What else stat() told of an existing file: two spellings of one file on
  // a file system that folds names agree in all of it.
  off_t size = 0;
  mode_t mode = 0;
  nlink_t links = 0;
  timespec modified{};
  std::string name;      // as given, where known
  std::string resolved;  // a file yet to be made: its absolute path, folder resolved
};

FileIdentity identify(const std::string& name);
// An existing file, from what stat() or fstat() told of it, opened as `name`.
FileIdentity identityOf(const struct stat& st, std::string name = {});

// True when both name one regular file, existing or to be made. Character
// devices (/dev/null, a terminal), pipes and the like may stand in several
// roles at once and are never the same file here.
bool sameFile(const FileIdentity& a, const FileIdentity& b);

// Whether the file system takes `a` and `b` as one name in `folder`: it is
// asked by making the one in a new empty folder there and then the other.
// Nothing of the folder's own files is touched. Unknown (the folder takes
// no new folder) is `unknown`.
bool oneNameIn(const std::string& folder, const std::string& a, const std::string& b, bool unknown);

// The same for many names at once: for each of `names`, the index of the
// first one before it that the file system takes as the same name in
// `folder` (its own index where none), found by making them one after
// another in a new empty folder there. Where no such folder can be made,
// each name is its own.
std::vector<std::size_t> namesIn(const std::string& folder, const std::vector<std::string>& names);

}  // namespace takeoff::records
