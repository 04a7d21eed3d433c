// `ledgrix --check` through the real binary: generated exports of both layouts converted with
// and without --import-ready, their clean QIF files reconciled, and each of six damages to a
// QIF file at random places (a fixed seed, so every run makes the same ones) listed as exactly
// the damaged record, with the transaction it should have matched, and nothing else. Then what
// --check refuses and that it leaves every file as it was.
#include <fcntl.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace ledgrix::testing {
namespace {

constexpr const char* kHeading = "The following records need a look";

std::vector<std::string> SplitCrLf(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(bytes.substr(start, end - start));
  }
  return lines;
}

/// The export line (1-based) of each transaction of a generated export, worked out from its
/// lines: a line that begins with a quoted date, except, in the line layout, one that repeats
/// the line before it up to the comma after the payee (a split line).
std::vector<int64_t> TransactionLines(const std::string& exported, bool line_layout) {
  std::vector<int64_t> found;
  std::string key;
  std::vector<std::string> lines = SplitCrLf(exported);
  for (size_t k = 1; k < lines.size(); ++k) {
    const std::string& line = lines[k];
    if (line.size() < 2 || line[0] != '"' || line[1] < '0' || line[1] > '9') continue;
    if (line_layout) {
      // No field before the payee holds a comma, and no payee holds a quote.
      size_t comma = 0;
      for (int n = 0; n < 4; ++n) comma = line.find(',', comma + 1);
      std::string this_key = line.substr(0, line.find("\",", comma) + 2);
      if (this_key == key) continue;
      key = this_key;
    }
    found.push_back(static_cast<int64_t>(k + 1));
  }
  return found;
}

/// A QIF file as its header lines and its records, each record's lines with its ^ line.
struct QifFile {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> records;

  explicit QifFile(const std::string& bytes) {
    std::vector<std::string> record;
    for (const std::string& line : SplitCrLf(bytes)) {
      if (line[0] == '!' && records.empty() && record.empty()) {
        header.push_back(line);
        continue;
      }
      record.push_back(line);
      if (line == "^") {
        records.push_back(record);
        record.clear();
      }
    }
  }
  std::string Bytes() const {
    std::string bytes;
    for (const std::string& line : header) bytes += line + "\r\n";
    for (const auto& record : records) {
      for (const std::string& line : record) bytes += line + "\r\n";
    }
    return bytes;
  }
};

/// An amount line's text ("T-12.50 ", "$40.00") one cent higher, its form kept.
std::string OneCentMore(const std::string& line) {
  size_t point = line.find('.');
  std::string digits = line.substr(1, point - 1) + line.substr(point + 1, 2);
  bool negative = digits[0] == '-';
  int64_t cents = std::stoll(negative ? digits.substr(1) : digits) * (negative ? -1 : 1) + 1;
  std::string sign = cents < 0 ? "-" : "";
  int64_t magnitude = cents < 0 ? -cents : cents;
  std::string fraction = std::to_string(magnitude % 100);
  if (fraction.size() < 2) fraction = "0" + fraction;
  return line.substr(0, 1) + sign + std::to_string(magnitude / 100) + "." + fraction +
         line.substr(point + 3);
}

/// A D line ("D1/ 5/94", "D12/31/1993") moved by one day within its month, its form kept.
std::string OneDayOn(const std::string& line) {
  size_t slash = line.find('/');
  size_t second = line.find('/', slash + 1);
  int day = std::stoi(line.substr(slash + 1, second - slash - 1));
  day = day < 28 ? day + 1 : day - 1;
  std::string text = (day < 10 ? " " : "") + std::to_string(day);
  return line.substr(0, slash + 1) + text + line.substr(second);
}

/// The entries of the section that --check writes after its console lines.
std::vector<std::string> Entries(const std::string& out) {
  std::vector<std::string> entries;
  size_t at = out.find(std::string(kHeading) + "\r\n");
  if (at == std::string::npos) return entries;
  for (const std::string& line : SplitCrLf(out.substr(at))) {
    if (line.rfind("     ", 0) == 0) entries.push_back(line.substr(5));
  }
  return entries;
}

