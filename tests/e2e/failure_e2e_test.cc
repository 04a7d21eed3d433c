// Runs of the real binary that meet a failure of the file system: the failure report
// "Runtime error NNN at CCCC:OOOO." as the last thing on the console, its code as the exit
// status, and the files as the failure leaves them.
#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/support/harness.h"
#include "tests/support/lines.h"

namespace ledgrix::testing {
namespace {

const std::string kLineModeBypassAnswers = Answered("Y", "N", "Y");

namespace fs = std::filesystem;

/// The names in a directory, directories with a trailing "/"; symbolic links are not followed.
std::vector<std::string> Names(const std::string& root) {
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(root)) {
    std::string name = e.path().filename().string();
    names.push_back(e.is_directory() && !e.is_symlink() ? name + "/" : name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A line-mode export of three transactions, the second one split over `splits` further lines
// that repeat its header line exactly:
//   A  "12/31/1993","",25.50,1001,"Grocer Inc",-25.50,"Food"     a plain transaction
//   B  "1/5/1994","",100.00,1002,"Big Split",-1.00,"Household Bills"   and `splits` copies
//   C  "1/6/1994","",5.00,1003,"Cafe",-5.00,"Food"                a plain transaction
// B's category amount -1.00 differs from its total -100.00, so B is a split transaction from
// its header line on. "Household Bills" has 15 characters: nothing is adjusted or registered.
const std::string kLineA = "\"12/31/1993\",\"\",25.50,1001,\"Grocer Inc\",-25.50,\"Food\"";
const std::string kLineB = "\"1/5/1994\",\"\",100.00,1002,\"Big Split\",-1.00,\"Household Bills\"";
const std::string kLineC = "\"1/6/1994\",\"\",5.00,1003,\"Cafe\",-5.00,\"Food\"";

std::string SplitExport(int splits) {
  std::string in = Lines({"first line", kLineA, kLineB});
  for (int i = 0; i < splits; ++i) in += Lines({kLineB});
  return in + Lines({kLineC});
}

const std::string kRecordA =
    Lines({"D12/31/93", "T-25.50", "N1001", "C*", "LFood", "PGrocer Inc", "^"});
// What B writes at once: the header's lines up to its L line (its P line is held).
const std::string kHeadB = Lines({"D1/ 5/94", "T-100.00", "N1002", "C*", "LHousehold Bills"});
const std::string kSplitB = Lines({"SHousehold Bills", "$-1.00"});
const std::string kTailB = Lines({"PBig Split", "^"});
const std::string kRecordC = Lines({"D1/ 6/94", "T-5.00", "N1003", "C*", "LFood", "PCafe", "^"});

// Splits kept: B's header gives L, S and $, every split line S and $. The log gets one empty
// line when C is accepted after the split transaction B.
std::string SplitOut(int splits) {
  std::string out = kRecordA + kHeadB + kSplitB;
  for (int i = 0; i < splits; ++i) out += kSplitB;
  return out + kTailB + kRecordC;
}
// Splits bypassed: B keeps its L line only; the log gets the allocation line, B's header line,
// each split line, and the empty line when C is accepted.
std::string BypassOut() { return kRecordA + kHeadB + kTailB + kRecordC; }
std::string BypassLog(int splits) {
  std::string log = Lines({"Allocation being bypassed, please adjust manually", kLineB});
  for (int i = 0; i < splits; ++i) log += Lines({kLineB});
  return log + Lines({""});
}

// Far more than the 64 KiB that the output and the log hold before they are written out:
// 12000 split lines give 312000 bytes of S and $ lines, or 12000 log lines of 64 bytes.
constexpr int kManySplits = 12000;

struct FailureCase {
  const char* shows;
  std::function<void(const TempDir&)> lay;
  std::vector<std::string> args;
  std::string keys;
  std::string console;  ///< everything after the banner, the failure report included
  int status;
  std::function<void(const TempDir&)> check;
};

std::vector<FailureCase> FailureCases() {
  const std::string in = WorkedInput();
  auto lay_input = [in](const TempDir& dir) { dir.Write("in.txt", in); };
  return {
      {"output in a missing directory: path not found at its creation",
       lay_input,
       {"in.txt", "nodir/out.qif"},
       " YNN",
       kLineModeAnswers + "Runtime error 003 at 0002:0001.\r\n",
       3,
       [](const TempDir& dir) {
         EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"in.txt"});
       }},
      {"output below a plain file: path not found at its creation",
       lay_input,
       {"in.txt", "in.txt/out.qif"},
       " YNN",
       kLineModeAnswers + "Runtime error 003 at 0002:0001.\r\n",
       3,
       [](const TempDir& dir) {
         EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"in.txt"});
       }},
      {"a directory in the output's place: absent to the check, access denied at its creation",
       [in](const TempDir& dir) {
         dir.Write("in.txt", in);
         fs::create_directory(dir.File("out.qif"));
       },
       {"in.txt", "out.qif"},
       " YNN",
       kLineModeAnswers + "Runtime error 005 at 0002:0001.\r\n",
       5,
       [](const TempDir& dir) {
         EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"in.txt", "out.qif/"}));
       }},
      {"a directory in errfile.txt's place: access denied, the output created for it removed",
       [in](const TempDir& dir) {
         dir.Write("in.txt", in);
         fs::create_directory(dir.File("errfile.txt"));
       },
       {"in.txt", "out.qif"},
       " YNN",
       kLineModeAnswers + "Runtime error 005 at 0003:0001.\r\n",
       5,
       [](const TempDir& dir) {
         EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"errfile.txt/", "in.txt"}));
       }},
      {"output /dev/full: the write of the full output buffer fails, before any total",
       [](const TempDir& dir) { dir.Write("in.txt", SplitExport(kManySplits)); },
       {"in.txt", "/dev/full"},
       " YYNN",
       "Output file \"/dev/full\" already exists\r\nOverwrite (Y/N) ? Y\r\n" + kLineModeAnswers +
           "Runtime error 101 at 0002:0003.\r\n",
       101,
       [](const TempDir& dir) {
         EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"errfile.txt", "in.txt"}));
         EXPECT_TRUE(SameBytes("", dir.Read("errfile.txt")));
       }},
      {"an existing output is left as it was when errfile.txt cannot be opened",
       [in](const TempDir& dir) {
         dir.Write("in.txt", in);
         dir.Write("out.qif", "old output\r\n");
         fs::create_directory(dir.File("errfile.txt"));
       },
       {"in.txt", "out.qif"},
       " YYNN",
       "Output file \"out.qif\" already exists\r\nOverwrite (Y/N) ? Y\r\n" + kLineModeAnswers +
           "Runtime error 005 at 0003:0001.\r\n",
       5,
       [](const TempDir& dir) { EXPECT_TRUE(SameBytes("old output\r\n", dir.Read("out.qif"))); }},
      {"an output link that leads into a missing folder: path not found at its creation",
       [in](const TempDir& dir) {
         dir.Write("in.txt", in);
         fs::create_symlink("nodir/out.qif", dir.File("out.qif"));
       },
       {"in.txt", "out.qif"},
       " YYNN",
       "Output file \"out.qif\" already exists\r\nOverwrite (Y/N) ? Y\r\n" + kLineModeAnswers +
           "Runtime error 003 at 0002:0001.\r\n",
       3,
       [](const TempDir& dir) { EXPECT_FALSE(dir.Exists("errfile.txt")); }},
  };
}

