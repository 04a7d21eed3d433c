// Runs of the real binary on a pseudo-terminal: keys taken one press at a time without Enter
// and without the terminal's echo, Ctrl-C at a question and during a long conversion, Ctrl-Z
// as a shell's job, the signals that end the program, and the terminal settings put back on
// every way out with nothing typed ahead left behind.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal.h"
#include "tests/support/harness.h"
#include "tests/support/lines.h"

namespace ledgrix::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string kPressAnyKey = "Press any key to continue\r\n";

::testing::AssertionResult SameSettings(const struct termios& a, const struct termios& b) {
  if (a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
      a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << std::hex << "iflag " << a.c_iflag << "/" << b.c_iflag << ", oflag " << a.c_oflag << "/"
         << b.c_oflag << ", cflag " << a.c_cflag << "/" << b.c_cflag << ", lflag " << a.c_lflag
         << "/" << b.c_lflag << " (before/after, or the control characters)";
}

/// How the program is started on the terminal.
enum class Launch {
  /// As the session leader itself, with the terminal as its controlling terminal.
  kSessionLeader,
  /// As a shell starts a job: a session leader on the terminal (a child of the test, standing
  /// in for the shell) starts the program in a process group of its own and makes that the
  /// terminal's foreground group, so that Ctrl-Z stops it. The leader reports each change of
  /// the program's state, and on a stop takes the terminal back and waits for the test's word
  /// to continue it, with the terminal given to it again as `fg` does, or without, as `bg`.
  kJob,
};

/// The built binary on the slave side of a fresh pseudo-terminal; its standard input and
/// output are the terminal. The test keeps a descriptor of the slave to read the terminal
/// settings. Every wait ends at a deadline, and the destructor kills a program that is still
/// running.
class PtySession {
 public:
  PtySession(const std::string& dir, const std::vector<std::string>& args,
             Launch launch = Launch::kSessionLeader)
      : launch_(launch) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    const char* name = ptsname(master_);
    if (!name) return;
    std::string slave_name = name;
    slave_ = open(slave_name.c_str(), O_RDWR | O_NOCTTY);
    if (slave_ < 0) return;
    have_terminal_ = true;

    // A terminal as a user has it (canonical, echo, control characters echoed as ^C, signal
    // keys), with two changes for the test: no output processing, so the bytes read are the
    // bytes written, and no flush of the queues at Ctrl-C or Ctrl-Z, so that what the program
    // writes right after it is not lost.
    struct termios t;
    if (tcgetattr(slave_, &t) != 0) return;
    t.c_lflag |= ICANON | ECHO | ECHOCTL | ISIG | IEXTEN | NOFLSH;
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    t.c_cc[VINTR] = 3;
    t.c_cc[VSUSP] = 26;
    if (tcsetattr(slave_, TCSANOW, &t) != 0 || tcgetattr(slave_, &before_) != 0) return;

    std::string binary = LEDGRIX_BINARY;
    std::vector<std::string> copies(args);
    std::vector<char*> argv{binary.data()};
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);

    int reports[2] = {-1, -1}, commands[2] = {-1, -1};
    if (launch_ == Launch::kJob && (pipe(reports) != 0 || pipe(commands) != 0)) return;
    child_ = fork();
    if (child_ == 0) {
      setsid();
      int fd = open(slave_name.c_str(), O_RDWR);
      if (fd < 0) _exit(126);
      ioctl(fd, TIOCSCTTY, 0);
      if (launch_ == Launch::kJob) {
        close(reports[0]);
        close(commands[1]);
        LeadJob(fd, reports[1], commands[0], dir, argv);
      }
      Exec(fd, dir, argv);
    }
    if (launch_ == Launch::kJob) {
      close(reports[1]);
      close(commands[0]);
      reports_ = reports[0];
      commands_ = commands[1];
      if (child_ > 0 && !ReadReport(&program_)) program_ = -1;
    } else {
      program_ = child_;
    }
  }

  ~PtySession() {
    if (child_ > 0 && !ended_) {
      if (program_ > 0) kill(program_, SIGKILL);
      kill(child_, SIGKILL);
    }
    if (child_ > 0 && !reaped_) waitpid(child_, nullptr, 0);
    for (int fd : {slave_, master_, reports_, commands_}) {
      if (fd >= 0) close(fd);
    }
  }

  /// False when the system gives no pseudo-terminal at all.
  bool have_terminal() const { return have_terminal_; }
  bool started() const { return child_ > 0 && program_ > 0; }
  const std::string& transcript() const { return transcript_; }
  const struct termios& before() const { return before_; }
  /// The settings seen while the program waited for its first key.
  const struct termios& key_mode() const { return key_mode_; }

  struct termios Settings() const {
    struct termios t {};
    tcgetattr(slave_, &t);
    return t;
  }

  /// Reads until `text` appears behind what the previous waits found.
  ::testing::AssertionResult AwaitText(const std::string& text) {
    Clock::time_point deadline = Clock::now() + kPatience;
    for (;;) {
      size_t at = transcript_.find(text, consumed_);
      if (at != std::string::npos) {
        consumed_ = at + text.size();
        return ::testing::AssertionSuccess();
      }
      if (Ended() || Clock::now() > deadline) return Missing("\"" + Escape(text) + "\"");
      ReadSome(50);
    }
  }

  /// Waits until the terminal has left canonical mode, so that a key reaches the program
  /// without Enter. (Whether the terminal still echoes shows in the transcript.)
  ::testing::AssertionResult AwaitKeyMode() {
    Clock::time_point deadline = Clock::now() + kPatience;
    for (;;) {
      struct termios t = Settings();
      if (!(t.c_lflag & ICANON)) {
        if (!seen_key_mode_) key_mode_ = t;
        seen_key_mode_ = true;
        return ::testing::AssertionSuccess();
      }
      if (Ended() || Clock::now() > deadline) return Missing("the key mode of the terminal");
      ReadSome(1);
    }
  }

  /// Waits until the terminal has the settings `wanted`, without reading what the program
  /// writes: a program that writes much is held up at the full terminal meanwhile.
  ::testing::AssertionResult AwaitSettings(const struct termios& wanted) {
    Clock::time_point deadline = Clock::now() + kPatience;
    while (!SameSettings(wanted, Settings())) {
      if (Clock::now() > deadline) {
        return ::testing::AssertionFailure()
               << "waited in vain for the settings: " << SameSettings(wanted, Settings());
      }
      usleep(1000);
    }
    return ::testing::AssertionSuccess();
  }

  void Send(std::string_view bytes) {
    while (!bytes.empty()) {
      ssize_t n = write(master_, bytes.data(), bytes.size());
      if (n <= 0) return;
      bytes.remove_prefix(static_cast<size_t>(n));
    }
  }

  void Signal(int sig) { kill(program_, sig); }

  /// A job only: reads what the program writes until the leader reports it stopped, and
  /// checks the signal that stopped it.
  ::testing::AssertionResult AwaitStop(int by = SIGTSTP) {
    Clock::time_point deadline = Clock::now() + kPatience;
    while (!stopped_) {
      if (Ended() || Clock::now() > deadline) return Missing("the stop of the program");
      ReadSome(10);
    }
    if (stop_signal_ != by) {
      return ::testing::AssertionFailure()
             << "stopped by signal " << stop_signal_ << ", not " << by;
    }
    return ::testing::AssertionSuccess();
  }

  /// A job only: has the leader continue the stopped program, in the foreground (giving the
  /// terminal back to it, as `fg`) or in the background (as `bg`).
  void Continue(bool in_foreground = true) {
    stopped_ = false;
    char word = in_foreground ? 'F' : 'B';
    if (write(commands_, &word, 1) != 1) ADD_FAILURE() << "the session leader is gone";
  }

  /// Reads until the program has ended and takes its exit status (128 + signal when killed).
  ::testing::AssertionResult Finish(int* status) {
    Clock::time_point deadline = Clock::now() + kPatience;
    while (!Ended()) {
      if (Clock::now() > deadline) {
        kill(program_, SIGKILL);
        return Missing("the end of the program");
      }
      ReadSome(50);
    }
    while (ReadSome(0)) {
    }
    *status = WIFEXITED(raw_status_) ? WEXITSTATUS(raw_status_) : 128 + WTERMSIG(raw_status_);
    return ::testing::AssertionSuccess();
  }

  /// After the end: what the terminal still holds for the next program to read (the shell),
  /// found by typing Enter and reading the slave up to it.
  std::string Leftover() {
    Send("\n");
    std::string left;
    Clock::time_point deadline = Clock::now() + kPatience;
    while (left.empty() || left.back() != '\n') {
      struct pollfd p = {slave_, POLLIN, 0};
      if (Clock::now() > deadline || poll(&p, 1, 50) < 0) return left + "(no Enter came back)";
      if (!(p.revents & POLLIN)) continue;
      char buffer[256];
      ssize_t n = read(slave_, buffer, sizeof buffer);
      if (n <= 0) return left + "(the terminal cannot be read)";
      left.append(buffer, static_cast<size_t>(n));
    }
    left.pop_back();
    return left;
  }

 private:
  // In the child: the standard input and output on the terminal `fd`, signals as a shell
  // leaves them for a program it starts, and no core file in the test's directory.
  [[noreturn]] static void Exec(int fd, const std::string& dir, std::vector<char*>& argv) {
    dup2(fd, STDIN_FILENO);
    dup2(fd, STDOUT_FILENO);
    if (fd > STDOUT_FILENO) close(fd);
    for (int other = STDERR_FILENO + 1; other < 1024; ++other) close(other);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig = 1; sig < NSIG; ++sig) {
      if (sig != SIGKILL && sig != SIGSTOP) signal(sig, SIG_DFL);
    }
    struct rlimit no_core = {0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    if (chdir(dir.c_str()) != 0) _exit(126);
    execv(argv[0], argv.data());
    _exit(127);
  }

  // In the child, the session leader of a job: see Launch::kJob.
  [[noreturn]] static void LeadJob(int fd, int reports, int commands, const std::string& dir,
                                   std::vector<char*>& argv) {
    // The leader moves the terminal between process groups while it is in the background.
    signal(SIGTTOU, SIG_IGN);
    pid_t program = fork();
    if (program == 0) {
      setpgid(0, 0);
      tcsetpgrp(fd, getpid());
      close(reports);
      close(commands);
      Exec(fd, dir, argv);
    }
    setpgid(program, program);
    tcsetpgrp(fd, program);
    int word = program;
    if (write(reports, &word, sizeof word) != sizeof word) _exit(1);
    for (;;) {
      int status = 0;
      if (waitpid(program, &status, WUNTRACED) != program) _exit(1);
      if (write(reports, &status, sizeof status) != sizeof status) _exit(1);
      if (!WIFSTOPPED(status)) _exit(0);
      tcsetpgrp(fd, getpgrp());
      char command;
      if (read(commands, &command, 1) != 1) _exit(1);
      if (command == 'F') tcsetpgrp(fd, program);
      kill(-program, SIGCONT);
    }
  }

  // A job only: one word from the leader, waiting at most the patience.
  bool ReadReport(int* word) {
    struct pollfd p = {reports_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(kPatience / std::chrono::milliseconds(1))) <= 0) return false;
    return read(reports_, word, sizeof *word) == sizeof *word;
  }

  bool Ended() {
    if (ended_) return true;
    if (launch_ == Launch::kSessionLeader) {
      if (waitpid(child_, &raw_status_, WNOHANG) == child_) ended_ = reaped_ = true;
      return ended_;
    }
    for (;;) {
      struct pollfd p = {reports_, POLLIN, 0};
      if (poll(&p, 1, 0) <= 0) return false;
      int status;
      if (read(reports_, &status, sizeof status) != sizeof status) {
        ended_ = true;  // the leader is gone: nothing more will be known
        return true;
      }
      if (WIFSTOPPED(status)) {
        stopped_ = true;
        stop_signal_ = WSTOPSIG(status);
        continue;
      }
      raw_status_ = status;
      ended_ = true;
      return true;
    }
  }

  // Takes what the program has written, waiting at most `timeout_ms` for the first byte.
  bool ReadSome(int timeout_ms) {
    struct pollfd p = {master_, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0 || !(p.revents & POLLIN)) return false;
    char buffer[65536];
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;
    transcript_.append(buffer, static_cast<size_t>(n));
    return true;
  }

  ::testing::AssertionResult Missing(const std::string& what) {
    // The end of what came after the last wait: a long conversion writes much.
    std::string shown = transcript_.substr(consumed_);
    if (shown.size() > 2000) shown = "..." + shown.substr(shown.size() - 2000);
    return ::testing::AssertionFailure()
           << "waited in vain for " << what << (ended_ ? " (the program had ended)" : "")
           << "; the terminal shows: \"" << Escape(shown) << "\"";
  }

  Launch launch_;
  int master_ = -1;
  int slave_ = -1;
  int reports_ = -1;
  int commands_ = -1;
  pid_t child_ = -1;    ///< the program, or the session leader of its job
  pid_t program_ = -1;  ///< the program
  bool ended_ = false;
  bool reaped_ = false;
  bool stopped_ = false;
  int stop_signal_ = 0;
  int raw_status_ = 0;
  std::string transcript_;
  size_t consumed_ = 0;
  struct termios before_ {};
  struct termios key_mode_ {};
  bool seen_key_mode_ = false;
  bool have_terminal_ = false;
};

