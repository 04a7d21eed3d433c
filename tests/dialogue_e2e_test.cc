// Runs of the real binary with the keys piped on standard input: the banner, the argument
// checks, the questions and their echo, the refusal of one file named twice, the end of the
// keys, and small whole conversions with their console transcript and files.
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/support/harness.h"
#include "tests/support/lines.h"

namespace ledgrix::testing {
namespace {

namespace fs = std::filesystem;

const std::string kUsage =
    Lines({"Missing one or both parameters", "Format is \"LEDGRIX inputfile outputfile\"",
           "File spec should include drive, path, name, & ext.", ""});
const std::string kRefusal =
    Lines({"Input file, output file and errfile.txt must be three different files", ""});
const std::string kKeysEnded = "Keyboard input ended\r\n";
const std::string kUnsafeLog = Lines(
    {"errfile.txt is a link, a special file or a file with more than one name; it is left as it "
     "is: remove it or convert in another folder",
     ""});

std::string InputMissing(const std::string& name) {
  return Lines({"Input file \"" + name + "\" does not exist", ""});
}
std::string OutputExists(const std::string& name) {
  return Lines({"Output file \"" + name + "\" already exists"});
}

/// "@DIR@" in an argument stands for the run's directory.
std::vector<std::string> InDir(const TempDir& dir, std::vector<std::string> args) {
  for (std::string& a : args) {
    size_t at = a.find("@DIR@");
    if (at != std::string::npos) a.replace(at, 5, dir.path());
  }
  return args;
}

const std::string kOldLog = "old log\r\n";
const std::string kOldOut = "old output\r\n";

// What the two-transaction line-mode example converts to with the answers Y, N, N.
std::string WorkedOut() { return Fixture("line_mode_worked_example/out.qif"); }

// ---------------------------------------------------------------------------------------------
// Runs that end before any file is opened: after the checks, at a "no" to the overwrite
// question, at the refusal of one file named twice, or when the keys run out. Whatever the run
// ends with, no file in the directory may be created or changed.

struct StopCase {
  const char* shows;
  Snapshot files;
  std::vector<std::string> args;
  std::string keys;
  std::string console;  ///< everything after the banner
  int status;
  std::function<void(const TempDir&)> also_lay = nullptr;
};

std::vector<StopCase> StopCases() {
  const std::string in = WorkedInput();
  std::vector<StopCase> cases = {
      // The checks. The spare Y keys would answer any question asked by mistake and let the
      // run change files.
      {"no argument at all: the usage lines only", {{"errfile.txt", kOldLog}}, {}, " ", kUsage, 0},
      {"one argument naming a missing file: the same usage lines and nothing else",
       {{"errfile.txt", kOldLog}},
       {"missing.txt"},
       " YYYY",
       kUsage,
       0},
      {"one argument naming an existing file: the usage lines",
       {{"in.txt", in}, {"errfile.txt", kOldLog}},
       {"in.txt"},
       " YYYY",
       kUsage,
       0},
      {"input missing, output absent",
       {{"errfile.txt", kOldLog}},
       {"missing.txt", "out.qif"},
       " YYYY",
       InputMissing("missing.txt"),
       0},
      {"input missing, output present: its line but no question",
       {{"out.qif", kOldOut}, {"errfile.txt", kOldLog}},
       {"missing.txt", "out.qif"},
       " YYYY",
       InputMissing("missing.txt") + OutputExists("out.qif"),
       0},
      {"an empty input name counts as missing",
       {{"out.qif", kOldOut}},
       {"", "out.qif"},
       " YYYY",
       InputMissing("") + OutputExists("out.qif"),
       0},
      {"a directory as input counts as missing",
       {{"indir/", ""}, {"errfile.txt", kOldLog}},
       {"indir", "out.qif"},
       " YYYY",
       InputMissing("indir"),
       0},
      {"a directory as output counts as absent, a missing input stops the run",
       {{"out.qif/", ""}},
       {"missing.txt", "out.qif"},
       " YYYY",
       InputMissing("missing.txt"),
       0},

      // One file named twice: refused before the overwrite question.
      {"input named as output",
       {{"in.txt", in}, {"errfile.txt", kOldLog}},
       {"in.txt", "in.txt"},
       " YYYY",
       OutputExists("in.txt") + kRefusal,
       0},
      {"output errfile.txt, not there yet",
       {{"in.txt", in}},
       {"in.txt", "errfile.txt"},
       " YYYY",
       kRefusal,
       0},
      {"output ./errfile.txt, present",
       {{"in.txt", in}, {"errfile.txt", kOldLog}},
       {"in.txt", "./errfile.txt"},
       " YYYY",
       OutputExists("./errfile.txt") + kRefusal,
       0},
      {"output errfile.txt by its absolute name, not there yet",
       {{"in.txt", in}},
       {"in.txt", "@DIR@/errfile.txt"},
       " YYYY",
       kRefusal,
       0},
      {"output the input reached through a subdirectory and ..",
       {{"in.txt", in}, {"sub/", ""}},
       {"in.txt", "sub/../in.txt"},
       " YYYY",
       OutputExists("sub/../in.txt") + kRefusal,
       0},
      {"output a hard link of the input",
       {{"in.txt", in}, {"errfile.txt", kOldLog}},
       {"in.txt", "link.qif"},
       " YYYY",
       OutputExists("link.qif") + kRefusal,
       0,
       [](const TempDir& dir) {
         ASSERT_EQ(link(dir.File("in.txt").c_str(), dir.File("link.qif").c_str()), 0);
       }},
      {"output a symbolic link to errfile.txt, which does not exist yet: the link is there",
       {{"in.txt", in}},
       {"in.txt", "out.qif"},
       " YYYY",
       OutputExists("out.qif") + kRefusal,
       0,
       [](const TempDir& dir) {
         ASSERT_EQ(symlink("errfile.txt", dir.File("out.qif").c_str()), 0);
       }},
      {"input errfile.txt",
       {{"errfile.txt", in}},
       {"errfile.txt", "out.qif"},
       " YYYY",
       kRefusal,
       0},
      {"input missing and named as output: only the missing input is told",
       {{"errfile.txt", kOldLog}},
       {"gone.txt", "gone.txt"},
       " YYYY",
       InputMissing("gone.txt"),
       0},

      // An errfile.txt that writing would follow elsewhere, wait on, or share with another name:
      // refused after the three-files check, before any question or file.
      {"errfile.txt a symbolic link to another file",
       {{"in.txt", in}, {"other.txt", kOldLog}},
       {"in.txt", "out.qif"},
       " YYYY",
       kUnsafeLog,
       0,
       [](const TempDir& dir) {
         ASSERT_EQ(symlink("other.txt", dir.File("errfile.txt").c_str()), 0);
       }},
      {"errfile.txt a symbolic link that leads nowhere",
       {{"in.txt", in}},
       {"in.txt", "out.qif"},
       " YYYY",
       kUnsafeLog,
       0,
       [](const TempDir& dir) {
         ASSERT_EQ(symlink("gone/elsewhere.txt", dir.File("errfile.txt").c_str()), 0);
       }},
      {"errfile.txt a hard link of another file",
       {{"in.txt", in}, {"other.txt", kOldLog}},
       {"in.txt", "out.qif"},
       " YYYY",
       kUnsafeLog,
       0,
       [](const TempDir& dir) {
         ASSERT_EQ(link(dir.File("other.txt").c_str(), dir.File("errfile.txt").c_str()), 0);
       }},
      {"errfile.txt a FIFO: no wait for a reader",
       {{"in.txt", in}},
       {"in.txt", "out.qif"},
       " YYYY",
       kUnsafeLog,
       0,
       [](const TempDir& dir) { ASSERT_EQ(mkfifo(dir.File("errfile.txt").c_str(), 0666), 0); }},
      {"errfile.txt refused after the existing output's line, before its question",
       {{"in.txt", in}, {"out.qif", kOldOut}},
       {"in.txt", "out.qif"},
       " YYYY",
       OutputExists("out.qif") + kUnsafeLog,
       0,
       [](const TempDir& dir) {
         ASSERT_EQ(symlink("/dev/null", dir.File("errfile.txt").c_str()), 0);
       }},
      {"an output that is a link leading nowhere exists, and is kept at a no",
       {{"in.txt", in}},
       {"in.txt", "out.qif"},
       " NYYY",
       OutputExists("out.qif") + kOverwrite + "N\r\n",
       0,
       [](const TempDir& dir) { ASSERT_EQ(symlink("gone.qif", dir.File("out.qif").c_str()), 0); }},

      // The keys run out: the line that says so, status 255.
      {"no key for the banner",
       {{"in.txt", in}, {"errfile.txt", kOldLog}},
       {"in.txt", "out.qif"},
       "",
       kKeysEnded,
       255},
      {"no key for the overwrite question: the line follows the prompt",
       {{"in.txt", in}, {"out.qif", kOldOut}, {"errfile.txt", kOldLog}},
       {"in.txt", "out.qif"},
       " ",
       OutputExists("out.qif") + kOverwrite + kKeysEnded,
       255},
      {"no key for the first mode question",
       {{"in.txt", in}, {"errfile.txt", kOldLog}},
       {"in.txt", "out.qif"},
       " ",
       kAsk9 + kKeysEnded,
       255},
      {"no key for the last mode question, after a yes to overwriting",
       {{"in.txt", in}, {"out.qif", kOldOut}, {"errfile.txt", kOldLog}},
       {"in.txt", "out.qif"},
       " YYY",
       OutputExists("out.qif") + kOverwrite + "Y\r\n" + kAsk9 + "Y\r\n" + kAsk10 + "Y\r\n" +
           kAskBypass + kKeysEnded,
       255},
  };

  // Every key but Y and y refuses the overwrite; the key is echoed, letters in upper case,
  // and a cursor key answers with its first byte (27) alone.
  struct Refusal {
    std::string key, echo;
  };
  for (const Refusal& r : std::vector<Refusal>{{"N", "N"},
                                               {"n", "N"},
                                               {"x", "X"},
                                               {"\r", "\r"},
                                               {"\n", "\n"},
                                               {" ", " "},
                                               {"\x1b[A", "\x1b"},
                                               {std::string(1, '\0'), std::string(1, '\0')},
                                               {"\xff", "\xff"}}) {
    cases.push_back({"overwrite refused by a key other than Y or y",
                     {{"in.txt", in}, {"out.qif", kOldOut}, {"errfile.txt", kOldLog}},
                     {"in.txt", "out.qif"},
                     " " + r.key + "YYY",
                     OutputExists("out.qif") + kOverwrite + r.echo + "\r\n",
                     0});
  }
  return cases;
}

TEST(Dialogue, RunsThatEndBeforeAnyFileIsOpened) {
  const std::string banner = Banner();
  for (const StopCase& c : StopCases()) {
    SCOPED_TRACE(std::string(c.shows) + ", keys \"" + Escape(c.keys) + "\"");
    TempDir dir;
    Lay(dir, c.files);
    if (c.also_lay) c.also_lay(dir);
    Snapshot before = TakeFolder(dir.path());
    BinaryRun run = RunBinary(dir.path(), InDir(dir, c.args), c.keys);
    EXPECT_EQ(run.status, c.status);
    EXPECT_TRUE(SameBytes(banner + c.console, run.stdout_));
    EXPECT_EQ(TakeFolder(dir.path()), before) << "a file was created or changed";
  }
}

// ---------------------------------------------------------------------------------------------
// Whole conversions: the console after the banner, out.qif and errfile.txt byte for byte.

// Two lines of one transaction whose output shows each answer: the date begins with a space
// (accepted only with the MYM 10.0 answer yes, the space then read as 0), the category amount
// 60.00 differs from the total 100.00 and a split line follows (bypassed only with the last
// answer yes). In stream mode the same lines would give something else entirely.
const std::string kLine2 = "\" 1/ 5/1994\",100.00,\"\",\"\",\"Acme Payroll\",60.00,\"Salary\"";
const std::string kLine3 = "\" 1/ 5/1994\",100.00,\"\",\"\",\"Acme Payroll\",40.00,\"Bonus\"";
const std::string kAllYesInput = Lines({"first line", kLine2, kLine3});
// Line 2: D01/05/94 (both spaces become 0 in line mode), T100.00 from the first amount column,
// no N line (the empty number field is read as comma, quote, quote), C*, LSalary; 60.00 differs
// from 100.00, so the transaction is a split one and, splits being bypassed, the log gets the
// allocation line and line 2. Line 3 repeats the key: a split line, no L line, logged alone.
// The final flush writes the held payee and the record end. One transaction, two categories.
const std::string kAllYesOut =
    Lines({"D01/05/94", "T100.00", "C*", "LSalary", "PAcme Payroll", "^"});
const std::string kAllYesLog =
    Lines({"Allocation being bypassed, please adjust manually", kLine2, kLine3});

// The screen of a line-mode run over an existing output file with the answers Y, Y, N, N and
// 30 transactions with 45 category lines: transactions 1 to 15 are split in two categories,
// 16 to 30 have one. Transaction i: check number i, payee "Payee i", total 12.34 in the second
// amount column.
std::string ThirtyInput() {
  std::string in = Lines({"first line"});
  for (int i = 1; i <= 30; ++i) {
    std::string key =
        "\"1/5/1994\",\"\",12.34," + std::to_string(i) + ",\"Payee " + std::to_string(i) + "\",";
    if (i <= 15) {
      in += Lines({key + "-10.00,\"Food\"", key + "-2.34,\"Gas\""});
    } else {
      in += Lines({key + "-12.34,\"Food\""});
    }
  }
  return in;
}
// Each record: D1/ 5/94 (one-digit day after a space), T-12.34 (second column, made negative),
// N with the number, C*; a split transaction's first line gives L, S and $ for -10.00 and its
// split line S and $ for -2.34; the flush at the next key writes P and ^. Each header that
// follows a split transaction puts one empty line into the log: transactions 2 to 16.
std::string ThirtyOut() {
  std::string out;
  for (int i = 1; i <= 30; ++i) {
    std::string n = std::to_string(i);
    if (i <= 15) {
      out += Lines({"D1/ 5/94", "T-12.34", "N" + n, "C*", "LFood", "SFood", "$-10.00", "SGas",
                    "$-2.34", "PPayee " + n, "^"});
    } else {
      out += Lines({"D1/ 5/94", "T-12.34", "N" + n, "C*", "LFood", "PPayee " + n, "^"});
    }
  }
  return out;
}

struct ConversionCase {
  const char* shows;
  Snapshot files;
  std::vector<std::string> args;
  std::string keys;
  std::string console;  ///< everything after the banner
  std::string out;      ///< out.qif afterwards
  std::string log;      ///< errfile.txt afterwards
};

std::vector<ConversionCase> ConversionCases() {
  const std::string answers_yes = kAsk9 + "Y\r\n" + kAsk10 + "Y\r\n" + kAskBypass + "Y\r\n";
  const std::string line_mode = kAsk9 + "Y\r\n" + kAsk10 + "N\r\n" + kAskBypass + "N\r\n";
  const std::string stream_mode = kAsk9 + "N\r\n" + kAsk10 + "N\r\n" + kAskBypass + "N\r\n";
  const std::string stream_in = Fixture("stream_mode_worked_example/input.txt");
  const std::string stream_out = Fixture("stream_mode_worked_example/out.qif");
  const std::string stream_log = Fixture("stream_mode_worked_example/errfile.txt");
  // Stream mode over nothing: one record call reads the end mark 26; nothing was rejected
  // before, so the rest of line behind it is empty and the five-line block is written.
  const std::string empty_stream_log =
      Lines({"EOT test loop", "unexpected data on header record", "record ==> \x1a bypassed",
             "last good record count = 0", ""});
  return {
      {"the screen of a run over an existing output: Y, Y, N, N; 30 transactions, 45 "
       "categories",
       {{"in.txt", ThirtyInput()}, {"out.qif", kOldOut}},
       {"in.txt", "out.qif"},
       " YYNN",
       OutputExists("out.qif") + kOverwrite + "Y\r\n" + line_mode +
           "25 records processed so far...\r\n" + Totals(30, 45),
       ThirtyOut(),
       Lines(std::vector<std::string>(15, ""))},
      {"upper-case Y answers every question",
       {{"in.txt", kAllYesInput}, {"out.qif", kOldOut}, {"errfile.txt", kOldLog}},
       {"in.txt", "out.qif"},
       " YYYY",
       OutputExists("out.qif") + kOverwrite + "Y\r\n" + answers_yes + Totals(1, 2),
       kAllYesOut,
       kAllYesLog},
      {"lower-case y answers every question, echoed as Y",
       {{"in.txt", kAllYesInput}, {"out.qif", kOldOut}, {"errfile.txt", kOldLog}},
       {"in.txt", "out.qif"},
       " yyyy",
       OutputExists("out.qif") + kOverwrite + "Y\r\n" + answers_yes + Totals(1, 2),
       kAllYesOut,
       kAllYesLog},
      {"input present, output absent: the questions follow the banner key directly",
       {{"in.txt", WorkedInput()}},
       {"in.txt", "out.qif"},
       " YNN",
       line_mode + Totals(2, 3),
       WorkedOut(),
       ""},
      {"arguments after the second are ignored",
       {{"in.txt", WorkedInput()}},
       {"in.txt", "out.qif", "third.qif", "fourth"},
       " YNN",
       line_mode + Totals(2, 3),
       WorkedOut(),
       ""},
      {"line mode, nothing after the first line and its line end; the old log is emptied",
       {{"in.txt", "first line\r\n"}, {"errfile.txt", kOldLog}},
       {"in.txt", "out.qif"},
       " YNN",
       line_mode + Totals(0, 0),
       "",
       ""},
      {"line mode, a first line without a line end and nothing else",
       {{"in.txt", "first line"}},
       {"in.txt", "out.qif"},
       " YNN",
       line_mode + Totals(0, 0),
       "",
       ""},
      {"line mode, an empty input file",
       {{"in.txt", ""}},
       {"in.txt", "out.qif"},
       " YNN",
       line_mode + Totals(0, 0),
       "",
       ""},
      {"stream mode, nothing after the first line: one record call at the end mark",
       {{"in.txt", "first line\r\n"}},
       {"in.txt", "out.qif"},
       " NNN",
       stream_mode + Totals(0, 0),
       "",
       empty_stream_log},
      {"a cursor key answers three questions: 27, then [ and A",
       {{"in.txt", stream_in}},
       {"in.txt", "out.qif"},
       " \x1b[A",
       kAsk9 + "\x1b\r\n" + kAsk10 + "[\r\n" + kAskBypass + "A\r\n" + Totals(2, 0),
       stream_out,
       stream_log},
      {"Enter, n and line feed answer no",
       {{"in.txt", stream_in}},
       {"in.txt", "out.qif"},
       " \rn\n",
       kAsk9 + "\r\r\n" + kAsk10 + "N\r\n" + kAskBypass + "\n\r\n" + Totals(2, 0),
       stream_out,
       stream_log},
  };
}

TEST(Dialogue, WholeConversions) {
  const std::string banner = Banner();
  for (const ConversionCase& c : ConversionCases()) {
    SCOPED_TRACE(std::string(c.shows) + ", keys \"" + Escape(c.keys) + "\"");
    TempDir dir;
    Lay(dir, c.files);
    BinaryRun run = RunBinary(dir.path(), c.args, c.keys);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(SameBytes(banner + c.console, run.stdout_)) << "console";
    Snapshot expected = c.files;
    expected["out.qif"] = c.out;
    expected["errfile.txt"] = c.log;
    Snapshot after = TakeFolder(dir.path());
    EXPECT_TRUE(SameBytes(c.out, after["out.qif"])) << "out.qif";
    EXPECT_TRUE(SameBytes(c.log, after["errfile.txt"])) << "errfile.txt";
    EXPECT_EQ(after, expected) << "only out.qif and errfile.txt may be written";
  }
}

// A read-only input is converted like any other. A read-only output is reported as existing;
// after a yes its creation is refused with code 005, except for root, whom the permission bits
// do not stop: then it is overwritten.
TEST(Dialogue, ReadOnlyInputAndOutput) {
  TempDir dir;
  dir.Write("in.txt", WorkedInput());
  dir.Write("out.qif", kOldOut);
  ASSERT_EQ(chmod(dir.File("in.txt").c_str(), 0444), 0);
  ASSERT_EQ(chmod(dir.File("out.qif").c_str(), 0444), 0);
  BinaryRun run = RunBinary(dir.path(), {"in.txt", "out.qif"}, " YYNN");
  std::string dialogue = OutputExists("out.qif") + kOverwrite + "Y\r\n" + kAsk9 + "Y\r\n" + kAsk10 +
                         "N\r\n" + kAskBypass + "N\r\n";
  if (geteuid() == 0) {
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(SameBytes(Banner() + dialogue + Totals(2, 3), run.stdout_));
    EXPECT_TRUE(SameBytes(WorkedOut(), dir.Read("out.qif")));
    EXPECT_TRUE(SameBytes("", dir.Read("errfile.txt")));
  } else {
    EXPECT_EQ(run.status, 5);
    EXPECT_TRUE(
        SameBytes(Banner() + dialogue + "Runtime error 005 at 0002:0001.\r\n", run.stdout_));
    EXPECT_TRUE(SameBytes(kOldOut, dir.Read("out.qif")));
    EXPECT_FALSE(dir.Exists("errfile.txt"));
  }
  EXPECT_TRUE(SameBytes(WorkedInput(), dir.Read("in.txt")));
}

// A run in a folder whose lock another process holds: refused before any file is opened.
TEST(Dialogue, ASecondRunInTheSameFolderIsRefused) {
  TempDir dir;
  Lay(dir, {{"in.txt", WorkedInput()}, {"errfile.txt", kOldLog}});
  int held = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  Snapshot before = TakeFolder(dir.path());
  BinaryRun run = RunBinary(dir.path(), {"in.txt", "out.qif"}, " YNN");
  close(held);
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(SameBytes(Banner() + kAsk9 + "Y\r\n" + kAsk10 + "N\r\n" + kAskBypass + "N\r\n" +
                            Lines({"Another conversion is running in this folder; try again "
                                   "when it has ended",
                                   ""}),
                        run.stdout_));
  EXPECT_EQ(TakeFolder(dir.path()), before) << "a file was created or changed";

  // Once the lock is given back the same run converts.
  BinaryRun again = RunBinary(dir.path(), {"in.txt", "out.qif"}, " YNN");
  EXPECT_EQ(again.status, 0);
  EXPECT_TRUE(SameBytes(WorkedOut(), dir.Read("out.qif")));
}

// Drops to user and group nobody in the child, as another user would run the program.
bool BecomeNobody() {
  return setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0;
}

// An output that its owner may write but not read still exists: it is named and asked about,
// not emptied unasked.
TEST(Dialogue, AnUnreadableOutputIsAskedAboutBeforeItIsReplaced) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the program as another user";
  TempDir dir;
  Lay(dir, {{"in.txt", WorkedInput()}, {"out.qif", kOldOut}});
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  ASSERT_EQ(chown(dir.File("out.qif").c_str(), 65534, 65534), 0);
  ASSERT_EQ(chmod(dir.File("out.qif").c_str(), 0200), 0);
  BinaryRun probe = RunBinaryWith(
      dir.path(), {}, "", [] { return BecomeNobody() && access(LEDGRIX_BINARY, X_OK) == 0; });
  if (probe.status == 126) GTEST_SKIP() << "the built binary is not reachable for nobody";

