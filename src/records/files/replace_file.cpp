#include "records/files/replace_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "records/ends/interrupt.h"
#include "records/ends/run_end.h"
#include "records/files/files.h"
#include "records/files/paths.h"
#include "records/files/write_all.h"

namespace takeoff::records {

namespace {

constexpr std::size_t kFlushAt = std::size_t{1} << 20;
constexpr std::string_view kMark = ".takeoff-";

// The mode a new file gets: as open() would give it, 0666 less the umask,
// or the former file's own mode when it is replaced.
mode_t modeFor(const struct stat* former) {
  if (former != nullptr) return former->st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// The longest name the folder takes.
std::size_t longestNameIn(const std::string& folder) {
  const long n = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
  return n > 0 ? static_cast<std::size_t>(n) : 255;
}

[[noreturn]] void refuseInUse(const std::string& role, const std::string& name) {
  RunEnd end = RunEnd::failure(Failure::CannotOverwrite, role, name, 0);
  end.message += ": in use by another run";
  throw end;
}

}  // namespace

std::string temporaryLeaf(std::string_view leaf, std::string_view suffix, std::size_t longest) {
  std::string t = ".";
  t.append(leaf).append(kMark).append(suffix);
  if (t.size() <= longest) return t;
  // Too long: the name's FNV-1a hash stands for it.
  std::uint64_t h = 14695981039346656037ULL;
  for (const char c : leaf) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  t.assign(kMark).append(hex).append("-").append(suffix);
  return t;
}

ReplacementFile::ReplacementFile(std::string name, std::string role)
    : name_(std::move(name)), role_(std::move(role)) {
  if (name_.empty() || name_.find('\0') != std::string::npos)
    throw RunEnd::failure(Failure::FileNameError, role_, name_, 0);
  // A link is replaced at its target, so that the link stays a link.
  target_ = name_;
  if (char* const real = ::realpath(name_.c_str(), nullptr); real != nullptr) {
    target_ = real;
    std::free(real);
  }

  struct stat st {};
  exists_ = ::stat(target_.c_str(), &st) == 0;
  if (exists_ && S_ISDIR(st.st_mode))
    throw RunEnd::failure(Failure::OpenFailure, role_, name_, EISDIR);
  if (exists_ && !S_ISREG(st.st_mode)) {
    direct_ = true;
    path_ = target_;
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd_ < 0) {
      const int err = errno;
      throw RunEnd::failure(openFailureOf(err), role_, name_, err);
    }
    return;
  }
  // A former file that its owner made read-only is not replaced, as a
  // report in its place is not: the rename alone would not ask.
  if (exists_ && ::access(target_.c_str(), W_OK) != 0 && errno == EACCES)
    throw RunEnd::failure(openFailureOf(EACCES), role_, name_, EACCES);
  // The former file is held for the run: a report of another run in its
  // place, or that run's export of it, is refused.
  if (exists_) {
    formerLock_ = ::open(target_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (formerLock_ >= 0 && ::flock(formerLock_, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
      ::close(formerLock_);
      formerLock_ = -1;
      refuseInUse(role_, name_);
    }
  }
  const std::string folder(parentPath(target_));
  const std::size_t longest = longestNameIn(folder);
  const std::string_view leaf = fileName(target_);
  // A name the folder cannot take is refused now, not at the rename.
  if (leaf.size() > longest) {
    if (formerLock_ >= 0) ::close(formerLock_);
    formerLock_ = -1;
    throw RunEnd::failure(openFailureOf(ENAMETOOLONG), role_, name_, ENAMETOOLONG);
  }
  const std::string tmp = joinPath(folder, temporaryLeaf(leaf, "new", longest));
  // Not made afresh: a temporary file that is there is either another
  // run's, locked, or one a killed run left, taken over.
  fd_ = ::open(tmp.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
  if (fd_ < 0) {
    const int err = errno;
    if (formerLock_ >= 0) ::close(formerLock_);
    formerLock_ = -1;
    throw RunEnd::failure(openFailureOf(err), role_, name_, err);
  }
  if (::flock(fd_, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    ::close(fd_);
    fd_ = -1;
    if (formerLock_ >= 0) ::close(formerLock_);
    formerLock_ = -1;
    refuseInUse(role_, name_);
  }
  path_ = tmp;
  noteTemporary(path_.c_str());
  aside_ = joinPath(folder, temporaryLeaf(leaf, "old", longest));
  struct stat mine {};
  if (::fstat(fd_, &mine) != 0 || !S_ISREG(mine.st_mode) || ::ftruncate(fd_, 0) != 0) fail(errno);
  // The former file's owner and group where the user may give them, then
  // its mode (a change of owner clears the set-id bits).
  if (exists_ && (mine.st_uid != st.st_uid || mine.st_gid != st.st_gid))
    if (::fchown(fd_, st.st_uid, st.st_gid) != 0)
      (void)::fchown(fd_, static_cast<uid_t>(-1), st.st_gid);
  ::fchmod(fd_, modeFor(exists_ ? &st : nullptr));
}

ReplacementFile::~ReplacementFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_ && !direct_ && !path_.empty()) {
    ::unlink(path_.c_str());
    forgetTemporary(path_.c_str());
  }
  if (formerLock_ >= 0) ::close(formerLock_);
}

void ReplacementFile::fail(int err) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!direct_ && !path_.empty()) {
    ::unlink(path_.c_str());
    forgetTemporary(path_.c_str());
  }
  committed_ = true;  // nothing left to remove
  throw RunEnd::failure(Failure::WriteError, role_, name_, err);
}

void ReplacementFile::write(std::string_view bytes) {
  buffer_.append(bytes);
  if (buffer_.size() >= kFlushAt) flush();
}

void ReplacementFile::flush() {
  if (const int err = writeAll(fd_, buffer_.data(), buffer_.size()); err != 0) fail(err);
  buffer_.clear();
}

void ReplacementFile::complete() {
  if (completed_) return;
  flush();
  // On the disk before it takes the name: after a power cut the name holds
  // the former file or the whole new one, never an empty one.
  if (!direct_ && ::fsync(fd_) != 0 && errno != EINVAL && errno != EINTR) fail(errno);
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) fail(errno);
  completed_ = true;
}

