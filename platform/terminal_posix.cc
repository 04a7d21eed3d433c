// Terminal modes, key reads and signal handling over POSIX.
#include "platform/terminal.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <initializer_list>

#include "base/failure.h"
#include "platform/key_echo.h"

namespace ledgrix {
namespace {

/// What the program has done to the terminal: nothing, the key mode of the questions, or,
/// after them, the terminal's own settings without the echo of control characters.
enum TerminalMode : sig_atomic_t { kUntouched = 0, kKeyMode = 1, kQuietControls = 2 };

volatile sig_atomic_t interrupt_pending = 0;
volatile sig_atomic_t terminal_mode = kUntouched;
// Written before terminal_mode leaves kUntouched, and only then: the signal handlers read them.
struct termios saved_terminal;
struct termios key_terminal;
struct termios quiet_terminal;

// The signals whose handlers read or change the terminal: blocked while the program changes
// its mode, so that a handler never sees a mode that is not yet the terminal's.
sigset_t terminal_signals;

bool last_key_from_terminal = false;
// A byte read while completing a key that turned out not to belong to it: the next key.
int next_key_byte = -1;

// How long the rest of one key press may take to arrive after its first byte.
constexpr int kRestOfKeyMs = 50;
// The longest escape sequence taken as one key; anything longer is garbage, not a key.
constexpr int kMaxSequence = 32;

void NoteInterrupt(int) { interrupt_pending = 1; }

// False when the process runs in the background of its terminal: the terminal is then the
// shell's, and a change would stop the process with SIGTTOU. A terminal that is not the
// controlling one of the process has no foreground; it is the program's as well.
bool OwnsTerminal() {
  pid_t foreground = tcgetpgrp(STDIN_FILENO);
  return foreground < 0 || foreground == getpgrp();
}

// The terminal as it was before the first key; keys typed ahead in key mode were meant for
// the questions, not for whatever reads the terminal next.
void GiveTerminalBack(bool discard_typed) {
  if (terminal_mode == kUntouched || !OwnsTerminal()) return;
  if (discard_typed && terminal_mode == kKeyMode) tcflush(STDIN_FILENO, TCIFLUSH);
  tcsetattr(STDIN_FILENO, TCSANOW, &saved_terminal);
}

// After a stop: the program's own mode again, once it is in the foreground.
void TakeUpMode() {
  sig_atomic_t mode = terminal_mode;
  if (mode == kUntouched || !OwnsTerminal()) return;
  tcsetattr(STDIN_FILENO, TCSANOW, mode == kKeyMode ? &key_terminal : &quiet_terminal);
}

void SetDisposition(int sig, void (*handler)(int), int flags = 0) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigfillset(&sa.sa_mask);
  sa.sa_flags = flags;
  sigaction(sig, &sa, nullptr);
}

// The set that holds `sig` alone.
sigset_t OnlySignal(int sig) {
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  return only;
}

// Takes `sig` again with its default action, unblocked, so that the action happens inside
// raise() as it would have without the handler.
void TakeDefaultAction(int sig) {
  SetDisposition(sig, SIG_DFL);
  sigset_t only = OnlySignal(sig);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(sig);
}

}  // namespace

void EndByInterrupt(int status) {
  TakeDefaultAction(SIGINT);
  _exit(status);  // SIGINT ignored by whoever started the program
}

