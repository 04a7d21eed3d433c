// POSIX files behind the channels, and the mapping of system errors to failure codes.
#include "platform/files.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/terminal.h"

namespace ledgrix {

std::string CreationTarget(std::string name);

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
    throw RunFailure{FailureCodeFor(err, op, name_), channel_, op, err, name_};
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
      // A link that leads nowhere is created where it leads.
      return IsDirectory(DirectoryOf(CreationTarget(name))) ? kFileNotFound : kPathNotFound;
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
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kWriteFault;
    default:
      break;
  }
  return FailureCodeOfOperation(operation);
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

namespace {

// What a name stands for in the three-files check: an existing file, or the place in a folder
// where it would be created.
struct Identity {
  enum Kind { kFile, kToBeCreated, kNowhere, kUnknown };
  Identity(Kind k, dev_t d = 0, ino_t i = 0, std::string c = "")
      : kind(k), device(d), inode(i), component(std::move(c)) {}
  Kind kind;
  dev_t device;
  ino_t inode;
  std::string component;  // kToBeCreated: the last name component in that folder
};

Identity IdentityOf(const std::string& name) {
  struct stat st;
  if (stat(name.c_str(), &st) == 0) return Identity(Identity::kFile, st.st_dev, st.st_ino);
  if (errno == ENOTDIR) return Identity(Identity::kNowhere);
  if (errno != ENOENT) return Identity(Identity::kUnknown);
  std::string target = CreationTarget(name);
  if (stat(DirectoryOf(target).c_str(), &st) == 0) {
    if (!S_ISDIR(st.st_mode)) return Identity(Identity::kNowhere);
    return Identity(Identity::kToBeCreated, st.st_dev, st.st_ino, LastComponentOf(target));
  }
  // A missing folder: the create fails later with its own report, so nothing can be shared.
  if (errno == ENOENT || errno == ENOTDIR) return Identity(Identity::kNowhere);
  return Identity(Identity::kUnknown);
}

}  // namespace

Sameness CompareFiles(const std::string& a, const std::string& b) {
  Identity ia = IdentityOf(a), ib = IdentityOf(b);
  if (ia.kind == Identity::kUnknown || ib.kind == Identity::kUnknown) return Sameness::kUnknown;
  if (ia.kind == Identity::kNowhere || ib.kind == Identity::kNowhere) return Sameness::kDifferent;
  bool same = ia.kind == ib.kind && ia.device == ib.device && ia.inode == ib.inode &&
              ia.component == ib.component;
  return same ? Sameness::kSame : Sameness::kDifferent;
}

