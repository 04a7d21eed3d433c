// Files behind the channels over the Win32 file functions, names in UTF-8 opened through their
// UTF-16 form, and the mapping of Windows error codes to failure codes.
// A first form: it converts a file with the same checks of the three names as on Linux, but
// takes no folder lock and refuses no link.
#include "platform/files.h"

#include <windows.h>

#include <cwctype>

#include "platform/terminal.h"
#include "platform/windows_errors.h"

namespace ledgrix {
namespace {

std::wstring Wide(const std::string& name) {
  if (name.empty()) return std::wstring();
  int size =
      MultiByteToWideChar(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(size > 0 ? size : 0), L'\0');
  if (size > 0)
    MultiByteToWideChar(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), wide.data(), size);
  return wide;
}

std::string Utf8(const std::wstring& wide) {
  if (wide.empty()) return "";
  int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                 nullptr, nullptr);
  std::string text(static_cast<size_t>(size > 0 ? size : 0), '\0');
  if (size > 0)
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size,
                        nullptr, nullptr);
  return text;
}

size_t LastSeparator(const std::string& name) { return name.find_last_of("\\/"); }

std::string DirectoryOf(const std::string& name) {
  size_t at = LastSeparator(name);
  if (at == std::string::npos) return ".";
  if (at == 0) return name.substr(0, 1);
  // "C:\x" lives in the root "C:\", not in the drive's current folder "C:".
  if (at == 2 && name[1] == ':') return name.substr(0, 3);
  return name.substr(0, at);
}

std::string LastComponentOf(const std::string& name) {
  size_t at = LastSeparator(name);
  return at == std::string::npos ? name : name.substr(at + 1);
}

DWORD AttributesOf(const std::string& name) { return GetFileAttributesW(Wide(name).c_str()); }