namespace {

// A signal that ends the process: the terminal must not stay without echo. The signal is then
// taken again with its default action, so that the process ends by it as without the handler.
void RestoreAndEnd(int sig) {
  GiveTerminalBack(true);
  TakeDefaultAction(sig);
}

// Ctrl-Z: the process stops with the terminal as the shell gave it; once continued it takes
// up its own mode again. The stop itself is the default action of SIGTSTP, taken here with
// the signal unblocked, so that it happens inside raise() and not again on return. Keys typed
// ahead are kept: the dialogue goes on after fg.
void StopWithTerminalRestored(int) {
  int saved_errno = errno;
  GiveTerminalBack(false);
  TakeDefaultAction(SIGTSTP);
  // Continued. A Ctrl-Z from here on waits for the return from this handler.
  sigset_t tstp = OnlySignal(SIGTSTP);
  sigprocmask(SIG_BLOCK, &tstp, nullptr);
  SetDisposition(SIGTSTP, StopWithTerminalRestored);
  TakeUpMode();
  errno = saved_errno;
}

// Continued after any stop, also one by SIGTTIN or SIGTTOU in the background (a job continued
// with bg, then brought back with fg): the program's mode again, when it is in the foreground.
void TakeUpModeWhenContinued(int) {
  int saved_errno = errno;
  TakeUpMode();
  errno = saved_errno;
}

// The signals whose default action ends the process and that a user or a system may send
// (SIGXCPU at the CPU time limit): each gives the terminal back first. SIGKILL cannot be
// caught. The real-time signals come on top.
constexpr int kEndingSignals[] = {
    SIGHUP,    SIGQUIT, SIGTERM, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGIO, SIGXCPU,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

// The faults of the program itself (and abort()): they end it with a core dump, and must not
// leave the terminal without echo either. The handler gives the terminal back and takes the
// signal again with its default action, so that the core dump and the exit status stay. A
// build with AddressSanitizer keeps the sanitizer's own handlers for SIGSEGV, SIGBUS and
// SIGFPE: they report where the fault happened.
constexpr int kFaultSignals[] = {
    SIGABRT, SIGILL, SIGTRAP, SIGSYS,
#if !LEDGRIX_SANITIZERS_HANDLE_FAULTS
    SIGSEGV, SIGBUS, SIGFPE,
#endif
};

#if !LEDGRIX_SANITIZERS_HANDLE_FAULTS
// A stack of its own for the fault handlers: a SIGSEGV from a stack that overflowed finds no
// room on that stack.
alignas(16) char fault_stack[1 << 16];
#endif

// Installs `handler` unless the signal was ignored when the program started (as under nohup,
// or for a job started in the background): the caller wanted it to have no effect.
void HandleUnlessIgnored(int sig, void (*handler)(int), int flags = 0) {
  struct sigaction old {};
  if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) return;
  SetDisposition(sig, handler, flags);
  sigaddset(&terminal_signals, sig);
}

// Changes the terminal to `settings` and records `mode`, with the handlers held off.
void ChangeTerminal(const struct termios& settings, TerminalMode mode, bool discard_typed) {
  sigset_t before;
  sigprocmask(SIG_BLOCK, &terminal_signals, &before);
  if (discard_typed) tcflush(STDIN_FILENO, TCIFLUSH);
  if (tcsetattr(STDIN_FILENO, TCSANOW, &settings) == 0) terminal_mode = mode;
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

// Keeps the terminal's settings to give them back later, and works out the two modes from
// them: the quiet one without the echo of control characters, and the key mode:
// non-canonical, no echo, one byte per read; signal keys stay on. Ctrl-S, Ctrl-Q and Ctrl-V
// are keys like any other instead of stopping output or quoting the next key. False when the
// standard input is no terminal.
bool SaveTerminal() {
  if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved_terminal) != 0) return false;
  quiet_terminal = saved_terminal;
  quiet_terminal.c_lflag &= ~static_cast<tcflag_t>(ECHOCTL);
  key_terminal = quiet_terminal;
  key_terminal.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
  key_terminal.c_iflag &= ~static_cast<tcflag_t>(IXON);
  key_terminal.c_cc[VMIN] = 1;
  key_terminal.c_cc[VTIME] = 0;
  return true;
}

void EnterKeyMode() {
  if (terminal_mode == kKeyMode) return;
  if (terminal_mode == kUntouched && !SaveTerminal()) return;
  ChangeTerminal(key_terminal, kKeyMode, false);
}

// Waits until a byte can be read or `wait_ms` have passed (no limit when negative); false
// when the time ran out.
bool AwaitKeyByte(int wait_ms) {
  struct pollfd ready = {STDIN_FILENO, POLLIN, 0};
  for (;;) {
    int n = poll(&ready, 1, wait_ms);
    if (n != 0 && !(n < 0 && errno == EINTR)) return true;  // the read tells what came
    if (n == 0) return false;
    ActOnInterrupt();
  }
}

// One byte from the keyboard, waiting at most `wait_ms` when not negative; -1 when none came
// in that time or no more will come at all.
int ReadKeyByte(int wait_ms) {
  for (;;) {
    if (wait_ms >= 0 && !AwaitKeyByte(wait_ms)) return -1;
    unsigned char byte;
    ssize_t n = ::read(STDIN_FILENO, &byte, 1);
    if (n == 1) return byte;
    ActOnInterrupt();
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      if (wait_ms < 0) AwaitKeyByte(-1);
      continue;
    }
    // The end of the keys, a closed standard input or a hung-up terminal: no key will come.
    return -1;
  }
}