/// What one entry must be: its beginning, texts it must hold, texts it must not.
struct Expected {
  std::string begins;
  std::vector<std::string> holds;
  std::vector<std::string> lacks;
};

const char* kUnmatched = "matches no transaction of the export by date and amount";
const char* kNoRecord = "no record in the QIF file";

std::string Record(size_t index) { return "QIF record " + std::to_string(index + 1) + " | "; }
std::string ExportLine(int64_t line) { return "export line " + std::to_string(line) + " | "; }

struct Form {
  const char* layout;
  bool import_ready;
};

TEST(CheckEndToEnd, DamagedQifFilesOfGeneratedExports) {
  const std::vector<Form> forms = {
      {"line", false}, {"line", true}, {"stream", false}, {"stream", true}};
  const std::vector<int> seeds = {1993, 2001, 2017, 4242, 77};
  for (const Form& form : forms) {
    for (int seed : seeds) {
      std::string trace = std::string(form.layout) + (form.import_ready ? " import-ready" : "") +
                          " seed " + std::to_string(seed);
      SCOPED_TRACE(trace);
      TempDir dir;
      std::string count = std::to_string(40 + seed % 50);
      std::string generate = std::string(LEDGRIX_GENERATE) + " " + form.layout + " " + count + " " +
                             std::to_string(seed) + " -o " + dir.File("export.txt") +
                             " 2>/dev/null";
      ASSERT_EQ(std::system(generate.c_str()), 0);
      std::vector<std::string> convert = {"--layout=" + std::string(form.layout)};
      std::vector<std::string> check = {"--check", "--layout=" + std::string(form.layout)};
      if (form.import_ready) {
        convert.push_back("--import-ready");
        check.push_back("--import-ready");
      }
      convert.insert(convert.end(), {"export.txt", "export.qif"});
      BinaryRun converted = RunBinary(dir.path(), convert, "");
      ASSERT_EQ(converted.status, 0) << converted.stdout_ << converted.stderr_;

      const std::string exported = dir.Read("export.txt");
      const QifFile clean(dir.Read("export.qif"));
      std::vector<int64_t> lines = TransactionLines(exported, std::string(form.layout) == "line");
      ASSERT_EQ(lines.size(), clean.records.size());
      ASSERT_EQ(lines.size(), static_cast<size_t>(std::stoi(count)));

      auto run_check = [&](const QifFile& qif) {
        dir.Write("damaged.qif", qif.Bytes());
        std::vector<std::string> args = check;
        args.insert(args.end(), {"export.txt", "damaged.qif"});
        return RunBinary(dir.path(), args, "");
      };
      BinaryRun reconciled = run_check(clean);
      EXPECT_EQ(reconciled.status, 0) << reconciled.stdout_;
      EXPECT_EQ(reconciled.stdout_.rfind("Reconciled: " + count + " of " + count, 0), 0u)
          << reconciled.stdout_;

      std::mt19937 random(static_cast<unsigned>(seed));
      size_t n = clean.records.size();
      auto place = [&](size_t below) {
        return std::uniform_int_distribution<size_t>(0, below - 1)(random);
      };
      // The records with $ lines, for the damage to one of them.
      std::vector<size_t> splits;
      for (size_t k = 0; k < n; ++k) {
        for (const std::string& line : clean.records[k]) {
          if (line[0] == '$') {
            splits.push_back(k);
            break;
          }
        }
      }
      ASSERT_FALSE(splits.empty());

      struct Damage {
        std::string name;
        QifFile qif;
        std::vector<Expected> entries;
      };
      std::vector<Damage> damages;
      {
        size_t i = place(n);
        QifFile qif = clean;
        qif.records.erase(qif.records.begin() + static_cast<ptrdiff_t>(i));
        damages.push_back({"record " + std::to_string(i + 1) + " removed",
                           qif,
                           {{ExportLine(lines[i]), {kNoRecord}, {}}}});
      }
      {
        size_t i = place(n);
        QifFile qif = clean;
        qif.records.insert(qif.records.begin() + static_cast<ptrdiff_t>(i) + 1, qif.records[i]);
        damages.push_back({"record " + std::to_string(i + 1) + " duplicated",
                           qif,
                           {{Record(i + 1), {kUnmatched}, {"in place of"}}}});
      }
      {
        size_t i = place(n - 1);
        QifFile qif = clean;
        // The next record's L line joins this one's, before its P line; the next record goes.
        std::vector<std::string>& merged = qif.records[i];
        std::string next_l;
        for (const std::string& line : qif.records[i + 1]) {
          if (line[0] == 'L') next_l = line;
        }
        size_t p = 0;
        while (merged[p][0] != 'P') ++p;
        merged.insert(merged.begin() + static_cast<ptrdiff_t>(p), next_l);
        qif.records.erase(qif.records.begin() + static_cast<ptrdiff_t>(i) + 1);
        damages.push_back(
            {"records " + std::to_string(i + 1) + " and " + std::to_string(i + 2) + " merged",
             qif,
             {{Record(i), {"2 L lines"}, {kUnmatched}},
              {ExportLine(lines[i + 1]), {kNoRecord}, {}}}});
      }
      {
        size_t i = place(n);
        QifFile qif = clean;
        for (std::string& line : qif.records[i]) {
          if (line[0] == 'T') line = OneCentMore(line);
        }
        damages.push_back({"the amount of record " + std::to_string(i + 1) + " changed",
                           qif,
                           {{Record(i), {kUnmatched, "in place of " + ExportLine(lines[i])}, {}}}});
      }
      {
        size_t i = splits[place(splits.size())];
        QifFile qif = clean;
        for (std::string& line : qif.records[i]) {
          if (line[0] == '$') {
            line = OneCentMore(line);
            break;
          }
        }
        damages.push_back({"a $ line of record " + std::to_string(i + 1) + " changed",
                           qif,
                           {{Record(i), {"split amounts add up to"}, {kUnmatched}}}});
      }
      {
        size_t i = place(n);
        QifFile qif = clean;
        for (std::string& line : qif.records[i]) {
          if (line[0] == 'D') line = OneDayOn(line);
        }
        damages.push_back({"the date of record " + std::to_string(i + 1) + " moved",
                           qif,
                           {{Record(i), {kUnmatched, "in place of " + ExportLine(lines[i])}, {}}}});
      }

      for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        BinaryRun run = run_check(damage.qif);
        EXPECT_EQ(run.status, 65);
        std::vector<std::string> entries = Entries(run.stdout_);
        ASSERT_EQ(entries.size(), damage.entries.size()) << run.stdout_;
        for (size_t k = 0; k < entries.size(); ++k) {
          const Expected& e = damage.entries[k];
          EXPECT_EQ(entries[k].rfind(e.begins, 0), 0u) << entries[k];
          for (const std::string& text : e.holds) {
            EXPECT_NE(entries[k].find(text), std::string::npos) << entries[k];
          }
          for (const std::string& text : e.lacks) {
            EXPECT_EQ(entries[k].find(text), std::string::npos) << entries[k];
          }
        }
      }
    }
  }
}

