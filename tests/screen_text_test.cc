// Names and option values on the screen: a name with a control byte in the shell's $'...'
// form, whole; a value cut to 64 bytes; every message one line, with no byte that reaches the
// terminal as a command. The dialogue's own lines keep the name's bytes.
#include "run/screen_text.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/harness.h"
#include "tests/support/lines.h"

namespace ledgrix::testing {
namespace {

using namespace std::string_literals;

// Each row holds the complete expected result of both functions, quotes or $'...' included, so a
// wrong choice of form fails just as a wrong escape does. The two results differ only in the rows
// whose text is longer than 64 bytes.
struct ShownCase {
  const char* shows;
  // A std::string and not a const char*, because one row has a byte 0 inside its text; the s
  // suffix on that literal keeps its full length.
  std::string text;
  std::string name;   // ShownName(text), in double quotes
  // The limit counts the bytes of the text, not of the escaped form: 60 a, a line feed and 3 b
  // make 64, which appear as 65 characters before the dots. Where the 64th byte would be the first
  // half of a two-byte character, the cut moves back to 63.
  std::string value;  // ShownValue(text)
};

TEST(ScreenText, NamesWholeAndValuesCutInTheShellsForm) {
  // Exactly at the limit: this text is shown whole, and one more byte brings the dots.
  const std::string a64(64, 'a');
  const std::vector<ShownCase> cases = {
      {"a plain name in double quotes, as before", "out.qif", "\"out.qif\"", "\"out.qif\""},
      {"quotes, backslashes and bytes from 128 up alone change nothing", "it's \"caf\xc3\xa9\"\\",
       "\"it's \"caf\xc3\xa9\"\\\"", "\"it's \"caf\xc3\xa9\"\\\""},
      {"a line feed: the $'...' form, without the double quotes", "x\nReconciled.qif",
       "$'x\\nReconciled.qif'", "$'x\\nReconciled.qif'"},
      {"CR, tab, quote and backslash by their letters once the form is $'...'", "\r\t'\\",
       "$'\\r\\t\\'\\\\'", "$'\\r\\t\\'\\\\'"},
      {"ESC and 127 in three octal digits", "\x1b[2J\x7f", "$'\\033[2J\\177'", "$'\\033[2J\\177'"},
      {"the byte 0 and 1", "\0\x01"s, "$'\\000\\001'", "$'\\000\\001'"},
      {"a value of 64 bytes is shown whole", a64, "\"" + a64 + "\"", "\"" + a64 + "\""},
      {"a value of 65 bytes: its first 64 and ...", a64 + "b", "\"" + a64 + "b\"",
       "\"" + a64 + "...\""},
      {"the cut does not split a UTF-8 character", std::string(63, 'a') + "\xc3\xa9z",
       "\"" + std::string(63, 'a') + "\xc3\xa9z\"", "\"" + std::string(63, 'a') + "...\""},
      {"cut before escaping: a line feed within the 64 bytes is escaped, one after is not shown",
       std::string(60, 'a') + "\nbbbbbbbbbb\n", "$'" + std::string(60, 'a') + "\\nbbbbbbbbbb\\n'",
       "$'" + std::string(60, 'a') + "\\nbbb...'"},
  };
  for (const ShownCase& c : cases) {
    SCOPED_TRACE(c.shows);
    EXPECT_EQ(Escape(ShownName(c.text)), Escape(c.name));
    EXPECT_EQ(Escape(ShownValue(c.text)), Escape(c.value));
  }
  // The summary's paths stand without quotes unless they need the $'...' form.
  EXPECT_EQ(ShownName("/home/user/out.qif", false), "/home/user/out.qif");
  EXPECT_EQ(ShownName("/home/user/a\nb", false), "$'/home/user/a\\nb'");
}

// A report on a terminal keeps its line ends and tabs; every other control byte is written
// out, bytes from 128 up (UTF-8) stay as they are.
TEST(ScreenText, AReportOnATerminalShowsItsControlBytes) {
  // CR LF, a lone LF and a lone CR are all kept here, whereas ShownName escapes each of them.
  EXPECT_EQ(Escape(ShownOnTerminal("a\tb\r\nc\nd\re")), Escape("a\tb\r\nc\nd\re"));
  // The literal is split after \x00 because c, a and f are hex digits and would be read as part of
  // that escape. The s suffix applies to the joined literal and keeps its byte 0 and what follows.
  EXPECT_EQ(ShownOnTerminal("P\x1b[2J\x07\x7f\x00"
                            "caf\xc3\xa9"s),
            "P\\033[2J\\007\\177\\000caf\xc3\xa9");
}

// The two lines on standard error of a run refused for its arguments, status 64. The rows with
// status 1 write out their single line instead, as no hint follows it.
std::string Usage(const std::string& message) {
  return "ledgrix: " + message + "\nTry 'ledgrix --help'\n";
}

struct MessageCase {
  const char* shows;
  std::vector<std::string> args;
  // 1 when a named file stands in the way, 64 when an argument itself is not accepted.
  int status;
  std::string out;
  std::string err;
};

// Runs that end with a message before any file is touched.
TEST(ScreenText, MessagesOfRunsWithoutQuestionsAreOneLineEach) {
  const std::string in = Fixture("line_mode_worked_example/input.txt");
  // The cut to 64 bytes covers an unknown option with its two dashes, hence 62 q, but for
  // --layout= only the value after the equals sign. A refused character set is reported by its
  // lowest byte that differs from ASCII: IBM037 agrees on 0 to 3 and first departs at 0x04.
  const std::vector<MessageCase> cases = {
      {"an input name with a line feed, ESC and 127",
       {"--layout=line", "in\nReconciled: 5 of 5\x1b[2J\x7f.txt", "out.qif"},
       1,
       "",
       "ledgrix: input file $'in\\nReconciled: 5 of 5\\033[2J\\177.txt' does not exist\n"},
      {"an existing output with ESC in its name",
       {"--layout=line", "in.txt", "o\x1b.qif"},
       1,
       "",
       "ledgrix: output file $'o\\033.qif' already exists: give --overwrite to replace it\n"},
      {"a character set name with a line feed",
       {"--charset=CP850\nX", "in.txt", "out.qif"},
       64,
       "",
       Usage("Unknown character set $'CP850\\nX'")},
      {"a layout of 100 KB: 64 bytes of it",
       {"--layout=" + std::string(100000, 'x'), "in.txt", "out.qif"},
       64,
       "",
       Usage("Unknown layout \"" + std::string(64, 'x') + "...\": use line, stream or auto")},
      {"a layout with an escape sequence",
       {"--layout=\x1b[31mred", "in.txt", "out.qif"},
       64,
       "",
       Usage("Unknown layout $'\\033[31mred': use line, stream or auto")},
      {"an account type with 127",
       {"--import-ready=Bank\x7f", "in.txt", "out.qif"},
       64,
       "",
       Usage("Unknown account type $'Bank\\177': use Bank, Cash, CCard, Oth A or Oth L")},
      {"an unknown option of 100 KB",
       {"--" + std::string(100000, 'q'), "in.txt", "out.qif"},
       64,
       "",
       Usage("Unknown option --" + std::string(62, 'q') + "...")},
      {"a third name with a line feed",
       {"--layout=line", "in.txt", "out.qif", "x\ny"},
       64,
       "",
       Usage("Unexpected argument $'x\\ny' after the output file name")},
      {"a set that turns @ into the section sign",
       {"--charset=ISO646-DE", "in.txt", "out.qif"},
       64,
       "",
       Usage("The character set \"ISO646-DE\" does not extend ASCII: byte 0x40 is U+00A7")},
      {"a set that turns @ into a grave",
       {"--charset=ISO646-CA", "in.txt", "out.qif"},
       64,
       "",
       Usage("The character set \"ISO646-CA\" does not extend ASCII: byte 0x40 is U+00E0")},
      {"a set that turns # into the pound sign",
       {"--charset=ISO646-FR1", "in.txt", "out.qif"},
       64,
       "",
       Usage("The character set \"ISO646-FR1\" does not extend ASCII: byte 0x23 is U+00A3")},
      {"EBCDIC",
       {"--charset=IBM037", "in.txt", "out.qif"},
       64,
       "",
       Usage("The character set \"IBM037\" does not extend ASCII: byte 0x04 is U+009C")},
  };
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(c.shows);
    TempDir dir;
    dir.Write("in.txt", in);
    // The row about an existing output needs this file; in the other rows it is one more file that
    // the run must leave alone.
    dir.Write("o\x1b.qif", "old output\r\n");
    // Taken after both writes and before the run, so the comparison at the end catches a new
    // errfile.txt or out.qif as well as a changed file.
    Snapshot before = TakeFolder(dir.path());
    BinaryRun run = RunBinaryWith(dir.path(), c.args, "", CloseStandardInput);
    EXPECT_EQ(run.status, c.status);
    EXPECT_TRUE(SameBytes(c.out, run.stdout_)) << "standard output";
    EXPECT_TRUE(SameBytes(c.err, run.stderr_)) << "standard error";
    EXPECT_EQ(TakeFolder(dir.path()), before);
  }
}

// A name made to forge a line of the summary: shown in the $'...' form, so that the only
// line that begins with "Reconciled:" is the reconciliation's own.
TEST(ScreenText, TheSummaryShowsAForgingNameInTheShellsForm) {
  TempDir dir;
  dir.Write("export.txt",
            ReadFile(std::string(LEDGRIX_SOURCE_DIR) + "/examples/line-mode/export.txt"));
  // Printed raw, the middle of this name would be a line identical to the genuine last line of the
  // summary, so only the escaping tells them apart.
  const std::string output = "x\nReconciled: 5 of 5 transactions, total -55.50\n.qif";
  BinaryRun run =
      RunBinaryWith(dir.path(), {"--layout=auto", "export.txt", output}, "", CloseStandardInput);
  EXPECT_EQ(run.status, 0);
  // The summary prints the folder with its symbolic links resolved, so a temporary folder reached
  // through a link would not match by its plain path.
  const std::string folder = std::filesystem::canonical(dir.path()).string();
  // The whole output is compared, so the log path must stay bare while the QIF path takes the
  // $'...' form. The folder is inserted unescaped, which holds while its own name has no quote,
  // backslash or control byte.
  EXPECT_TRUE(SameBytes(
      "Converted 5 transactions (5 L lines, 2 S lines) in the line layout\n"
      "QIF file: $'" +
          folder + "/x\\nReconciled: 5 of 5 transactions, total -55.50\\n.qif'\n" +
          "Log: " + folder +
          "/errfile.txt: 1 category name cut to length, 2 category names with their slash "
          "replaced, 2 category names with their colon replaced\n" +
          "Reconciled: 5 of 5 transactions, total -55.50\n",
      run.stdout_));
  // The escaped form is for display only: the file is read back under the raw name, line feeds
  // included.
  EXPECT_TRUE(
      SameBytes(ReadFile(std::string(LEDGRIX_SOURCE_DIR) + "/examples/line-mode/export.qif"),
                dir.Read(output)));
}

// The dialogue's lines are those of old: the name in double quotes with its bytes.
TEST(ScreenText, TheDialogueKeepsTheNamesBytes) {
  // The folder stays empty, so the missing input is what the dialogue reports.
  TempDir dir;
  BinaryRun run = RunBinary(dir.path(), {"in\x1b.txt", "out.qif"}, " ");
  // The dialogue ends with 0 even after this refusal; a run without questions gives 1 for a
  // missing input.
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(
      SameBytes(Banner() + Lines({"Input file \"in\x1b.txt\" does not exist", ""}), run.stdout_));
}

}  // namespace
}  // namespace ledgrix::testing
