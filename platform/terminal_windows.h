// What terminal_windows.cc gives its tests beside platform/terminal.h: the key of one console
// input record, and the handler of the console's control events.
#pragma once

#include <windows.h>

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

/// The handler of the console's control events that InstallSignalHandlers installs (it runs
/// on a thread of its own): Ctrl-C and Ctrl-Break are the interrupt, noted for ActOnInterrupt,
/// and wake a key read that waits; closing the console, logging off and shutting down give the
/// console's modes back and leave the end to the system.
BOOL WINAPI HandleConsoleControl(DWORD event);

}  // namespace ledgrix