// A file size limit that errfile.txt reaches while out.qif stays below it: writes beyond the
// limit fail (the program ignores SIGXFSZ) and are reported as a full disk.
struct LimitCase {
  const char* shows;
  int splits;
  size_t limit;
  std::string out;  ///< what out.qif holds after the failure
};

TEST(Failure, ErrfileBeyondTheFileSizeLimitIsAFailedWrite) {
  const std::vector<LimitCase> cases = {
      {"the log outgrows its buffer inside the split: the output keeps every line written "
       "before, the held payee of B never comes",
       kManySplits, 100000, kRecordA + kHeadB},
      {"the log is small: it fails when it is handed on before the totals, after the complete "
       "output",
       2, BypassOut().size(), BypassOut()},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.shows);
    ASSERT_GT(BypassLog(c.splits).size(), c.limit) << "the log must reach the limit";
    TempDir dir;
    dir.Write("in.txt", SplitExport(c.splits));
    BinaryRun run = RunBinaryWith(dir.path(), {"in.txt", "out.qif"}, " YNY", [&c] {
      struct rlimit limit = {c.limit, c.limit};
      return setrlimit(RLIMIT_FSIZE, &limit) == 0;
    });
    EXPECT_EQ(run.status, 101);
    EXPECT_TRUE(SameBytes(Banner() + kLineModeBypassAnswers + "Runtime error 101 at 0003:0003.\r\n",
                          run.stdout_));
    EXPECT_TRUE(SameBytes(c.out, dir.Read("out.qif")));
    std::string log = dir.Read("errfile.txt");
    EXPECT_LE(log.size(), c.limit);
    EXPECT_EQ(BypassLog(c.splits).compare(0, log.size(), log), 0) << "not a prefix";
  }
}

