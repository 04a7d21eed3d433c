// Runs of the real binary on a pseudo-terminal: keys taken one at a time without Enter and
// without the terminal's echo, Ctrl-C at a question and during a long conversion, and the
// terminal settings put back on every way out.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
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

#include "tests/support/harness.h"

namespace ledgrix::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string kFixtures = std::string(LEDGRIX_SOURCE_DIR) + "/tests/fixtures";
std::string Banner() { return ReadFile(kFixtures + "/banner.txt"); }
std::string Fixture(const std::string& name) { return ReadFile(kFixtures + "/" + name); }

const std::string kPressAnyKey = "Press any key to continue\r\n";
const std::string kAsk9 = "Are you using MYM 9.0 or higher?\r\n";
const std::string kAsk10 = "Are you using MYM 10.0?\r\n";
const std::string kAskBypass = "Do you wish to bypass creation of splits within a txn?\r\n";
const std::string kOverwrite = "Overwrite (Y/N) ? ";
const std::string kLineMode = kAsk9 + "Y\r\n" + kAsk10 + "N\r\n" + kAskBypass + "N\r\n";

std::string Totals(long txns, long records) {
  return Lines({"*** " + std::to_string(txns) + " *** txns processed in all",
                "*** " + std::to_string(records) + " *** records processed in all"});
}

/// How long one wait for the program may take before the test gives up and kills it.
constexpr auto kPatience = std::chrono::seconds(30);

/// The built binary on the slave side of a fresh pseudo-terminal, as the session leader with
/// the terminal as its controlling terminal; its standard input and output are the terminal.
/// The test keeps a descriptor of the slave to read the terminal settings. Every wait ends at
/// a deadline, and the destructor kills a program that is still running.
class PtySession {
 public:
  PtySession(const std::string& dir, const std::vector<std::string>& args) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    const char* name = ptsname(master_);
    if (!name) return;
    std::string slave_name = name;
    slave_ = open(slave_name.c_str(), O_RDWR | O_NOCTTY);
    if (slave_ < 0) return;
    have_terminal_ = true;

    // A terminal as a user has it (canonical, echo, signal keys), with two changes for the
    // test: no output processing, so the bytes read are the bytes written, and no flush of
    // the queues at Ctrl-C, so that what the program writes right after it is not lost.
    struct termios t;
    if (tcgetattr(slave_, &t) != 0) return;
    t.c_lflag |= ICANON | ECHO | ISIG | IEXTEN | NOFLSH;
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    t.c_cc[VINTR] = 3;
    if (tcsetattr(slave_, TCSANOW, &t) != 0 || tcgetattr(slave_, &before_) != 0) return;

    std::string binary = LEDGRIX_BINARY;
    std::vector<std::string> copies(args);
    std::vector<char*> argv{binary.data()};
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);

    child_ = fork();
    if (child_ == 0) {
      setsid();
      int fd = open(slave_name.c_str(), O_RDWR);
      if (fd < 0) _exit(126);
      ioctl(fd, TIOCSCTTY, 0);
      dup2(fd, STDIN_FILENO);
      dup2(fd, STDOUT_FILENO);
      if (fd > STDOUT_FILENO) close(fd);
      close(master_);
      close(slave_);
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      signal(SIGINT, SIG_DFL);
      if (chdir(dir.c_str()) != 0) _exit(126);
      execv(binary.c_str(), argv.data());
      _exit(127);
    }
  }

  ~PtySession() {
    if (child_ > 0 && !ended_) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }

  /// False when the system gives no pseudo-terminal at all.
  bool have_terminal() const { return have_terminal_; }
  bool started() const { return child_ > 0; }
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

  void Send(std::string_view bytes) {
    while (!bytes.empty()) {
      ssize_t n = write(master_, bytes.data(), bytes.size());
      if (n <= 0) return;
      bytes.remove_prefix(static_cast<size_t>(n));
    }
  }

  void Signal(int sig) { kill(child_, sig); }

  /// Reads until the program has ended and takes its exit status (128 + signal when killed).
  ::testing::AssertionResult Finish(int* status) {
    Clock::time_point deadline = Clock::now() + kPatience;
    while (!Ended()) {
      if (Clock::now() > deadline) {
        kill(child_, SIGKILL);
        waitpid(child_, &raw_status_, 0);
        ended_ = true;
        return Missing("the end of the program");
      }
      ReadSome(50);
    }
    while (ReadSome(0)) {
    }
    *status = WIFEXITED(raw_status_) ? WEXITSTATUS(raw_status_) : 128 + WTERMSIG(raw_status_);
    return ::testing::AssertionSuccess();
  }

 private:
  bool Ended() {
    if (!ended_ && waitpid(child_, &raw_status_, WNOHANG) == child_) ended_ = true;
    return ended_;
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
    return ::testing::AssertionFailure()
           << "waited in vain for " << what << (ended_ ? " (the program had ended)" : "")
           << "; the terminal shows: \"" << Escape(transcript_.substr(consumed_)) << "\"";
  }

  int master_ = -1;
  int slave_ = -1;
  pid_t child_ = -1;
  bool ended_ = false;
  int raw_status_ = 0;
  std::string transcript_;
  size_t consumed_ = 0;
  struct termios before_ {};
  struct termios key_mode_ {};
  bool seen_key_mode_ = false;
  bool have_terminal_ = false;
};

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