TEST(CheckEndToEnd, ReadsOnlyAndTakesNoLock) {
  // The line-layout example and its import-ready QIF file, in a folder that another run holds
  // locked: the check reads both, writes only its standard output, and leaves the folder as it
  // was. A check that took the folder's lock, shared or not, would be refused.
  TempDir dir;
  const std::string examples = std::string(LEDGRIX_SOURCE_DIR) + "/examples/line-mode/";
  dir.Write("export.txt", ReadFile(examples + "export.txt"));
  dir.Write("export.qif", ReadFile(examples + "export.import-ready.qif"));
  dir.Write("errfile.txt", "an earlier log\r\n");
  Snapshot before = TakeFolder(dir.path());
  int folder = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  ASSERT_EQ(flock(folder, LOCK_EX | LOCK_NB), 0);
  BinaryRun run =
      RunBinary(dir.path(), {"--check", "--import-ready", "export.txt", "export.qif"}, "");
  close(folder);
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(SameBytes("Reconciled: 5 of 5 transactions, total -55.50\n", run.stdout_));
  EXPECT_EQ(run.stderr_, "");
  EXPECT_EQ(TakeFolder(dir.path()), before);

  // Read as the default form, the !Type: line is no QIF field: the first record is listed.
  run = RunBinary(dir.path(), {"--check", "export.txt", "export.qif"}, "");
  EXPECT_EQ(run.status, 65);
  EXPECT_TRUE(SameBytes(
      "Check: 1 of 5 records need a look (listed below)\n"
      "Export: 5 transactions, total -55.50   QIF file: 5 records, total -55.50\n" +
          Lines({kHeading,
                 R"(     QIF record 1 | D12/31/1993 | PGrocer Inc | line that is no QIF field: )"
                 R"("!Type:Bank")",
                 "", ""}),
      run.stdout_));
  EXPECT_EQ(TakeFolder(dir.path()), before);
}

