#include "records/files/files.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstring>

#include "records/ends/interrupt.h"
#include "records/ends/run_end.h"
#include "records/files/paths.h"
#include "records/files/write_all.h"
#include "records/files/write_behind.h"

namespace takeoff::records {

Failure openFailureOf(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:
      return Failure::FileNotFound;
    case EEXIST:
      return Failure::CannotOverwrite;
    case EACCES:
    case EPERM:
    case EROFS:
      return Failure::PermissionDenied;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ:
      return Failure::FileNameError;
    default:
      return Failure::OpenFailure;
  }
}

namespace {

void checkName(int unit, const std::string& name) {
  if (name.empty() || name.find('\0') != std::string::npos)
    throw RunEnd::failure(Failure::FileNameError, unit, name);
}

}  // namespace

FdSource::~FdSource() {
  if (owned_) ::close(fd_);
}

long FdSource::read(char* data, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(fd_, data, size);
    if (n >= 0) return static_cast<long>(n);
    if (errno != EINTR || interruptedBy() != 0) return -1;
  }
}

bool FdSource::rewind() { return ::lseek(fd_, 0, SEEK_SET) == 0; }

long MemorySource::read(char* data, std::size_t size) {
  const std::size_t n = std::min(size, bytes_.size() - pos_);
  std::memcpy(data, bytes_.data() + pos_, n);
  pos_ += n;
  return static_cast<long>(n);
}

LineReader::LineReader(int unit, std::string name, std::unique_ptr<ByteSource> source)
    : unit_(unit),
      name_(std::move(name)),
      source_(std::move(source)),
      buf_(new char[kFirstCapacity + kSlack]) {
  assert(unit >= 0 && unit <= 4 && "a reader is one of the run's units 1-4, or 0 for none");
  std::memset(buf_.get(), 0, kSlack);
}

// Reads more bytes behind the unread ones; false when none came.
bool LineReader::readLine(std::string& line) {
  if (tie_ != nullptr) tie_->flush();  // a prompt shows before its answer
  line.clear();
  bool started = false;
  for (;;) {
    const char* start = buf_.get() + begin_;
    const std::size_t len = lineEnd(start);
    if (len != kNoLineEnd) {
      begin_ += len + 1;
      line.append(start, lineLength(start, len));
      break;
    }
    const std::size_t avail = end_ - begin_;
    if (avail == capacity_) {
      // A line longer than the buffer: keep its last byte back, a CR may
      // belong to the CR LF that ends it.
      started = true;
      line.append(start, avail - 1);
      begin_ += avail - 1;
      continue;
    }
    if (!fill()) {
      if (avail == 0 && !started) return false;
      // The last line, without its LF.
      line.append(buf_.get() + begin_, end_ - begin_);
      begin_ = end_ = 0;
      break;
    }
  }
  ++lines_;
  return true;
}

