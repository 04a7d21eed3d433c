// Windows files behind the channels, and the mapping of Windows error codes to failure codes.
// Names arrive in UTF-8 and are opened with the wide functions; a file is known by its
// volume's serial number and its file id, as a Linux file by its device and inode.
#include "platform/files.h"

#include <windows.h>

#include <cstring>

#include "platform/files_windows.h"
#include "platform/terminal.h"
#include "platform/windows_errors.h"

namespace ledgrix {
namespace {

// Who may open a file beside the run: the input may be read and written by others (the
// reconciliation opens it once more while the conversion holds it), and so may the outputs,
// so that a second open of one file finds it and the checks by file id tell.
constexpr DWORD kShareReadWrite = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// The files the run writes are looked at through their own handles too: their attributes,
// names and sizes, which writing alone does not give.
constexpr DWORD kWriteAndLook = GENERIC_WRITE | FILE_READ_ATTRIBUTES;

std::wstring Wide(const std::string& name) {
  if (name.empty()) return std::wstring();
  int size =
      MultiByteToWideChar(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(size > 0 ? size : 0), L'\0');
  if (size > 0)
    MultiByteToWideChar(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), wide.data(), size);
  return wide;
}

std::string Utf8(const wchar_t* wide, size_t length) {
  if (length == 0) return "";
  int size =
      WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<size_t>(size > 0 ? size : 0), '\0');
  if (size > 0)
    WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(length), text.data(), size, nullptr,
                        nullptr);
  return text;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Where the folder part of a name ends: behind its last separator, or behind a drive's colon
// ("C:file" lies in drive C's current folder). 0 when the name has no folder part.
size_t FolderPartEnd(const std::string& name) {
  for (size_t i = name.size(); i > 0; --i) {
    if (IsSeparator(name[i - 1])) return i;
  }
  return name.size() >= 2 && name[1] == ':' ? 2 : 0;
}

std::string FolderPart(const std::string& name) {
  size_t end = FolderPartEnd(name);
  if (end == 0) return ".";
  // The folder keeps its separator only where it is a root: "\", "C:\".
  std::string folder = name.substr(0, end);
  bool root = end == 1 || (end == 3 && name[1] == ':');
  if (IsSeparator(folder.back()) && !root) folder.pop_back();
  return folder;
}

std::string LastNamePart(const std::string& name) { return name.substr(FolderPartEnd(name)); }

// A handle that closes itself.
struct Handle {
  HANDLE h = INVALID_HANDLE_VALUE;
  Handle() = default;
  explicit Handle(HANDLE handle) : h(handle) {}
  Handle(Handle&& other) : h(other.Release()) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { Close(); }
  explicit operator bool() const { return h != INVALID_HANDLE_VALUE; }
  void Close() {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    h = INVALID_HANDLE_VALUE;
  }
  HANDLE Release() {
    HANDLE kept = h;
    h = INVALID_HANDLE_VALUE;
    return kept;
  }
};

// Opens a name only to look at it: no access that another program's sharing could refuse.
// `follow` goes through a link to what it leads to (stat); without it the link itself is
// looked at (lstat). BACKUP_SEMANTICS lets a folder be opened too.
Handle OpenToLook(const std::string& name, bool follow) {
  DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  return Handle(CreateFileW(Wide(name).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                            OPEN_EXISTING, flags, nullptr));
}

// The id of an open file: the 128-bit id where the volume gives one (ReFS needs all of it),
// else the 64-bit index. Neither asks for an access right, so a standard stream that another
// program opened for writing alone is known too.
bool IdOf(HANDLE h, FileId& id) {
  id = FileId{};
  FILE_ID_INFO wide;
  if (GetFileInformationByHandleEx(h, FileIdInfo, &wide, sizeof wide)) {
    id.device = wide.VolumeSerialNumber;
    std::memcpy(&id.inode, wide.FileId.Identifier, 8);
    std::memcpy(&id.inode_high, wide.FileId.Identifier + 8, 8);
    return true;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(h, &info)) return false;
  id.device = info.dwVolumeSerialNumber;
  id.inode = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return true;
}

