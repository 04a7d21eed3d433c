// Terminal modes, key reads and signal handling over POSIX.
#include "platform/terminal.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

#include "platform/failure.h"

namespace ledgrix {
namespace {

volatile sig_atomic_t interrupt_pending = 0;
volatile sig_atomic_t terminal_changed = 0;
struct termios saved_terminal;

void NoteInterrupt(int) { interrupt_pending = 1; }

struct termios key_terminal;

// A signal that ends the process: the terminal must not stay without echo.
void RestoreAndDie(int sig) {
  if (terminal_changed) tcsetattr(STDIN_FILENO, TCSANOW, &saved_terminal);
  signal(sig, SIG_DFL);
  raise(sig);
}

// Ctrl-Z: the shell gets its terminal back as it was; after fg the key mode returns.
void StopWithTerminalRestored(int) {
  int saved_errno = errno;
  if (terminal_changed) tcsetattr(STDIN_FILENO, TCSANOW, &saved_terminal);
  signal(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);
  // Continued.
  signal(SIGTSTP, StopWithTerminalRestored);
  if (terminal_changed) tcsetattr(STDIN_FILENO, TCSANOW, &key_terminal);
  errno = saved_errno;
}

// Non-canonical, no echo, one byte per read; signal keys stay on. Ctrl-S, Ctrl-Q and Ctrl-V
// are keys like any other instead of stopping output or quoting the next key.
void EnterKeyMode() {
  if (terminal_changed || !isatty(STDIN_FILENO)) return;
  if (tcgetattr(STDIN_FILENO, &saved_terminal) != 0) return;
  key_terminal = saved_terminal;
  key_terminal.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
  key_terminal.c_iflag &= ~static_cast<tcflag_t>(IXON);
  key_terminal.c_cc[VMIN] = 1;
  key_terminal.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &key_terminal) == 0) terminal_changed = 1;
}

}  // namespace

void InstallSignalHandlers() {
  struct sigaction sa {};
  sa.sa_handler = NoteInterrupt;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: a waiting key read returns at once
  sigaction(SIGINT, &sa, nullptr);
  sa.sa_handler = RestoreAndDie;
  for (int sig : {SIGTERM, SIGHUP, SIGQUIT}) sigaction(sig, &sa, nullptr);
  sa.sa_handler = StopWithTerminalRestored;
  sigaction(SIGTSTP, &sa, nullptr);
  signal(SIGPIPE, SIG_IGN);
  // A write beyond the file size limit then fails and is reported, instead of killing the run.
  signal(SIGXFSZ, SIG_IGN);
}

bool InterruptPending() { return interrupt_pending != 0; }

void ActOnInterrupt() {
  if (interrupt_pending) throw RunInterrupted{};
}

unsigned char ReadKey() {
  ActOnInterrupt();
  EnterKeyMode();
  for (;;) {
    unsigned char key;
    ssize_t n = ::read(STDIN_FILENO, &key, 1);
    if (n == 1) return key;
    ActOnInterrupt();
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      struct pollfd wait_for_key = {STDIN_FILENO, POLLIN, 0};
      poll(&wait_for_key, 1, -1);
      continue;
    }
    // The end of the keys, a closed standard input or a hung-up terminal: no key will come.
    throw KeyboardEnded{};
  }
}

void RestoreTerminal() {
  if (terminal_changed) {
    tcsetattr(STDIN_FILENO, TCSANOW, &saved_terminal);
    terminal_changed = 0;
  }
}

}  // namespace ledgrix
