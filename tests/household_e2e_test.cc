// Runs of the real binary with --into: several exports into one folder, each account's QIF
// file and log as its own single run writes them, all.qif with each transfer once, the
// summary table, the checks of every export before anything is written, and the usage errors.
// The household is that of tests/readers/household/: checking.txt and Visa.txt in the line
// layout, savings.txt in the stream layout; the card payment of 1/10/1994 (100.00 from
// checking, [Visa] and [checking]) and the saving of 1/20/1994 (200.00 to savings) stand in
// both accounts' exports.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/harness.h"
#include "tests/support/lines.h"

namespace ledgrix::testing {
namespace {

namespace fs = std::filesystem;

const std::string kHousehold = std::string(LEDGRIX_SOURCE_DIR) + "/tests/readers/household/";

bool CloseStandardInput() { return close(STDIN_FILENO) == 0 || errno == EBADF; }

BinaryRun RunWithoutInput(const TempDir& dir, const std::vector<std::string>& args) {
  return RunBinaryWith(dir.path(), args, "", CloseStandardInput);
}

Snapshot HouseholdExports() {
  return {{"checking.txt", ReadFile(kHousehold + "checking.txt")},
          {"Visa.txt", ReadFile(kHousehold + "Visa.txt")},
          {"savings.txt", ReadFile(kHousehold + "savings.txt")}};
}

const std::vector<std::string> kIntoBook = {"--layout=auto", "--import-ready", "--into=book",
                                            "checking.txt",  "Visa.txt",       "--type=Visa=CCard",
                                            "savings.txt"};

// The records that all.qif leaves out: the second side of each transfer, in the account given
// later on the command line.
const std::string kVisaPayment =
    Lines({"D1/10/1994", "T100.00", "C*", "L[checking]", "PPayment", "^"});
const std::string kSavingsFromChecking =
    Lines({"D1/20/1994", "T200.00", "C*", "PFrom checking", "L[checking]", "MMonthly saving", "^"});

std::string Without(std::string text, const std::string& part) {
  size_t at = text.find(part);
  EXPECT_NE(at, std::string::npos) << Escape(part);
  if (at != std::string::npos) text.erase(at, part.size());
  return text;
}

TEST(IntoAFolder, EachAccountAsItsOwnRunAndAllQifWithEachTransferOnce) {
  TempDir dir;
  Lay(dir, HouseholdExports());
  BinaryRun run = RunWithoutInput(dir, kIntoBook);
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(SameBytes("", run.stderr_));
  // Totals: checking -25.50 - 100.00 + 500.00 - 200.00, Visa -12.00 + 100.00 - 40.00, savings
  // 200.00 + 1.25.
  const std::string book = fs::canonical(dir.path()).string() + "/book";
  EXPECT_TRUE(
      SameBytes("Export        Layout  Transactions    Total  Reconciled\n"
                "checking.txt  line               4  +174.50  yes\n"
                "Visa.txt      line               3   +48.00  yes\n"
                "savings.txt   stream             2  +201.25  yes\n"
                "All accounts: " +
                    book + "/all.qif, 2 transfers between them written once\n",
                run.stdout_));

  // Each account byte for byte as a run of its own with its account and type writes it.
  struct Account {
    const char* name;
    const char* type;
  };
  std::string all;
  for (const Account& a :
       {Account{"checking", "Bank"}, Account{"Visa", "CCard"}, Account{"savings", "Bank"}}) {
    SCOPED_TRACE(a.name);
    const std::string name = a.name;
    TempDir single;
    single.Write(name + ".txt", ReadFile(kHousehold + name + ".txt"));
    BinaryRun alone =
        RunWithoutInput(single, {"--layout=auto", std::string("--import-ready=") + a.type,
                                 "--account=" + name, name + ".txt", name + ".qif"});
    EXPECT_EQ(alone.status, 0);
    const std::string qif = single.Read(name + ".qif");
    EXPECT_TRUE(SameBytes(qif, dir.Read("book/" + name + ".qif")));
    EXPECT_TRUE(SameBytes(single.Read("errfile.txt"), dir.Read("book/" + name + ".log")));
    all += name == "Visa"      ? Without(qif, kVisaPayment)
           : name == "savings" ? Without(qif, kSavingsFromChecking)
                               : qif;
  }
  EXPECT_TRUE(SameBytes(all, dir.Read("book/all.qif")));
  EXPECT_FALSE(dir.Exists("errfile.txt"));

  // Once more: every file of the folder is there, so each is refused without --overwrite,
  // and the folder is left as it is; with it, the same files again.
  Snapshot before = TakeFolder(dir.path());
  BinaryRun again = RunWithoutInput(dir, kIntoBook);
  EXPECT_EQ(again.status, 1);
  EXPECT_TRUE(SameBytes("", again.stdout_));
  std::string refusals;
  for (const char* name : {"checking", "Visa", "savings"}) {
    refusals += "ledgrix: output file \"book/" + std::string(name) +
                ".qif\" already exists: give --overwrite to replace it\n"
                "ledgrix: log file \"book/" +
                name + ".log\" already exists: give --overwrite to replace it\n";
  }
  refusals +=
      "ledgrix: output file \"book/all.qif\" already exists: give --overwrite to replace it\n";
  EXPECT_TRUE(SameBytes(refusals, again.stderr_));
  EXPECT_EQ(TakeFolder(dir.path()), before);
  std::vector<std::string> overwrite = kIntoBook;
  overwrite.push_back("--overwrite");
  BinaryRun replaced = RunWithoutInput(dir, overwrite);
  EXPECT_EQ(replaced.status, 0);
  EXPECT_EQ(TakeFolder(dir.path()), before);
}

// The pairing: each kept side takes the first side of the other account not yet taken, on
// its date with the opposite amount; sides that find none stay in all.qif. Checking pays the
// card 100.00 twice on 2/14/1994 and 50.00 on 2/15/1994; the card holds one 100.00 from
// checking on 2/14, a second one on 2/16 (another date), and -50.00 on 2/15 (the same sign).
TEST(IntoAFolder, EachSideIsPairedOnceByDateAndOppositeAmount) {
  const std::string checking =
      Lines({"Checking", "\"2/14/1994\",\"\",100.00,\"\",\"Card A\",-100.00,\"[card]\"",
             "\"2/14/1994\",\"\",100.00,\"\",\"Card B\",-100.00,\"[card]\"",
             "\"2/15/1994\",\"\",50.00,\"\",\"Card C\",-50.00,\"[card]\""});
  const std::string card =
      Lines({"Card", "\"2/14/1994\",100.00,\"\",\"\",\"Paid 1\",100.00,\"[checking]\"",
             "\"2/16/1994\",100.00,\"\",\"\",\"Paid 2\",100.00,\"[checking]\"",
             "\"2/15/1994\",\"\",50.00,\"\",\"Paid 3\",-50.00,\"[checking]\""});
  TempDir dir;
  Lay(dir, {{"checking.txt", checking}, {"card.txt", card}});
  BinaryRun run = RunWithoutInput(
      dir, {"--layout=line", "--import-ready", "--into=book", "checking.txt", "card.txt"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.stdout_.find(", 1 transfer between them written once\n"), std::string::npos)
      << Escape(run.stdout_);
  const std::string paid_1 = Lines({"D2/14/1994", "T100.00", "C*", "L[checking]", "PPaid 1", "^"});
  EXPECT_TRUE(SameBytes(dir.Read("book/checking.qif") + Without(dir.Read("book/card.qif"), paid_1),
                        dir.Read("book/all.qif")));
}

// A check that one export fails refuses the whole run with status 1 before any file is
// created: no folder, no QIF file, no log.
TEST(IntoAFolder, OneRefusalRefusesTheWholeRun) {
  struct Case {
    const char* shows;
    std::vector<std::string> args;
    std::string error;
    std::function<void(const TempDir&)> also_lay = nullptr;
  };
  const std::vector<Case> cases = {
      {"an input missing",
       {"--layout=auto", "--import-ready", "--into=book", "checking.txt", "missing.txt",
        "savings.txt"},
       "ledgrix: input file \"missing.txt\" does not exist\n"},
      {"a layout that cannot be told",
       {"--layout=auto", "--import-ready", "--into=book", "checking.txt", "odd.txt"},
       "ledgrix: cannot tell the layout of \"odd.txt\" from its lines: give --layout=line (MYM "
       "9.0 and later) or --layout=stream\n",
       [](const TempDir& dir) { dir.Write("odd.txt", "title\r\nhello\r\n"); }},
      {"a link where a log goes",
       {"--layout=auto", "--import-ready", "--into=book", "checking.txt", "Visa.txt"},
       "ledgrix: the log \"book/Visa.log\" is a link, a special file or a file with more than "
       "one name; it is left as it is: remove it\n",
       [](const TempDir& dir) {
         fs::create_directory(dir.File("book"));
         ASSERT_EQ(symlink("../savings.txt", dir.File("book/Visa.log").c_str()), 0);
       }},
      {"a folder whose parent is missing",
       {"--layout=auto", "--import-ready", "--into=no/book", "checking.txt"},
       "ledgrix: the folder \"no/book\" of --into cannot be created: \"no\" is not a folder\n"},
      {"a plain file in the folder's place",
       {"--layout=auto", "--import-ready", "--into=savings.txt", "checking.txt"},
       "ledgrix: the folder \"savings.txt\" of --into is not a folder\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    TempDir dir;
    Lay(dir, HouseholdExports());
    if (c.also_lay) c.also_lay(dir);
    Snapshot before = TakeFolder(dir.path());
    BinaryRun run = RunWithoutInput(dir, c.args);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(SameBytes("", run.stdout_));
    EXPECT_TRUE(SameBytes(c.error, run.stderr_));
    EXPECT_EQ(TakeFolder(dir.path()), before) << "a file was created or changed";
  }
}

TEST(IntoAFolder, UsageErrorsNameWhatIsWrong) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const std::vector<Case> cases = {
      {{"--layout=auto", "--into=book", "checking.txt"}, "Option --into needs --import-ready"},
      {{"--import-ready", "--into=book", "checking.txt"}, "Option --into needs --layout"},
      {{"--layout=auto", "--import-ready", "--into=book", "--account=X", "checking.txt"},
       "Options --into and --account exclude each other: each account is named after its "
       "export"},
      {{"--layout=auto", "--import-ready", "--into=book", "--log=x.log", "checking.txt"},
       "Options --into and --log exclude each other: each account's log is DIR/NAME.log"},
      {{"--layout=auto", "--import-ready", "--into=book"}, "Missing the export file names"},
      {{"--layout=auto", "--import-ready", "--into=book", "checking.txt", "old/checking.txt"},
       "Two exports give the account name \"checking\""},
      {{"--layout=auto", "--import-ready", "--into=book", "all.txt"},
       "The export \"all.txt\" gives the account name \"all\", which all.qif takes"},
      {{"--layout=auto", "--import-ready", "--into=book", "a\tb.txt"},
       "The account name $'a\\tb' of $'a\\tb.txt' holds a control character: rename the export"},
      {{"--layout=auto", "--import-ready", "--into=book", "--type=visa=CCard", "Visa.txt"},
       "Option --type names \"visa\", which is no export's account"},
      {{"--layout=auto", "--import-ready", "--type=Visa=CCard", "Visa.txt", "Visa.qif"},
       "Option --type needs --into"},
      {{"--layout=auto", "--import-ready", "--into=book", "--type=Visa=Savings", "Visa.txt"},
       "Unknown account type \"Savings\": use Bank, Cash, CCard, Oth A or Oth L"},
      {{"--layout=auto", "--import-ready", "--into=book", "-"},
       "\"-\" is no file name here: ledgrix reads and writes named files only, and reads both "
       "again to reconcile them"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    TempDir dir;
    Lay(dir, HouseholdExports());
    Snapshot before = TakeFolder(dir.path());
    BinaryRun run = RunWithoutInput(dir, c.args);
    EXPECT_EQ(run.status, 64);
    EXPECT_TRUE(SameBytes("", run.stdout_));
    EXPECT_TRUE(SameBytes("ledgrix: " + c.error + "\nTry 'ledgrix --help'\n", run.stderr_));
    EXPECT_EQ(TakeFolder(dir.path()), before);
  }
}

// An export that needs a look makes the status 65; the table says where to look.
TEST(IntoAFolder, AnExportThatNeedsALookGivesStatus65) {
  TempDir dir;
  Lay(dir, {{"checking.txt", ReadFile(kHousehold + "checking.txt")},
            {"cash.txt",
             ReadFile(std::string(LEDGRIX_SOURCE_DIR) + "/examples/stream-mode/export.txt")}});
  BinaryRun run = RunWithoutInput(dir, {"--layout=auto", "--import-ready", "--into=book",
                                        "--type=cash=Cash", "checking.txt", "cash.txt"});
  EXPECT_EQ(run.status, 65);
  EXPECT_TRUE(SameBytes("", run.stderr_));
  // The stream example's QIF file holds -182.00: its Cafe has no record.
  const std::string book = fs::canonical(dir.path()).string() + "/book";
  EXPECT_TRUE(
      SameBytes("Export        Layout  Transactions    Total  Reconciled\n"
                "checking.txt  line               4  +174.50  yes\n"
                "cash.txt      stream             4  -182.00  no, see book/cash.log\n"
                "All accounts: " +
                    book + "/all.qif, 0 transfers between them written once\n",
                run.stdout_));
  EXPECT_TRUE(
      dir.Read("book/cash.qif").starts_with("!Account\r\nNcash\r\nTCash\r\n^\r\n!Type:Cash\r\n"));
}

}  // namespace
}  // namespace ledgrix::testing