/// One exchange with the program: wait for `await` on the terminal, then, once the terminal
/// is in key mode, type `key`.
struct Step {
  std::string await;
  std::string key;
};

struct PtyCase {
  const char* shows;
  Snapshot files;
  std::vector<std::string> args;
  std::vector<Step> steps;
  std::string console;  ///< everything after the banner
  int status;
  Snapshot files_after;
};

std::vector<PtyCase> PtyCases() {
  const std::string in = Fixture("line_mode_worked_example/input.txt");
  const std::string stream_in = Fixture("stream_mode_worked_example/input.txt");
  const std::string old_log = "old log\r\n";
  const std::string old_out = "old output\r\n";
  const Snapshot line_done = {{"in.txt", in},
                              {"out.qif", Fixture("line_mode_worked_example/out.qif")},
                              {"errfile.txt", ""}};
  const Snapshot stream_done = {{"in.txt", stream_in},
                                {"out.qif", Fixture("stream_mode_worked_example/out.qif")},
                                {"errfile.txt", Fixture("stream_mode_worked_example/errfile.txt")}};
  std::vector<PtyCase> cases = {
      {"single keys without Enter; only the program's upper-case echo is shown",
       {{"in.txt", in}},
       {"in.txt", "out.qif"},
       {{kPressAnyKey, " "}, {kAsk9, "y"}, {kAsk10, "n"}, {kAskBypass, "N"}},
       kLineModeAnswers + Totals(2, 3),
       0,
       line_done},
      {"Ctrl-S and Ctrl-V are keys like any other: they neither stop the output nor quote",
       {{"in.txt", in}},
       {"in.txt", "out.qif"},
       {{kPressAnyKey, "\x13"}, {kAsk9, "Y"}, {kAsk10, "\x16"}, {kAskBypass, "n"}},
       Answered("Y", "^V", "N") + Totals(2, 3),
       0,
       line_done},
      {"two cursor keys typed at once answer two questions",
       {{"in.txt", stream_in}},
       {"in.txt", "out.qif"},
       {{kPressAnyKey, " "}, {kAsk9, "\x1b[A\x1b[B"}, {kAskBypass, "n"}},
       Answered("^[", "^[", "N") + Totals(2, 0),
       0,
       stream_done},
      {"a UTF-8 lead byte followed by a byte that cannot continue it: that byte is the next key",
       {{"in.txt", stream_in}},
       {"in.txt", "out.qif"},
       {{kPressAnyKey, " "}, {kAsk9, "\xc3n"}, {kAskBypass, "n"}},
       Answered("?", "N", "N") + Totals(2, 0),
       0,
       stream_done},
      {"a cursor key at the last question: all of it is taken, nothing reaches the shell",
       {{"in.txt", stream_in}},
       {"in.txt", "out.qif"},
       {{kPressAnyKey, " "}, {kAsk9, "n"}, {kAsk10, "n"}, {kAskBypass, "\x1b[D"}},
       Answered("N", "N", "^[") + Totals(2, 0),
       0,
       stream_done},
      {"keys typed ahead at the last question are discarded, not left for the shell",
       {{"in.txt", in}},
       {"in.txt", "out.qif"},
       {{kPressAnyKey, " "}, {kAsk9, "Y"}, {kAsk10, "N"}, {kAskBypass, "nls -l\n"}},
       kLineModeAnswers + Totals(2, 3),
       0,
       line_done},
      {"Ctrl-C at the banner's key",
       {{"in.txt", in}, {"errfile.txt", old_log}},
       {"in.txt", "out.qif"},
       {{kPressAnyKey, "\x03"}},
       "^C\r\n",
       255,
       {{"in.txt", in}, {"errfile.txt", old_log}}},
      {"Ctrl-C at the overwrite question: ^C on the prompt's line",
       {{"in.txt", in}, {"out.qif", old_out}, {"errfile.txt", old_log}},
       {"in.txt", "out.qif"},
       {{kPressAnyKey, " "}, {kOverwrite, "\x03"}},
       "Output file \"out.qif\" already exists\r\n" + kOverwrite + "^C\r\n",
       255,
       {{"in.txt", in}, {"out.qif", old_out}, {"errfile.txt", old_log}}},
      {"Ctrl-C at the second mode question, with keys typed ahead",
       {{"in.txt", in}, {"errfile.txt", old_log}},
       {"in.txt", "out.qif"},
       {{kPressAnyKey, " "}, {kAsk9, "Y"}, {kAsk10, "\x03xyz"}},
       kAsk9 + "Y\r\n" + kAsk10 + "^C\r\n",
       255,
       {{"in.txt", in}, {"errfile.txt", old_log}}},
      {"a failure report after the questions",
       {{"in.txt", in}},
       {"in.txt", "nodir/out.qif"},
       {{kPressAnyKey, " "}, {kAsk9, "Y"}, {kAsk10, "N"}, {kAskBypass, "N"}},
       kLineModeAnswers + "Runtime error 003 at 0002:0001.\r\n",
       3,
       {{"in.txt", in}}},
  };

  // One key press, whatever bytes it sends, answers one question with its first byte; the
  // echo shows control bytes as ^ and a letter and the bytes from 128 up as ?, so that the
  // terminal never takes the echo as a command. None of these is Y: the stream layout.
  struct OneKey {
    const char* shows;
    std::string bytes;
    std::string echo;
  };
  const std::vector<OneKey> keys = {
      {"a cursor key, ESC [ A", "\x1b[A", "^["},
      {"a cursor key in application mode, ESC O A", "\x1bOA", "^["},
      {"Ctrl and a cursor key, with parameters, ESC [ 1 ; 5 C", "\x1b[1;5C", "^["},
      {"a function key, ESC [ 1 5 ~", "\x1b[15~", "^["},
      {"Alt and a letter, ESC x", "\x1bx", "^["},
      {"ESC alone: no more bytes come", "\x1b", "^["},
      {"a two-byte UTF-8 character, e acute", "\xc3\xa9", "?"},
      {"a three-byte UTF-8 character, the euro sign", "\xe2\x82\xac", "?"},
      {"a four-byte UTF-8 character", "\xf0\x9f\x98\x80", "?"},
      {"a byte from 128 up alone", "\xe9", "?"},
      {"Backspace as 127", "\x7f", "^?"},
      {"Ctrl-A", "\x01", "^A"},
      {"Ctrl-@, the byte 0", std::string(1, '\0'), "^@"},
      {"Tab, shown as itself", "\t", "\t"},
  };
  for (const OneKey& key : keys) {
    cases.push_back({key.shows,
                     {{"in.txt", stream_in}},
                     {"in.txt", "out.qif"},
                     {{kPressAnyKey, " "}, {kAsk9, key.bytes}, {kAsk10, "n"}, {kAskBypass, "n"}},
                     Answered(key.echo, "N", "N") + Totals(2, 0),
                     0,
                     stream_done});
  }
  return cases;
}