TEST(CheckEndToEnd, Refusals) {
  TempDir dir;
  const std::string examples = std::string(LEDGRIX_SOURCE_DIR) + "/examples/stream-mode/";
  dir.Write("export.txt", ReadFile(examples + "export.txt"));
  dir.Write("export.qif", ReadFile(examples + "export.qif"));
  Lay(dir, {{"folder/", ""}});
  Snapshot before = TakeFolder(dir.path());
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string errors;
  };
  const std::string hint = "Try 'ledgrix --help'\n";
  const std::vector<Case> cases = {
      {{"--check", "--overwrite", "export.txt", "export.qif"},
       64,
       "ledgrix: Option --overwrite cannot be given with --check\n" + hint},
      {{"--check", "--no-overwrite", "export.txt", "export.qif"},
       64,
       "ledgrix: Option --no-overwrite cannot be given with --check\n" + hint},
      {{"--reconcile", "--check", "export.txt", "export.qif"},
       64,
       "ledgrix: Option --reconcile cannot be given with --check\n" + hint},
      {{"--check", "--log=check.log", "export.txt", "export.qif"},
       64,
       "ledgrix: Option --log cannot be given with --check\n" + hint},
      {{"--check", "--into=folder", "export.txt", "export.qif"},
       64,
       "ledgrix: Option --into cannot be given with --check\n" + hint},
      {{"--check", "export.txt"}, 64, "ledgrix: Missing the output file name\n" + hint},
      {{"--check", "missing.txt", "export.qif"},
       1,
       "ledgrix: input file \"missing.txt\" does not exist\n"},
      {{"--check", "export.txt", "missing.qif"},
       1,
       "ledgrix: QIF file \"missing.qif\" does not exist\n"},
      {{"--check", "export.txt", "folder"}, 1, "ledgrix: QIF file \"folder\" does not exist\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    BinaryRun run = RunBinary(dir.path(), c.args, "");
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.stdout_, "");
    EXPECT_TRUE(SameBytes(c.errors, run.stderr_));
    EXPECT_EQ(TakeFolder(dir.path()), before);
  }
}