// A small export whose whole output waits in the output's buffer until the conversion ends:
// its only hand-over, the one before the totals, fails. The failure report is the last thing
// on the console, with no total, summary or reconciliation after it; the log keeps its one
// entry (the empty line after the split transaction B), and out.qif the bytes the limit let
// through. Both the dialogue and a run without questions, whose report is its line on
// standard error (the child under LC_ALL=C, so that the reason's text is fixed).
TEST(Failure, AnOutputThatFailsAtItsLastHandOverGetsNoTotals) {
  const std::string full_exists =
      "Output file \"/dev/full\" already exists\r\nOverwrite (Y/N) ? Y\r\n";
  const std::string report = "Runtime error 101 at 0002:0003.\r\n";
  constexpr size_t kLimit = 100;
  const std::string out = SplitOut(2);
  ASSERT_LT(kLimit, out.size()) << "the output must reach the limit";
  struct Case {
    const char* shows;
    std::vector<std::string> args;
    std::string keys;
    bool limited;            ///< a file-size limit of kLimit bytes; else the output is /dev/full
    std::string console;     ///< the whole standard output
    std::string error = "";  ///< the whole standard error
  };
  const std::vector<Case> cases = {
      {"the dialogue, out.qif at a file-size limit",
       {"in.txt", "out.qif"},
       " YNN",
       true,
       Banner() + kLineModeAnswers + report},
      {"the dialogue, /dev/full",
       {"in.txt", "/dev/full"},
       " YYNN",
       false,
       Banner() + full_exists + kLineModeAnswers + report},
      {"without questions, out.qif at a file-size limit",
       {"--layout=line", "in.txt", "out.qif"},
       "",
       true,
       "",
       "ledgrix: cannot write \"out.qif\": File too large\n"},
      {"without questions, /dev/full",
       {"--layout=line", "--overwrite", "in.txt", "/dev/full"},
       "",
       false,
       "",
       "ledgrix: cannot write \"/dev/full\": No space left on device\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    TempDir dir;
    dir.Write("in.txt", SplitExport(2));
    BinaryRun run = RunBinaryWith(dir.path(), c.args, c.keys, [&c] {
      struct rlimit limit = {kLimit, kLimit};
      return setenv("LC_ALL", "C", 1) == 0 && (!c.limited || setrlimit(RLIMIT_FSIZE, &limit) == 0);
    });
    EXPECT_EQ(run.status, 101);
    EXPECT_TRUE(SameBytes(c.console, run.stdout_));
    EXPECT_TRUE(SameBytes(c.error, run.stderr_));
    EXPECT_TRUE(SameBytes(Lines({""}), dir.Read("errfile.txt")));
    if (c.limited) {
      EXPECT_TRUE(SameBytes(out.substr(0, kLimit), dir.Read("out.qif")));
    } else {
      EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"errfile.txt", "in.txt"}));
    }
  }
}

TEST(Failure, ReportAndFilesLeftBehind) {
  const std::string banner = Banner();
  for (const FailureCase& c : FailureCases()) {
    SCOPED_TRACE(c.shows);
    TempDir dir;
    c.lay(dir);
    BinaryRun run = RunBinary(dir.path(), c.args, c.keys);
    EXPECT_EQ(run.status, c.status);
    EXPECT_TRUE(SameBytes(banner + c.console, run.stdout_));
    c.check(dir);
  }
}

