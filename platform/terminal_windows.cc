// Console modes, key reads and the console's control events over Windows.
#include "platform/terminal.h"

#include <windows.h>

#include <atomic>
#include <csignal>
#include <cstdlib>

#include "base/failure.h"
#include "platform/console_windows.h"

namespace ledgrix {
namespace {

// Set by the control handler, which runs on a thread of its own; read by the main thread.
std::atomic<bool> interrupt_pending{false};
// Set with interrupt_pending: wakes a key read that waits on the console.
HANDLE interrupt_event = nullptr;

// The console's input mode as it was before the first key read, while the key mode is on.
std::atomic<bool> in_key_mode{false};
DWORD saved_input_mode = 0;

bool last_key_from_terminal = false;

// A read of piped keys waits in ReadFile, which no event wakes: the control handler cancels
// it. The main thread's handle for that, and whether it is reading piped keys now: guarded, so
// that no other read or write of the main thread is ever cancelled.
HANDLE main_thread = nullptr;
CRITICAL_SECTION piped_read_guard;
bool reading_piped_key = false;

HANDLE KeyInput() { return GetStdHandle(STD_INPUT_HANDLE); }

// Ends a read of piped keys that is waiting, if there is one. The read may not have begun
// waiting yet when the interrupt comes: the cancel is tried again until it finds the read or
// the read is over.
void CancelPipedRead() {
  if (!main_thread) return;
  for (int tries = 0; tries < 1000; ++tries) {
    EnterCriticalSection(&piped_read_guard);
    bool cancelled = !reading_piped_key || CancelSynchronousIo(main_thread) ||
                     GetLastError() != ERROR_NOT_FOUND;
    LeaveCriticalSection(&piped_read_guard);
    if (cancelled) return;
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
  RestoreConsoleOutput();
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

// One byte of piped keys (a pipe, a file, NUL); -1 at their end or at an interrupt.
int ReadPipedKey(HANDLE input) {
  if (main_thread) {
    EnterCriticalSection(&piped_read_guard);
    reading_piped_key = true;
    LeaveCriticalSection(&piped_read_guard);
  }
  unsigned char byte;
  DWORD read = 0;
  // An interrupt noted before the read began is acted on without it.
  bool got = !interrupt_pending && ReadFile(input, &byte, 1, &read, nullptr) && read == 1;
  if (main_thread) {
    EnterCriticalSection(&piped_read_guard);
    reading_piped_key = false;
    LeaveCriticalSection(&piped_read_guard);
  }
  return got ? byte : -1;
}

}  // namespace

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
  SetStandardStreamsBinary();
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
  if (key == 127) return "^?";
  if (key >= 128) return "?";
  if (key < 32 && key != 9 && key != 10 && key != 13) {
    return std::string{'^', static_cast<char>(key + 64)};
  }
  return std::string(1, static_cast<char>(key));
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
