// Runs of the real binary with options: the command line (help, version, usage errors), the
// dialogue with some questions answered by options, runs without questions (standard input
// closed, refusals on standard error with status 1, the summary), the layout guessed from the
// export, also through a pipe, the import-ready header of every account type, and exports in
// a DOS and a Windows code page written in UTF-8.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/support/harness.h"
#include "tests/support/lines.h"

namespace ledgrix::testing {
namespace {

namespace fs = std::filesystem;

const std::string kExamples = std::string(LEDGRIX_SOURCE_DIR) + "/examples";

std::string Example(const std::string& name) { return ReadFile(kExamples + "/" + name); }

const std::string kOldLog = "old log\r\n";
const std::string kOldOut = "old output\r\n";

/// A run with standard input closed, as a script without a terminal starts it.
BinaryRun RunWithoutInput(const TempDir& dir, const std::vector<std::string>& args) {
  return RunBinaryWith(dir.path(), args, "", CloseStandardInput);
}

/// The summary of a run without questions in `dir`, as the rules word it: `log_holds` is what
/// its "Log:" line says errfile.txt holds.
std::string Summary(const TempDir& dir, int transactions, int l_lines, int s_lines,
                    const std::string& layout, const std::string& log_holds,
                    const std::string& output = "out.qif") {
  const std::string folder = fs::canonical(dir.path()).string();
  return "Converted " + std::to_string(transactions) + " transactions (" + std::to_string(l_lines) +
         " L lines, " + std::to_string(s_lines) + " S lines) in the " + layout + " layout\n" +
         "QIF file: " + folder + "/" + output + "\n" + "Log: " + folder +
         "/errfile.txt: " + log_holds + "\n";
}

const std::string kNothing = "nothing to look at";

/// What errfile.txt holds after the line-mode example: its report lists Household*Utilities
/// as too long, Auto*Fuel/Oil and Gifts/Charity with a slash, Auto:Fuel/Oil and
/// Household:Utilities with a colon.
const std::string kLineExampleLog =
    "1 category name cut to length, 2 category names with their slash replaced, 2 category names "
    "with their colon replaced";
/// After the stream-mode example: Books/Magazines and Auto:Parts in the report, the Cafe line
/// that ends its transaction, the opening balance bypassed, and the Cafe's missing record that
/// the reconciliation lists.
const std::string kStreamExampleLog =
    "1 category name with its slash replaced, 1 category name with its colon replaced, 1 "
    "transaction ended by an unexpected line, 1 header record bypassed, 1 record to look at";

/// The reconciliation's line when the QIF file holds every one of the `n` transactions of
/// the export and their total.
std::string Reconciled(int n, const std::string& total) {
  return "Reconciled: " + std::to_string(n) + " of " + std::to_string(n) + " transactions, total " +
         total + "\n";
}

/// How many lines of a QIF file begin with `code`: every line begins with its code.
int LinesWithCode(const std::string& qif, char code) {
  int count = 0;
  size_t at = 0;
  while (at < qif.size()) {
    if (qif[at] == code) ++count;
    size_t end = qif.find('\n', at);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return count;
}

/// The count N of a console's "*** N *** txns processed in all" line.
int TransactionsOf(const std::string& console) {
  size_t end = console.find(" *** txns processed in all");
  size_t start = console.rfind("*** ", end);
  return std::stoi(console.substr(start + 4, end - start - 4));
}

/// The bytes of `text` without the first occurrence of each of `parts`.
std::string Without(std::string text, const std::vector<std::string>& parts) {
  for (const std::string& part : parts) {
    size_t at = text.find(part);
    EXPECT_NE(at, std::string::npos) << "\"" << Escape(part) << "\" is not in the text";
    if (at != std::string::npos) text.erase(at, part.size());
  }
  return text;
}

std::string Usage(const std::string& message) {
  return "ledgrix: " + message + "\nTry 'ledgrix --help'\n";
}

// ---------------------------------------------------------------------------------------------
// Command lines that end before any file is opened: help, version, usage errors, and the
// refusals of a run without questions. None may create or change a file; the keys, spare Y
// answers, would let a run that asks by mistake go on.

struct CommandCase {
  const char* shows;
  Snapshot files;
  std::vector<std::string> args;
  int status;
  std::string out;  ///< the whole standard output
  std::string err;  ///< the whole standard error
  std::function<void(const TempDir&)> also_lay = nullptr;
};

const std::string kVersion =
    "ledgrix 2.01\nCopyright (C) 2026 the ledgrix developers\nAll rights reserved.\n";

std::vector<CommandCase> CommandCases() {
  const std::string in = Fixture("line_mode_worked_example/input.txt");
  const Snapshot plain = {{"in.txt", in}, {"errfile.txt", kOldLog}};
  const Snapshot with_output = {{"in.txt", in}, {"out.qif", kOldOut}, {"errfile.txt", kOldLog}};
  const std::string unsafe_log =
      "ledgrix: errfile.txt is a link, a special file or a file with more than one name; it is "
      "left as it is: remove it or convert in another folder\n";
  const std::string not_three =
      "ledgrix: input file, output file and errfile.txt must be three different files\n";
  const std::string unsafe_named_log =
      "ledgrix: the log \"x.log\" is a link, a special file or a file with more than one name; "
      "it is left as it is: remove it or name another log\n";
  const std::string out_exists =
      "ledgrix: output file \"out.qif\" already exists: give --overwrite to replace it\n";
  std::vector<CommandCase> cases = {
      {"--version", plain, {"--version"}, 0, kVersion, ""},
      {"--version with names", plain, {"--version", "in.txt", "out.qif"}, 0, kVersion, ""},

      // Usage errors: status 64, no banner, the message and the hint on standard error.
      {"an unknown long option",
       plain,
       {"--frobnicate", "in.txt", "out.qif"},
       64,
       "",
       Usage("Unknown option --frobnicate")},
      {"an unknown short option",
       plain,
       {"-x", "in.txt", "out.qif"},
       64,
       "",
       Usage("Unknown option -x")},
      {"a first name that begins with - and no -- before it",
       plain,
       {"-in.txt", "out.qif"},
       64,
       "",
       Usage("Unknown option -in.txt")},
      {"an abbreviation that fits two options",
       plain,
       {"--no", "in.txt", "out.qif"},
       64,
       "",
       Usage("Ambiguous option --no")},
      {"--layout without its value",
       plain,
       {"--layout", "in.txt", "out.qif"},
       64,
       "",
       Usage("Option --layout needs a value: --layout=line, --layout=stream or --layout=auto")},
      {"a value after a space is not the option's: --layout stays without one",
       plain,
       {"--layout", "auto", "in.txt", "out.qif"},
       64,
       "",
       Usage("Option --layout needs a value: --layout=line, --layout=stream or --layout=auto")},
      {"an unknown layout",
       plain,
       {"--layout=diagonal", "in.txt", "out.qif"},
       64,
       "",
       Usage("Unknown layout \"diagonal\": use line, stream or auto")},
      {"a TYPE after a space is a third name",
       plain,
       {"--import-ready", "Cash", "in.txt", "out.qif"},
       64,
       "",
       Usage("Unexpected argument \"out.qif\" after the output file name")},
      {"an unknown account type",
       plain,
       {"--import-ready=Savings", "in.txt", "out.qif"},
       64,
       "",
       Usage("Unknown account type \"Savings\": use Bank, Cash, CCard, Oth A or Oth L")},
      {"--account without --import-ready",
       plain,
       {"--account=Checking", "in.txt", "out.qif"},
       64,
       "",
       Usage("Option --account needs --import-ready")},
      {"--account with an empty name",
       plain,
       {"--import-ready", "--account=", "in.txt", "out.qif"},
       64,
       "",
       Usage("Option --account needs a name: --account=NAME")},
      // The name is a QIF line of its own: a 13 in it, even without a 10 after it, is refused
      // rather than written into the !Account block.
      {"--account with a lone CR inside the name",
       plain,
       {"--import-ready", "--account=House\rhold", "in.txt", "out.qif"},
       64,
       "",
       Usage("The account name must not hold a line end")},
      {"--account with a lone CR after the name, as a line read from a DOS file keeps it",
       plain,
       {"--layout=auto", "--import-ready", "--account=Checking\r", "in.txt", "out.qif"},
       64,
       "",
       Usage("The account name must not hold a line end")},
      {"--account with a lone LF",
       plain,
       {"--import-ready", "--account=\nChecking", "in.txt", "out.qif"},
       64,
       "",
       Usage("The account name must not hold a line end")},
      {"an unknown character set",
       plain,
       {"--charset=CP9999X", "in.txt", "out.qif"},
       64,
       "",
       Usage("Unknown character set \"CP9999X\"")},
      {"UTF-8 has bytes that are not whole characters",
       plain,
       {"--charset=UTF-8", "in.txt", "out.qif"},
       64,
       "",
       Usage("The character set \"UTF-8\" is not a single-byte set: each byte of the export "
             "must be one character")},
      {"Shift JIS neither",
       plain,
       {"--charset=SHIFT_JIS", "in.txt", "out.qif"},
       64,
       "",
       Usage("The character set \"SHIFT_JIS\" is not a single-byte set: each byte of the "
             "export must be one character")},
      {"an answer given a value",
       plain,
       {"--mym10=yes", "in.txt", "out.qif"},
       64,
       "",
       Usage("Option --mym10 takes no value")},
      {"--help given a value",
       plain,
       {"--help=all"},
       64,
       "",
       Usage("Option --help takes no value")},
      {"an option and no name",
       plain,
       {"--layout=auto"},
       64,
       "",
       Usage("Missing the input and output file names")},
      {"an option and one name",
       plain,
       {"--layout=auto", "in.txt"},
       64,
       "",
       Usage("Missing the output file name")},
      {"an option and three names",
       plain,
       {"--layout=auto", "in.txt", "out.qif", "extra"},
       64,
       "",
       Usage("Unexpected argument \"extra\" after the output file name")},
      {"- as the output of a run without questions",
       plain,
       {"--layout=auto", "in.txt", "-"},
       64,
       "",
       Usage("\"-\" is no file name here: ledgrix reads and writes named files only, and reads "
             "both again to reconcile them")},
      {"an option after the names makes a run without questions: three names",
       plain,
       {"in.txt", "out.qif", "extra", "--layout=auto"},
       64,
       "",
       Usage("Unexpected argument \"extra\" after the output file name")},
      {"an option after the one name",
       plain,
       {"in.txt", "--layout=auto"},
       64,
       "",
       Usage("Missing the output file name")},
      {"an option in the dialogue form needs the two names as well",
       plain,
       {"--bypass-splits", "in.txt"},
       64,
       "",
       Usage("Missing the output file name")},

      // Refusals of a run without questions: nothing on standard output, each refusal one line
      // on standard error, status 1, before any file is created or emptied.
      {"input missing",
       {{"errfile.txt", kOldLog}},
       {"--layout=line", "missing.txt", "out.qif"},
       1,
       "",
       "ledgrix: input file \"missing.txt\" does not exist\n"},
      {"input a directory",
       {{"indir/", ""}},
       {"--layout=auto", "indir", "out.qif"},
       1,
       "",
       "ledgrix: input file \"indir\" does not exist\n"},
      {"input missing, output present: both refusals, the input's first",
       with_output,
       {"--layout=line", "missing.txt", "out.qif"},
       1,
       "",
       "ledgrix: input file \"missing.txt\" does not exist\n" + out_exists},
      {"output present and no --overwrite",
       with_output,
       {"--layout=line", "in.txt", "out.qif"},
       1,
       "",
       out_exists},
      {"output present and --no-overwrite",
       with_output,
       {"--layout=stream", "--no-overwrite", "in.txt", "out.qif"},
       1,
       "",
       out_exists},
      {"of --overwrite and --no-overwrite the last counts",
       with_output,
       {"--layout=line", "--overwrite", "--no-overwrite", "in.txt", "out.qif"},
       1,
       "",
       out_exists},
      {"output a link that leads nowhere exists",
       plain,
       {"--layout=line", "in.txt", "out.qif"},
       1,
       "",
       out_exists,
       [](const TempDir& dir) { ASSERT_EQ(symlink("gone.qif", dir.File("out.qif").c_str()), 0); }},
      {"input named as output, --overwrite or not",
       plain,
       {"--layout=line", "--overwrite", "in.txt", "in.txt"},
       1,
       "",
       not_three},
      {"output errfile.txt",
       plain,
       {"--layout=auto", "in.txt", "errfile.txt"},
       1,
       "",
       "ledgrix: output file \"errfile.txt\" already exists: give --overwrite to replace it\n" +
           not_three},
      {"input errfile.txt",
       {{"errfile.txt", in}},
       {"--layout=line", "errfile.txt", "out.qif"},
       1,
       "",
       not_three},
      {"errfile.txt a link to another file",
       {{"in.txt", in}, {"other.txt", kOldLog}},
       {"--layout=line", "in.txt", "out.qif"},
       1,
       "",
       unsafe_log,
       [](const TempDir& dir) {
         ASSERT_EQ(symlink("other.txt", dir.File("errfile.txt").c_str()), 0);
       }},
      {"errfile.txt a FIFO",
       {{"in.txt", in}},
       {"--layout=auto", "in.txt", "out.qif"},
       1,
       "",
       unsafe_log,
       [](const TempDir& dir) { ASSERT_EQ(mkfifo(dir.File("errfile.txt").c_str(), 0666), 0); }},
      // --log=FILE under every rule of errfile.txt.
      {"the log a link to another file",
       {{"in.txt", in}, {"other.txt", kOldLog}},
       {"--layout=line", "--log=x.log", "in.txt", "out.qif"},
       1,
       "",
       unsafe_named_log,
       [](const TempDir& dir) { ASSERT_EQ(symlink("other.txt", dir.File("x.log").c_str()), 0); }},
      {"the log a link that leads nowhere",
       {{"in.txt", in}},
       {"--layout=line", "--log=x.log", "in.txt", "out.qif"},
       1,
       "",
       unsafe_named_log,
       [](const TempDir& dir) { ASSERT_EQ(symlink("gone.log", dir.File("x.log").c_str()), 0); }},
      {"the log a FIFO",
       {{"in.txt", in}},
       {"--layout=auto", "--log=x.log", "in.txt", "out.qif"},
       1,
       "",
       unsafe_named_log,
       [](const TempDir& dir) { ASSERT_EQ(mkfifo(dir.File("x.log").c_str(), 0666), 0); }},
      {"the log a file of two names",
       {{"in.txt", in}, {"x.log", kOldLog}},
       {"--layout=line", "--log=x.log", "in.txt", "out.qif"},
       1,
       "",
       unsafe_named_log,
       [](const TempDir& dir) {
         ASSERT_EQ(link(dir.File("x.log").c_str(), dir.File("y.log").c_str()), 0);
       }},
      {"the log the input",
       plain,
       {"--layout=line", "--log=in.txt", "in.txt", "out.qif"},
       1,
       "",
       "ledgrix: input file, output file and the log \"in.txt\" must be three different files\n"},
      {"the log the output, through another name of its folder",
       {{"in.txt", in}, {"sub/", ""}},
       {"--layout=line", "--log=sub/../out.qif", "in.txt", "out.qif"},
       1,
       "",
       "ledgrix: input file, output file and the log \"sub/../out.qif\" must be three different "
       "files\n"},
      {"the log -",
       plain,
       {"--layout=line", "--log=-", "in.txt", "out.qif"},
       64,
       "",
       Usage("\"-\" is no file name here: ledgrix reads and writes named files only, and reads "
             "both again to reconcile them")},
      {"the layout cannot be told",
       {{"in.txt", "title\r\nhello\r\n"}, {"errfile.txt", kOldLog}},
       {"--layout=auto", "in.txt", "out.qif"},
       1,
       "",
       "ledgrix: cannot tell the layout of \"in.txt\" from its lines: give --layout=line (MYM "
       "9.0 and later) or --layout=stream\n"},
  };
  return cases;
}

TEST(OptionsCommandLine, EndsBeforeAnyFileIsOpened) {
  for (const CommandCase& c : CommandCases()) {
    std::string args;
    for (const std::string& a : c.args) args += " " + a;
    SCOPED_TRACE(std::string(c.shows) + ":" + Escape(args));
    TempDir dir;
    Lay(dir, c.files);
    if (c.also_lay) c.also_lay(dir);
    Snapshot before = TakeFolder(dir.path());
    BinaryRun run = RunBinary(dir.path(), c.args, " YYYY");
    EXPECT_EQ(run.status, c.status);
    EXPECT_TRUE(SameBytes(c.out, run.stdout_)) << "standard output";
    EXPECT_TRUE(SameBytes(c.err, run.stderr_)) << "standard error";
    EXPECT_EQ(TakeFolder(dir.path()), before) << "a file was created or changed";

    // A run without questions reads no key: with standard input closed it ends the same.
    BinaryRun closed = RunWithoutInput(dir, c.args);
    EXPECT_EQ(closed.status, c.status);
    EXPECT_TRUE(SameBytes(c.out, closed.stdout_)) << "standard output, input closed";
    EXPECT_TRUE(SameBytes(c.err, closed.stderr_)) << "standard error, input closed";
    EXPECT_EQ(TakeFolder(dir.path()), before) << "a file was created or changed, input closed";
  }
}

/// The names that a line of --help begins with: the words before its first two spaces, taken
/// apart at ", ", each without its value ("=NAME", "[=TYPE]"). The line
/// "  -h, --help      show this text" begins with -h and --help; "  2, 3, 4  a failure" with 2,
/// 3 and 4.
std::vector<std::string> LeadingNames(std::string_view line) {
  size_t start = line.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  line = line.substr(start);
  line = line.substr(0, line.find("  "));
  std::vector<std::string> names;
  for (;;) {
    size_t comma = line.find(", ");
    std::string_view name = line.substr(0, comma);
    names.emplace_back(name.substr(0, name.find_first_of("=[")));
    if (comma == std::string_view::npos) break;
    line.remove_prefix(comma + 2);
  }
  return names;
}

// -h and --help, also with names or another option before them: what the manual page and the
// README promise, a short usage text with every option, the exit statuses and where the
// documentation is, status 0, no banner and nothing read or written. The options and statuses
// are the manual page's own lists; each begins one line of the text, and each status one line
// after "Exit status:".
TEST(OptionsCommandLine, HelpNamesEveryOptionAndExitStatus) {
  const std::vector<std::string> options = {"-h",
                                            "--help",
                                            "--version",
                                            "--layout",
                                            "--mym10",
                                            "--no-mym10",
                                            "--bypass-splits",
                                            "--overwrite",
                                            "--no-overwrite",
                                            "--import-ready",
                                            "--account",
                                            "--charset",
                                            "--full-categories",
                                            "--reconcile",
                                            "--quiet",
                                            "--log",
                                            "--into",
                                            "--type",
                                            "--check"};
  const std::vector<std::string> statuses = {"0", "1",   "64",  "65",  "2",   "3",  "4",
                                             "5", "100", "101", "203", "130", "255"};
  const std::vector<std::vector<std::string>> command_lines = {
      {"-h"}, {"--help", "in.txt", "out.qif"}, {"--layout=auto", "--help", "in.txt", "out.qif"}};
  std::string first_help;
  for (const std::vector<std::string>& args : command_lines) {
    SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1] : ""));
    TempDir dir;
    Lay(dir, {{"in.txt", Fixture("line_mode_worked_example/input.txt")}, {"errfile.txt", kOldLog}});
    Snapshot before = TakeFolder(dir.path());
    BinaryRun run = RunBinary(dir.path(), args, " YYYY");
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(SameBytes("", run.stderr_));
    EXPECT_EQ(TakeFolder(dir.path()), before) << "a file was created or changed";
    BinaryRun closed = RunWithoutInput(dir, args);
    EXPECT_EQ(closed.status, 0);
    EXPECT_TRUE(SameBytes(run.stdout_, closed.stdout_)) << "with standard input closed";
    if (first_help.empty()) first_help = run.stdout_;
    EXPECT_TRUE(SameBytes(first_help, run.stdout_)) << "the same text for every command line";

