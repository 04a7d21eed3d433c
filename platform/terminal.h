// The keyboard and the keyboard interrupt: single keys without echo, Ctrl-C noted at once.
#pragma once

#include <string>

// Builds with AddressSanitizer: its own handlers of SIGSEGV, SIGBUS and SIGFPE stay in place.
#if defined(__SANITIZE_ADDRESS__)
#define LEDGRIX_SANITIZERS_HANDLE_FAULTS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LEDGRIX_SANITIZERS_HANDLE_FAULTS 1
#endif
#endif
#ifndef LEDGRIX_SANITIZERS_HANDLE_FAULTS
#define LEDGRIX_SANITIZERS_HANDLE_FAULTS 0
#endif

namespace ledgrix {

/// Installs the handlers for the interrupt (noted, acted on later), for Ctrl-Z (the process
/// stops with the terminal as it was and takes up its mode again when continued) and for the
/// signals that end the process, the program's own faults and abort() included (terminal
/// restored first, then the signal's own default end, core dump and all).
/// Ignores SIGPIPE and SIGXFSZ, so that a closed standard output or a file beyond the size
/// limit is a failed write. Has RestoreTerminal called at exit.
void InstallSignalHandlers();

/// Throws RunInterrupted when an interrupt has arrived.
void ActOnInterrupt();

/// Reads one key press from standard input, without Enter and without the terminal's echo
/// when it is a terminal. There a key is all the bytes one press sends (a cursor key's escape
/// sequence, a character's UTF-8 bytes) and answers with its first byte; piped keys are one
/// byte each. Throws RunInterrupted on an interrupt and KeyboardEnded at end of input.
unsigned char ReadKey();

/// How a key read by ReadKey is shown: the byte itself, except on a terminal, where a control
/// byte is shown as ^ and a letter (^[ for 27, ^? for 127) and a byte from 128 up as ?.
std::string KeyEcho(unsigned char key);

/// Ends the key mode after the questions: the terminal's own settings come back, all but the
/// echo of control characters, which stays off up to RestoreTerminal so that a Ctrl-C is
/// shown once (by the program). Keys typed ahead and not read are discarded.
void EndKeyMode();

/// For a run that reads no key: the terminal's own settings but for the echo of control
/// characters, which stays off up to RestoreTerminal, so that a Ctrl-C is shown once (by the
/// program). Nothing when standard input is no terminal or the process runs in the background.
void QuietenControlEcho();

/// Ends the process by SIGINT with its default action, as if no handler had been installed,
/// so that the caller (a shell, a loop in a script) sees the interrupt: status 130 to a shell.
/// When whoever started the program ignores SIGINT, the process exits with `status`.
[[noreturn]] void EndByInterrupt(int status);

/// Puts the terminal back as it was before the first key read; harmless when unchanged.
/// Keys typed ahead in key mode and not read are discarded.
void RestoreTerminal();

}  // namespace ledgrix
