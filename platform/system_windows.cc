// The command line read in UTF-16 and turned into UTF-8, the texts of Windows error codes, and
// the documentation where the zip puts it.
#include "platform/system.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <string_view>

#include "platform/windows_errors.h"

namespace ledgrix {
namespace {

std::string Utf8Of(std::wstring_view wide) {
  if (wide.empty()) return "";
  int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                 nullptr, nullptr);
  std::string text(static_cast<size_t>(size > 0 ? size : 0), '\0');
  if (size > 0) {
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size,
                        nullptr, nullptr);
  }
  return text;
}

// The failures both systems meet, with the text the C library of Linux gives their errno
// there: a run on either system then reports them in the same words.
struct KnownError {
  DWORD code;
  const char* text;
};
constexpr KnownError kKnownErrors[] = {
    {ERROR_FILE_NOT_FOUND, "No such file or directory"},                 // ENOENT
    {ERROR_PATH_NOT_FOUND, "No such file or directory"},                 // ENOENT
    {ERROR_INVALID_DRIVE, "No such file or directory"},                  // ENOENT
    {ERROR_BAD_PATHNAME, "No such file or directory"},                   // ENOENT
    {ERROR_TOO_MANY_OPEN_FILES, "Too many open files"},                  // EMFILE
    {ERROR_ACCESS_DENIED, "Permission denied"},                          // EACCES
    {kErrorNotPermitted, "Operation not permitted"},                     // EPERM
    {kErrorIsDirectory, "Is a directory"},                               // EISDIR
    {ERROR_WRITE_PROTECT, "Read-only file system"},                      // EROFS
    {ERROR_NOT_ENOUGH_MEMORY, "Cannot allocate memory"},                 // ENOMEM
    {ERROR_OUTOFMEMORY, "Cannot allocate memory"},                       // ENOMEM
    {ERROR_HANDLE_DISK_FULL, "No space left on device"},                 // ENOSPC
    {ERROR_DISK_FULL, "No space left on device"},                        // ENOSPC
    {kErrorDiskQuotaExceeded, "Disk quota exceeded"},                    // EDQUOT
    {ERROR_FILE_TOO_LARGE, "File too large"},                            // EFBIG
    {ERROR_FILENAME_EXCED_RANGE, "File name too long"},                  // ENAMETOOLONG
    {ERROR_BROKEN_PIPE, "Broken pipe"},                                  // EPIPE
    {ERROR_NO_DATA, "Broken pipe"},                                      // EPIPE
    {ERROR_CANT_RESOLVE_FILENAME, "Too many levels of symbolic links"},  // ELOOP
    {ERROR_IO_DEVICE, "Input/output error"},                             // EIO
};

}  // namespace

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  int count = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!words) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> arguments;
  arguments.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) arguments.push_back(Utf8Of(words[i]));
  LocalFree(words);
  return arguments;
}

std::string SystemErrorText(int error_number) {
  DWORD code = static_cast<DWORD>(error_number);
  for (const KnownError& known : kKnownErrors) {
    if (known.code == code) return known.text;
  }
  // A failure that only Windows has (a name with a colon, a file another program holds): the
  // system's own words, without the period and line end it closes them with.
  wchar_t* message = nullptr;
  DWORD size = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  std::wstring_view words(message ? message : L"", message ? size : 0);
  while (!words.empty() && (words.back() == L'\r' || words.back() == L'\n' ||
                            words.back() == L' ' || words.back() == L'.')) {
    words.remove_suffix(1);
  }
  std::string text = Utf8Of(words);
  if (message) LocalFree(message);
  if (text.empty()) text = "Windows error " + std::to_string(error_number);
  return text;
}

// The zip holds the documentation beside the program.
const char* DocumentationLine() {
  return "Documentation: README.md and the examples folder beside ledgrix.exe.";
}

}  // namespace ledgrix