    const std::string& help = run.stdout_;
    ASSERT_TRUE(help.starts_with("Usage: ledgrix ")) << Escape(help);
    EXPECT_TRUE(help.ends_with("\n"));
    EXPECT_EQ(help.find('\r'), std::string::npos) << "lines end with 10 alone";
    EXPECT_EQ(help.find("LEDGRIX v2.01"), std::string::npos) << "no banner";
    std::map<std::string, int> led_by_option, led_by_status;
    bool in_statuses = false;
    size_t at = 0;
    while (at < help.size()) {
      size_t end = help.find('\n', at);
      std::string_view line = std::string_view(help).substr(at, end - at);
      at = end + 1;
      EXPECT_LT(line.size(), 80u) << "wider than a terminal: " << line;
      if (line == "Exit status:") {
        in_statuses = true;
        continue;
      }
      if (line.empty()) in_statuses = false;
      for (const std::string& name : LeadingNames(line)) {
        ++(in_statuses ? led_by_status : led_by_option)[name];
      }
    }
    for (const std::string& option : options) EXPECT_EQ(led_by_option[option], 1) << option;
    for (const std::string& status : statuses) EXPECT_EQ(led_by_status[status], 1) << status;
    for (const char* type : {"Bank", "Cash", "CCard", "Oth A", "Oth L"}) {
      EXPECT_NE(help.find(type), std::string::npos) << "the account type " << type;
    }
    EXPECT_NE(help.find("ledgrix(1)"), std::string::npos) << "the manual page";
    EXPECT_NE(help.find("/usr/share/doc/ledgrix/"), std::string::npos) << "the README's folder";
  }
}