// --check reads its command line as every run without questions: options after the names,
// --quiet, "-" refused as a name, and a failure told on standard error with the file and the
// reason (the child under LC_ALL=C), its code the status.
TEST(CheckEndToEnd, TheCommandLineOfARunWithoutQuestions) {
  const std::string examples = std::string(LEDGRIX_SOURCE_DIR) + "/examples/line-mode/";
  TempDir dir;
  dir.Write("export.txt", ReadFile(examples + "export.txt"));
  dir.Write("export.qif", ReadFile(examples + "export.import-ready.qif"));
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out, err;
  };
  const std::vector<Case> cases = {
      {{"export.txt", "export.qif", "--import-ready", "--check"},
       0,
       "Reconciled: 5 of 5 transactions, total -55.50\n",
       ""},
      {{"--check", "--quiet", "--import-ready", "export.txt", "export.qif"}, 0, "", ""},
      {{"--check", "export.txt", "-"},
       64,
       "",
       "ledgrix: \"-\" is no file name here: ledgrix reads and writes named files only, and "
       "reads both again to reconcile them\nTry 'ledgrix --help'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    BinaryRun run = RunBinary(dir.path(), c.args, "");
    EXPECT_EQ(run.status, c.status);
    EXPECT_TRUE(SameBytes(c.out, run.stdout_));
    EXPECT_TRUE(SameBytes(c.err, run.stderr_));
  }

  // A QIF file that opens but cannot be read (see the failure tests), where the system allows it.
  int fd = open("/proc/self/mem", O_RDONLY);
  char byte;
  bool fails = fd >= 0 && read(fd, &byte, 1) < 0 && errno == EIO;
  if (fd >= 0) close(fd);
  if (!fails) return;
  BinaryRun run =
      RunBinaryWith(dir.path(), {"--check", "--layout=line", "export.txt", "/proc/self/mem"}, "",
                    [] { return setenv("LC_ALL", "C", 1) == 0; });
  EXPECT_EQ(run.status, 100);
  EXPECT_TRUE(SameBytes("", run.stdout_));
  EXPECT_TRUE(
      SameBytes("ledgrix: cannot read \"/proc/self/mem\": Input/output error\n", run.stderr_));
}

TEST(CheckEndToEnd, PayeesInTheExportsCharacterSet) {
  // A payee in code page 850 (0x82 is e acute, 0x81 u diaeresis) of a transaction without a
  // record: listed in UTF-8 with --charset, as the rest of errfile.txt is, and as it stands
  // without. In a conversion the byte 26 before it stops the conversion there.
  TempDir dir;
  const std::string cafe = "\"3/1/1994\",\"\",12.50,\"\",\"Caf\x82 M\x81ller\",-12.50,\"Food\"";
  dir.Write("export.txt", Lines({"first", cafe}));
  dir.Write("empty.qif", "");
  const std::string console =
      "Check: 1 of 1 records need a look (listed below)\n"
      "Export: 1 transactions, total -12.50   QIF file: 0 records, total 0.00\n";
  BinaryRun converted = RunBinary(
      dir.path(), {"--check", "--charset=CP850", "--layout=line", "export.txt", "empty.qif"}, "");
  EXPECT_EQ(converted.status, 65);
  EXPECT_TRUE(SameBytes(console + Lines({kHeading,
                                         "     export line 2 | \"3/1/1994\" | \"Caf\xc3\xa9 "
                                         "M\xc3\xbcller\" | -12.50 | no record in the QIF file",
                                         "", ""}),
                        converted.stdout_));
  BinaryRun raw =
      RunBinary(dir.path(), {"--check", "--layout=line", "export.txt", "empty.qif"}, "");
  EXPECT_EQ(raw.status, 65);
  EXPECT_TRUE(SameBytes(console + Lines({kHeading,
                                         "     export line 2 | \"3/1/1994\" | \"Caf\x82 "
                                         "M\x81ller\" | -12.50 | no record in the QIF file",
                                         "", ""}),
                        raw.stdout_));

  dir.Write("cut.txt", Lines({"first", "\x1a", cafe}));
  BinaryRun run =
      RunBinary(dir.path(), {"--layout=line", "--charset=CP850", "cut.txt", "cut.qif"}, "");
  EXPECT_EQ(run.status, 65);
  const std::string log = dir.Read("errfile.txt");
  const std::string entry =
      "     export line 3 | \"3/1/1994\" | \"Caf\xc3\xa9 M\xc3\xbcller\" | -12.50 | no record "
      "in the QIF file\r\n";
  EXPECT_NE(log.find(std::string(kHeading) + "\r\n" + entry), std::string::npos) << Escape(log);
}

}  // namespace
}  // namespace ledgrix::testing