// What an open handle is. A device or a pipe has no id: its FileId stays all zero, which no
// file on a disk has and which is never taken for one.
struct HandleFacts {
  FileFacts facts;
  FileId id;
  uint64_t size = 0;
  bool IsFolder() const {
    return facts.disk_file && (facts.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  }
};

bool FactsOf(HANDLE h, HandleFacts& found) {
  found = HandleFacts{};
  if (GetFileType(h) != FILE_TYPE_DISK) return true;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(h, &info)) return false;
  found.facts = FileFacts{true, info.dwFileAttributes, info.nNumberOfLinks};
  found.size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  return IdOf(h, found.id);
}

bool IsDiskFileId(const FileId& id) { return !(id == FileId{}); }

bool SameDiskFile(const FileId& a, const FileId& b) { return IsDiskFileId(a) && a == b; }

// A standard stream against a file of the run. A stream whose volume is not known (serial 0:
// Wine gives it so for a file the stream was redirected into on Linux) is known by its file
// id alone.
bool StreamIsFile(const FileId& stream, const FileId& file) {
  if (stream.device != 0) return SameDiskFile(stream, file);
  return IsDiskFileId(file) && stream.inode == file.inode && stream.inode_high == file.inode_high;
}

// The attributes of a name that cannot be opened even to look at it (a file the user may not
// touch): INVALID_FILE_ATTRIBUTES when there is nothing of that name.
DWORD AttributesOf(const std::string& name) { return GetFileAttributesW(Wide(name).c_str()); }