TEST(Terminal, KeysCtrlCAndTheSettingsPutBack) {
  const std::string banner = Banner();
  for (const PtyCase& c : PtyCases()) {
    SCOPED_TRACE(c.shows);
    TempDir dir;
    for (const auto& [name, bytes] : c.files) dir.Write(name, bytes);
    PtySession pty(dir.path(), c.args);
    if (!pty.have_terminal()) GTEST_SKIP() << "no pseudo-terminal here";
    ASSERT_TRUE(pty.started());
    bool exchanged = true;
    for (const Step& step : c.steps) {
      exchanged = exchanged && pty.AwaitText(step.await) && pty.AwaitKeyMode();
      if (!exchanged) break;
      pty.Send(step.key);
    }
    EXPECT_TRUE(exchanged) << pty.transcript();
    int status = -1;
    ASSERT_TRUE(pty.Finish(&status));
    EXPECT_EQ(status, c.status);
    EXPECT_TRUE(SameBytes(banner + c.console, pty.transcript()));
    EXPECT_TRUE(SameSettings(pty.before(), pty.Settings())) << "terminal not put back";
    EXPECT_FALSE(pty.key_mode().c_lflag & ECHO) << "the terminal must not echo the keys";
    EXPECT_TRUE(pty.key_mode().c_lflag & ISIG) << "the signal keys must stay on";
    EXPECT_EQ(TakeFolder(dir.path()), c.files_after);
    EXPECT_EQ(Escape(pty.Leftover()), "") << "bytes left for the shell";
  }
}

