// Windows error codes that the program's Windows files give or meet and mingw-w64's headers
// do not name, and the codes they use for refusals that have no system error of their own.
#pragma once

#include <windows.h>

namespace ledgrix {

/// The storage quota of the volume is used up (ERROR_DISK_QUOTA_EXCEEDED).
constexpr DWORD kErrorDiskQuotaExceeded = 1295;
/// An operation is not supported on a directory (ERROR_DIRECTORY_NOT_SUPPORTED): the input
/// named a folder. Its text is Linux's EISDIR, "Is a directory".
constexpr DWORD kErrorIsDirectory = 336;
/// The program does not write through this name (a log that is a link or has several names):
/// ERROR_PRIVILEGE_NOT_HELD, whose text is Linux's EPERM, "Operation not permitted".
constexpr DWORD kErrorNotPermitted = ERROR_PRIVILEGE_NOT_HELD;

}  // namespace ledgrix