// The inputs of the /dev/full cases, converted where nothing fails: the complete output and
// log that the failing runs are compared with.
TEST(Failure, SplitExportsConvertCompletelyWhereNothingFails) {
  struct Case {
    const char* shows;
    int splits;
    std::string keys;
    std::string console;
    std::string out;
    std::string log;
  };
  const std::vector<Case> cases = {
      {"many splits kept", kManySplits, " YNN", kLineModeAnswers + Totals(3, kManySplits + 3),
       SplitOut(kManySplits), Lines({""})},
      {"many splits bypassed", kManySplits, " YNY",
       kLineModeBypassAnswers + Totals(3, kManySplits + 3), BypassOut(), BypassLog(kManySplits)},
      {"two splits bypassed", 2, " YNY", kLineModeBypassAnswers + Totals(3, 5), BypassOut(),
       BypassLog(2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    TempDir dir;
    dir.Write("in.txt", SplitExport(c.splits));
    BinaryRun run = RunBinary(dir.path(), {"in.txt", "out.qif"}, c.keys);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(SameBytes(Banner() + c.console, run.stdout_));
    EXPECT_TRUE(SameBytes(c.out, dir.Read("out.qif"))) << "out.qif";
    EXPECT_TRUE(SameBytes(c.log, dir.Read("errfile.txt"))) << "errfile.txt";
  }
}

// A read-only errfile.txt: access denied at its opening; the output created before it is
// removed again.
// Root is not stopped by the permission bits, so this holds only for other users.
// Drops to user and group nobody in the child, as another user would run the program.
bool BecomeNobody() {
  return setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0;
}

TEST(Failure, ReadOnlyErrfileIsAccessDenied) {
  TempDir dir;
  dir.Write("in.txt", WorkedInput());
  dir.Write("errfile.txt", "old log\r\n");
  ASSERT_EQ(chmod(dir.File("errfile.txt").c_str(), 0444), 0);
  std::function<bool()> as_user = [] { return true; };
  if (geteuid() == 0) {
    // The permission bits do not stop root: the program runs as nobody, in a folder that
    // nobody may write in, over an errfile.txt that root owns.
    ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
    BinaryRun probe = RunBinaryWith(
        dir.path(), {}, "", [] { return BecomeNobody() && access(LEDGRIX_BINARY, X_OK) == 0; });
    if (probe.status == 126) GTEST_SKIP() << "the built binary is not reachable for nobody";
    as_user = BecomeNobody;
  }
  BinaryRun run = RunBinaryWith(dir.path(), {"in.txt", "out.qif"}, " YNN", as_user);
  EXPECT_EQ(run.status, 5);
  EXPECT_TRUE(
      SameBytes(Banner() + kLineModeAnswers + "Runtime error 005 at 0003:0001.\r\n", run.stdout_));
  EXPECT_FALSE(dir.Exists("out.qif"));
  EXPECT_TRUE(SameBytes("old log\r\n", dir.Read("errfile.txt")));
}

// An input that opens but cannot be read: /proc/self/mem, whose first page is not mapped in
// any process, so its first read fails. The run ends at the skip of the first line.
TEST(Failure, UnreadableInputIsAReadFailure) {
  int fd = open("/proc/self/mem", O_RDONLY);
  if (fd < 0) GTEST_SKIP() << "no /proc/self/mem";
  char byte;
  bool fails = read(fd, &byte, 1) < 0 && errno == EIO;
  close(fd);
  if (!fails) GTEST_SKIP() << "reading /proc/self/mem does not fail here";

  TempDir dir;
  BinaryRun run = RunBinary(dir.path(), {"/proc/self/mem", "out.qif"}, " YNN");
  EXPECT_EQ(run.status, 100);
  EXPECT_TRUE(
      SameBytes(Banner() + kLineModeAnswers + "Runtime error 100 at 0001:0002.\r\n", run.stdout_));
  // Whether the two files are already there depends on when the input is first read; if they
  // are, nothing has been written into them.
  for (const char* name : {"out.qif", "errfile.txt"}) {
    if (dir.Exists(name)) {
      EXPECT_TRUE(SameBytes("", dir.Read(name))) << name;
    }
  }
}

}  // namespace
}  // namespace ledgrix::testing