bool OutputExists(const std::string& name) {
  struct stat st;
  return !name.empty() && lstat(name.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool IsUnsafeLogFile(const std::string& name) {
  struct stat st;
  if (lstat(name.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  return !S_ISREG(st.st_mode) || st.st_nlink > 1;
}

namespace {

// The device and inode of the standard output and error when they are regular files.
int StandardStreamIds(FileId ids[2]) {
  int found = 0;
  for (int fd : {STDOUT_FILENO, STDERR_FILENO}) {
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
      ids[found++] = FileId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
  }
  return found;
}

}  // namespace

bool StandardStreamIsOneOf(std::initializer_list<std::string> names) {
  FileId streams[2];
  int count = StandardStreamIds(streams);
  for (const std::string& name : names) {
    struct stat st;
    if (count == 0 || stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    FileId id{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    for (int i = 0; i < count; ++i) {
      if (streams[i] == id) return true;
    }
  }
  return false;
}

std::string FolderOf(const std::string& name) { return DirectoryOf(name); }

bool LockFolder(const std::string& folder) {
  // The descriptor stays open on purpose: the lock lasts until the process ends.
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return true;
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) {
      ::close(fd);
      return false;
    }
    if (errno != EINTR) break;
  }
  return true;
}

namespace {

// Opens with the given flags, retrying an open that a signal cut short; one that waits for
// a FIFO's other end ends at Ctrl-C.
int OpenDescriptor(const std::string& name, int flags, Channel channel) {
  int fd;
  do {
    ActOnInterrupt();
    fd = ::open(name.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    int err = errno;
    throw RunFailure{FailureCodeFor(err, Operation::kOpen, name), channel, Operation::kOpen, err,
                     name};
  }
  return fd;
}

// Owns a descriptor until it is handed to its channel.
struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
  int Release() {
    int kept = fd;
    fd = -1;
    return kept;
  }
};

// Empties a regular file; a device or a FIFO has nothing to empty.
void Empty(int fd, const struct stat& st, Channel channel, const std::string& name) {
  if (S_ISREG(st.st_mode) && st.st_size > 0 && ftruncate(fd, 0) != 0) {
    int err = errno;
    throw RunFailure{FailureCodeFor(err, Operation::kOpen, name), channel, Operation::kOpen, err,
                     name};
  }
}

FileId IdOf(const struct stat& st) {
  return FileId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

}  // namespace

InputFile OpenInputFile(const std::string& name) {
  Descriptor in;
  struct stat st;
  in.fd = OpenDescriptor(name, O_RDONLY | O_NOCTTY | O_CLOEXEC, Channel::kInFile);
  if (fstat(in.fd, &st) != 0 || S_ISDIR(st.st_mode))
    throw RunFailure{kAccessDenied, Channel::kInFile, Operation::kOpen, EISDIR, name};
  InputFile file;
  file.id = IdOf(st);
  file.source = std::make_unique<FileSource>(in.Release(), Channel::kInFile, name);
  return file;
}

std::unique_ptr<ByteSource> ReopenRegularFile(const std::string& name, Channel channel) {
  int fd;
  do {
    fd = ::open(name.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<FileSource>(fd, channel, name);
}

namespace {

// Opens the output for writing, creating it when no file of that name exists; `created`
// tells whether this open made it. A name that is a link leading nowhere is created where it
// leads, as before, but not counted as made here.
int OpenOutput(const std::string& name, bool& created) {
  const int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC;
  int fd;
  do {
    ActOnInterrupt();
    fd = ::open(name.c_str(), flags | O_CREAT | O_EXCL, 0666);
  } while (fd < 0 && errno == EINTR);
  created = fd >= 0;
  if (created) return fd;
  if (errno != EEXIST) {
    int err = errno;
    throw RunFailure{FailureCodeFor(err, Operation::kOpen, name), Channel::kOutFile,
                     Operation::kOpen, err, name};
  }
  return OpenDescriptor(name, flags | O_CREAT, Channel::kOutFile);
}

// Removes the output this run created when the rest of the opening fails, so that the user
// is not left with an empty file the run never wrote; only while the name still stands for
// that file.
void RemoveCreatedOutput(const std::string& name, const struct stat& made) {
  struct stat now;
  if (lstat(name.c_str(), &now) == 0 && now.st_dev == made.st_dev && now.st_ino == made.st_ino)
    ::unlink(name.c_str());
}

// CreateOutputFiles once the output is open.
OutputFiles OpenLogAndEmpty(const FileId& input, const std::string& output, Descriptor& out,
                            const struct stat& out_st, const std::string& error_log) {
  Descriptor log;
  struct stat log_st;
  // Never through a link, never waiting on a FIFO, never emptied before it is checked.
  log.fd =
      OpenDescriptor(error_log, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                     Channel::kErrLog);
  // A log that is no regular file of one name has no system error of its own: EPERM says
  // that the program does not write there.
  if (fstat(log.fd, &log_st) != 0 || !S_ISREG(log_st.st_mode) || log_st.st_nlink != 1)
    throw RunFailure{kAccessDenied, Channel::kErrLog, Operation::kOpen, EPERM, error_log};
  if (IdOf(out_st) == input || IdOf(log_st) == input || IdOf(out_st) == IdOf(log_st))
    throw FilesNotDistinct{};
  FileId streams[2];
  for (int i = 0, count = StandardStreamIds(streams); i < count; ++i) {
    if (streams[i] == input || streams[i] == IdOf(out_st) || streams[i] == IdOf(log_st))
      throw FilesNotDistinct{true};
  }
  fcntl(log.fd, F_SETFL, fcntl(log.fd, F_GETFL) & ~O_NONBLOCK);
  Empty(out.fd, out_st, Channel::kOutFile, output);
  Empty(log.fd, log_st, Channel::kErrLog, error_log);
  OutputFiles files;
  files.output = std::make_unique<FileSink>(out.Release(), Channel::kOutFile, output, true);
  files.error_log = std::make_unique<FileSink>(log.Release(), Channel::kErrLog, error_log, true);
  return files;
}

}  // namespace

OutputFiles CreateOutputFiles(const FileId& input, const std::string& output,
                              const std::string& error_log) {
  Descriptor out;
  struct stat out_st;
  bool created = false;
  out.fd = OpenOutput(output, created);
  if (fstat(out.fd, &out_st) != 0) {
    int err = errno;
    if (created) ::unlink(output.c_str());
    throw RunFailure{kAccessDenied, Channel::kOutFile, Operation::kOpen, err, output};
  }
  try {
    return OpenLogAndEmpty(input, output, out, out_st, error_log);
  } catch (...) {
    if (created) RemoveCreatedOutput(output, out_st);
    throw;
  }
}

std::unique_ptr<ByteSink> CreateFileForWriting(const std::string& name) {
  int fd =
      OpenDescriptor(name, O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, Channel::kOutFile);
  return std::make_unique<FileSink>(fd, Channel::kOutFile, name, true);
}

bool MakeFolder(const std::string& name) {
  return ::mkdir(name.c_str(), 0777) == 0 || (errno == EEXIST && IsDirectory(name));
}

bool IsFolder(const std::string& name) { return IsDirectory(name); }

std::unique_ptr<ByteSink> StandardOutput() {
  return std::make_unique<FileSink>(STDOUT_FILENO, Channel::kConsole, "", false);
}

namespace {

void WriteQuietly(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      AwaitRoomToWrite(fd, false);
      continue;
    }
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace

void WriteStandardOutputQuietly(std::string_view bytes) { WriteQuietly(STDOUT_FILENO, bytes); }

void WriteStandardErrorQuietly(std::string_view bytes) { WriteQuietly(STDERR_FILENO, bytes); }

bool StandardOutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

std::string AbsolutePath(const std::string& name) {
  char* resolved = realpath(name.c_str(), nullptr);
  if (!resolved) return name;
  std::string path = resolved;
  free(resolved);
  return path;
}

}  // namespace ledgrix
