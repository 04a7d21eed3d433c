// The ways a run ends early: a channel failure with its code and site, an interrupt, the end
// of the keys.
#pragma once

#include <cstdint>
#include <string>

namespace ledgrix {

/// Failure codes of the report "Runtime error NNN at CCCC:OOOO.".
enum FailureCode : int {
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kReadFault = 100,
  kWriteFault = 101,
  kOutOfMemory = 203,
};

/// The channel named in the first half of a failure location.
enum class Channel : uint16_t {
  kInFile = 1,
  kOutFile = 2,
  kErrLog = 3,
  kConsole = 4,
  kKeyboard = 5,
  kMemory = 6,
};

/// The operation named in the second half of a failure location.
enum class Operation : uint16_t {
  kOpen = 1,
  kRead = 2,
  kWrite = 3,
  kClose = 4,
  kAllocate = 5,
};

/// The failure code of an operation whose system error has no code of its own: a failed
/// read is a read fault, a failed write or close a write fault, anything else access denied.
inline int FailureCodeOfOperation(Operation operation) {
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

/// Thrown by a channel operation that failed; caught only by the conversion run. The system
/// error number and the file's name are what a run without questions reports; the dialogue
/// shows the code and the location alone.
struct RunFailure {
  int code;
  Channel channel;
  Operation operation;
  int error_number = 0;   ///< errno of the failed call; 0 when no system call failed
  std::string name = {};  ///< the file as named on the command line; empty for the console
};

/// Thrown when a keyboard interrupt is acted on (at a console write or a key read).
struct RunInterrupted {};

/// Thrown when a key read finds no byte left.
struct KeyboardEnded {};

}  // namespace ledgrix