bool IsDirectory(const std::string& name) {
  Handle h = OpenToLook(name, true);
  HandleFacts found;
  if (h) return FactsOf(h.h, found) && found.IsFolder();
  DWORD attributes = AttributesOf(name);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
         !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// The error of a failed open as the run reports it: a folder where a file was to be opened
// is refused with "access denied" by Windows, and said as Linux says it.
DWORD OpenError(const std::string& name) {
  DWORD err = GetLastError();
  if (err == ERROR_ACCESS_DENIED && IsDirectory(name)) return kErrorIsDirectory;
  return err;
}

[[noreturn]] void FailToOpen(DWORD err, Channel channel, const std::string& name) {
  int error_number = static_cast<int>(err);
  throw RunFailure{FailureCodeFor(error_number, Operation::kOpen, name), channel, Operation::kOpen,
                   error_number, name};
}

// An open handle with the channel and name its failures are reported under.
class FileHandle {
 protected:
  FileHandle(HANDLE h, Channel channel, std::string name, bool owned)
      : h_(h), channel_(channel), name_(std::move(name)), owned_(owned) {}
  ~FileHandle() {
    if (h_ != INVALID_HANDLE_VALUE && owned_) CloseHandle(h_);
  }
  [[noreturn]] void Fail(Operation op, DWORD err) const {
    int error_number = static_cast<int>(err);
    throw RunFailure{FailureCodeFor(error_number, op, name_), channel_, op, error_number, name_};
  }
  void CloseFile() {
    HANDLE h = h_;
    h_ = INVALID_HANDLE_VALUE;
    if (h == INVALID_HANDLE_VALUE || !owned_) return;
    if (!CloseHandle(h)) Fail(Operation::kClose, GetLastError());
  }
  HANDLE h_;

 private:
  Channel channel_;
  std::string name_;
  bool owned_;
};

// One ReadFile or WriteFile takes at most this many bytes.
constexpr size_t kLargestTransfer = 1u << 30;

class FileSource : public ByteSource, private FileHandle {
 public:
  FileSource(HANDLE h, Channel channel, std::string name)
      : FileHandle(h, channel, std::move(name), true) {}
  // Every refill acts on a pending interrupt, as on Linux.
  size_t Read(unsigned char* buffer, size_t capacity) override {
    ActOnInterrupt();
    DWORD got = 0;
    DWORD want = static_cast<DWORD>(capacity < kLargestTransfer ? capacity : kLargestTransfer);
    if (ReadFile(h_, buffer, want, &got, nullptr)) return got;
    DWORD err = GetLastError();
    // A pipe whose writer has gone has simply ended.
    if (err == ERROR_BROKEN_PIPE || err == ERROR_HANDLE_EOF) return 0;
    Fail(Operation::kRead, err);
  }
  void Close() override { CloseFile(); }
};

class FileSink : public ByteSink, private FileHandle {
 public:
  FileSink(HANDLE h, Channel channel, std::string name, bool owned)
      : FileHandle(h, channel, std::move(name), owned) {}
  void Write(const unsigned char* bytes, size_t size) override {
    while (size > 0) {
      DWORD done = 0;
      DWORD want = static_cast<DWORD>(size < kLargestTransfer ? size : kLargestTransfer);
      if (!WriteFile(h_, bytes, want, &done, nullptr)) Fail(Operation::kWrite, GetLastError());
      // A write that takes nothing would never complete: the disk is full.
      if (done == 0) Fail(Operation::kWrite, ERROR_DISK_FULL);
      bytes += done;
      size -= done;
    }
  }
  void Close() override { CloseFile(); }
};

bool IsConsole(HANDLE h) {
  DWORD mode;
  return h != INVALID_HANDLE_VALUE && h != nullptr && GetConsoleMode(h, &mode);
}

// How many bytes at the end of `bytes` begin a UTF-8 character that the next write completes.
size_t UnfinishedTail(const unsigned char* bytes, size_t size) {
  for (size_t back = 1; back <= 3 && back <= size; ++back) {
    unsigned char c = bytes[size - back];
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return length > back ? back : 0;
  }
  return 0;
}

// Writes UTF-8 to a console as UTF-16: bytes written raw would show in the console's old code
// page. A byte that is no UTF-8 shows as U+FFFD. False when the console takes nothing.
bool WriteToConsole(HANDLE h, const unsigned char* bytes, size_t size) {
  const char* text = reinterpret_cast<const char*>(bytes);
  while (size > 0) {
    int part = static_cast<int>(size < kLargestTransfer / 4 ? size : kLargestTransfer / 4);
    part -= static_cast<int>(UnfinishedTail(bytes, static_cast<size_t>(part)));
    if (part <= 0) part = static_cast<int>(size);
    int length = MultiByteToWideChar(CP_UTF8, 0, text, part, nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, part, wide.data(), length);
    const wchar_t* rest = wide.data();
    DWORD left = static_cast<DWORD>(wide.size());
    while (left > 0) {
      DWORD done = 0;
      if (!WriteConsoleW(h, rest, left, &done, nullptr)) return false;
      if (done == 0) {
        SetLastError(ERROR_WRITE_FAULT);
        return false;
      }
      rest += done;
      left -= done;
    }
    text += part;
    bytes += part;
    size -= static_cast<size_t>(part);
  }
  return true;
}

// The standard output when it is a console: a character whose bytes come in two writes is
// held until it is whole.
class ConsoleSink : public ByteSink {
 public:
  explicit ConsoleSink(HANDLE h) : h_(h) {}
  void Write(const unsigned char* bytes, size_t size) override {
    std::string text(held_);
    text.append(reinterpret_cast<const char*>(bytes), size);
    const auto* all = reinterpret_cast<const unsigned char*>(text.data());
    size_t whole = text.size() - UnfinishedTail(all, text.size());
    held_.assign(text, whole);
    if (!WriteToConsole(h_, all, whole)) {
      int error_number = static_cast<int>(GetLastError());
      throw RunFailure{FailureCodeFor(error_number, Operation::kWrite, ""), Channel::kConsole,
                       Operation::kWrite, error_number, ""};
    }
  }

 private:
  HANDLE h_;
  std::string held_;
};

}  // namespace