// Reads the bytes that the same key press sent after `first`: the rest of an escape sequence
// (ESC [ or ESC O up to the final byte 0x40..0x7E, else ESC and one byte) or the continuation
// bytes of a UTF-8 character. A byte that cannot belong to the key is kept as the next key.
void ReadRestOfKey(unsigned char first) {
  if (first == 27) {
    int second = ReadKeyByte(kRestOfKeyMs);
    if (second != '[' && second != 'O') return;
    for (int i = 0; i < kMaxSequence; ++i) {
      int byte = ReadKeyByte(kRestOfKeyMs);
      if (byte < 0 || (byte >= 0x40 && byte <= 0x7E)) return;
      if (byte < 0x20 || byte > 0x3F) {
        next_key_byte = byte;
        return;
      }
    }
  } else if (first >= 0xC0 && first <= 0xF7) {
    int continuations = first >= 0xF0 ? 3 : first >= 0xE0 ? 2 : 1;
    for (int i = 0; i < continuations; ++i) {
      int byte = ReadKeyByte(kRestOfKeyMs);
      if (byte < 0) return;
      if ((byte & 0xC0) != 0x80) {
        next_key_byte = byte;
        return;
      }
    }
  }
}

}  // namespace

void InstallSignalHandlers() {
  // Every way out of the program gives the terminal back, the early returns included.
  std::atexit(RestoreTerminal);
  sigemptyset(&terminal_signals);
  struct sigaction sa {};
  sa.sa_handler = NoteInterrupt;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: a waiting key read, open or read returns at once
  sigaction(SIGINT, &sa, nullptr);
  for (int sig : kEndingSignals) HandleUnlessIgnored(sig, RestoreAndEnd);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) HandleUnlessIgnored(sig, RestoreAndEnd);
  int fault_flags = SA_RESETHAND;  // a fault in the handler itself then ends the process
#if !LEDGRIX_SANITIZERS_HANDLE_FAULTS
  stack_t alternate = {};
  alternate.ss_sp = fault_stack;
  alternate.ss_size = sizeof fault_stack;
  if (sigaltstack(&alternate, nullptr) == 0) fault_flags |= SA_ONSTACK;
#endif
  for (int sig : kFaultSignals) HandleUnlessIgnored(sig, RestoreAndEnd, fault_flags);
  HandleUnlessIgnored(SIGTSTP, StopWithTerminalRestored);
  // Restarted calls: a continue must not end a key read, an open or a write.
  SetDisposition(SIGCONT, TakeUpModeWhenContinued, SA_RESTART);
  sigaddset(&terminal_signals, SIGCONT);
  signal(SIGPIPE, SIG_IGN);
  // A write beyond the file size limit then fails and is reported, instead of killing the run.
  signal(SIGXFSZ, SIG_IGN);
}

void ActOnInterrupt() {
  if (interrupt_pending) throw RunInterrupted{};
}

unsigned char ReadKey() {
  ActOnInterrupt();
  EnterKeyMode();
  last_key_from_terminal = terminal_mode == kKeyMode;
  int first = next_key_byte;
  next_key_byte = -1;
  if (first < 0) first = ReadKeyByte(-1);
  if (first < 0) throw KeyboardEnded{};
  unsigned char key = static_cast<unsigned char>(first);
  if (last_key_from_terminal) ReadRestOfKey(key);
  return key;
}

std::string KeyEcho(unsigned char key) {
  if (!last_key_from_terminal) return std::string(1, static_cast<char>(key));
  return TerminalKeyEcho(key);
}

void QuietenControlEcho() {
  // In the background the terminal is the shell's: a change would stop the process.
  if (terminal_mode != kUntouched || !SaveTerminal() || !OwnsTerminal()) return;
  ChangeTerminal(quiet_terminal, kQuietControls, false);
}

void EndKeyMode() {
  if (terminal_mode == kKeyMode) ChangeTerminal(quiet_terminal, kQuietControls, true);
}

void RestoreTerminal() {
  if (terminal_mode == kUntouched) return;
  next_key_byte = -1;
  sigset_t before;
  sigprocmask(SIG_BLOCK, &terminal_signals, &before);
  // In the background the terminal is the shell's; it got its settings back at the stop.
  GiveTerminalBack(true);
  terminal_mode = kUntouched;
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace ledgrix
