// POSIX files behind the channels, and the mapping of system errors to failure codes.
#include "platform/files.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/terminal.h"

namespace ledgrix {
namespace {

// The directory part of a name, "." when it has none.
std::string DirectoryOf(const std::string& name) {
  size_t slash = name.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return name.substr(0, slash);
}

std::string LastComponentOf(const std::string& name) {
  size_t slash = name.find_last_of('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// A write that found a descriptor in non-blocking mode full (a pipe that its reader has not
// emptied yet): waits until it takes bytes again. An interrupt ends the wait when
// `interruptible`, by RunInterrupted.
void AwaitRoomToWrite(int fd, bool interruptible) {
  struct pollfd room = {fd, POLLOUT, 0};
  while (poll(&room, 1, -1) < 0 && errno == EINTR) {
    if (interruptible) ActOnInterrupt();
  }
}

bool IsDirectory(const std::string& name) {
  struct stat st;
  return stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// An open descriptor with the channel and name its failures are reported under.
class FileHandle {
 protected:
  FileHandle(int fd, Channel channel, std::string name, bool owned)
      : fd_(fd), channel_(channel), name_(std::move(name)), owned_(owned) {}
  ~FileHandle() {
    if (fd_ >= 0 && owned_) ::close(fd_);
  }
  [[noreturn]] void Fail(Operation op, int err) const {
    throw RunFailure{FailureCodeFor(err, op, name_), channel_, op};
  }
  void CloseHandle() {
    int fd = fd_;
    fd_ = -1;
    if (fd < 0 || !owned_) return;
    if (::close(fd) != 0 && errno != EINTR) Fail(Operation::kClose, errno);
  }
  int fd_;

 private:
  Channel channel_;
  std::string name_;
  bool owned_;
};

class FileSource : public ByteSource, private FileHandle {
 public:
  FileSource(int fd, Channel channel, std::string name)
      : FileHandle(fd, channel, std::move(name), true) {}
  // Every refill acts on a pending interrupt: an input that never leads to a console write
  // (an endless first line) must still end at Ctrl-C, and so must a read that waits.
  size_t Read(unsigned char* buffer, size_t capacity) override {
    for (;;) {
      ActOnInterrupt();
      ssize_t n = ::read(fd_, buffer, capacity);
      if (n >= 0) return static_cast<size_t>(n);
      if (errno != EINTR) Fail(Operation::kRead, errno);
    }
  }
  void Close() override { CloseHandle(); }
};

class FileSink : public ByteSink, private FileHandle {
 public:
  FileSink(int fd, Channel channel, std::string name, bool owned)
      : FileHandle(fd, channel, std::move(name), owned) {}
  void Write(const unsigned char* bytes, size_t size) override {
    while (size > 0) {
      ssize_t n = ::write(fd_, bytes, size);
      if (n < 0 && errno == EINTR) {
        ActOnInterrupt();
        continue;
      }
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        AwaitRoomToWrite(fd_, true);
        continue;
      }
      // A write that takes nothing would never complete: the disk is full.
      if (n <= 0) Fail(Operation::kWrite, n < 0 ? errno : ENOSPC);
      bytes += n;
      size -= static_cast<size_t>(n);
    }
  }
  void Close() override { CloseHandle(); }
};

}  // namespace

int FailureCodeFor(int error_number, Operation operation, const std::string& name) {
  switch (error_number) {
    case ENOENT:
      // Missing file or missing directory on its path: only the directory tells them apart.
      return IsDirectory(DirectoryOf(name)) ? kFileNotFound : kPathNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY:
      return kAccessDenied;
    case ENOMEM:
      return kOutOfMemory;
    default:
      break;
  }
  switch (operation) {
    case Operation::kRead:
      return kReadFault;
    case Operation::kWrite:
    case Operation::kClose:
      return kWriteFault;
    default:
      return kAccessDenied;
  }
}

bool CanOpenForReading(const std::string& name) {
  if (name.empty()) return false;
  int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
  if (::close(fd) != 0) ok = false;
  return ok;
}

std::unique_ptr<ByteSource> OpenForReading(const std::string& name, Channel channel) {
  int fd;
  do {
    ActOnInterrupt();  // an open that waits for a FIFO's other end ends at Ctrl-C
    fd = ::open(name.c_str(), O_RDONLY | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0)
    throw RunFailure{FailureCodeFor(errno, Operation::kOpen, name), channel, Operation::kOpen};
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    throw RunFailure{kAccessDenied, channel, Operation::kOpen};
  }
  return std::make_unique<FileSource>(fd, channel, name);
}

std::unique_ptr<ByteSink> CreateForWriting(const std::string& name, Channel channel) {
  int fd;
  do {
    ActOnInterrupt();  // an open that waits for a FIFO's other end ends at Ctrl-C
    fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0)
    throw RunFailure{FailureCodeFor(errno, Operation::kOpen, name), channel, Operation::kOpen};
  return std::make_unique<FileSink>(fd, channel, name, true);
}

// Where creating `name` would put the file: the name itself, or, for a symbolic link that
// leads nowhere yet, the name it leads to (followed link by link).
std::string CreationTarget(std::string name) {
  for (int links = 0; links < 40; ++links) {
    struct stat st;
    if (lstat(name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    char target[PATH_MAX];
    ssize_t n = readlink(name.c_str(), target, sizeof target - 1);
    if (n <= 0) break;
    std::string next(target, static_cast<size_t>(n));
    name = next[0] == '/' ? next : DirectoryOf(name) + "/" + next;
  }
  return name;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  bool a_exists = stat(a.c_str(), &sa) == 0;
  bool b_exists = stat(b.c_str(), &sb) == 0;
  if (a_exists && b_exists) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  // A name that does not exist yet will be created where its directory and last component say.
  std::string ta = CreationTarget(a), tb = CreationTarget(b);
  char dir_a[PATH_MAX], dir_b[PATH_MAX];
  if (!realpath(DirectoryOf(ta).c_str(), dir_a) || !realpath(DirectoryOf(tb).c_str(), dir_b)) {
    return false;
  }
  return std::string(dir_a) == dir_b && LastComponentOf(ta) == LastComponentOf(tb);
}

std::unique_ptr<ByteSink> StandardOutput() {
  return std::make_unique<FileSink>(STDOUT_FILENO, Channel::kConsole, "", false);
}

void WriteStandardOutputQuietly(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      AwaitRoomToWrite(STDOUT_FILENO, false);
      continue;
    }
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace ledgrix
