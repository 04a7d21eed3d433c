// Keys and the interrupt on Windows, as far as piped keys need them: each byte of standard
// input is one key, Ctrl-C and Ctrl-Break are noted and acted on at the next key or write.
// The console's own key events and its modes are not read here yet.
#include "platform/terminal.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "base/failure.h"

namespace ledgrix {
namespace {

volatile LONG interrupt_pending = 0;

BOOL WINAPI NoteInterrupt(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  InterlockedExchange(&interrupt_pending, 1);
  return TRUE;
}

}  // namespace

void InstallSignalHandlers() {
  // CR LF is the program's to write: the C library must not add a CR of its own.
  for (int fd : {0, 1, 2}) _setmode(fd, _O_BINARY);
  SetConsoleCtrlHandler(NoteInterrupt, TRUE);
  std::atexit(RestoreTerminal);
}

void ActOnInterrupt() {
  if (InterlockedCompareExchange(&interrupt_pending, 0, 0) != 0) throw RunInterrupted{};
}

unsigned char ReadKey() {
  ActOnInterrupt();
  unsigned char key = 0;
  DWORD got = 0;
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  if (in == INVALID_HANDLE_VALUE || in == nullptr || !ReadFile(in, &key, 1, &got, nullptr) ||
      got == 0) {
    ActOnInterrupt();
    throw KeyboardEnded{};
  }
  return key;
}

std::string KeyEcho(unsigned char key) { return std::string(1, static_cast<char>(key)); }

void EndKeyMode() {}

void QuietenControlEcho() {}

void EndByInterrupt(int status) {
  std::fflush(nullptr);
  ExitProcess(static_cast<UINT>(status));
}

void RestoreTerminal() {}

}  // namespace ledgrix