// The signals whose default action ends the process: those a user or the system sends
// (SIGXCPU at the CPU time limit) and the program's own faults and abort(), whose default
// action dumps core. A build with AddressSanitizer leaves SIGSEGV, SIGBUS and SIGFPE to the
// sanitizer's handlers, which report the fault instead.
std::vector<int> EndingSignals() {
  std::vector<int> signals = {SIGHUP,  SIGQUIT,   SIGTERM,   SIGALRM,      SIGUSR1,
                              SIGUSR2, SIGXCPU,   SIGVTALRM, SIGPROF,      SIGIO,
                              SIGPWR,  SIGSTKFLT, SIGRTMIN,  SIGRTMIN + 1, SIGRTMAX,
                              SIGABRT, SIGILL,    SIGTRAP,   SIGSYS};
  if (!LEDGRIX_SANITIZERS_HANDLE_FAULTS) signals.insert(signals.end(), {SIGSEGV, SIGBUS, SIGFPE});
  return signals;
}

// A signal that ends the process, sent at a question: the terminal gets its settings back and
// the process then ends by that same signal, as it would without the program's handler (the
// child's core file size limit is 0, so a core dump writes nothing).
TEST(Terminal, SignalsThatEndTheProgramPutTheSettingsBack) {
  const std::string in = Fixture("line_mode_worked_example/input.txt");
  for (int sig : EndingSignals()) {
    SCOPED_TRACE("signal " + std::to_string(sig) + ", " + strsignal(sig));
    TempDir dir;
    dir.Write("in.txt", in);
    PtySession pty(dir.path(), {"in.txt", "out.qif"});
    if (!pty.have_terminal()) GTEST_SKIP() << "no pseudo-terminal here";
    ASSERT_TRUE(pty.started());
    ASSERT_TRUE(pty.AwaitText(kPressAnyKey) && pty.AwaitKeyMode());
    pty.Send(" ");
    ASSERT_TRUE(pty.AwaitText(kAsk9) && pty.AwaitKeyMode());
    pty.Signal(sig);
    int status = -1;
    ASSERT_TRUE(pty.Finish(&status));
    EXPECT_EQ(status, 128 + sig);
    EXPECT_TRUE(SameSettings(pty.before(), pty.Settings())) << "terminal not put back";
    EXPECT_TRUE(SameBytes(Banner() + kAsk9, pty.transcript()));
    EXPECT_EQ(TakeFolder(dir.path()), (Snapshot{{"in.txt", in}}));
  }
}