  BinaryRun no = RunBinaryWith(dir.path(), {"in.txt", "out.qif"}, " NYYY", BecomeNobody);
  EXPECT_EQ(no.status, 0);
  EXPECT_TRUE(SameBytes(Banner() + OutputExists("out.qif") + kOverwrite + "N\r\n", no.stdout_));
  EXPECT_TRUE(SameBytes(kOldOut, dir.Read("out.qif")));
  EXPECT_FALSE(dir.Exists("errfile.txt"));

  BinaryRun yes = RunBinaryWith(dir.path(), {"in.txt", "out.qif"}, " YYNN", BecomeNobody);
  EXPECT_EQ(yes.status, 0);
  EXPECT_TRUE(SameBytes(WorkedOut(), dir.Read("out.qif")));
}

// The three-files check holds in a folder whose path is longer than any path the system takes
// whole: the files are compared by device and inode, not by resolved names.
TEST(Dialogue, ThreeFilesCheckHoldsInAVeryDeepFolder) {
  TempDir dir;
  const std::string component(200, 'd');
  constexpr int kDepth = 25;  // 25 * 201 bytes: beyond PATH_MAX (4096)
  const std::string input = WorkedInput();
  auto enter_deep_folder = [&] {
    for (int i = 0; i < kDepth; ++i) {
      if (mkdir(component.c_str(), 0755) != 0 || chdir(component.c_str()) != 0) return false;
    }
    int fd = open("in.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    bool written =
        fd >= 0 && write(fd, input.data(), input.size()) == static_cast<ssize_t>(input.size());
    if (fd >= 0) close(fd);
    return written;
  };
  BinaryRun run = RunBinaryWith(dir.path(), {"in.txt", "errfile.txt"}, " YNN", enter_deep_folder);
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(SameBytes(Banner() + kRefusal, run.stdout_));
  // std::filesystem cannot remove a tree this deep by its full names; rm works relative.
  EXPECT_EQ(std::system(("rm -rf '" + dir.path() + "/" + component + "'").c_str()), 0);
}

}  // namespace
}  // namespace ledgrix::testing