bool IsRefusedAsLog(const FileFacts& facts) {
  bool reparse = (facts.attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  if (facts.disk_file && (facts.attributes & FILE_ATTRIBUTE_DIRECTORY) && !reparse) return false;
  return !facts.disk_file || reparse || facts.links > 1;
}

bool SameNamePart(const std::string& a, const std::string& b) {
  std::wstring wa = Wide(a), wb = Wide(b);
  return CompareStringOrdinal(wa.data(), static_cast<int>(wa.size()), wb.data(),
                              static_cast<int>(wb.size()), TRUE) == CSTR_EQUAL;
}

int FailureCodeFor(int error_number, Operation operation, const std::string&) {
  switch (error_number) {
    case ERROR_FILE_NOT_FOUND:
      return kFileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
      return kPathNotFound;
    case ERROR_TOO_MANY_OPEN_FILES:
      return kTooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return kAccessDenied;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return kOutOfMemory;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
    case kErrorDiskQuotaExceeded:
      return kWriteFault;
    default:
      break;
  }
  return FailureCodeOfOperation(operation);
}

bool CanOpenForReading(const std::string& name) {
  if (name.empty()) return false;
  Handle h(CreateFileW(Wide(name).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr));
  // A file that another program holds for itself is there all the same: the run's open then
  // says why it cannot read it, where "does not exist" would be false.
  if (!h) return GetLastError() == ERROR_SHARING_VIOLATION;
  HandleFacts found;
  bool ok = FactsOf(h.h, found) && !found.IsFolder();
  if (!CloseHandle(h.Release())) ok = false;
  return ok;
}

namespace {

// What a name stands for in the three-files check: an existing file, a device, or the place
// in a folder where it would be created.
struct Identity {
  enum Kind { kFile, kDevice, kToBeCreated, kNowhere, kUnknown };
  Kind kind;
  FileId id = {};
  std::string part = {};  // kDevice, kToBeCreated: the last name part
};

// The full name, from the drive on, as Windows makes it before it opens: "." and ".." gone,
// the trailing dots and spaces of the last part dropped.
std::string FullName(const std::string& name) {
  std::wstring wide = Wide(name);
  DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) return name;
  std::wstring full(size, L'\0');
  DWORD length = GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return name;
  return Utf8(full.data(), length);
}

bool IsNoSuchPath(DWORD err) {
  switch (err) {
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
    case ERROR_FILENAME_EXCED_RANGE:
      return true;
    default:
      return false;
  }
}

Identity IdentityOf(const std::string& name) {
  Handle h = OpenToLook(name, true);
  if (h) {
    HandleFacts found;
    if (!FactsOf(h.h, found)) return Identity{Identity::kUnknown};
    if (!found.facts.disk_file) return Identity{Identity::kDevice, {}, LastNamePart(name)};
    return Identity{Identity::kFile, found.id};
  }
  DWORD err = GetLastError();
  // A missing folder or a name Windows cannot hold: the create fails later with its own
  // report, so nothing can be shared.
  if (IsNoSuchPath(err)) return Identity{Identity::kNowhere};
  if (err != ERROR_FILE_NOT_FOUND) return Identity{Identity::kUnknown};
  std::string full = FullName(name);
  Handle folder = OpenToLook(FolderPart(full), true);
  if (!folder) {
    err = GetLastError();
    return Identity{err == ERROR_FILE_NOT_FOUND || IsNoSuchPath(err) ? Identity::kNowhere
                                                                     : Identity::kUnknown};
  }
  HandleFacts found;
  if (!FactsOf(folder.h, found)) return Identity{Identity::kUnknown};
  if (!found.IsFolder()) return Identity{Identity::kNowhere};
  return Identity{Identity::kToBeCreated, found.id, LastNamePart(full)};
}

}  // namespace

Sameness CompareFiles(const std::string& a, const std::string& b) {
  Identity ia = IdentityOf(a), ib = IdentityOf(b);
  if (ia.kind == Identity::kUnknown || ib.kind == Identity::kUnknown) return Sameness::kUnknown;
  if (ia.kind == Identity::kNowhere || ib.kind == Identity::kNowhere) return Sameness::kDifferent;
  bool same = ia.kind == ib.kind && ia.id == ib.id && SameNamePart(ia.part, ib.part);
  return same ? Sameness::kSame : Sameness::kDifferent;
}

