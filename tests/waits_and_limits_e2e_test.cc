// Runs of the real binary that wait or meet a limit of the system: Ctrl-C (SIGINT) ends an
// open or a read that waits for a FIFO's other end and an endless input that never leads to a
// console write; a second run in the folder of a run that waits for its input is refused; a
// file beyond the size limit is a write failure with its report, not a death by SIGXFSZ; a
// standard output in non-blocking mode that fills up is waited for.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/harness.h"
#include "tests/support/lines.h"

namespace ledgrix::testing {
namespace {

/// The output's line and the overwrite prompt answered Y.
const std::string kOverwriteYes =
    "Output file \"out.qif\" already exists\r\n" + kOverwrite + "Y\r\n";

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A line-mode export of `transactions` transactions: transaction i has the check number i and
// the payee "Payee i" (so every line has its own key), total 12.34 from the second amount
// column and one category of the same amount. Its record is D1/ 5/94, T-12.34, N i, C*,
// LFood, then at the flush P and ^. Each 25 transactions a progress line follows the L line.
struct LongExport {
  explicit LongExport(long transactions) {
    input = Lines({"first line"});
    for (long i = 1; i <= transactions; ++i) {
      std::string n = std::to_string(i);
      input += Lines({"\"1/5/1994\",\"\",12.34," + n + ",\"Payee " + n + "\",-12.34,\"Food\""});
      out += Lines({"D1/ 5/94", "T-12.34", "N" + n, "C*", "LFood"});
      head_end.push_back(out.size());
      out += Lines({"PPayee " + n, "^"});
    }
  }
  std::string input;
  std::string out;
  std::vector<size_t> head_end;  ///< head_end[i - 1]: where transaction i's L line ends in out
};

/// The system call that `pid` waits in, -1 while it runs, -2 when the system does not say.
long SystemCallOf(pid_t pid) {
  std::FILE* file = std::fopen(("/proc/" + std::to_string(pid) + "/syscall").c_str(), "r");
  if (!file) return -2;
  long number = -1;
  if (std::fscanf(file, "%ld", &number) != 1) number = -1;
  std::fclose(file);
  return number;
}

/// Waits until `pid` waits in one of the system calls `calls`; false when it ended first or
/// the system does not tell.
bool AwaitSystemCall(pid_t pid, const std::set<long>& calls) {
  Clock::time_point deadline = Clock::now() + kPatience;
  while (Clock::now() < deadline) {
    long call = SystemCallOf(pid);
    if (call == -2) return false;
    if (calls.count(call)) return true;
    siginfo_t ended{};
    if (waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        ended.si_pid == pid) {
      return false;
    }
    usleep(1000);
  }
  return false;
}

/// Reads the program's standard output into `got` until it holds `text`; false when the
/// program ended or the patience ran out first.
::testing::AssertionResult AwaitOutput(RunningBinary& running, const std::string& text,
                                       std::string& got) {
  Clock::time_point deadline = Clock::now() + kPatience;
  while (got.find(text) == std::string::npos) {
    struct pollfd p = {running.output, POLLIN, 0};
    if (Clock::now() > deadline || poll(&p, 1, 50) < 0) break;
    if (!(p.revents & (POLLIN | POLLHUP))) continue;
    char buffer[65536];
    ssize_t n = read(running.output, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<size_t>(n));
  }
  if (got.find(text) != std::string::npos) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "waited in vain for \"" << Escape(text)
                                       << "\"; the program wrote \"" << Escape(got) << "\"";
}

/// Reads the rest of the output and waits for the end, killing the program when the patience
/// runs out (its status is then 128 + SIGKILL).
BinaryRun FinishWithin(RunningBinary& running, std::string got) {
  Clock::time_point deadline = Clock::now() + kPatience;
  for (;;) {
    struct pollfd p = {running.output, POLLIN, 0};
    if (Clock::now() > deadline) {
      kill(running.pid, SIGKILL);
      break;
    }
    if (poll(&p, 1, 50) <= 0) continue;
    char buffer[65536];
    ssize_t n = read(running.output, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<size_t>(n));
  }
  BinaryRun run = FinishBinary(running);
  run.stdout_ = got + run.stdout_;
  return run;
}

// Ctrl-C while the program waits, or while it reads an input that never ends: the wait ends
// at once with ^C and the status 255, as Ctrl-C at any other point. The program is sent one
// SIGINT once it is seen waiting in the system call (open or read), or, for an input that
// never waits, once its files are created and the conversion has begun.
TEST(Waits, CtrlCEndsAWaitingOpenOrReadAndAnEndlessInput) {
  const std::string in = WorkedInput();
  const std::set<long> opening = {SYS_openat, SYS_open};
  const std::set<long> reading = {SYS_read};
  struct WaitCase {
    const char* shows;
    std::function<int(const TempDir&)> lay;  ///< returns a descriptor held during the run
    std::vector<std::string> args;
    std::string keys;
    std::string console;  ///< everything after the banner
    std::set<long> waits_in;
    Snapshot files_after;
  };
  const std::vector<WaitCase> cases = {
      {"a FIFO as the input: the open waits for a writer",
       [](const TempDir& dir) { return mkfifo(dir.File("in.fifo").c_str(), 0600) == 0 ? -1 : -2; },
       {"in.fifo", "out.qif"},
       " YNN",
       kLineModeAnswers + "^C\r\n",
       opening,
       {{"in.fifo (special)", ""}}},
      {"a FIFO as the output: the open waits for a reader, nothing has been emptied",
       [in](const TempDir& dir) {
         dir.Write("in.txt", in);
         return mkfifo(dir.File("out.qif").c_str(), 0600) == 0 ? -1 : -2;
       },
       {"in.txt", "out.qif"},
       " YYNN",
       kOverwriteYes + kLineModeAnswers + "^C\r\n",
       opening,
       {{"in.txt", in}, {"out.qif (special)", ""}}},
      {"a FIFO as the input whose writer writes nothing: the read waits",
       [](const TempDir& dir) {
         if (mkfifo(dir.File("in.fifo").c_str(), 0600) != 0) return -2;
         return open(dir.File("in.fifo").c_str(), O_RDWR);  // a writer that stays silent
       },
       {"in.fifo", "out.qif"},
       " YNN",
       kLineModeAnswers + "^C\r\n",
       reading,
       {{"in.fifo (special)", ""}, {"out.qif", ""}, {"errfile.txt", ""}}},
      {"/dev/zero in the line layout: a first line that never ends, nothing to show",
       [](const TempDir&) { return -1; },
       {"/dev/zero", "out.qif"},
       " YNN",
       kLineModeAnswers + "^C\r\n",
       {},
       {{"out.qif", ""}, {"errfile.txt", ""}}},
      {"/dev/zero in the stream layout",
       [](const TempDir&) { return -1; },
       {"/dev/zero", "out.qif"},
       " NNN",
       kStreamModeAnswers + "^C\r\n",
       {},
       {{"out.qif", ""}, {"errfile.txt", ""}}},
  };
  const std::string banner = Banner();
  for (const WaitCase& c : cases) {
    SCOPED_TRACE(c.shows);
    TempDir dir;
    int held = c.lay(dir);
    ASSERT_NE(held, -2) << "cannot lay out the files";
    RunningBinary running = StartBinary(dir.path(), c.args, c.keys);
    ASSERT_GT(running.pid, 0);
    std::string got;
    const std::string before_ctrl_c = c.console.substr(0, c.console.size() - 4);
    EXPECT_TRUE(AwaitOutput(running, banner + before_ctrl_c, got));
    if (c.waits_in.empty()) {
      Clock::time_point deadline = Clock::now() + kPatience;
      while (!dir.Exists("errfile.txt") && Clock::now() < deadline) usleep(1000);
    } else if (!AwaitSystemCall(running.pid, c.waits_in)) {
      ADD_FAILURE() << "the program was not seen waiting (or the system does not show it)";
    }
    kill(running.pid, SIGINT);
    BinaryRun run = FinishWithin(running, got);
    if (held >= 0) close(held);
    EXPECT_EQ(run.status, 255);
    EXPECT_TRUE(SameBytes(banner + c.console, run.stdout_));
    EXPECT_EQ(TakeFolder(dir.path()), c.files_after);
  }
}

// Two real runs in one folder. The first, in the dialogue, reads its export from a FIFO and
// has converted the first 30 transactions when it waits for the rest: its progress line at
// the 25th shows that it is past the folder's lock. A second run there, without questions or
// in the dialogue, is refused as the lock is exclusive, and changes nothing. Then the first
// gets the rest of its export and ends as if alone; once it has, the second converts.
TEST(Waits, ASecondRunIsRefusedWhileTheFirstHoldsTheFolder) {
  const LongExport first_part(30), whole(40);
  const std::string refusal =
      "Another conversion is running in this folder; try again when it has ended";
  TempDir dir;
  dir.Write("other.txt", WorkedInput());
  ASSERT_EQ(mkfifo(dir.File("in.fifo").c_str(), 0600), 0);
  // The test keeps a writer open, so the program's open does not wait and its read waits for
  // more once it has read what was written. No run inherits it: the end of the input is the
  // test's close.
  int writer = open(dir.File("in.fifo").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(write(writer, first_part.input.data(), first_part.input.size()),
            static_cast<ssize_t>(first_part.input.size()));
  RunningBinary first = StartBinary(dir.path(), {"in.fifo", "out.qif"}, " YNN");
  ASSERT_GT(first.pid, 0);
  std::string got;
  EXPECT_TRUE(AwaitOutput(first, Banner() + kLineModeAnswers + ProgressLine(25), got));

  Snapshot before = TakeFolder(dir.path());
  BinaryRun quiet = RunBinaryWith(dir.path(), {"--layout=line", "other.txt", "other.qif"}, "",
                                  [] { return close(STDIN_FILENO) == 0; });
  EXPECT_EQ(quiet.status, 1);
  EXPECT_TRUE(SameBytes("", quiet.stdout_));
  EXPECT_TRUE(SameBytes(
      "ledgrix: another conversion is running in this folder; try again when it has ended\n",
      quiet.stderr_));
  BinaryRun asking = RunBinary(dir.path(), {"other.txt", "other.qif"}, " YNN");
  EXPECT_EQ(asking.status, 0);
  EXPECT_TRUE(SameBytes(Banner() + kLineModeAnswers + Lines({refusal, ""}), asking.stdout_));
  EXPECT_EQ(TakeFolder(dir.path()), before) << "a second run created or changed a file";

  const std::string rest = whole.input.substr(first_part.input.size());
  EXPECT_EQ(write(writer, rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
  close(writer);
  BinaryRun run = FinishWithin(first, got);
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(
      SameBytes(Banner() + kLineModeAnswers + ProgressLine(25) + Totals(40, 40), run.stdout_));
  EXPECT_TRUE(SameBytes(whole.out, dir.Read("out.qif")));
  EXPECT_TRUE(SameBytes("", dir.Read("errfile.txt")));

  BinaryRun after = RunBinary(dir.path(), {"other.txt", "other.qif"}, " YNN");
  EXPECT_EQ(after.status, 0);
  EXPECT_TRUE(SameBytes(Fixture("line_mode_worked_example/out.qif"), dir.Read("other.qif")));
}

// A limit on the size of the files the program writes (ulimit -f): the write that meets it
// fails, and the run ends with the failure report 101 at the output's write, instead of the
// process being killed by SIGXFSZ without a word. The output keeps the bytes the limit let
// through; the console shows the progress lines of the transactions put before the hand-over
// that failed (the output is handed on in blocks of 64 KiB).
TEST(Limits, AFileSizeLimitIsAWriteFailureOfTheOutput) {
  const LongExport long_export(5000);
  constexpr size_t kBlock = 1 << 16;
  struct LimitCase {
    const char* shows;
    rlim_t limit;
  };
  for (const LimitCase& c : {LimitCase{"the first hand-over of the output is cut short", 1000},
                             LimitCase{"the second hand-over, part of which fits", 100000}}) {
    SCOPED_TRACE(c.shows);
    TempDir dir;
    dir.Write("in.txt", long_export.input);
    RunningBinary running = StartBinary(dir.path(), {"in.txt", "out.qif"}, " YNN", [&c]() {
      struct rlimit limit = {c.limit, c.limit};
      return setrlimit(RLIMIT_FSIZE, &limit) == 0;
    });
    ASSERT_GT(running.pid, 0);
    BinaryRun run = FinishWithin(running, "");
    EXPECT_EQ(run.status, 101);

    // The hand-over that fails is the one of the block in which the limit lies; it happens
    // at the first line put beyond that block.
    const size_t failing_block_end = (c.limit / kBlock + 1) * kBlock;
    std::string progress;
    for (long count = 25; long_export.head_end[count - 1] <= failing_block_end; count += 25) {
      progress += ProgressLine(count);
    }
    EXPECT_TRUE(
        SameBytes(Banner() + kLineModeAnswers + progress + "Runtime error 101 at 0002:0003.\r\n",
                  run.stdout_));
    EXPECT_TRUE(SameBytes(long_export.out.substr(0, c.limit), dir.Read("out.qif")));
    EXPECT_TRUE(SameBytes("", dir.Read("errfile.txt")));
  }
}

// A standard output in non-blocking mode: a pipe that is full makes a write fail with EAGAIN
// at once. The program waits until the pipe takes bytes again. The pipe is full before the
// program starts (filled with bytes 0 by the child), so its first console write meets a full
// pipe; the test empties it only once the program is seen waiting.
TEST(Waits, ANonBlockingStandardOutputThatIsFullIsWaitedFor) {
  const long kTransactions = 20000;
  const LongExport long_export(kTransactions);
  TempDir dir;
  dir.Write("in.txt", long_export.input);
  RunningBinary running = StartBinary(dir.path(), {"in.txt", "out.qif"}, " YNN", []() {
    fcntl(STDOUT_FILENO, F_SETFL, fcntl(STDOUT_FILENO, F_GETFL) | O_NONBLOCK);
    const char filler[512] = {};
    while (write(STDOUT_FILENO, filler, sizeof filler) > 0) {
    }
    // The last bytes a full pipe can still take, one at a time.
    while (write(STDOUT_FILENO, filler, 1) > 0) {
    }
    return true;
  });
  ASSERT_GT(running.pid, 0);
  EXPECT_TRUE(AwaitSystemCall(running.pid, {SYS_poll, SYS_ppoll}))
      << "the program was not seen waiting for room (or the system does not show it)";
  BinaryRun run = FinishWithin(running, "");
  EXPECT_EQ(run.status, 0);

  size_t filled = run.stdout_.find_first_not_of('\0');
  ASSERT_NE(filled, std::string::npos);
  EXPECT_GT(filled, 0u) << "the pipe was not filled";
  std::string expected = Banner() + kLineModeAnswers;
  for (long count = 25; count <= kTransactions; count += 25) expected += ProgressLine(count);
  expected += Totals(kTransactions, kTransactions);
  EXPECT_TRUE(SameBytes(expected, run.stdout_.substr(filled)));
  EXPECT_TRUE(SameBytes(long_export.out, dir.Read("out.qif")));
  EXPECT_TRUE(SameBytes("", dir.Read("errfile.txt")));
}

}  // namespace
}  // namespace ledgrix::testing