// Ctrl-Z at two questions, the program started as a shell's job: each time it stops with the
// terminal's own settings, and once continued it is back in key mode and the dialogue goes on
// to a normal end.
TEST(Terminal, CtrlZAtAQuestionStopsTheJobAndItGoesOnInKeyMode) {
  const std::string in = Fixture("line_mode_worked_example/input.txt");
  TempDir dir;
  dir.Write("in.txt", in);
  PtySession pty(dir.path(), {"in.txt", "out.qif"}, Launch::kJob);
  if (!pty.have_terminal()) GTEST_SKIP() << "no pseudo-terminal here";
  ASSERT_TRUE(pty.started());
  auto stop_and_continue = [&pty]() {
    pty.Send("\x1a");
    ASSERT_TRUE(pty.AwaitStop());
    EXPECT_TRUE(SameSettings(pty.before(), pty.Settings())) << "stopped in key mode";
    pty.Continue();
    ASSERT_TRUE(pty.AwaitKeyMode());
    EXPECT_TRUE(pty.AwaitSettings(pty.key_mode())) << "not the key mode of before the stop";
  };
  ASSERT_TRUE(pty.AwaitText(kPressAnyKey) && pty.AwaitKeyMode());
  stop_and_continue();
  if (HasFatalFailure()) return;
  pty.Send(" ");
  ASSERT_TRUE(pty.AwaitText(kAsk9) && pty.AwaitKeyMode());
  pty.Send("Y");
  ASSERT_TRUE(pty.AwaitText(kAsk10) && pty.AwaitKeyMode());
  stop_and_continue();
  if (HasFatalFailure()) return;
  pty.Send("n");
  ASSERT_TRUE(pty.AwaitText(kAskBypass) && pty.AwaitKeyMode());
  pty.Send("n");
  int status = -1;
  ASSERT_TRUE(pty.Finish(&status));
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(SameBytes(Banner() + kLineModeAnswers + Totals(2, 3), pty.transcript()));
  EXPECT_TRUE(SameSettings(pty.before(), pty.Settings())) << "terminal not put back";
  EXPECT_EQ(TakeFolder(dir.path()),
            (Snapshot{{"in.txt", in},
                      {"out.qif", Fixture("line_mode_worked_example/out.qif")},
                      {"errfile.txt", ""}}));
  EXPECT_EQ(Escape(pty.Leftover()), "") << "bytes left for the shell";
}