namespace ledgrix::testing {
namespace {

// The same failures in runs without questions: one line on standard error that names the
// operation, the file and the system's reason (the C locale's text, the child run under
// LC_ALL=C), the failure code as the status, nothing on standard output. Code 203 cannot be
// provoked here without the run failing earlier for the same reason, nor 2 without a race.
TEST(Failure, RunsWithoutQuestionsNameTheFileAndTheReason) {
  struct Case {
    const char* shows;
    std::function<void(const TempDir&)> lay;
    std::vector<std::string> args;
    std::string error;
    int status;
    std::function<bool()> in_child = nullptr;
  };
  const std::string in = WorkedInput();
  auto lay_input = [in](const TempDir& dir) { dir.Write("in.txt", in); };
  const std::vector<Case> cases = {
      {"output in a missing folder",
       lay_input,
       {"in.txt", "nodir/out.qif"},
       "cannot create \"nodir/out.qif\": No such file or directory",
       3},
      {"output below a plain file",
       lay_input,
       {"in.txt", "in.txt/out.qif"},
       "cannot create \"in.txt/out.qif\": Not a directory",
       3},
      {"a folder in the output's place",
       [in](const TempDir& dir) {
         dir.Write("in.txt", in);
         fs::create_directory(dir.File("out.qif"));
       },
       {"in.txt", "out.qif"},
       "cannot create \"out.qif\": Is a directory",
       5},
      {"a folder in errfile.txt's place",
       [in](const TempDir& dir) {
         dir.Write("in.txt", in);
         fs::create_directory(dir.File("errfile.txt"));
       },
       {"in.txt", "out.qif"},
       "cannot create \"errfile.txt\": Is a directory",
       5},
      {"a folder in the place of the log named by --log",
       [in](const TempDir& dir) {
         dir.Write("in.txt", in);
         fs::create_directory(dir.File("x.log"));
       },
       {"--log=x.log", "in.txt", "out.qif"},
       "cannot create \"x.log\": Is a directory",
       5},
      {"the output /dev/full",
       [](const TempDir& dir) { dir.Write("in.txt", SplitExport(kManySplits)); },
       {"--overwrite", "in.txt", "/dev/full"},
       "cannot write \"/dev/full\": No space left on device",
       101},
      {"errfile.txt beyond the file size limit",
       [](const TempDir& dir) { dir.Write("in.txt", SplitExport(kManySplits)); },
       {"--bypass-splits", "in.txt", "out.qif"},
       "cannot write \"errfile.txt\": File too large",
       101,
       [] {
         struct rlimit limit = {100000, 100000};
         return setrlimit(RLIMIT_FSIZE, &limit) == 0;
       }},
#ifndef __SANITIZE_ADDRESS__
      // (The sanitizers' runtime needs descriptors of its own: their build leaves this out.)
      // Five descriptors: standard output and error (standard input is closed), the folder's
      // lock, the input and the output; errfile.txt would be the sixth.
      {"too many open files at the creation of errfile.txt",
       lay_input,
       {"in.txt", "out.qif"},
       "cannot create \"errfile.txt\": Too many open files",
       4,
       [] {
         for (int fd = 3; fd < 1024; ++fd) close(fd);
         struct rlimit limit = {5, 5};
         return setrlimit(RLIMIT_NOFILE, &limit) == 0;
       }},
#endif
      {"standard output /dev/full: the summary cannot be written",
       lay_input,
       {"in.txt", "out.qif"},
       "cannot write standard output: No space left on device",
       101,
       [] {
         int full = open("/dev/full", O_WRONLY);
         return full >= 0 && dup2(full, STDOUT_FILENO) == STDOUT_FILENO;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    TempDir dir;
    c.lay(dir);
    std::vector<std::string> args = {"--layout=line", "--no-mym10"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    BinaryRun run = RunBinaryWith(dir.path(), args, "", [&c] {
      return setenv("LC_ALL", "C", 1) == 0 && close(STDIN_FILENO) == 0 &&
             (!c.in_child || c.in_child());
    });
    EXPECT_EQ(run.status, c.status);
    EXPECT_TRUE(SameBytes("", run.stdout_));
    EXPECT_TRUE(SameBytes("ledgrix: " + c.error + "\n", run.stderr_));
  }

  // An input that opens but cannot be read, where the system allows the look (see above).
  int fd = open("/proc/self/mem", O_RDONLY);
  char byte;
  bool fails = fd >= 0 && read(fd, &byte, 1) < 0 && errno == EIO;
  if (fd >= 0) close(fd);
  if (!fails) return;
  TempDir dir;
  BinaryRun run = RunBinaryWith(dir.path(), {"--layout=line", "/proc/self/mem", "out.qif"}, "",
                                [] { return setenv("LC_ALL", "C", 1) == 0; });
  EXPECT_EQ(run.status, 100);
  EXPECT_TRUE(SameBytes("", run.stdout_));
  EXPECT_TRUE(
      SameBytes("ledgrix: cannot read \"/proc/self/mem\": Input/output error\n", run.stderr_));
}

}  // namespace
}  // namespace ledgrix::testing