bool LineReader::fill() {
  // Between two cards: where a signal that asked the run to stop ends it.
  if (const int sig = interruptedBy(); sig != 0) throw RunEnd::interrupted(sig);
  if (eof_) return false;
  if (begin_ > 0) {  // keep the unread tail at the front
    std::memmove(buf_.get(), buf_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (grow_ && capacity_ < kCapacity) {
    const std::size_t capacity = std::min(2 * capacity_, kCapacity);
    std::unique_ptr<char[]> grown(new char[capacity + kSlack]);
    std::memcpy(grown.get(), buf_.get(), end_ + kSlack);
    buf_ = std::move(grown);
    capacity_ = capacity;
  }
  const std::size_t room = capacity_ - end_;
  const long n = source_->read(buf_.get() + end_, room);
  if (n < 0) {
    if (const int sig = interruptedBy(); sig != 0) throw RunEnd::interrupted(sig);
    throw RunEnd::failure(Failure::ReadError, unit_, name_);
  }
  if (n == 0) {
    eof_ = true;
    return false;
  }
  grow_ = static_cast<std::size_t>(n) == room;
  end_ += static_cast<std::size_t>(n);
  std::memset(buf_.get() + end_, 0, kSlack);
  return true;
}

void LineReader::endOfFile() { throw RunEnd::failure(Failure::EndOfFile, unit_, name_); }

void LineReader::rewind() {
  if (!source_->rewind()) throw RunEnd::failure(Failure::RewindError, unit_, name_);
  begin_ = end_ = 0;
  eof_ = false;
  lines_ = 0;
}

long FileCalls::write(int fd, const char* data, std::size_t size) const {
  return static_cast<long>(::write(fd, data, size));
}

int FileCalls::close(int fd) const { return ::close(fd); }

int FileCalls::truncate(int fd) const {
  // An empty file is left alone: cut, ext4 would flush it at its close as a
  // file replaced in place.
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) return 0;
  return ::ftruncate(fd, 0);
}

std::uint64_t FileCalls::size(int fd) const {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  return static_cast<std::uint64_t>(st.st_size);
}

int FileCalls::sync(int fd) const { return ::fsync(fd); }

int FileCalls::openFolder(const std::string& folder) const {
  return ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

int syncFile(const FileCalls& calls, int fd) {
  while (calls.sync(fd) != 0) {
    // EINVAL and EROFS: nothing of this file to synchronise.
    if (errno == EINVAL || errno == EROFS) return 0;
    // Interrupted by a signal that stops the run: it ends by the signal.
    if (errno == EINTR && interruptedBy() == 0) continue;
    return errno != 0 ? errno : EIO;
  }
  return 0;
}

int syncFolder(const FileCalls& calls, std::string_view folder) {
  const int fd = calls.openFolder(std::string(folder));
  if (fd < 0) return 0;
  const int err = syncFile(calls, fd);
  calls.close(fd);
  return err;
}

const FileCalls& FileCalls::system() {
  static const FileCalls calls;
  return calls;
}

FdSink::~FdSink() {
  if (owned_ && fd_ >= 0) calls_.close(fd_);
}

bool FdSink::write(const char* data, std::size_t size) {
  if (size == 0) return fd_ >= 0;
  if (fd_ < 0) return false;
  if (truncate_) {
    truncate_ = false;
    if (calls_.truncate(fd_) != 0) return false;
  }
  const int err =
      writeAll([&](const char* p, std::size_t n) { return calls_.write(fd_, p, n); }, data, size);
  if (err != 0) errno = err;
  return err == 0;
}

std::uint64_t FdSink::formerBytes() const { return truncate_ && fd_ >= 0 ? calls_.size(fd_) : 0; }

// A file is complete once its bytes are on the disk, and the folder's entry
// for it: after a power cut a report said to be written holds its bytes.
// What did not reach the file is reported by the sync, or by the close
// (NFS, CIFS and FUSE write back there).
bool FdSink::close() {
  if (!owned_ || fd_ < 0) return true;
  const int fd = fd_;
  fd_ = -1;
  int err = sync_ ? syncFile(calls_, fd) : 0;
  // Interrupted, the descriptor is released all the same and the run is
  // ending by its signal.
  if (calls_.close(fd) != 0 && errno != EINTR && err == 0) err = errno != 0 ? errno : EIO;
  if (err == 0 && sync_) err = syncFolder(calls_, folder_);
  if (err != 0) errno = err;
  return err == 0;
}

std::unique_ptr<ByteSource> openForReading(int unit, const std::string& name,
                                           FileIdentity* identity, bool* inUse) {
  checkName(unit, name);
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw RunEnd::failure(openFailureOf(errno), unit, name);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    throw RunEnd::failure(Failure::OpenFailure, unit, name);
  }
  // Another run writing it as its report or export would be read half made.
  const bool held = S_ISREG(st.st_mode) && HeldFile::holdOpen(fd, false) == HeldFile::Result::InUse;
  if (inUse != nullptr) *inUse = held;
  if (held && inUse == nullptr) {
    ::close(fd);
    refuseInUse(unit, name);
  }
  if (identity != nullptr) *identity = identityOf(st, name);
  return std::make_unique<FdSource>(fd, true);
}

std::unique_ptr<ByteSink> openForWriting(int unit, const std::string& name, OpenStatus status,
                                         bool regular) {
  checkName(unit, name);
  const int flags = O_WRONLY | O_CLOEXEC | (status == OpenStatus::New ? (O_CREAT | O_EXCL) : 0);
  const int fd = ::open(name.c_str(), flags, 0666);
  if (fd < 0) {
    // A FIFO waits at its open for a reader; a signal may stop the run there.
    if (const int sig = interruptedBy(); errno == EINTR && sig != 0) throw RunEnd::interrupted(sig);
    throw RunEnd::failure(openFailureOf(errno), unit, name);
  }
  auto sink = std::make_unique<FdSink>(fd, true, status == OpenStatus::Old);
  if (regular) sink->syncAtClose(std::string(parentPath(name)));
  return std::make_unique<WriteBehindSink>(std::move(sink), WriteBehindPolicy::whereItGains());
}

HeldFile& HeldFile::operator=(HeldFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

HeldFile::~HeldFile() {
  if (fd_ >= 0) ::close(fd_);
}

HeldFile::Result HeldFile::holdOpen(int fd, bool exclusive) {
  if (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0 || errno != EWOULDBLOCK)
    return Result::Held;
  return Result::InUse;
}

HeldFile::Result HeldFile::hold(const std::string& name, bool exclusive) {
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  // A file its owner may write but not read is held through a descriptor
  // for writing, opened without cutting it.
  if (fd < 0 && errno == EACCES)
    fd = ::open(name.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return Result::Held;  // the open for writing says why
  if (holdOpen(fd, exclusive) == Result::InUse) {
    ::close(fd);
    return Result::InUse;
  }
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
  return Result::Held;
}

void refuseInUse(int unit, const std::string& name) {
  RunEnd end = RunEnd::failure(Failure::CannotOverwrite, unit, name);
  end.message += ": in use by another run";
  throw end;
}

void ensureStandardDescriptors() {
  // One call asks after all three, as every start pays for it: poll marks a
  // descriptor that is not open POLLNVAL, and waits for nothing.
  pollfd fds[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  const bool polled = ::poll(fds, 3, 0) >= 0;
  for (int fd = 0; fd <= 2; ++fd) {
    const bool missing =
        polled ? (fds[fd].revents & POLLNVAL) != 0 : ::fcntl(fd, F_GETFD) == -1 && errno == EBADF;
    if (!missing) continue;
    // The lowest free descriptor is the one missing.
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0 && null != fd) ::close(null);
  }
}

}  // namespace takeoff::records