/// Every file under `root` with its bytes; a directory as its name with a trailing "/".
using Snapshot = std::map<std::string, std::string>;

Snapshot Take(const std::string& root) {
  Snapshot files;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
    std::string name = fs::relative(e.path(), root).string();
    files[e.is_directory() ? name + "/" : name] =
        e.is_directory() ? "" : ReadFile(e.path().string());
  }
  return files;
}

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
  return {
      {"single keys without Enter; only the program's upper-case echo is shown",
       {{"in.txt", in}},
       {"in.txt", "out.qif"},
       {{kPressAnyKey, " "}, {kAsk9, "y"}, {kAsk10, "n"}, {kAskBypass, "N"}},
       kLineMode + Totals(2, 3),
       0,
       {{"in.txt", in},
        {"out.qif", Fixture("line_mode_worked_example/out.qif")},
        {"errfile.txt", ""}}},
      {"Ctrl-S and Ctrl-V are keys like any other: they neither stop the output nor quote",
       {{"in.txt", in}},
       {"in.txt", "out.qif"},
       {{kPressAnyKey, "\x13"}, {kAsk9, "Y"}, {kAsk10, "\x16"}, {kAskBypass, "n"}},
       kAsk9 + "Y\r\n" + kAsk10 + "\x16\r\n" + kAskBypass + "N\r\n" + Totals(2, 3),
       0,
       {{"in.txt", in},
        {"out.qif", Fixture("line_mode_worked_example/out.qif")},
        {"errfile.txt", ""}}},
      {"the three bytes of a cursor key answer three questions: 27, [ and A",
       {{"in.txt", stream_in}},
       {"in.txt", "out.qif"},
       {{kPressAnyKey, " "}, {kAsk9, "\x1b[A"}},
       kAsk9 + "\x1b\r\n" + kAsk10 + "[\r\n" + kAskBypass + "A\r\n" + Totals(2, 0),
       0,
       {{"in.txt", stream_in},
        {"out.qif", Fixture("stream_mode_worked_example/out.qif")},
        {"errfile.txt", Fixture("stream_mode_worked_example/errfile.txt")}}},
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
      {"Ctrl-C at the second mode question",
       {{"in.txt", in}, {"errfile.txt", old_log}},
       {"in.txt", "out.qif"},
       {{kPressAnyKey, " "}, {kAsk9, "Y"}, {kAsk10, "\x03"}},
       kAsk9 + "Y\r\n" + kAsk10 + "^C\r\n",
       255,
       {{"in.txt", in}, {"errfile.txt", old_log}}},
      {"a failure report after the questions",
       {{"in.txt", in}},
       {"in.txt", "nodir/out.qif"},
       {{kPressAnyKey, " "}, {kAsk9, "Y"}, {kAsk10, "N"}, {kAskBypass, "N"}},
       kLineMode + "Runtime error 003 at 0002:0001.\r\n",
       3,
       {{"in.txt", in}}},
  };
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
    EXPECT_EQ(Take(dir.path()), c.files_after);
  }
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
std::string ProgressLine(long count) {
  return std::to_string(count) + " records processed so far...\r\n";
}

// Ctrl-C (here SIGINT sent once the first progress line is on the screen) during a long
// conversion: noted at once, acted on at the next console write, which is the next progress
// line. The screen ends with ^C instead of that line and without totals; the output is closed
// with every line written before: all transactions before the one whose progress line was due,
// and that one's lines up to its L line, its payee being still held.
//
// 200000 transactions give 8000 progress lines, far more than a terminal holds unread: the
// program cannot get to its end between the first progress line and the signal.
TEST(Terminal, CtrlCDuringALongConversionEndsAtTheNextProgressLine) {
  constexpr long kTransactions = 200000;
  std::string in = Lines({"first line"});
  std::string full_out;
  for (long i = 1; i <= kTransactions; ++i) {
    in += Lines({LongHeader(i)});
    full_out += RecordHead(i) + RecordTail(i);
  }
  TempDir dir;
  dir.Write("in.txt", in);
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
  pty.Signal(SIGINT);
  int status = -1;
  ASSERT_TRUE(pty.Finish(&status));
  EXPECT_EQ(status, 255);

  // The screen: the progress lines 25, 50, ... up to some 25k, then ^C.
  const std::string head = Banner() + kLineMode;
  const std::string& screen = pty.transcript();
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

  // The output: every record before transaction 25 (k + 1), whose progress line was due, and
  // that transaction's lines up to its L line.
  const long due = 25 * (shown + 1);
  std::string expected;
  for (long i = 1; i < due; ++i) expected += RecordHead(i) + RecordTail(i);
  expected += RecordHead(due);
  std::string out = dir.Read("out.qif");
  EXPECT_EQ(full_out.compare(0, out.size(), out), 0) << "not a prefix of the full output";
  EXPECT_TRUE(SameBytes(expected, out));
  EXPECT_TRUE(SameBytes("", dir.Read("errfile.txt")));
  EXPECT_TRUE(SameSettings(pty.before(), pty.Settings())) << "terminal not put back";
}

}  // namespace
}  // namespace ledgrix::testing