namespace ledgrix::testing {
namespace {

// The report of --check is the check's summary: standard output must not be one of the two
// files it reads, or the report would land in them. The shell's >> leaves the file as it was
// until the program writes, so the refusal leaves both files whole.
TEST(CheckEndToEnd, AStandardOutputOntoOneOfTheFilesIsRefused) {
  const std::string examples = std::string(LEDGRIX_SOURCE_DIR) + "/examples/line-mode/";
  for (const char* onto : {"export.qif", "export.txt"}) {
    SCOPED_TRACE(onto);
    TempDir dir;
    dir.Write("export.txt", ReadFile(examples + "export.txt"));
    dir.Write("export.qif", ReadFile(examples + "export.import-ready.qif"));
    Snapshot before = TakeFolder(dir.path());
    const std::string file = dir.File(onto);
    BinaryRun run = RunBinaryWith(
        dir.path(), {"--check", "--import-ready", "export.txt", "export.qif"}, "", [file] {
          int fd = open(file.c_str(), O_WRONLY | O_APPEND);
          return fd >= 0 && dup2(fd, STDOUT_FILENO) == STDOUT_FILENO && close(fd) == 0;
        });
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(SameBytes(
        "ledgrix: standard output or standard error is one of the files: redirect it elsewhere\n",
        run.stderr_));
    EXPECT_EQ(TakeFolder(dir.path()), before);
  }
}

// A record that needs a look is listed with its QIF lines and the export's fields as they are.
// A pipe gets those bytes unchanged (the text errfile.txt would get); a terminal gets each
// control byte but the tab and the line ends as \NNN, so that an escape sequence planted in a
// payee is shown, not obeyed.
TEST(CheckEndToEnd, ATerminalIsShownTheControlBytesOfTheFilesNotSentThem) {
  const std::string exported =
      "title\r\n\"3/1/2001\",\"\",5.00,\"\",\"Evil\x1b]2;owned\x07\",-5.00,\"Tools\"\r\n";
  const std::string qif =
      "!Type:Bank\r\nD3/ 1/2001\r\nT-5.01\r\nC*\r\nLTools\r\nPEvil\x1b]2;owned\x07\r\n^\r\n";
  TempDir dir;
  dir.Write("export.txt", exported);
  dir.Write("export.qif", qif);
  const std::vector<std::string> args = {"--check", "--import-ready", "--layout=line", "export.txt",
                                         "export.qif"};
  BinaryRun piped = RunBinary(dir.path(), args, "");
  EXPECT_EQ(piped.status, 65);
  EXPECT_NE(piped.stdout_.find("PEvil\x1b]2;owned\x07"), std::string::npos) << piped.stdout_;

  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 || !ptsname(master)) {
    if (master >= 0) close(master);
    GTEST_SKIP() << "no pseudo-terminal here";
  }
  int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  struct termios settings;
  ASSERT_EQ(tcgetattr(slave, &settings), 0);
  settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);  // the bytes read are the bytes written
  ASSERT_EQ(tcsetattr(slave, TCSANOW, &settings), 0);
  BinaryRun shown = RunBinaryWith(dir.path(), args, "", [slave, master] {
    return dup2(slave, STDOUT_FILENO) == STDOUT_FILENO && close(slave) == 0 && close(master) == 0;
  });
  close(slave);
  std::string screen = ReadTerminalToEnd(master);
  close(master);
  EXPECT_EQ(shown.status, 65);
  // The same report, each control byte written out: ESC is \033, BEL \007.
  std::string expected = piped.stdout_;
  for (size_t at; (at = expected.find('\x1b')) != std::string::npos;)
    expected.replace(at, 1, "\\033");
  for (size_t at; (at = expected.find('\x07')) != std::string::npos;)
    expected.replace(at, 1, "\\007");
  EXPECT_TRUE(SameBytes(expected, screen));
}

}  // namespace
}  // namespace ledgrix::testing
