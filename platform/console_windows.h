// The Windows console: the keys of its input records, its text output through WriteConsoleW,
// the escape sequence of the progress line, and the standard streams in binary mode.
#pragma once

#include <windows.h>

#include <string_view>

namespace ledgrix {

/// What KeyOfRecord gives for a record that is no key press.
constexpr int kNoKey = -1;

/// The key that one console input record answers with, as ReadKey gives it: the first UTF-8
/// byte of a pressed key's character (its only byte when ASCII, 3 for Ctrl-C, 26 for Ctrl-Z);
/// for a key with a code instead (function, cursor and editing keys, Alt with a key) 0, or
/// 0xE0 for one of the extended keys, the separate cursor block's; its second code is not
/// given. A character typed as Alt with digits on the number pad comes with the release of
/// Alt. kNoKey for everything else: releases, Shift, Ctrl, Alt or a lock alone, a dead key,
/// mouse, focus and size events, and the second half of a character beyond U+FFFF.
int KeyOfRecord(const INPUT_RECORD& record);

/// True when `handle` is a console (its input or one of its screen buffers).
bool IsConsole(HANDLE handle);

/// The standard streams that may be a console.
enum class StandardStream { kOutput, kError };

/// True when the standard output or error is a console: its bytes then go through
/// WriteConsoleText, and to anything else (a file, a pipe, NUL) as they are.
bool IsConsoleStream(StandardStream stream);

/// Writes UTF-8 `bytes` to the console of the standard output or error as the characters they
/// encode (WriteConsoleW): written raw, the console would show them in its old code page. A
/// character whose bytes a write splits is shown whole with the next write to that stream;
/// bytes that encode no character are shown as U+FFFD. False when the console refuses the
/// write, with the system's error number in `error`.
bool WriteConsoleText(StandardStream stream, std::string_view bytes, DWORD& error);

/// True when the standard output is a console that obeys the progress line's ESC [ K: the
/// first call turns on its virtual terminal processing, which RestoreConsoleOutput turns off
/// again. A console without it (before Windows 10) is taken for no terminal.
bool StandardOutputTakesEscapes();

/// Gives the standard output's console the mode it had before StandardOutputTakesEscapes;
/// harmless when unchanged. Called as the process ends.
void RestoreConsoleOutput();

/// The handler of the console's control events, which InstallSignalHandlers installs (it
/// runs on a thread of its own): Ctrl-C and Ctrl-Break are the interrupt, noted for
/// ActOnInterrupt, and wake a key read that waits; closing the console, logging off and
/// shutting down give the console's modes back and leave the end to the system.
BOOL WINAPI HandleConsoleControl(DWORD event);

/// Puts the C runtime's standard input, output and error into binary mode, so that a CR LF
/// written is written once, never as CR CR LF, and a key byte 13 or 26 is read as it is.
void SetStandardStreamsBinary();

}  // namespace ledgrix
