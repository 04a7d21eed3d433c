// Console modes, key reads and the console's control events over Windows.
#include "platform/terminal.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "base/failure.h"
#include "platform/key_echo.h"
#include "platform/terminal_windows.h"

namespace ledgrix {
namespace {

constexpr DWORD kAltKeys = LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED;
constexpr DWORD kCtrlKeys = LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED;

// The keys without a character that answer with a code: the function keys and the cursor
// and editing keys, of the cursor block or of the number pad without Num Lock (VK_CLEAR is
// its 5).
bool GivesCode(WORD virtual_key) {
  return (virtual_key >= VK_F1 && virtual_key <= VK_F24) ||
         (virtual_key >= VK_PRIOR && virtual_key <= VK_DOWN) || virtual_key == VK_INSERT ||
         virtual_key == VK_DELETE || virtual_key == VK_CLEAR;
}

// A key of the number pad, with Num Lock or without: with Alt held, it types a digit of a
// character's number, not a key of its own.
bool IsNumberPadKey(const KEY_EVENT_RECORD& key) {
  WORD vk = key.wVirtualKeyCode;
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return true;
  bool cursor_key = (vk >= VK_PRIOR && vk <= VK_DOWN) || vk == VK_INSERT || vk == VK_CLEAR;
  return cursor_key && !(key.dwControlKeyState & ENHANCED_KEY);
}

// The first byte of the UTF-8 form of `c`; kNoKey for the second half of a surrogate pair,
// whose first half already answered.
int FirstUtf8Byte(wchar_t c) {
  unsigned unit = static_cast<unsigned>(c);
  if (unit < 0x80) return static_cast<int>(unit);
  if (unit < 0x800) return 0xC0 | static_cast<int>(unit >> 6);
  if (unit >= 0xDC00 && unit <= 0xDFFF) return kNoKey;
  if (unit >= 0xD800 && unit <= 0xDBFF) {
    unsigned code_point = 0x10000 + ((unit - 0xD800) << 10);
    return 0xF0 | static_cast<int>(code_point >> 18);
  }
  return 0xE0 | static_cast<int>(unit >> 12);
}

// Set by the control handler, which runs on a thread of its own; read by the main thread.
std::atomic<bool> interrupt_pending{false};
// Set with interrupt_pending: wakes a key read that waits on the console.
HANDLE interrupt_event = nullptr;

// A read of piped keys waits in ReadFile, which no event wakes: the control handler cancels
// it. The main thread's handle for that, and whether it is reading piped keys now: guarded, so
// that no other read or write of the main thread is ever cancelled.
HANDLE main_thread = nullptr;
CRITICAL_SECTION piped_read_guard;
bool reading_piped_key = false;

// The console's input mode as it was before the first key read, while the key mode is on.
std::atomic<bool> in_key_mode{false};
DWORD saved_input_mode = 0;
// The mode of the standard output's console at the start, when it is a console: the progress
// line's escapes turn on its virtual terminal processing, which must not outlive the run.
std::atomic<bool> output_mode_saved{false};
DWORD saved_output_mode = 0;

bool last_key_from_terminal = false;

HANDLE KeyInput() { return GetStdHandle(STD_INPUT_HANDLE); }

bool IsConsole(HANDLE handle) {
  DWORD mode;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

// Ends a read of piped keys that is waiting, if there is one. The read may not have begun
// waiting yet when the interrupt comes: the cancel is tried again until it finds the read or
// the read is over.
void CancelPipedRead() {
  if (!main_thread) return;
  for (int tries = 0; tries < 1000; ++tries) {
    EnterCriticalSection(&piped_read_guard);
    bool done =
        !reading_piped_key || CancelSynchronousIo(main_thread) || GetLastError() != ERROR_NOT_FOUND;
    LeaveCriticalSection(&piped_read_guard);
    if (done) return;
    Sleep(1);
  }
}

// Notes an interrupt and wakes a key read.
void NoteInterrupt() {
  interrupt_pending = true;
  if (interrupt_event) SetEvent(interrupt_event);
}

// The console's input as it was before the first key; keys typed ahead in key mode were meant
// for the questions, not for whatever reads the console next.
void GiveConsoleBack() {
  if (!in_key_mode.exchange(false)) return;
  FlushConsoleInputBuffer(KeyInput());
  SetConsoleMode(KeyInput(), saved_input_mode);
}

// Both of the console's modes as they were: for every end of the process.
void GiveEverythingBack() {
  GiveConsoleBack();
  if (output_mode_saved.exchange(false))
    SetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), saved_output_mode);
}

// The program's own faults end it as they would without the filter, the console given back
// first.
LONG WINAPI GiveBackOnFault(EXCEPTION_POINTERS*) {
  GiveEverythingBack();
  return EXCEPTION_CONTINUE_SEARCH;
}

// abort(): the same, then the runtime's own end of it.
void GiveBackOnAbort(int sig) {
  GiveEverythingBack();
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

void AtExit() { GiveEverythingBack(); }

// Keys from the console come from its input records, which no mode turns into lines or
// echoes; the mode is changed all the same, so that what the console does with a key is what
// the questions expect, and it is given back after them. The handling of Ctrl-C is left as
// the console had it: with it on, Ctrl-C arrives as a control event, else as key 3.
void EnterKeyMode(HANDLE input) {
  if (in_key_mode) return;
  DWORD mode;
  if (!GetConsoleMode(input, &mode)) return;
  saved_input_mode = mode;
  if (SetConsoleMode(input, mode & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT)))
    in_key_mode = true;
}

// The next key press of the console, waiting on the console and the interrupt together; -1
// when the console can be read no more.
int ReadConsoleKey(HANDLE input) {
  HANDLE waited[] = {interrupt_event, input};
  HANDLE* first = interrupt_event ? waited : waited + 1;
  DWORD count = interrupt_event ? 2 : 1;
  for (;;) {
    ActOnInterrupt();
    DWORD woke = WaitForMultipleObjects(count, first, FALSE, INFINITE);
    if (woke == WAIT_FAILED) return -1;
    if (first[woke - WAIT_OBJECT_0] != input) continue;  // the interrupt, acted on above
    INPUT_RECORD record;
    DWORD read = 0;
    if (!ReadConsoleInputW(input, &record, 1, &read)) return -1;
    if (read == 1) {
      int key = KeyOfRecord(record);
      if (key == 3) NoteInterrupt();
      if (key != kNoKey) return key;
    }
  }
}

void MarkPipedRead(bool reading) {
  if (!main_thread) return;
  EnterCriticalSection(&piped_read_guard);
  reading_piped_key = reading;
  LeaveCriticalSection(&piped_read_guard);
}

// One byte of piped keys (a pipe, a file, NUL); -1 at their end or at an interrupt.
int ReadPipedKey(HANDLE input) {
  MarkPipedRead(true);
  unsigned char byte;
  DWORD read = 0;
  // An interrupt noted before the read began is acted on without it.
  bool got = !interrupt_pending && ReadFile(input, &byte, 1, &read, nullptr) && read == 1;
  MarkPipedRead(false);
  return got ? byte : -1;
}

}  // namespace