// Ctrl-Z at a question, then the job continued in the background (bg): the terminal is the
// shell's and stays as it is; the program stops again when it reads its key (SIGTTIN), and
// once brought to the foreground (fg) it is back in key mode and the dialogue goes on.
TEST(Terminal, AJobContinuedInTheBackgroundLeavesTheTerminalAlone) {
  const std::string in = Fixture("line_mode_worked_example/input.txt");
  TempDir dir;
  dir.Write("in.txt", in);
  PtySession pty(dir.path(), {"in.txt", "out.qif"}, Launch::kJob);
  if (!pty.have_terminal()) GTEST_SKIP() << "no pseudo-terminal here";
  ASSERT_TRUE(pty.started());
  ASSERT_TRUE(pty.AwaitText(kPressAnyKey) && pty.AwaitKeyMode());
  pty.Send(" ");
  ASSERT_TRUE(pty.AwaitText(kAsk9) && pty.AwaitKeyMode());
  pty.Send("\x1a");
  ASSERT_TRUE(pty.AwaitStop());
  pty.Continue(false);
  ASSERT_TRUE(pty.AwaitStop(SIGTTIN));
  EXPECT_TRUE(SameSettings(pty.before(), pty.Settings())) << "changed from the background";
  pty.Continue();
  ASSERT_TRUE(pty.AwaitKeyMode());
  EXPECT_TRUE(pty.AwaitSettings(pty.key_mode()));
  pty.Send("y");
  ASSERT_TRUE(pty.AwaitText(kAsk10) && pty.AwaitKeyMode());
  pty.Send("n");
  ASSERT_TRUE(pty.AwaitText(kAskBypass) && pty.AwaitKeyMode());
  pty.Send("n");
  int status = -1;
  ASSERT_TRUE(pty.Finish(&status));
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(SameBytes(Banner() + kLineModeAnswers + Totals(2, 3), pty.transcript()));
  EXPECT_TRUE(SameSettings(pty.before(), pty.Settings())) << "terminal not put back";
  EXPECT_TRUE(SameBytes(Fixture("line_mode_worked_example/out.qif"), dir.Read("out.qif")));
}

// A long line-mode export: transaction i has the check number i and the payee "Payee i" (so
// every line has its own key), total 12.34 from the second amount column, one category of the
// same amount. Its record is D1/ 5/94, T-12.34, N i, C*, LFood, then at the flush P and ^.
std::string LongHeader(long i) {
  std::string n = std::to_string(i);
  return "\"1/5/1994\",\"\",12.34," + n + ",\"Payee " + n + "\",-12.34,\"Food\"";
}
std::string RecordHead(long i) {
  return Lines({"D1/ 5/94", "T-12.34", "N" + std::to_string(i), "C*", "LFood"});
}
std::string RecordTail(long i) { return Lines({"PPayee " + std::to_string(i), "^"}); }

/// The long export of `transactions` transactions, its complete output, and where each line
/// starts: line_start[i] for transaction i, line_start[transactions + 1] the end of the input.
struct LongExport {
  explicit LongExport(long transactions) {
    input = Lines({"first line"});
    line_start.push_back(0);
    for (long i = 1; i <= transactions; ++i) {
      line_start.push_back(input.size());
      input += Lines({LongHeader(i)});
      out += RecordHead(i) + RecordTail(i);
    }
    line_start.push_back(input.size());
  }
  std::string input;
  std::string out;
  std::vector<size_t> line_start;
};

// 200000 transactions give 8000 progress lines, far more than a terminal holds unread: the
// program cannot get to its end while the test does not read.
constexpr long kLongTransactions = 200000;
// The size of the program's input buffer: each refill acts on a pending interrupt.
constexpr size_t kInputBuffer = 1 << 16;

