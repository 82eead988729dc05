#include "records/files/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "records/ends/run_end.h"
#include "records/files/files.h"
#include "records/files/paths.h"
#include "records/files/write_all.h"

namespace takeoff::records {

namespace {

constexpr std::size_t kFlushAt = std::size_t{1} << 20;

// The mode a new file gets: as open() would give it, 0666 less the umask,
// or the former file's own mode when it is replaced.
mode_t modeFor(const struct stat* former) {
  if (former != nullptr) return former->st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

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
  const bool exists = ::stat(target_.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode))
    throw RunEnd::failure(Failure::OpenFailure, role_, name_, EISDIR);
  if (exists && !S_ISREG(st.st_mode)) {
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
  if (exists && ::access(target_.c_str(), W_OK) != 0 && errno == EACCES)
    throw RunEnd::failure(openFailureOf(EACCES), role_, name_, EACCES);
  std::string leaf = ".";
  leaf.append(fileName(target_)).append(".takeoff-XXXXXX");
  std::string tmpl = joinPath(parentPath(target_), leaf);
  fd_ = ::mkstemp(tmpl.data());
  if (fd_ < 0) {
    const int err = errno;
    throw RunEnd::failure(openFailureOf(err), role_, name_, err);
  }
  path_ = tmpl;
  ::fcntl(fd_, F_SETFD, FD_CLOEXEC);
  ::fchmod(fd_, modeFor(exists ? &st : nullptr));
}

ReplacementFile::~ReplacementFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_ && !direct_ && !path_.empty()) ::unlink(path_.c_str());
}

void ReplacementFile::fail(int err) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!direct_) ::unlink(path_.c_str());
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
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) fail(errno);
  completed_ = true;
}

void ReplacementFile::commit() {
  complete();
  if (!direct_ && ::rename(path_.c_str(), target_.c_str()) != 0) fail(errno);
  committed_ = true;
}

}  // namespace takeoff::records