// A run without questions in a folder whose lock another process holds: refused like the
// others, status 1, nothing created; once the lock is given back the same run converts.
TEST(OptionsCommandLine, AnotherRunInTheFolderIsARefusal) {
  TempDir dir;
  Lay(dir, {{"in.txt", Fixture("line_mode_worked_example/input.txt")}, {"errfile.txt", kOldLog}});
  int held = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  Snapshot before = TakeFolder(dir.path());
  BinaryRun run = RunWithoutInput(dir, {"--layout=line", "--no-mym10", "in.txt", "out.qif"});
  close(held);
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(SameBytes("", run.stdout_));
  EXPECT_TRUE(SameBytes(
      "ledgrix: another conversion is running in this folder; try again when it has ended\n",
      run.stderr_));
  EXPECT_EQ(TakeFolder(dir.path()), before) << "a file was created or changed";

  BinaryRun again = RunWithoutInput(dir, {"--layout=line", "--no-mym10", "in.txt", "out.qif"});
  EXPECT_EQ(again.status, 0);
  EXPECT_TRUE(SameBytes(Fixture("line_mode_worked_example/out.qif"), dir.Read("out.qif")));
}

// Options stand before, between or after the names up to a lone --; a single dash after the
// first name is a name. Each run converts the worked example as the dialogue would.
TEST(OptionsCommandLine, OptionsAnywhereUpToALoneDoubleDash) {
  struct Case {
    std::vector<std::string> args;
    std::string input = "in.txt", output = "out.qif";
  };
  const std::vector<Case> cases = {
      {{"in.txt", "out.qif", "--layout=line", "--no-mym10"}},
      {{"in.txt", "--layout=line", "out.qif", "--no-mym10"}},
      {{"--layout=line", "in.txt", "-out.qif", "--no-mym10"}, "in.txt", "-out.qif"},
      {{"--no-mym10", "--layout=line", "--", "-in.txt", "out.qif"}, "-in.txt"},
      {{"--layout=line", "--no-mym10", "in.txt", "--", "--out.qif"}, "in.txt", "--out.qif"},
  };
  const std::string source = "line_mode_worked_example/";
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += " " + a;
    SCOPED_TRACE(shown);
    TempDir dir;
    dir.Write(c.input, Fixture(source + "input.txt"));
    BinaryRun run = RunWithoutInput(dir, c.args);
    EXPECT_EQ(run.status, 0);
    // 100.00 - 25.50
    EXPECT_TRUE(SameBytes(
        Summary(dir, 2, 2, 2, "line", kNothing, c.output) + Reconciled(2, "+74.50"), run.stdout_));
    EXPECT_TRUE(SameBytes("", run.stderr_));
    EXPECT_TRUE(SameBytes(Fixture(source + "out.qif"), dir.Read(c.output)));
  }
}