bool IsDirectory(const std::string& name) {
  DWORD attributes = AttributesOf(name);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

[[noreturn]] void Throw(Channel channel, Operation op, DWORD err, const std::string& name) {
  // A folder in a file's place is refused as access denied; Linux says what it is.
  if (err == ERROR_ACCESS_DENIED && op == Operation::kOpen && IsDirectory(name))
    err = kErrorIsDirectory;
  int error = static_cast<int>(err);
  throw RunFailure{FailureCodeFor(error, op, name), channel, op, error, name};
}

class HandleSource : public ByteSource {
 public:
  HandleSource(HANDLE handle, Channel channel, std::string name)
      : handle_(handle), channel_(channel), name_(std::move(name)) {}
  ~HandleSource() override {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  size_t Read(unsigned char* buffer, size_t capacity) override {
    ActOnInterrupt();
    DWORD got = 0;
    DWORD want = capacity > (1u << 30) ? (1u << 30) : static_cast<DWORD>(capacity);
    if (ReadFile(handle_, buffer, want, &got, nullptr)) return got;
    DWORD err = GetLastError();
    if (err == ERROR_BROKEN_PIPE || err == ERROR_HANDLE_EOF) return 0;
    Throw(channel_, Operation::kRead, err, name_);
  }
  void Close() override {
    HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    if (handle != INVALID_HANDLE_VALUE && !CloseHandle(handle))
      Throw(channel_, Operation::kClose, GetLastError(), name_);
  }

 private:
  HANDLE handle_;
  Channel channel_;
  std::string name_;
};

// Writes all bytes; false with the error when the handle takes them not.
bool WriteAll(HANDLE handle, const unsigned char* bytes, size_t size, DWORD& err) {
  while (size > 0) {
    DWORD put = 0;
    DWORD want = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    if (!WriteFile(handle, bytes, want, &put, nullptr)) {
      err = GetLastError();
      return false;
    }
    // A write that takes nothing would never complete: the disk is full.
    if (put == 0) {
      err = ERROR_DISK_FULL;
      return false;
    }
    bytes += put;
    size -= put;
  }
  return true;
}

class HandleSink : public ByteSink {
 public:
  HandleSink(HANDLE handle, Channel channel, std::string name, bool owned)
      : handle_(handle), channel_(channel), name_(std::move(name)), owned_(owned) {}
  ~HandleSink() override {
    if (owned_ && handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  void Write(const unsigned char* bytes, size_t size) override {
    if (channel_ == Channel::kConsole) ActOnInterrupt();
    DWORD err = 0;
    if (!WriteAll(handle_, bytes, size, err)) Throw(channel_, Operation::kWrite, err, name_);
  }
  void Close() override {
    HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    if (owned_ && handle != INVALID_HANDLE_VALUE && !CloseHandle(handle))
      Throw(channel_, Operation::kClose, GetLastError(), name_);
  }

 private:
  HANDLE handle_;
  Channel channel_;
  std::string name_;
  bool owned_;
};

// Owns a handle until it is handed to its channel.
struct OwnedHandle {
  HANDLE handle = INVALID_HANDLE_VALUE;
  ~OwnedHandle() {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
  HANDLE Release() {
    HANDLE kept = handle;
    handle = INVALID_HANDLE_VALUE;
    return kept;
  }
};

HANDLE Open(const std::string& name, DWORD access, DWORD disposition) {
  return CreateFileW(Wide(name).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool IdOfHandle(HANDLE handle, FileId& id) {
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info))
    return false;
  id.device = info.dwVolumeSerialNumber;
  id.inode = uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow;
  return true;
}

// The file's id through a handle that reads nothing, a folder's too.
bool IdOfName(const std::string& name, FileId& id) {
  HANDLE handle =
      CreateFileW(Wide(name).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  bool ok = IdOfHandle(handle, id);
  CloseHandle(handle);
  return ok;
}

std::wstring WithoutCase(const std::string& component) {
  std::wstring wide = Wide(component);
  for (wchar_t& c : wide) c = static_cast<wchar_t>(std::towlower(c));
  return wide;
}

}  // namespace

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
  if (name.empty() || IsDirectory(name)) return false;
  HANDLE handle = Open(name, GENERIC_READ, OPEN_EXISTING);
  if (handle == INVALID_HANDLE_VALUE) return false;
  return CloseHandle(handle) != 0;
}

bool OutputExists(const std::string& name) {
  DWORD attributes = name.empty() ? INVALID_FILE_ATTRIBUTES : AttributesOf(name);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsUnsafeLogFile(const std::string&) { return false; }

Sameness CompareFiles(const std::string& a, const std::string& b) {
  FileId ia, ib;
  bool a_exists = IdOfName(a, ia), b_exists = IdOfName(b, ib);
  if (a_exists && b_exists) return ia == ib ? Sameness::kSame : Sameness::kDifferent;
  if (a_exists || b_exists) return Sameness::kDifferent;
  // Neither is there yet: one place when in one folder under one name, without case.
  FileId fa, fb;
  if (!IdOfName(DirectoryOf(a), fa) || !IdOfName(DirectoryOf(b), fb)) return Sameness::kDifferent;
  bool same = fa == fb && WithoutCase(LastComponentOf(a)) == WithoutCase(LastComponentOf(b));
  return same ? Sameness::kSame : Sameness::kDifferent;
}

namespace {

int StandardStreamIds(FileId ids[2]) {
  int found = 0;
  for (DWORD which : {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    HANDLE handle = GetStdHandle(which);
    if (handle != INVALID_HANDLE_VALUE && handle != nullptr && IdOfHandle(handle, ids[found]))
      ++found;
  }
  return found;
}

}  // namespace

bool StandardStreamIsOneOf(std::initializer_list<std::string> names) {
  FileId streams[2];
  int count = StandardStreamIds(streams);
  for (const std::string& name : names) {
    FileId id;
    if (count == 0 || IsDirectory(name) || !IdOfName(name, id)) continue;
    for (int i = 0; i < count; ++i) {
      if (streams[i] == id) return true;
    }
  }
  return false;
}

std::string FolderOf(const std::string& name) { return DirectoryOf(name); }

bool LockFolder(const std::string&) { return true; }

InputFile OpenInputFile(const std::string& name) {
  // A folder opens not at all without backup semantics; Linux opens it and finds a folder.
  if (IsDirectory(name))
    throw RunFailure{kAccessDenied, Channel::kInFile, Operation::kOpen, kErrorIsDirectory, name};
  OwnedHandle in;
  in.handle = Open(name, GENERIC_READ, OPEN_EXISTING);
  if (in.handle == INVALID_HANDLE_VALUE)
    Throw(Channel::kInFile, Operation::kOpen, GetLastError(), name);
  InputFile file;
  IdOfHandle(in.handle, file.id);
  file.source = std::make_unique<HandleSource>(in.Release(), Channel::kInFile, name);
  return file;
}

std::unique_ptr<ByteSource> ReopenRegularFile(const std::string& name, Channel channel) {
  HANDLE handle = Open(name, GENERIC_READ, OPEN_EXISTING);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  FileId id;
  if (!IdOfHandle(handle, id)) {
    CloseHandle(handle);
    return nullptr;
  }
  return std::make_unique<HandleSource>(handle, channel, name);
}

OutputFiles CreateOutputFiles(const FileId& input, const std::string& output,
                              const std::string& error_log) {
  OwnedHandle out, log;
  // Opened, never emptied, before the checks.
  out.handle = Open(output, GENERIC_WRITE, OPEN_ALWAYS);
  if (out.handle == INVALID_HANDLE_VALUE)
    Throw(Channel::kOutFile, Operation::kOpen, GetLastError(), output);
  bool created = GetLastError() != ERROR_ALREADY_EXISTS;
  try {
    log.handle = Open(error_log, GENERIC_WRITE, OPEN_ALWAYS);
    if (log.handle == INVALID_HANDLE_VALUE)
      Throw(Channel::kErrLog, Operation::kOpen, GetLastError(), error_log);
    FileId out_id, log_id;
    bool out_disk = IdOfHandle(out.handle, out_id), log_disk = IdOfHandle(log.handle, log_id);
    if ((out_disk && out_id == input) || (log_disk && log_id == input) ||
        (out_disk && log_disk && out_id == log_id))
      throw FilesNotDistinct{};
    FileId streams[2];
    for (int i = 0, count = StandardStreamIds(streams); i < count; ++i) {
      if (streams[i] == input || (out_disk && streams[i] == out_id) ||
          (log_disk && streams[i] == log_id))
        throw FilesNotDistinct{true};
    }
    if (out_disk && !SetEndOfFile(out.handle))
      Throw(Channel::kOutFile, Operation::kOpen, GetLastError(), output);
    if (log_disk && !SetEndOfFile(log.handle))
      Throw(Channel::kErrLog, Operation::kOpen, GetLastError(), error_log);
  } catch (...) {
    if (created) {
      CloseHandle(out.Release());
      DeleteFileW(Wide(output).c_str());
    }
    throw;
  }
  OutputFiles files;
  files.output = std::make_unique<HandleSink>(out.Release(), Channel::kOutFile, output, true);
  files.error_log = std::make_unique<HandleSink>(log.Release(), Channel::kErrLog, error_log, true);
  return files;
}

std::unique_ptr<ByteSink> CreateFileForWriting(const std::string& name) {
  HANDLE handle = Open(name, GENERIC_WRITE, CREATE_ALWAYS);
  if (handle == INVALID_HANDLE_VALUE)
    Throw(Channel::kOutFile, Operation::kOpen, GetLastError(), name);
  return std::make_unique<HandleSink>(handle, Channel::kOutFile, name, true);
}

bool MakeFolder(const std::string& name) {
  return CreateDirectoryW(Wide(name).c_str(), nullptr) || IsDirectory(name);
}

bool IsFolder(const std::string& name) { return IsDirectory(name); }

std::unique_ptr<ByteSink> StandardOutput() {
  return std::make_unique<HandleSink>(GetStdHandle(STD_OUTPUT_HANDLE), Channel::kConsole, "",
                                      false);
}

void WriteStandardOutputQuietly(std::string_view bytes) {
  DWORD err;
  WriteAll(GetStdHandle(STD_OUTPUT_HANDLE), reinterpret_cast<const unsigned char*>(bytes.data()),
           bytes.size(), err);
}

void WriteStandardErrorQuietly(std::string_view bytes) {
  DWORD err;
  WriteAll(GetStdHandle(STD_ERROR_HANDLE), reinterpret_cast<const unsigned char*>(bytes.data()),
           bytes.size(), err);
}

// The progress line's ESC [ K is not asked of the console here: it counts as no terminal.
bool StandardOutputIsTerminal() { return false; }

std::string AbsolutePath(const std::string& name) {
  std::wstring wide = Wide(name);
  DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) return name;
  std::wstring full(size, L'\0');
  DWORD made = GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
  if (made == 0 || made >= size) return name;
  full.resize(made);
  return Utf8(full);
}

}  // namespace ledgrix