// Ctrl-C during a long conversion, typed (the byte 3, with the terminal's echo on) or sent with
// kill once the first progress line is on the screen: noted at once, acted on at the next
// console write, which is the next progress line, or at the next refill of the input buffer,
// whichever comes first. The screen ends with ^C, shown once, instead of that line and without
// totals; the output is closed with every line written before: all transactions before the one
// being read (whose progress line was due, or whose line the refill was to complete), and the
// lines of the one before it up to its L line, its payee being still held.
TEST(Terminal, CtrlCDuringALongConversionEndsItAndIsShownOnce) {
  const LongExport long_export(kLongTransactions);
  struct Way {
    const char* shows;
    bool typed;
  };
  for (const Way& way : {Way{"typed: the terminal's own echo must not show a second ^C", true},
                         Way{"sent with kill: the program still shows ^C", false}}) {
    SCOPED_TRACE(way.shows);
    TempDir dir;
    dir.Write("in.txt", long_export.input);
    PtySession pty(dir.path(), {"in.txt", "out.qif"});
    if (!pty.have_terminal()) GTEST_SKIP() << "no pseudo-terminal here";
    ASSERT_TRUE(pty.started());
    for (const Step& step :
         std::vector<Step>{{kPressAnyKey, " "}, {kAsk9, "Y"}, {kAsk10, "N"}, {kAskBypass, "N"}}) {
      ASSERT_TRUE(pty.AwaitText(step.await));
      ASSERT_TRUE(pty.AwaitKeyMode());
      pty.Send(step.key);
    }
    ASSERT_TRUE(pty.AwaitText(ProgressLine(25)));
    if (way.typed) {
      pty.Send("\x03");
    } else {
      pty.Signal(SIGINT);
    }
    int status = -1;
    ASSERT_TRUE(pty.Finish(&status));
    EXPECT_EQ(status, 255);

    // The screen: the progress lines 25, 50, ... up to some 25k, then ^C. A typed Ctrl-C is
    // echoed by the terminal without the echo of control characters: as the byte 3 itself,
    // which shows nothing.
    const std::string head = Banner() + kLineModeAnswers;
    std::string screen = pty.transcript();
    if (way.typed) std::erase(screen, '\x03');
    ASSERT_EQ(screen.compare(0, head.size(), head), 0) << Escape(screen.substr(0, 4000));
    long shown = 0;
    std::string progress;
    for (std::string next = ProgressLine(25);
         screen.compare(head.size() + progress.size(), next.size(), next) == 0;
         next = ProgressLine(25 * (shown + 1))) {
      progress += next;
      ++shown;
    }
    ASSERT_GE(shown, 1);
    EXPECT_TRUE(SameBytes(head + progress + "^C\r\n", screen));

    // The output: every record before transaction `last`, and that one's lines up to its L
    // line. `last` is the transaction whose progress line was due, or, when the interrupt was
    // acted on at a refill, the one before the transaction whose line crosses into the next
    // buffer.
    std::string out = dir.Read("out.qif");
    long complete = 0;
    for (size_t at = out.find("^\r\n"); at != std::string::npos; at = out.find("^\r\n", at + 1)) {
      ++complete;
    }
    const long last = complete + 1;
    std::string expected;
    for (long i = 1; i < last; ++i) expected += RecordHead(i) + RecordTail(i);
    expected += RecordHead(last);
    EXPECT_TRUE(SameBytes(expected, out));
    const long due = 25 * (shown + 1);
    const size_t next_line = long_export.line_start[last + 1];
    const size_t after_it = long_export.line_start[last + 2];
    bool refill_in_next_line =
        next_line / kInputBuffer != (after_it - 1) / kInputBuffer || next_line % kInputBuffer == 0;
    EXPECT_TRUE(last == due || (last >= due - 25 && last < due && refill_in_next_line))
        << "stopped after transaction " << last << ", progress line " << due << " was due";
    EXPECT_TRUE(SameBytes("", dir.Read("errfile.txt")));
    EXPECT_TRUE(SameSettings(pty.before(), pty.Settings())) << "terminal not put back";
  }
}

// Ctrl-Z during a long conversion started as a shell's job: it stops with the terminal's own
// settings and goes on, once continued, with the settings of the conversion (the terminal's
// own without the echo of control characters) to its normal end, nothing lost.
TEST(Terminal, CtrlZDuringAConversionStopsTheJobAndItGoesOnToTheEnd) {
  const LongExport long_export(kLongTransactions);
  TempDir dir;
  dir.Write("in.txt", long_export.input);
  PtySession pty(dir.path(), {"in.txt", "out.qif"}, Launch::kJob);
  if (!pty.have_terminal()) GTEST_SKIP() << "no pseudo-terminal here";
  ASSERT_TRUE(pty.started());
  for (const Step& step :
       std::vector<Step>{{kPressAnyKey, " "}, {kAsk9, "Y"}, {kAsk10, "N"}, {kAskBypass, "N"}}) {
    ASSERT_TRUE(pty.AwaitText(step.await));
    ASSERT_TRUE(pty.AwaitKeyMode());
    pty.Send(step.key);
  }
  ASSERT_TRUE(pty.AwaitText(ProgressLine(25)));
  struct termios converting = pty.before();
  converting.c_lflag &= ~static_cast<tcflag_t>(ECHOCTL);
  EXPECT_TRUE(SameSettings(converting, pty.Settings())) << "the settings while converting";
  pty.Send("\x1a");
  ASSERT_TRUE(pty.AwaitStop());
  EXPECT_TRUE(SameSettings(pty.before(), pty.Settings())) << "stopped with the settings";
  pty.Continue();
  EXPECT_TRUE(pty.AwaitSettings(converting)) << "the settings of the conversion come back";
  int status = -1;
  ASSERT_TRUE(pty.Finish(&status));
  EXPECT_EQ(status, 0);

  std::string screen = pty.transcript();
  std::erase(screen, '\x1a');  // the terminal's echo of Ctrl-Z, as the byte itself
  std::string expected = Banner() + kLineModeAnswers;
  for (long count = 25; count <= kLongTransactions; count += 25) expected += ProgressLine(count);
  expected += Totals(kLongTransactions, kLongTransactions);
  EXPECT_TRUE(SameBytes(expected, screen));
  EXPECT_TRUE(SameBytes(long_export.out, dir.Read("out.qif")));
  EXPECT_TRUE(SameBytes("", dir.Read("errfile.txt")));
  EXPECT_TRUE(SameSettings(pty.before(), pty.Settings())) << "terminal not put back";
}