bool ReplacementFile::putInPlace() {
  if (direct_) return true;
  // The former file keeps a second name until the whole set is in place;
  // where the file system has no links it is moved aside instead.
  if (exists_) {
    ::unlink(aside_.c_str());
    if (::link(target_.c_str(), aside_.c_str()) == 0) {
      linkedAside_ = true;
    } else if (::rename(target_.c_str(), aside_.c_str()) != 0) {
      return false;
    }
    keptAside_ = true;
    noteTemporary(aside_.c_str());
  }
  if (::rename(path_.c_str(), target_.c_str()) != 0) {
    const int err = errno;
    if (keptAside_ && !linkedAside_) ::rename(aside_.c_str(), target_.c_str());
    if (keptAside_ && linkedAside_) ::unlink(aside_.c_str());
    if (keptAside_) forgetTemporary(aside_.c_str());
    keptAside_ = false;
    errno = err;
    return false;
  }
  forgetTemporary(path_.c_str());
  placed_ = true;
  return true;
}

void ReplacementFile::takeBack() {
  if (!placed_) return;
  if (keptAside_) {
    ::rename(aside_.c_str(), target_.c_str());
    forgetTemporary(aside_.c_str());
    keptAside_ = false;
  } else {
    ::unlink(target_.c_str());
  }
  placed_ = false;
}

void ReplacementFile::dropFormer() {
  if (keptAside_) {
    ::unlink(aside_.c_str());
    forgetTemporary(aside_.c_str());
    keptAside_ = false;
  }
  placed_ = false;
  committed_ = true;
}

void ReplacementFile::commit() {
  ReplacementFile* const one[] = {this};
  commitAll(one);
}

void commitAll(std::span<ReplacementFile* const> files) {
  for (ReplacementFile* f : files) f->complete();
  holdSecondSignal(true);
  std::size_t placed = 0;
  int err = 0;
  int sig = 0;
  for (; placed < files.size(); ++placed) {
    if ((sig = interruptedBy()) != 0) break;
    if (!files[placed]->putInPlace()) {
      err = errno;
      break;
    }
  }
  if (placed < files.size()) {
    for (std::size_t k = placed; k-- > 0;) files[k]->takeBack();
    holdSecondSignal(false);
    // The ones not put in place go with their temporary files.
    for (ReplacementFile* f : files) {
      if (!f->direct_ && !f->committed_) {
        ::unlink(f->path_.c_str());
        forgetTemporary(f->path_.c_str());
      }
      f->committed_ = true;
    }
    if (sig != 0) throw RunEnd::interrupted(sig);
    ReplacementFile* failed = files[placed];
    throw RunEnd::failure(Failure::WriteError, failed->role_, failed->name_, err);
  }
  // Each folder once: one sync makes every rename in it durable.
  std::vector<std::string_view> synced;
  for (ReplacementFile* f : files) {
    if (f->direct_) {
      f->committed_ = true;
      continue;
    }
    const std::string_view folder = parentPath(f->target_);
    if (std::find(synced.begin(), synced.end(), folder) != synced.end()) continue;
    synced.push_back(folder);
    syncFolder(std::string(folder));
  }
  for (ReplacementFile* f : files) f->dropFormer();
  holdSecondSignal(false);
}

}  // namespace takeoff::records