// The lock of --log=FILE is taken on FILE's folder: a run whose log goes into a folder that
// another run holds is refused, one whose log goes elsewhere converts beside it.
TEST(OptionsLog, TheLockIsOnTheFolderOfTheLog) {
  TempDir dir;
  Lay(dir, {{"in.txt", Fixture("line_mode_worked_example/input.txt")}, {"logs/", ""}});
  int held = open(dir.File("logs").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  Snapshot before = TakeFolder(dir.path());
  BinaryRun run =
      RunWithoutInput(dir, {"--layout=line", "--log=logs/a.log", "--no-mym10", "in.txt", "a.qif"});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(SameBytes("", run.stdout_));
  EXPECT_TRUE(SameBytes(
      "ledgrix: another conversion is running in the folder of the log \"logs/a.log\"; try "
      "again when it has ended\n",
      run.stderr_));
  EXPECT_EQ(TakeFolder(dir.path()), before) << "a file was created or changed";
  BinaryRun beside =
      RunWithoutInput(dir, {"--layout=line", "--log=b.log", "--no-mym10", "in.txt", "b.qif"});
  close(held);
  EXPECT_EQ(beside.status, 0);
  EXPECT_TRUE(dir.Exists("b.log"));
}

// Two runs in one folder one after the other, each with its own log: both logs stay, each
// with its own conversion's entries, and errfile.txt is not written. The second export has
// a split transaction before its last, which puts one empty line in its log.
TEST(OptionsLog, TwoRunsKeepTheirOwnLogs) {
  TempDir dir;
  Lay(dir, {{"checking.txt", Example("line-mode/export.txt")},
            {"visa.txt", Fixture("line_mode_worked_example/input.txt")}});
  BinaryRun first = RunWithoutInput(dir, {"--layout=auto", "--import-ready", "checking.txt",
                                          "checking.qif", "--log=checking.log"});
  BinaryRun second = RunWithoutInput(
      dir, {"--layout=auto", "--no-mym10", "--log=visa.log", "visa.txt", "visa.qif"});
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(second.status, 0);
  EXPECT_TRUE(SameBytes("", first.stderr_ + second.stderr_));
  EXPECT_TRUE(SameBytes(Example("line-mode/errfile.txt"), dir.Read("checking.log")));
  EXPECT_TRUE(SameBytes(Fixture("line_mode_worked_example/errfile.txt"), dir.Read("visa.log")));
  EXPECT_FALSE(dir.Exists("errfile.txt"));
  const std::string folder = fs::canonical(dir.path()).string();
  EXPECT_NE(first.stdout_.find("\nLog: " + folder + "/checking.log: " + kLineExampleLog + "\n"),
            std::string::npos)
      << Escape(first.stdout_);
  EXPECT_NE(second.stdout_.find("\nLog: " + folder + "/visa.log: nothing to look at\n"),
            std::string::npos)
      << Escape(second.stdout_);
}

// ---------------------------------------------------------------------------------------------
// The dialogue with some of its questions answered by options: those questions are neither
// shown nor asked, the rest is the dialogue of the fixtures, and so are the files written.
// The default form reads its names as before: `in.txt -old.qif`, and `--` before a dashed
// first name.

struct DialogueCase {
  const char* shows;
  const char* fixture;               ///< under tests/fixtures/
  std::vector<std::string> args;     ///< the input is "in.txt" in the folder
  std::string keys;                  ///< the fixture's keys without the answered questions
  std::vector<std::string> unasked;  ///< the question and echo lines the options answer
  std::string output = "out.qif";
  std::string before_questions = "";  ///< the line the existing output gives
  bool output_exists = false;
};

TEST(OptionsDialogue, AnsweredQuestionsAreNotAsked) {
  const std::string ask10_yes = "Are you using MYM 10.0?\r\nY\r\n";
  const std::string ask10_no = "Are you using MYM 10.0?\r\nN\r\n";
  const std::string bypass_yes = "Do you wish to bypass creation of splits within a txn?\r\nY\r\n";
  const std::string exists = "Output file \"out.qif\" already exists\r\n";
  const std::vector<DialogueCase> cases = {
      {"--bypass-splits answers the third question",
       "line_mode_bypass",
       {"--bypass-splits", "in.txt", "out.qif"},
       " YN",
       {bypass_yes}},
      {"--mym10 answers the second",
       "line_mode_version10",
       {"--mym10", "in.txt", "out.qif"},
       " YN",
       {ask10_yes}},
      {"--no-mym10 answers the second",
       "stream_mode_full",
       {"--no-mym10", "in.txt", "out.qif"},
       " NN",
       {ask10_no}},
      {"two answers, in either order",
       "stream_mode_bypass",
       {"--bypass-splits", "--no-mym10", "in.txt", "out.qif"},
       " N",
       {ask10_no, bypass_yes}},
      {"--overwrite: the output's line, no overwrite question",
       "line_mode_full",
       {"--overwrite", "in.txt", "out.qif"},
       " YNN",
       {},
       "out.qif",
       exists,
       true},
      {"the default form: a second name that begins with -",
       "line_mode_worked_example",
       {"in.txt", "-old.qif"},
       " YNN",
       {},
       "-old.qif"},
      {"-- before a first name that begins with -",
       "line_mode_worked_example",
       {"--", "-in.txt", "out.qif"},
       " YNN",
       {}},
      {"an option, then -- before a dashed first name",
       "line_mode_bypass",
       {"--bypass-splits", "--", "-in.txt", "out.qif"},
       " YN",
       {bypass_yes}},
      {"--charset on a plain ASCII export: the same files and one more line",
       "line_mode_full",
       {"--charset=CP850", "in.txt", "out.qif"},
       " YNN",
       {}},
  };
  const std::string banner = Fixture("banner.txt");
  for (const DialogueCase& c : cases) {
    SCOPED_TRACE(c.shows);
    const std::string source = std::string(c.fixture) + "/";
    TempDir dir;
    bool dashed = c.args[c.args.size() - 2] == "-in.txt";
    dir.Write(dashed ? "-in.txt" : "in.txt", Fixture(source + "input.txt"));
    dir.Write("errfile.txt", kOldLog);
    if (c.output_exists) dir.Write(c.output, kOldOut);
    BinaryRun run = RunBinary(dir.path(), c.args, c.keys);
    std::string console = Without(Fixture(source + "console.txt"), c.unasked);
    bool charset = c.args[0].starts_with("--charset");
    if (charset) console += "0 bytes not in CP850 were written as U+FFFD\r\n";
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(SameBytes(banner + c.before_questions + console, run.stdout_)) << "console";
    EXPECT_TRUE(SameBytes("", run.stderr_)) << "standard error";
    EXPECT_TRUE(SameBytes(Fixture(source + "out.qif"), dir.Read(c.output))) << c.output;
    EXPECT_TRUE(SameBytes(Fixture(source + "errfile.txt"), dir.Read("errfile.txt")));
  }
}

// Refusals in the dialogue keep status 0: --no-overwrite stops the run at the output's line,
// with no question; a missing input stops it before.
TEST(OptionsDialogue, RefusalsKeepStatusZero) {
  const std::string banner = Fixture("banner.txt");
  const std::string in = Fixture("line_mode_worked_example/input.txt");
  struct Case {
    const char* shows;
    std::vector<std::string> args;
    std::string console;
  };
  const std::vector<Case> cases = {
      {"--no-overwrite and an existing output",
       {"--no-overwrite", "in.txt", "out.qif"},
       "Output file \"out.qif\" already exists\r\n"},
      {"a missing input, an existing output",
       {"--overwrite", "missing.txt", "out.qif"},
       "Input file \"missing.txt\" does not exist\r\n\r\nOutput file \"out.qif\" already "
       "exists\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    TempDir dir;
    Lay(dir, {{"in.txt", in}, {"out.qif", kOldOut}, {"errfile.txt", kOldLog}});
    Snapshot before = TakeFolder(dir.path());
    BinaryRun run = RunBinary(dir.path(), c.args, " YYYY");
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(SameBytes(banner + c.console, run.stdout_));
    EXPECT_TRUE(SameBytes("", run.stderr_));
    EXPECT_EQ(TakeFolder(dir.path()), before) << "a file was created or changed";
  }
}

// ---------------------------------------------------------------------------------------------
// Runs without questions over the fixtures, standard input closed: the files are those of the
// fixture whose answers the options give (MYM 10.0 yes and splits kept unless told), and the
// summary takes the place of the totals. The summary's numbers are read off the fixture: the
// transactions from its console, the L and S lines from its QIF file.

TEST(OptionsWithoutQuestions, ConvertLikeTheDialogueWithTheSameAnswers) {
  struct Case {
    const char* fixture;
    std::vector<std::string> options;
    const char* layout;
  };
  const std::vector<Case> cases = {
      {"line_mode_full", {"--layout=line", "--no-mym10"}, "line"},
      {"line_mode_full", {"--no-mym10", "--layout=auto"}, "line"},
      {"line_mode_version10", {"--layout=line"}, "line"},
      {"line_mode_version10", {"--layout=auto", "--mym10"}, "line"},
      {"line_mode_bypass", {"--layout=line", "--no-mym10", "--bypass-splits"}, "line"},
      {"line_mode_worked_example", {"--layout=auto", "--no-mym10"}, "line"},
      {"stream_mode_full", {"--layout=stream", "--no-mym10"}, "stream"},
      {"stream_mode_version10", {"--layout=stream"}, "stream"},
      {"stream_mode_version10", {"--layout=auto"}, "stream"},
      {"stream_mode_bypass", {"--bypass-splits", "--layout=auto", "--no-mym10"}, "stream"},
      {"stream_mode_worked_example", {"--layout=stream", "--no-mym10"}, "stream"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.options;
    std::string shown;
    for (const std::string& a : args) shown += " " + a;
    SCOPED_TRACE(std::string(c.fixture) + shown);
    const std::string source = std::string(c.fixture) + "/";
    const std::string qif = Fixture(source + "out.qif"), log = Fixture(source + "errfile.txt");
    TempDir dir;
    dir.Write("in.txt", Fixture(source + "input.txt"));
    args.push_back("in.txt");
    args.push_back("out.qif");
    BinaryRun run = RunWithoutInput(dir, args);
    // The fixtures hold odd transactions on purpose, so some reconcile and some do not; what
    // the reconciliation finds is tested with it. Here: the conversion is the dialogue's, and
    // what the reconciliation adds comes after it.
    // What the log holds is counted by kind in the tests of the "Log:" line; here the line
    // must name the log.
    std::string summary = Summary(dir, TransactionsOf(Fixture(source + "console.txt")),
                                  LinesWithCode(qif, 'L'), LinesWithCode(qif, 'S'), c.layout, "");
    summary.pop_back();
    ASSERT_TRUE(run.stdout_.starts_with(summary)) << Escape(run.stdout_);
    const std::string reconciled = run.stdout_.substr(run.stdout_.find('\n', summary.size()) + 1);
    const std::string errfile = dir.Read("errfile.txt");
    ASSERT_TRUE(errfile.starts_with(log)) << "errfile.txt";
    const std::string section = errfile.substr(log.size());
    if (run.status == 0) {
      EXPECT_TRUE(reconciled.starts_with("Reconciled: ")) << Escape(reconciled);
      EXPECT_TRUE(SameBytes("", section));
    } else {
      EXPECT_EQ(run.status, 65);
      EXPECT_TRUE(reconciled.starts_with("Check: ")) << Escape(reconciled);
      EXPECT_TRUE(section.starts_with("The following records need a look\r\n")) << Escape(section);
    }
    EXPECT_TRUE(SameBytes("", run.stderr_));
    EXPECT_TRUE(SameBytes(qif, dir.Read("out.qif"))) << "out.qif";
  }
}

// The output: replaced with --overwrite, without a word about it; --no-overwrite does not
// stop a run whose output is not there.
TEST(OptionsWithoutQuestions, OverwriteReplacesAndNoOverwriteOnlyRefuses) {
  const std::string source = "line_mode_worked_example/";
  for (const char* option : {"--overwrite", "--no-overwrite"}) {
    SCOPED_TRACE(option);
    TempDir dir;
    Lay(dir, {{"in.txt", Fixture(source + "input.txt")}, {"errfile.txt", kOldLog}});
    bool replace = std::string(option) == "--overwrite";
    if (replace) dir.Write("out.qif", kOldOut + kOldOut + kOldOut);
    BinaryRun run =
        RunWithoutInput(dir, {"--layout=line", option, "--no-mym10", "in.txt", "out.qif"});
    EXPECT_EQ(run.status, 0);
    // The split transaction is the last: nothing for the log.
    // 100.00 - 25.50
    EXPECT_TRUE(
        SameBytes(Summary(dir, 2, 2, 2, "line", kNothing) + Reconciled(2, "+74.50"), run.stdout_));
    EXPECT_TRUE(SameBytes("", run.stderr_));
    EXPECT_TRUE(SameBytes(Fixture(source + "out.qif"), dir.Read("out.qif")));
    EXPECT_TRUE(SameBytes(Fixture(source + "errfile.txt"), dir.Read("errfile.txt")));
  }
}

// No transaction from an export with lines after its title: the summary warns and points to
// the layout options. The QIF file is empty, errfile.txt too in line mode.
TEST(OptionsWithoutQuestions, NoTransactionFromAnExportWithLinesWarns) {
  const std::string warning =
      "ledgrix: warning: no transaction was found after the title line of \"in.txt\"; check the "
      "layout (--layout=line or --layout=stream)\n";
  TempDir dir;
  dir.Write("in.txt", "Account export\r\nNothing here is a transaction\r\n\"Opening balance\"\r\n");
  BinaryRun run = RunWithoutInput(dir, {"--layout=line", "in.txt", "out.qif"});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(
      SameBytes(Summary(dir, 0, 0, 0, "line", kNothing) + Reconciled(0, "0.00"), run.stdout_));
  EXPECT_TRUE(SameBytes(warning, run.stderr_));
  EXPECT_TRUE(SameBytes("", dir.Read("out.qif")));
  EXPECT_TRUE(SameBytes("", dir.Read("errfile.txt")));

  // The title line alone: nothing to warn about.
  TempDir title_only;
  title_only.Write("in.txt", "Account export\r\n");
  BinaryRun alone = RunWithoutInput(title_only, {"--layout=line", "in.txt", "out.qif"});
  EXPECT_EQ(alone.status, 0);
  EXPECT_TRUE(SameBytes(Summary(title_only, 0, 0, 0, "line", kNothing) + Reconciled(0, "0.00"),
                        alone.stdout_));
  EXPECT_TRUE(SameBytes("", alone.stderr_));
}

// ---------------------------------------------------------------------------------------------
// The examples as the README's one command converts them: --layout=auto --import-ready, no
// standard input. The import-ready files beside them were worked out from the default-form
// files; the log is the default form's. The summary's counts are those of the examples' QIF
// files: line layout 5 transactions with 5 L lines and 2 S lines, stream layout 4, 4 and 2.
// The reconciliation: the line layout's total is -25.50 + 100.00 - 30.00 - 80.00 - 20.00; the
// stream layout's Cafe (export line 10, 5.00 paid) has no category line and no record, so its
// export holds -187.00 and its QIF file -182.00: status 65 and a section in errfile.txt.

struct ExampleRun {
  const char* folder;
  const char* layout;
  int transactions, l_lines, s_lines;
  std::string log_holds;
  int status;
  std::string reconciled;    ///< the console's lines after the summary
  std::string needs_a_look;  ///< the section then at the end of errfile.txt
};
const ExampleRun kExampleRuns[] = {
    {"line-mode", "line", 5, 5, 2, kLineExampleLog, 0, Reconciled(5, "-55.50"), ""},
    {"stream-mode", "stream", 4, 4, 2, kStreamExampleLog, 65,
     "Check: 1 of 5 records need a look (listed in errfile.txt)\n"
     "Export: 5 transactions, total -187.00   QIF file: 4 records, total -182.00\n",
     "The following records need a look\r\n"
     "     export line 10 | \"1/6/1994\" | \"Cafe\" | -5.00 | no record in the QIF file\r\n"
     "\r\n\r\n"}};

TEST(OptionsExamples, ImportReadyWithoutQuestions) {
  for (const ExampleRun& e : kExampleRuns) {
    SCOPED_TRACE(e.folder);
    const std::string source = std::string(e.folder) + "/";
    for (bool import_ready : {true, false}) {
      SCOPED_TRACE(import_ready ? "--import-ready" : "the default form's QIF file");
      TempDir dir;
      dir.Write("export.txt", Example(source + "export.txt"));
      std::vector<std::string> args = {"--layout=auto", "export.txt", "export.qif"};
      if (import_ready) args.insert(args.begin() + 1, "--import-ready");
      BinaryRun run = RunWithoutInput(dir, args);
      EXPECT_EQ(run.status, e.status);
      EXPECT_TRUE(SameBytes(
          Summary(dir, e.transactions, e.l_lines, e.s_lines, e.layout, e.log_holds, "export.qif") +
              e.reconciled,
          run.stdout_));
      EXPECT_TRUE(SameBytes("", run.stderr_));
      EXPECT_TRUE(
          SameBytes(Example(source + (import_ready ? "export.import-ready.qif" : "export.qif")),
                    dir.Read("export.qif")));
      EXPECT_TRUE(
          SameBytes(Example(source + "errfile.txt") + e.needs_a_look, dir.Read("errfile.txt")));
    }
  }
}

// The Log: line over line_mode_bypass, counted by hand from its NOTES.md: the report's 7
// names too long, 3 with a slash and 6 with a colon; the 13 bypassed split lines (15, 19, 21,
// 24, 25, 43, 46, 48, 49, 58, 59, 62, 64); the memo lines 3, 20 and 23 that no record takes.
// Then the records the reconciliation lists, as many as its Check: line says.
TEST(OptionsLog, TheLogLineCountsEachKindInTheTablesOrder) {
  TempDir dir;
  dir.Write("in.txt", Fixture("line_mode_bypass/input.txt"));
  BinaryRun run =
      RunWithoutInput(dir, {"--layout=line", "--no-mym10", "--bypass-splits", "in.txt", "out.qif"});
  EXPECT_EQ(run.status, 65);
  size_t check = run.stdout_.find("\nCheck: ");
  ASSERT_NE(check, std::string::npos) << Escape(run.stdout_);
  const std::string looks =
      run.stdout_.substr(check + 8, run.stdout_.find(' ', check + 8) - check - 8);
  const std::string folder = fs::canonical(dir.path()).string();
  EXPECT_NE(run.stdout_.find("\nLog: " + folder +
                             "/errfile.txt: 7 category names cut to length, 3 category names with "
                             "their slash replaced, 6 category names with their colon replaced, "
                             "13 allocations bypassed, 3 memo lines not converted, " +
                             looks + " records to look at\n"),
            std::string::npos)
      << Escape(run.stdout_);
}

// The reconciliation's lines name the log that holds its list.
TEST(OptionsLog, TheReconciliationNamesTheLog) {
  TempDir dir;
  dir.Write("export.txt", Example("stream-mode/export.txt"));
  BinaryRun run = RunWithoutInput(dir, {"--layout=auto", "--log=cash.log", "export.txt", "x.qif"});
  EXPECT_EQ(run.status, 65);
  EXPECT_TRUE(run.stdout_.ends_with(
      "Check: 1 of 5 records need a look (listed in cash.log)\n"
      "Export: 5 transactions, total -187.00   QIF file: 4 records, total -182.00\n"))
      << Escape(run.stdout_);
  EXPECT_TRUE(dir.Read("cash.log").ends_with(kExampleRuns[1].needs_a_look));
}

// An LF-only copy of each example: the guess takes 10 alone as a line end too, and tells the
// layout as from the original. (How the conversion reads such a file is the input cursor's
// rule for line ends, tested with the cursor.)
TEST(OptionsExamples, LayoutOfAnLfOnlyCopy) {
  for (const ExampleRun& e : kExampleRuns) {
    SCOPED_TRACE(e.folder);
    std::string lf_only;
    for (char c : Example(std::string(e.folder) + "/export.txt")) {
      if (c != '\r') lf_only += c;
    }
    TempDir dir;
    dir.Write("export.txt", lf_only);
    BinaryRun run =
        RunWithoutInput(dir, {"--layout=auto", "--import-ready", "export.txt", "export.qif"});
    EXPECT_EQ(run.status, e.status);
    EXPECT_TRUE(SameBytes("", run.stderr_));
    EXPECT_TRUE(run.stdout_.ends_with(e.reconciled)) << Escape(run.stdout_);
    const std::string layout_named = std::string(") in the ") + e.layout + " layout\n";
    EXPECT_NE(run.stdout_.find(layout_named), std::string::npos) << Escape(run.stdout_);
    EXPECT_TRUE(dir.Read("export.qif").starts_with("!Type:Bank\r\n"));
  }
}

// Every account type, taken in any case and written as spelt, and the account block before it.
TEST(OptionsExamples, EveryTypeAndTheAccountBlock) {
  const std::string body = Example("line-mode/export.import-ready.qif").substr(12);
  ASSERT_TRUE(Example("line-mode/export.import-ready.qif").starts_with("!Type:Bank\r\n"));
  struct Case {
    std::string given, written;
  };
  const std::vector<Case> types = {{"", "Bank"},        {"=bank", "Bank"},   {"=CASH", "Cash"},
                                   {"=ccard", "CCard"}, {"=Oth A", "Oth A"}, {"=oth l", "Oth L"}};
  for (const Case& t : types) {
    for (const std::string account : {"", "Girokonto Sparkasse"}) {
      SCOPED_TRACE("--import-ready" + t.given + (account.empty() ? "" : " --account=" + account));
      TempDir dir;
      dir.Write("export.txt", Example("line-mode/export.txt"));
      std::vector<std::string> args = {"--layout=line", "--import-ready" + t.given};
      if (!account.empty()) args.push_back("--account=" + account);
      args.insert(args.end(), {"export.txt", "export.qif"});
      BinaryRun run = RunWithoutInput(dir, args);
      EXPECT_EQ(run.status, 0);
      std::string header = "!Type:" + t.written + "\r\n";
      if (!account.empty()) {
        header = "!Account\r\nN" + account + "\r\nT" + t.written + "\r\n^\r\n" + header;
      }
      EXPECT_TRUE(SameBytes(header + body, dir.Read("export.qif")));
    }
  }

  // The dialogue takes the option too, and asks all three questions.
  TempDir dir;
  dir.Write("export.txt", Example("line-mode/export.txt"));
  BinaryRun run =
      RunBinary(dir.path(), {"--import-ready=cash", "export.txt", "export.qif"}, " YNN");
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.stdout_.ends_with(
      "Do you wish to bypass creation of splits within a txn?\r\nN\r\n*** 5 *** txns processed "
      "in all\r\n*** 6 *** records processed in all\r\n"));
  EXPECT_TRUE(SameBytes("!Type:Cash\r\n" + body, dir.Read("export.qif")));
}

// ---------------------------------------------------------------------------------------------
// The layout guess over whole runs: the lines it counts, the lines it passes over, and the
// inputs it must refuse, with status 1 and every file left as it was.

TEST(OptionsLayoutGuess, ChoosesOrRefusesOnTheFirstTwoHundredLines) {
  const std::string title = "Account export\r\n";
  const std::string neither = "\"Opening balance\"\r\n";  // a quoted text, not a date
  const std::string line_txn = "\"1/5/1994\",\"\",12.00,\"\",\"Newsstand\",-12.00,\"Books\"\r\n";
  const std::string line_qif = "D1/ 5/94\r\nT-12.00\r\nC*\r\nLBooks\r\nPNewsstand\r\n^\r\n";
  const std::string stream_txn =
      "\"1/5/1994\", \"\", 12.00 ,\"\", \"Newsstand\",\r\n            12.00, \"Books\", \"E\"\r\n"
      "     X\r\n";
  const std::string stream_qif = "D1/ 5/94\r\nT-12.00 \r\nC*\r\nPNewsstand\r\nLBooks\r\n^\r\n";
  struct Case {
    const char* shows;
    std::string input;
    const char* layout;           ///< nullptr: refused
    std::string qif;              ///< when converted
    std::string logs = kNothing;  ///< what the "Log:" line says errfile.txt holds
    std::string reconciled = "";  ///< when not every transaction has its record
  };
  const std::vector<Case> cases = {
      {"a line-layout transaction", title + line_txn, "line", line_qif},
      {"a stream-layout transaction", title + stream_txn, "stream", stream_qif},
      // The transaction on the title line is not converted: the reconciliation says so.
      {"the title line is not looked at",
       stream_txn.substr(0, stream_txn.find('\n') + 1) + line_txn, "line", line_qif,
       "1 record to look at",
       "Check: 1 of 2 records need a look (listed in errfile.txt)\n"
       "Export: 2 transactions, total -24.00   QIF file: 1 records, total -12.00\n"},
      {"the 200th line tells", title + Repeat(neither, 199) + line_txn, "line", line_qif},
      {"empty lines are not counted", title + Repeat(neither + "\r\n\r\n", 199) + "\r\n" + line_txn,
       "line", line_qif},
      // The address line belongs to no transaction: errfile.txt says it was not converted.
      {"an address line alone", title + "\"\",\"\",\"\",\"\",\"12 Main St\"\r\n", "line", "",
       "1 address line not converted"},
      // Five spaces, X, 13 and 10: eight records.
      {"a line of five spaces alone: each of its bytes an unexpected record", title + "     X\r\n",
       "stream", "", "8 header records bypassed"},
      {"the 201st line is not looked at", title + Repeat(neither, 200) + line_txn, nullptr, ""},
      {"lines of both layouts", title + line_txn + stream_txn, nullptr, ""},
      {"four spaces are not the stream layout's", title + "    X\r\n", nullptr, ""},
      {"a date not in quotes", title + "1/5/1994,\"\",12.00\r\n", nullptr, ""},
      {"a quoted date at the end of its line", title + "\"1/5/1994\"\r\n", nullptr, ""},
      {"a quoted date with a letter in it", title + "\"1/5/l994\",\"\",12.00\r\n", nullptr, ""},
      {"the title line alone", title, nullptr, ""},
      {"no title line's end", "Account export", nullptr, ""},
      {"an empty file", "", nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    TempDir dir;
    Lay(dir, {{"in.txt", c.input}, {"errfile.txt", kOldLog}});
    Snapshot before = TakeFolder(dir.path());
    BinaryRun run = RunWithoutInput(dir, {"--layout=auto", "--no-mym10", "in.txt", "out.qif"});
    if (c.layout == nullptr) {
      EXPECT_EQ(run.status, 1);
      EXPECT_TRUE(SameBytes("", run.stdout_));
      EXPECT_TRUE(
          SameBytes("ledgrix: cannot tell the layout of \"in.txt\" from its lines: give "
                    "--layout=line (MYM 9.0 and later) or --layout=stream\n",
                    run.stderr_));
      EXPECT_EQ(TakeFolder(dir.path()), before) << "a file was created or changed";
      continue;
    }
    EXPECT_EQ(run.status, c.reconciled.empty() ? 0 : 65);
    int transactions = c.qif.empty() ? 0 : 1;
    EXPECT_TRUE(SameBytes(
        transactions == 0 ? "ledgrix: warning: no transaction was found after the title line "
                            "of \"in.txt\"; check the layout (--layout=line or --layout=stream)\n"
                          : "",
        run.stderr_));
    std::string summary = Summary(dir, transactions, transactions, 0, c.layout, c.logs);
    // Each transaction pays 12.00.
    if (!c.reconciled.empty()) {
      summary += c.reconciled;
    } else {
      summary += transactions == 0 ? Reconciled(0, "0.00") : Reconciled(1, "-12.00");
    }
    EXPECT_TRUE(SameBytes(summary, run.stdout_));
    EXPECT_TRUE(SameBytes(c.qif, dir.Read("out.qif")));
  }
}

// An export given through a FIFO, which cannot be read twice: the bytes the guess looked at
// are converted with the rest. The writer is a thread of the test, which closes its end once
// the program has read everything written, so that the program sees the end of the data.
class FifoFeeder {
 public:
  FifoFeeder(const std::string& path, std::string bytes)
      : path_(path), bytes_(std::move(bytes)), thread_([this] { Feed(); }) {}
  /// Called once the program has ended: a writer still waiting for a reader is let go.
  void Finish() {
    done_ = true;
    int unblock = open(path_.c_str(), O_RDONLY | O_NONBLOCK);
    thread_.join();
    if (unblock >= 0) close(unblock);
  }
  bool all_written() const { return all_written_; }

 private:
  void Feed() {
    // A write with no reader gives EPIPE in this thread instead of ending the test.
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
    int fd = open(path_.c_str(), O_WRONLY);
    if (fd < 0) return;
    size_t at = 0;
    while (at < bytes_.size() && !done_) {
      ssize_t n = write(fd, bytes_.data() + at, bytes_.size() - at);
      if (n > 0) {
        at += static_cast<size_t>(n);
      } else if (errno == EPIPE) {
        // The program's look whether the input exists opened and closed the FIFO; its real
        // open comes.
        usleep(1000);
      } else if (errno != EINTR) {
        break;
      }
    }
    all_written_ = at == bytes_.size();
    int waiting = 0;
    while (!done_ && ioctl(fd, FIONREAD, &waiting) == 0 && waiting > 0) usleep(1000);
    close(fd);
  }

  std::string path_;
  std::string bytes_;
  std::atomic<bool> done_ = false;
  std::atomic<bool> all_written_ = false;
  std::thread thread_;
};

/// The line-mode example's transactions `times` over, as one export, and what converting it
/// with --import-ready writes: each repetition writes the example's QIF records again; the
/// split transaction in each puts one empty line in the log when the next header is accepted,
/// `times` in all, and the report lists each adjusted name once. 5 transactions, 5 L lines and
/// 2 S lines each time.
struct RepeatedExample {
  std::string input, qif, log;
};

RepeatedExample RepeatLineExample(int times) {
  const std::string in = Example("line-mode/export.txt");
  const std::string qif = Example("line-mode/export.import-ready.qif");
  const std::string log = Example("line-mode/errfile.txt");
  EXPECT_TRUE(qif.starts_with("!Type:Bank\r\n"));
  EXPECT_TRUE(log.starts_with("\r\n"));
  size_t body = in.find('\n') + 1;
  return {in.substr(0, body) + Repeat(in.substr(body), times),
          "!Type:Bank\r\n" + Repeat(qif.substr(12), times), Repeat("\r\n", times) + log.substr(2)};
}

TEST(OptionsLayoutGuess, AnExportThroughAPipeIsConvertedWhole) {
  // 300 times over: 2,700 lines, far more than the guess looks at and than a pipe holds.
  const RepeatedExample repeated = RepeatLineExample(300);
  struct Case {
    const char* shows;
    std::string input, qif, log, summary_counts;
    const char* layout;
    std::string log_holds;  ///< nothing from the reconciliation: the export is not read again
    std::string qif_side;   ///< records and total of the QIF file, all it can reconcile
  };
  const std::vector<Case> cases = {
      {"the line-mode example 300 times", repeated.input, repeated.qif, repeated.log,
       "1500 transactions (1500 L lines, 600 S lines)", "line", kLineExampleLog,
       "1500 records, total -16650.00"},
      {"the stream-mode example", Example("stream-mode/export.txt"),
       Example("stream-mode/export.import-ready.qif"), Example("stream-mode/errfile.txt"),
       "4 transactions (4 L lines, 2 S lines)", "stream",
       "1 category name with its slash replaced, 1 category name with its colon replaced, 1 "
       "transaction ended by an unexpected line, 1 header record bypassed",
       "4 records, total -182.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    TempDir dir;
    ASSERT_EQ(mkfifo(dir.File("export.txt").c_str(), 0666), 0);
    FifoFeeder feeder(dir.File("export.txt"), c.input);
    BinaryRun run =
        RunWithoutInput(dir, {"--layout=auto", "--import-ready", "export.txt", "export.qif"});
    feeder.Finish();
    EXPECT_TRUE(feeder.all_written());
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(SameBytes("", run.stderr_));
    const std::string folder = fs::canonical(dir.path()).string();
    EXPECT_TRUE(SameBytes("Converted " + c.summary_counts + " in the " + c.layout +
                              " layout\nQIF file: " + folder + "/export.qif\nLog: " + folder +
                              "/errfile.txt: " + c.log_holds +
                              "\nReconciled on the QIF side only: " + c.qif_side +
                              " (the export cannot be read twice)\n",
                          run.stdout_))
        << "no progress lines on a pipe";
    EXPECT_TRUE(SameBytes(c.qif, dir.Read("export.qif")));
    EXPECT_TRUE(SameBytes(c.log, dir.Read("errfile.txt")));
  }
}

// An interrupt of a run without questions: one line on standard error and the end by SIGINT
// itself (130 to a shell), nothing on standard output. The export comes through a FIFO that
// the test holds open: once the program has read the bytes written, it is waiting in its
// main loop for more, with its handlers in place, when the interrupt comes.
TEST(OptionsWithoutQuestions, AnInterruptEndsTheRunBySigint) {
  TempDir dir;
  ASSERT_EQ(mkfifo(dir.File("in.txt").c_str(), 0666), 0);
  RunningBinary running =
      StartBinary(dir.path(), {"--layout=line", "in.txt", "out.qif"}, "", CloseStandardInput);
  // Read and write: the open waits for no reader, and a write never meets a closed end.
  int feed = open(dir.File("in.txt").c_str(), O_RDWR);
  ASSERT_GE(feed, 0);
  const std::string head = "Account export\r\n\"1/5/1994\",\"\",12.00,\"\",\"Newsstand\",";
  ASSERT_EQ(write(feed, head.data(), head.size()), static_cast<ssize_t>(head.size()));
  int waiting = static_cast<int>(head.size());
  for (int tries = 0; tries < 10000 && waiting > 0; ++tries) {
    ASSERT_EQ(ioctl(feed, FIONREAD, &waiting), 0);
    if (waiting > 0) usleep(1000);
  }
  ASSERT_EQ(waiting, 0) << "the program did not read the export";
  kill(running.pid, SIGINT);
  BinaryRun run = FinishBinary(running);
  close(feed);
  EXPECT_EQ(run.status, 128 + SIGINT);
  EXPECT_TRUE(SameBytes("", run.stdout_));
  EXPECT_TRUE(SameBytes("ledgrix: interrupted\n", run.stderr_));
}

// Progress of a run without questions on a terminal: one line, rewritten in place every 500
// transactions and cleared before the summary. The test reads the terminal's other side with
// output processing off, so the bytes read are the bytes written.
TEST(OptionsWithoutQuestions, ProgressOnATerminalIsOneLineRewrittenInPlace) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 || !ptsname(master)) {
    if (master >= 0) close(master);
    GTEST_SKIP() << "no pseudo-terminal here";
  }
  const std::string terminal = ptsname(master);
  int slave = open(terminal.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  struct termios settings;
  ASSERT_EQ(tcgetattr(slave, &settings), 0);
  settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  ASSERT_EQ(tcsetattr(slave, TCSANOW, &settings), 0);

  // 1,200 transactions: the line is written at 500 and at 1,000.
  const RepeatedExample repeated = RepeatLineExample(240);
  TempDir dir;
  dir.Write("export.txt", repeated.input);
  BinaryRun run =
      RunBinaryWith(dir.path(), {"--layout=auto", "--import-ready", "export.txt", "export.qif"}, "",
                    [slave, master] {
                      return dup2(slave, STDOUT_FILENO) == STDOUT_FILENO && close(slave) == 0 &&
                             close(master) == 0 && CloseStandardInput();
                    });
  close(slave);
  // The screen is a few hundred bytes: the terminal holds them until the program has ended.
  std::string screen = ReadTerminalToEnd(master);
  close(master);
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(SameBytes("", run.stdout_)) << "standard output is the terminal";
  EXPECT_TRUE(SameBytes("\r500 transactions so far\r1000 transactions so far\r\x1b[K" +
                            Summary(dir, 1200, 1200, 480, "line", kLineExampleLog, "export.qif") +
                            Reconciled(1200, "-13320.00"),
                        screen));
  EXPECT_TRUE(SameBytes(repeated.qif, dir.Read("export.qif")));
  EXPECT_TRUE(SameBytes(repeated.log, dir.Read("errfile.txt")));
}

// ---------------------------------------------------------------------------------------------
// An export in a single-byte code page, written in UTF-8. The same bytes read as CP850 (DOS)
// and as CP1252 (Windows):
//
//   byte  CP850            CP1252
//   81    ü  C3 BC         not mapped: U+FFFD, EF BF BD
//   82    é  C3 A9         ‚  U+201A, E2 80 9A
//   84    ä  C3 A4         „  U+201E, E2 80 9E
//   94    ö  C3 B6         ”  U+201D, E2 80 9D
//   99    Ö  C3 96         ™  U+2122, E2 84 A2
//   E1    ß  C3 9F         á  C3 A1
//   E9    Ú  C3 9A         é  C3 A9
//
// The conversion works on the export's bytes: "Versicherungsb\x81ro" is 17 bytes, too long,
// and is cut to 15 with its 15th byte, the ü, whole; "K\x81che:Ger\x84te" (12 bytes) has its
// colon at 6; "Stra\xE1e/Weg" (10 bytes) its slash at 7. The report pads each name to 35
// bytes of the export, that is to 35 characters: 18, 23 and 25 spaces, so the adjusted forms
// stand one under the other in the UTF-8 file as well.

const std::string kCodePageExport = Lines({
    "Konto M\x81ller",
    "\"12/31/1993\",\"\",12.50,\"\",\"Caf\x82 M\x81ller\",-12.50,\"Versicherungsb\x81ro\"",
    "\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"Br\x94tchen f\x81r \x99sterreich\"",
    "\"1/5/1994\",100.00,\"\",\"\",\"\xE9"
    "ber Gro\xE1handel\",60.00,\"K\x81"
    "che:Ger\x84te\"",
    "\"1/5/1994\",100.00,\"\",\"\",\"\xE9"
    "ber Gro\xE1handel\",40.00,\"Stra\xE1"
    "e/Weg\"",
});

// The QIF records and the log of that export, given the UTF-8 form of each of its bytes 81,
// 82, 84, 94, 99, E1 and E9.
struct CodePage {
  const char* name;
  std::string u81, u82, u84, u94, u99, uE1, uE9;
  int unmapped;  ///< bytes written as U+FFFD, in the QIF file and the log together
};

std::string CodePageQif(const CodePage& p, const std::string& year_of_1993,
                        const std::string& year_of_1994) {
  return Lines({"D12/31/" + year_of_1993, "T-12.50", "C*", "LVersicherungsb" + p.u81,
                "PCaf" + p.u82 + " M" + p.u81 + "ller",
                "MBr" + p.u94 + "tchen f" + p.u81 + "r " + p.u99 + "sterreich", "^",
                "D1/ 5/" + year_of_1994, "T100.00", "C*", "LK" + p.u81 + "che*Ger" + p.u84 + "te",
                "SK" + p.u81 + "che*Ger" + p.u84 + "te", "$60.00", "SStra" + p.uE1 + "e@Weg",
                "$40.00", "P" + p.uE9 + "ber Gro" + p.uE1 + "handel", "^"});
}

std::string CodePageLog(const CodePage& p) {
  return Lines(
      {"The following categories were too long & were adjusted as shown",
       "     Versicherungsb" + p.u81 + "ro" + std::string(18, ' ') + "Versicherungsb" + p.u81, "",
       "", "The following categories contained a slash & were adjusted as shown",
       "     Stra" + p.uE1 + "e/Weg" + std::string(25, ' ') + "Stra" + p.uE1 + "e@Weg", "", "",
       "The following categories contained a colon & were adjusted as shown",
       "     K" + p.u81 + "che:Ger" + p.u84 + "te" + std::string(23, ' ') + "K" + p.u81 +
           "che*Ger" + p.u84 + "te",
       "", ""});
}

// The report of that log: one name in each of its three sections.
const std::string kCodePageLog =
    "1 category name cut to length, 1 category name with its slash replaced, 1 category name "
    "with its colon replaced";

TEST(OptionsCharset, ACodePageExportInUtf8) {
  const std::string replacement = "\xEF\xBF\xBD";
  const std::string kReconciled = Reconciled(2, "+87.50");  // 100.00 - 12.50
  // In CP1252 the QIF file has 5 bytes 81 (the L and S lines of Küche count one each) and the
  // log 4 (each of the two names twice).
  const std::vector<CodePage> pages = {
      {"CP850", "\xC3\xBC", "\xC3\xA9", "\xC3\xA4", "\xC3\xB6", "\xC3\x96", "\xC3\x9F", "\xC3\x9A",
       0},
      {"CP1252", replacement, "\xE2\x80\x9A", "\xE2\x80\x9E", "\xE2\x80\x9D", "\xE2\x84\xA2",
       "\xC3\xA1", "\xC3\xA9", 9},
  };
  for (const CodePage& p : pages) {
    SCOPED_TRACE(p.name);
    const std::string count_line =
        std::to_string(p.unmapped) + " bytes not in " + p.name + " were written as U+FFFD";
    {
      SCOPED_TRACE("without questions");
      TempDir dir;
      dir.Write("in.txt", kCodePageExport);
      BinaryRun run = RunWithoutInput(
          dir, {"--layout=auto", std::string("--charset=") + p.name, "in.txt", "out.qif"});
      EXPECT_EQ(run.status, 0);
      EXPECT_TRUE(
          SameBytes(Summary(dir, 2, 2, 2, "line", kCodePageLog) + count_line + "\n" + kReconciled,
                    run.stdout_));
      EXPECT_TRUE(SameBytes(CodePageQif(p, "93", "94"), dir.Read("out.qif")));
      EXPECT_TRUE(SameBytes(CodePageLog(p), dir.Read("errfile.txt")));
    }
    {
      SCOPED_TRACE("the dialogue: the count after the totals");
      TempDir dir;
      dir.Write("in.txt", kCodePageExport);
      BinaryRun run =
          RunBinary(dir.path(), {std::string("--charset=") + p.name, "in.txt", "out.qif"}, " YNN");
      EXPECT_EQ(run.status, 0);
      EXPECT_TRUE(
          run.stdout_.ends_with("N\r\n*** 2 *** txns processed in all\r\n*** 3 *** "
                                "records processed in all\r\n" +
                                count_line + "\r\n"))
          << Escape(run.stdout_);
      EXPECT_TRUE(SameBytes(CodePageQif(p, "93", "94"), dir.Read("out.qif")));
      EXPECT_TRUE(SameBytes(CodePageLog(p), dir.Read("errfile.txt")));
    }
    {
      SCOPED_TRACE("import-ready: the account name as given, in UTF-8 already");
      TempDir dir;
      dir.Write("in.txt", kCodePageExport);
      BinaryRun run = RunWithoutInput(
          dir, {"--layout=line", "--import-ready=ccard", "--account=Girokonto M\xC3\xBCller",
                std::string("--charset=") + p.name, "in.txt", "out.qif"});
      EXPECT_EQ(run.status, 0);
      EXPECT_TRUE(
          SameBytes(Lines({"!Account", "NGirokonto M\xC3\xBCller", "TCCard", "^", "!Type:CCard"}) +
                        CodePageQif(p, "1993", "1994"),
                    dir.Read("out.qif")));
      EXPECT_TRUE(SameBytes(CodePageLog(p), dir.Read("errfile.txt")));
    }
  }

  // Without --charset the export's bytes are copied as they are.
  TempDir dir;
  dir.Write("in.txt", kCodePageExport);
  BinaryRun run = RunWithoutInput(dir, {"--layout=line", "in.txt", "out.qif"});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(SameBytes(Summary(dir, 2, 2, 2, "line", kCodePageLog) + kReconciled, run.stdout_));
  CodePage raw = {"none", "\x81", "\x82", "\x84", "\x94", "\x99", "\xE1", "\xE9", 0};
  EXPECT_TRUE(SameBytes(CodePageQif(raw, "93", "94"), dir.Read("out.qif")));
  EXPECT_TRUE(SameBytes(CodePageLog(raw), dir.Read("errfile.txt")));
}

}  // namespace
}  // namespace ledgrix::testing