// Ctrl-Z during a long conversion, then the job continued in the background (bg): the
// conversion goes on to its normal end without touching the terminal, which is the shell's;
// in particular it does not stop at its end to give the terminal back.
TEST(Terminal, AConversionContinuedInTheBackgroundRunsToItsEnd) {
  const LongExport long_export(kLongTransactions);
  TempDir dir;
  dir.Write("in.txt", long_export.input);
  PtySession pty(dir.path(), {"in.txt", "out.qif"}, Launch::kJob);
  if (!pty.have_terminal()) GTEST_SKIP() << "no pseudo-terminal here";
  ASSERT_TRUE(pty.started());
  for (const Step& step :
       std::vector<Step>{{kPressAnyKey, " "}, {kAsk9, "Y"}, {kAsk10, "N"}, {kAskBypass, "N"}}) {
    ASSERT_TRUE(pty.AwaitText(step.await));
    ASSERT_TRUE(pty.AwaitKeyMode());
    pty.Send(step.key);
  }
  ASSERT_TRUE(pty.AwaitText(ProgressLine(25)));
  pty.Send("\x1a");
  ASSERT_TRUE(pty.AwaitStop());
  pty.Continue(false);
  int status = -1;
  ASSERT_TRUE(pty.Finish(&status));
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(SameSettings(pty.before(), pty.Settings())) << "changed from the background";
  std::string screen = pty.transcript();
  std::erase(screen, '\x1a');
  EXPECT_TRUE(screen.ends_with(ProgressLine(kLongTransactions) +
                               Totals(kLongTransactions, kLongTransactions)))
      << Escape(screen.substr(screen.size() - std::min<size_t>(screen.size(), 400)));
  EXPECT_TRUE(SameBytes(long_export.out, dir.Read("out.qif")));
}

// A run without questions on a terminal reads no key; a Ctrl-C typed there ends it as it ends
// other command-line tools: the echo of control characters is off from the start of the run,
// the terminal is put back and the process ends by SIGINT itself, so that a shell sees 130
// and a loop calling it stops too.
TEST(Terminal, CtrlCInARunWithoutQuestionsEndsByTheSignal) {
  const LongExport long_export(kLongTransactions);
  TempDir dir;
  dir.Write("in.txt", long_export.input);
  PtySession pty(dir.path(), {"--layout=line", "in.txt", "out.qif"});
  if (!pty.have_terminal()) GTEST_SKIP() << "no pseudo-terminal here";
  ASSERT_TRUE(pty.started());
  struct termios converting = pty.before();
  converting.c_lflag &= ~static_cast<tcflag_t>(ECHOCTL);
  ASSERT_TRUE(pty.AwaitSettings(converting)) << "the echo of control characters stays on";
  ASSERT_TRUE(pty.AwaitText(" transactions so far"));
  pty.Send("\x03");
  int status = -1;
  ASSERT_TRUE(pty.Finish(&status));
  EXPECT_EQ(status, 128 + SIGINT) << "not ended by SIGINT";
  std::string screen = pty.transcript();
  std::erase(screen, '\x03');  // the terminal's echo of the byte itself shows nothing
  // No title line, and the progress line cleared for the line on standard error (which is not
  // the terminal here: tested without one).
  EXPECT_TRUE(screen.starts_with("\r500 transactions so far")) << Escape(screen.substr(0, 200));
  EXPECT_TRUE(screen.ends_with(" transactions so far\r\x1b[K")) << Escape(screen);
  EXPECT_EQ(screen.find("^C"), std::string::npos) << "^C shown: " << Escape(screen);
  EXPECT_TRUE(SameSettings(pty.before(), pty.Settings())) << "terminal not put back";
}

// The same signals during a run without questions, which has the echo of control characters
// off while it converts: the terminal's own settings come back before the signal's end.
TEST(Terminal, SignalsThatEndAConversionPutTheSettingsBack) {
  const LongExport long_export(kLongTransactions);
  for (int sig : EndingSignals()) {
    SCOPED_TRACE("signal " + std::to_string(sig) + ", " + strsignal(sig));
    TempDir dir;
    dir.Write("in.txt", long_export.input);
    PtySession pty(dir.path(), {"--layout=line", "in.txt", "out.qif"});
    if (!pty.have_terminal()) GTEST_SKIP() << "no pseudo-terminal here";
    ASSERT_TRUE(pty.started());
    struct termios converting = pty.before();
    converting.c_lflag &= ~static_cast<tcflag_t>(ECHOCTL);
    ASSERT_TRUE(pty.AwaitSettings(converting));
    ASSERT_TRUE(pty.AwaitText(" transactions so far"));
    pty.Signal(sig);
    int status = -1;
    ASSERT_TRUE(pty.Finish(&status));
    EXPECT_EQ(status, 128 + sig);
    EXPECT_TRUE(SameSettings(pty.before(), pty.Settings())) << "terminal not put back";
  }
}

}  // namespace
}  // namespace ledgrix::testing