bool OutputExists(const std::string& name) {
  if (name.empty()) return false;
  Handle h = OpenToLook(name, false);
  HandleFacts found;
  DWORD attributes;
  if (h && FactsOf(h.h, found)) {
    if (!found.facts.disk_file) return true;
    attributes = found.facts.attributes;
  } else {
    attributes = AttributesOf(name);
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  }
  // A link to a folder is there to be replaced, as a link is on Linux.
  return !(attributes & FILE_ATTRIBUTE_DIRECTORY) || (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool IsUnsafeLogFile(const std::string& name) {
  Handle h = OpenToLook(name, false);
  HandleFacts found;
  if (h && FactsOf(h.h, found)) return IsRefusedAsLog(found.facts);
  // Not to be opened even to look: only its attributes tell.
  DWORD attributes = AttributesOf(name);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

namespace {

// The ids of the standard output and error when they are files on a disk.
int StandardStreamIds(FileId ids[2]) {
  int found = 0;
  for (DWORD which : {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    HANDLE h = GetStdHandle(which);
    if (h != INVALID_HANDLE_VALUE && h != nullptr && GetFileType(h) == FILE_TYPE_DISK &&
        IdOf(h, ids[found]))
      ++found;
  }
  return found;
}

}  // namespace

bool StandardStreamIsOneOf(std::initializer_list<std::string> names) {
  FileId streams[2];
  int count = StandardStreamIds(streams);
  for (const std::string& name : names) {
    if (count == 0) break;
    Handle h = OpenToLook(name, true);
    HandleFacts found;
    if (!h || !FactsOf(h.h, found) || !found.facts.disk_file || found.IsFolder()) continue;
    for (int i = 0; i < count; ++i) {
      if (StreamIsFile(streams[i], found.id)) return true;
    }
  }
  return false;
}

std::string FolderOf(const std::string& name) {
  // A folder named with a separator at its end ("out\") is the folder itself.
  std::string trimmed = name;
  while (trimmed.size() > 1 && IsSeparator(trimmed.back()) &&
         !(trimmed.size() == 3 && trimmed[1] == ':'))
    trimmed.pop_back();
  return FolderPart(trimmed);
}

bool LockFolder(const std::string& folder) {
  // A run holds the folder open for adding files, sharing it with readers (the shell) but with
  // no other writer: a second run's open fails with a sharing violation. The handle stays open
  // on purpose: the lock lasts until the process ends. Any other failure means no lock, as on
  // Linux.
  HANDLE h = CreateFileW(Wide(folder).c_str(), FILE_ADD_FILE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  return h != INVALID_HANDLE_VALUE || GetLastError() != ERROR_SHARING_VIOLATION;
}

namespace {

// Empties a file on a disk; a device has nothing to empty.
void Empty(HANDLE h, const HandleFacts& found, Channel channel, const std::string& name) {
  if (!found.facts.disk_file || found.size == 0) return;
  LARGE_INTEGER start = {};
  if (!SetFilePointerEx(h, start, nullptr, FILE_BEGIN) || !SetEndOfFile(h))
    FailToOpen(GetLastError(), channel, name);
}

}  // namespace

InputFile OpenInputFile(const std::string& name) {
  Handle in(CreateFileW(Wide(name).c_str(), GENERIC_READ, kShareReadWrite, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!in) FailToOpen(OpenError(name), Channel::kInFile, name);
  HandleFacts found;
  if (!FactsOf(in.h, found)) FailToOpen(GetLastError(), Channel::kInFile, name);
  if (found.IsFolder())
    throw RunFailure{kAccessDenied, Channel::kInFile, Operation::kOpen,
                     static_cast<int>(kErrorIsDirectory), name};
  InputFile file;
  file.id = found.id;
  file.source = std::make_unique<FileSource>(in.Release(), Channel::kInFile, name);
  return file;
}

std::unique_ptr<ByteSource> ReopenRegularFile(const std::string& name, Channel channel) {
  Handle h(CreateFileW(Wide(name).c_str(), GENERIC_READ, kShareReadWrite, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  HandleFacts found;
  if (!h || !FactsOf(h.h, found) || !found.facts.disk_file || found.IsFolder()) return nullptr;
  return std::make_unique<FileSource>(h.Release(), channel, name);
}

namespace {

// Opens the output for writing, creating it when no file of that name exists, and never
// emptying it here (CREATE_ALWAYS would empty it before the checks); `created` tells whether
// this open made it.
Handle OpenOutput(const std::string& name, bool& created) {
  ActOnInterrupt();
  Handle out(CreateFileW(Wide(name).c_str(), kWriteAndLook, kShareReadWrite, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!out) FailToOpen(OpenError(name), Channel::kOutFile, name);
  created = GetLastError() != ERROR_ALREADY_EXISTS;
  return out;
}

// Removes the output this run created when the rest of the opening fails, so that the user
// is not left with an empty file the run never wrote; only while the name still stands for
// that file.
void RemoveCreatedOutput(const std::string& name, const FileId& made) {
  Handle h(CreateFileW(Wide(name).c_str(), DELETE | FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                       OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  HandleFacts found;
  if (!h || !FactsOf(h.h, found) || !SameDiskFile(found.id, made)) return;
  FILE_DISPOSITION_INFO remove = {TRUE};
  SetFileInformationByHandle(h.h, FileDispositionInfo, &remove, sizeof remove);
}

// CreateOutputFiles once the output is open.
OutputFiles OpenLogAndEmpty(const FileId& input, const std::string& output, Handle& out,
                            const HandleFacts& out_found, const std::string& error_log) {
  // Never through a link, never emptied before it is checked.
  Handle log(CreateFileW(Wide(error_log).c_str(), kWriteAndLook, kShareReadWrite, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                         nullptr));
  if (!log) FailToOpen(OpenError(error_log), Channel::kErrLog, error_log);
  HandleFacts log_found;
  if (!FactsOf(log.h, log_found)) FailToOpen(GetLastError(), Channel::kErrLog, error_log);
  // A log that is no file of one name has no system error of its own: "not permitted" says
  // that the program does not write there.
  if (IsRefusedAsLog(log_found.facts) || log_found.IsFolder())
    throw RunFailure{kAccessDenied, Channel::kErrLog, Operation::kOpen,
                     static_cast<int>(kErrorNotPermitted), error_log};
  const FileId& out_id = out_found.id;
  const FileId& log_id = log_found.id;
  if (SameDiskFile(out_id, input) || SameDiskFile(log_id, input) || SameDiskFile(out_id, log_id))
    throw FilesNotDistinct{};
  FileId streams[2];
  for (int i = 0, count = StandardStreamIds(streams); i < count; ++i) {
    if (StreamIsFile(streams[i], input) || StreamIsFile(streams[i], out_id) ||
        StreamIsFile(streams[i], log_id))
      throw FilesNotDistinct{true};
  }
  Empty(out.h, out_found, Channel::kOutFile, output);
  Empty(log.h, log_found, Channel::kErrLog, error_log);
  OutputFiles files;
  files.output = std::make_unique<FileSink>(out.Release(), Channel::kOutFile, output, true);
  files.error_log = std::make_unique<FileSink>(log.Release(), Channel::kErrLog, error_log, true);
  return files;
}

}  // namespace

OutputFiles CreateOutputFiles(const FileId& input, const std::string& output,
                              const std::string& error_log) {
  bool created = false;
  Handle out = OpenOutput(output, created);
  HandleFacts out_found;
  if (!FactsOf(out.h, out_found)) {
    DWORD err = GetLastError();
    out.Close();
    if (created) DeleteFileW(Wide(output).c_str());
    throw RunFailure{kAccessDenied, Channel::kOutFile, Operation::kOpen, static_cast<int>(err),
                     output};
  }
  try {
    return OpenLogAndEmpty(input, output, out, out_found, error_log);
  } catch (...) {
    out.Close();
    if (created) RemoveCreatedOutput(output, out_found.id);
    throw;
  }
}

std::unique_ptr<ByteSink> CreateFileForWriting(const std::string& name) {
  Handle h(CreateFileW(Wide(name).c_str(), kWriteAndLook, kShareReadWrite, nullptr, OPEN_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h) FailToOpen(OpenError(name), Channel::kOutFile, name);
  HandleFacts found;
  if (!FactsOf(h.h, found)) FailToOpen(GetLastError(), Channel::kOutFile, name);
  Empty(h.h, found, Channel::kOutFile, name);
  return std::make_unique<FileSink>(h.Release(), Channel::kOutFile, name, true);
}

bool MakeFolder(const std::string& name) {
  return CreateDirectoryW(Wide(name).c_str(), nullptr) ||
         (GetLastError() == ERROR_ALREADY_EXISTS && IsDirectory(name));
}

bool IsFolder(const std::string& name) { return IsDirectory(name); }

std::unique_ptr<ByteSink> StandardOutput() {
  HANDLE h = GetStdHandle(STD_OUTPUT_HANDLE);
  if (IsConsole(h)) return std::make_unique<ConsoleSink>(h);
  return std::make_unique<FileSink>(h, Channel::kConsole, "", false);
}

namespace {

void WriteQuietly(DWORD which, std::string_view bytes) {
  HANDLE h = GetStdHandle(which);
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  if (IsConsole(h)) {
    WriteToConsole(h, data, bytes.size());
    return;
  }
  size_t size = bytes.size();
  while (size > 0) {
    DWORD done = 0;
    DWORD want = static_cast<DWORD>(size < kLargestTransfer ? size : kLargestTransfer);
    if (!WriteFile(h, data, want, &done, nullptr) || done == 0) return;
    data += done;
    size -= done;
  }
}

}  // namespace

void WriteStandardOutputQuietly(std::string_view bytes) { WriteQuietly(STD_OUTPUT_HANDLE, bytes); }

void WriteStandardErrorQuietly(std::string_view bytes) { WriteQuietly(STD_ERROR_HANDLE, bytes); }

bool StandardOutputIsTerminal() {
  // The progress line rewrites itself with ESC [ K: a console that cannot take it is treated
  // as no terminal.
  HANDLE h = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode;
  if (h == INVALID_HANDLE_VALUE || h == nullptr || !GetConsoleMode(h, &mode)) return false;
  if (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) return true;
  // The mode the console had comes back at every end of the run (InstallSignalHandlers).
  return SetConsoleMode(h, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

std::string AbsolutePath(const std::string& name) {
  // The name the file has on its volume, from the drive on, as realpath gives it on Linux.
  Handle h = OpenToLook(name, true);
  // A device (NUL) is named as given, as Linux names /dev/null.
  if (!h || GetFileType(h.h) != FILE_TYPE_DISK) return name;
  wchar_t buffer[MAX_PATH + 1];
  std::wstring path;
  DWORD length = GetFinalPathNameByHandleW(h.h, buffer, MAX_PATH + 1, FILE_NAME_NORMALIZED);
  if (length > MAX_PATH) {
    path.resize(length);
    length = GetFinalPathNameByHandleW(h.h, path.data(), length, FILE_NAME_NORMALIZED);
    if (length >= path.size()) return name;
    path.resize(length);
  } else if (length > 0) {
    path.assign(buffer, length);
  }
  if (path.empty()) return name;
  // Without the prefix that lifts the length limit: \\?\C:\... or \\?\UNC\server\share.
  if (path.starts_with(L"\\\\?\\UNC\\"))
    path = L"\\" + path.substr(7);
  else if (path.starts_with(L"\\\\?\\"))
    path = path.substr(4);
  return Utf8(path.data(), path.size());
}

}  // namespace ledgrix