int KeyOfRecord(const INPUT_RECORD& record) {
  if (record.EventType != KEY_EVENT) return kNoKey;
  const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
  wchar_t c = key.uChar.UnicodeChar;
  if (!key.bKeyDown) return key.wVirtualKeyCode == VK_MENU && c != 0 ? FirstUtf8Byte(c) : kNoKey;
  DWORD state = key.dwControlKeyState;
  // Right Alt with Ctrl is AltGr, which types characters.
  bool alt_alone = (state & kAltKeys) && !(state & kCtrlKeys);
  if (alt_alone && IsNumberPadKey(key)) return kNoKey;
  if (c != 0 && !alt_alone) return FirstUtf8Byte(c);
  if (c != 0 || GivesCode(key.wVirtualKeyCode)) return state & ENHANCED_KEY ? 0xE0 : 0;
  return kNoKey;
}

BOOL WINAPI HandleConsoleControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      NoteInterrupt();
      CancelPipedRead();
      return TRUE;
    default:
      GiveEverythingBack();
      return FALSE;
  }
}

void InstallSignalHandlers() {
  // CR LF is the program's to write, and a key 13 or 26 is a key: the C library translates
  // neither.
  for (FILE* stream : {stdin, stdout, stderr}) _setmode(_fileno(stream), _O_BINARY);
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  if (IsConsole(output) && GetConsoleMode(output, &saved_output_mode)) output_mode_saved = true;
  // Every way out of the program gives the console back, the early returns included.
  std::atexit(AtExit);
  interrupt_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  InitializeCriticalSection(&piped_read_guard);
  if (!DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &main_thread,
                       0, FALSE, DUPLICATE_SAME_ACCESS))
    main_thread = nullptr;
  SetConsoleCtrlHandler(HandleConsoleControl, TRUE);
  SetUnhandledExceptionFilter(GiveBackOnFault);
  std::signal(SIGABRT, GiveBackOnAbort);
}

void ActOnInterrupt() {
  if (interrupt_pending) throw RunInterrupted{};
}

unsigned char ReadKey() {
  ActOnInterrupt();
  HANDLE input = KeyInput();
  last_key_from_terminal = IsConsole(input);
  int key;
  if (last_key_from_terminal) {
    EnterKeyMode(input);
    key = ReadConsoleKey(input);
  } else {
    key = ReadPipedKey(input);
  }
  // An interrupt that ended the keys (the process piping them ended by the same Ctrl-C) is
  // the interrupt.
  ActOnInterrupt();
  if (key < 0) throw KeyboardEnded{};
  return static_cast<unsigned char>(key);
}

std::string KeyEcho(unsigned char key) {
  if (!last_key_from_terminal) return std::string(1, static_cast<char>(key));
  return TerminalKeyEcho(key);
}

// The console shows no ^C of its own: the program's is the only one.
void QuietenControlEcho() {}

void EndKeyMode() { GiveConsoleBack(); }

void EndByInterrupt(int status) {
  GiveEverythingBack();
  ExitProcess(static_cast<UINT>(status));
}

void RestoreTerminal() { GiveConsoleBack(); }

}  // namespace ledgrix
