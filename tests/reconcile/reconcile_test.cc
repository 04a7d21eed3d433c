// The reconciliation of a QIF file against its export: the shipped examples, exports that the
// conversion gets wrong (the QIF file made by the real conversion in memory), each check of a
// record, the header lines of the import-ready form, the export's line rules, the caps of the
// lists, and an export that cannot be read twice. Every expected count, total and report line
// is worked out by hand from the export and the QIF lines, as the comments show.
#include "reconcile/reconcile.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "run/check_run.h"
#include "run/exit_status.h"
#include "tests/support/harness.h"

namespace ledgrix::testing {
namespace {

const std::string kExamples = std::string(LEDGRIX_SOURCE_DIR) + "/examples";

/// Hands out its bytes at most `step` at a time, so that lines and line ends fall across reads.
class DripSource : public ByteSource {
 public:
  DripSource(std::string_view bytes, size_t step) : bytes_(bytes), step_(step) {}
  size_t Read(unsigned char* buffer, size_t capacity) override {
    size_t n = std::min({capacity, step_, bytes_.size() - pos_});
    std::copy_n(bytes_.data() + pos_, n, buffer);
    pos_ += n;
    return n;
  }

 private:
  std::string_view bytes_;
  size_t step_;
  size_t pos_ = 0;
};

ReconcileResult ReconcileBoth(std::string_view export_bytes, std::string_view qif,
                              const ConversionOptions& opts = {}) {
  MemorySource exported(export_bytes);
  MemorySource written(qif);
  return Reconcile(&exported, &written, opts);
}

/// The QIF file alone, as after an input that cannot be read twice.
ReconcileResult RunQifOnly(std::string_view qif, const ConversionOptions& opts = {}) {
  MemorySource written(qif);
  return Reconcile(nullptr, &written, opts);
}

/// The console lines, each followed by "\n".
std::string Console(const ReconcileResult& result) {
  std::string all;
  for (const std::string& line : ConsoleLines(result)) all += line + "\n";
  return all;
}

/// The errfile.txt section: the heading, the entries with their five-space indent, two empty
/// lines.
std::string Section(const std::vector<std::string>& entries) {
  std::vector<std::string> lines = {"The following records need a look"};
  for (const std::string& entry : entries) lines.push_back("     " + entry);
  lines.push_back("");
  lines.push_back("");
  return Lines(lines);
}

/// The record lines of one QIF record, its ^ line added.
std::string Record(std::vector<std::string> lines) {
  lines.push_back("^");
  return Lines(lines);
}

TEST(Reconcile, ShippedExamples) {
  struct Case {
    const char* name;
    const char* folder;
    const char* console;
    std::vector<std::string> entries;  ///< empty: nothing in errfile.txt
  };
  const std::vector<Case> cases = {
      // Deposit minus payment of each transaction line: -25.50 (line 2), +100.00 (lines 6 and
      // 7, one split transaction), -30.00, -80.00, -20.00: -55.50. The T lines say the same.
      {"line layout: every transaction has its record",
       "line-mode",
       "Reconciled: 5 of 5 transactions, total -55.50\n",
       {}},
      // Lines 3, 8, 10, 11 and 16 are transactions: -50.00, -20.00, -5.00, -100.00, -12.00,
      // -187.00. The Cafe line 10 came right after a category line and was only logged, so the
      // QIF file has four records and -182.00.
      {"stream layout: the Cafe transaction was only logged",
       "stream-mode",
       "Check: 1 of 5 records need a look (listed in errfile.txt)\n"
       "Export: 5 transactions, total -187.00   QIF file: 4 records, total -182.00\n",
       {R"(export line 10 | "1/6/1994" | "Cafe" | -5.00 | no record in the QIF file)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = kExamples + "/" + c.folder;
    const std::string exported = ReadFile(folder + "/export.txt");
    const std::string qif = ReadFile(folder + "/export.qif");
    ReconcileResult result = ReconcileBoth(exported, qif);
    EXPECT_TRUE(SameBytes(c.console, Console(result)));
    EXPECT_TRUE(SameBytes(c.entries.empty() ? "" : Section(c.entries), ErrfileSection(result)));
    EXPECT_EQ(ReconcileExitStatus(result), c.entries.empty() ? 0 : kExitDataError);

    // The same bytes a few at a time: lines and their CR LF fall across reads.
    for (size_t step : {1, 2, 7}) {
      DripSource exported_drip(exported, step);
      DripSource qif_drip(qif, step);
      ReconcileResult dripped = Reconcile(&exported_drip, &qif_drip, {});
      EXPECT_EQ(Console(dripped), Console(result)) << "read " << step << " bytes at a time";
      EXPECT_EQ(ErrfileSection(dripped), ErrfileSection(result));
    }
  }
}

TEST(Reconcile, TheSameWhateverTheReadsGive) {
  // The line ends of a block are found 64 bytes at a time and kept across the lines; a read
  // moves the bytes. Exports and QIF files with every kind of line end (CR LF, a lone CR, a
  // lone LF inside and outside a quoted field), lines longer than the bytes kept, and quotes,
  // read whole and a few bytes at a time, give the same report.
  const std::vector<std::string> pieces = {
      R"("1/5/1994","",12.00,"","Shop",-12.00,"Food")",
      R"("1/5/1994","",12.00,"","Shop",-5.00,"Food")",
      R"("","","","","","","","","A memo")",
      R"("1/6/1994",3.50,"",1001,"Cafe ""Au Lait""",3.50,"Drinks")",
      "            3.50, \"Drinks\", \"E\"",
      R"("1/7/1994","",)" + std::string(300, 'x'),
      R"("1/8/1994","","",")" + std::string(1100, ','),
      std::string(70000, 'y'),
      R"("half a quoted)",
      "",
  };
  const std::vector<std::string> ends = {"\r\n", "\r", "\n"};
  uint64_t state = 1993;
  auto next = [&state](size_t n) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<size_t>(state >> 33) % n;
  };
  for (int round = 0; round < 40; ++round) {
    std::string exported = "title\r\n";
    std::string qif;
    for (int k = 0; k < 30; ++k) {
      exported += pieces[next(pieces.size())];
      // Mostly CR LF, as exports are; a lost CR or a lone CR now and then.
      exported += next(4) == 0 ? ends[next(ends.size())] : "\r\n";
      qif += std::string("D1/ ") + static_cast<char>('5' + next(4)) + "/94" + ends[next(3)];
      qif += std::string(next(2) ? "T-12.00" : "T3.50") + ends[next(3)] + "LFood" + ends[next(3)] +
             "^" + ends[next(3)];
    }
    SCOPED_TRACE("round " + std::to_string(round));
    for (bool line_mode : {true, false}) {
      const ConversionOptions opts{.LineMode = line_mode};
      ReconcileResult whole = ReconcileBoth(exported, qif, opts);
      for (size_t step : {1, 13, 64, 1000}) {
        DripSource exported_drip(exported, step + next(3));
        DripSource qif_drip(qif, step + next(3));
        ReconcileResult dripped = Reconcile(&exported_drip, &qif_drip, opts);
        EXPECT_EQ(Console(dripped), Console(whole)) << "reads of about " << step << " bytes";
        EXPECT_EQ(ErrfileSection(dripped), ErrfileSection(whole));
      }
    }
  }
}

TEST(Reconcile, ExportsTheConversionGetsWrong) {
  struct Case {
    const char* name;
    std::string input;
    ConversionOptions options;
    const char* console;
    std::vector<std::string> entries;
  };
  const std::string long_payee(220, 'P');
  const std::vector<Case> cases = {
      // The payee reader stops at the first quote inside the payee: the category and the split
      // come from the rest of the field, and "Jr""" is no amount. T is right, so the totals
      // agree (-1234.56 - 10.00).
      {"quotes inside a payee",
       Lines({"first", R"("1/5/1994","",1234.56,"","Smith, John ""Jr""",-1234.56,"Food")",
              R"("1/6/1994","",10.00,"","Plain",-10.00,"Food")"}),
       kLineMode,
       "Check: 1 of 2 records need a look (listed in errfile.txt)\n"
       "Export: 2 transactions, total -1244.56   QIF file: 2 records, total -1244.56\n",
       {R"(QIF record 1 | D1/ 5/94 | PSmith, John  | $ amount is not a number: "$Jr"""")"}},
      // 24 characters before the payee, 220 in it, then `",-12.00,"Food"`: the category's
      // closing quote is character 259, so the conversion's 255 characters end inside it.
      {"a transaction line cut at 255 characters",
       Lines({"first", R"("1/5/1994","",12.00,"",")" + long_payee + R"(",-12.00,"Food")",
              R"("1/6/1994","",10.00,"","Plain",-10.00,"Food")"}),
       kLineMode,
       "Check: 1 of 2 records need a look (listed in errfile.txt)\n"
       "Export: 2 transactions, total -22.00   QIF file: 2 records, total -22.00\n",
       {"QIF record 1 | D1/ 5/94 | P" + long_payee +
        " | export line 2 is longer than 255 characters and is cut inside its fields"}},
      // Read as the stream layout, each line is taken at the stream layout's fixed steps: the T
      // lines -.50 and 00.00 match neither -25.50 nor +100.00, and no indented line gives an L
      // line. The two 1/5/1994 lines are one transaction: 2 transactions, +74.50.
      {"a line-layout export converted as the stream layout",
       Lines({"first line", R"("12/31/1993","",25.50,1001,"Grocer Inc",-25.50,"Food")",
              R"("1/5/1994",100.00,"","","Acme Payroll",60.00,"Salary")",
              R"("1/5/1994",100.00,"","","Acme Payroll",40.00,"Bonus")"}),
       {.LineMode = false},
       "Check: 2 of 2 records need a look (listed in errfile.txt)\n"
       "Export: 2 transactions, total +74.50   QIF file: 2 records, total -0.50\n",
       {R"(QIF record 1 | D12/31/93 | Procer Inc",-25.50,"Foo | no L line; )"
        "matches no transaction of the export by date and amount | in place of export line 2 | "
        R"("12/31/1993" | "Grocer Inc" | -25.50)",
        R"(QIF record 2 | D1/ 5/94 | Pyroll",40.00,"Bonu | no L line; )"
        "matches no transaction of the export by date and amount | in place of export line 3 | "
        R"("1/5/1994" | "Acme Payroll" | +100.00)"}},
      // The categories of the export add up to 90.00 of 100.00; the converter writes them as
      // they are.
      {"a split whose amounts do not add up in the export",
       Lines({"first", R"("1/5/1994",100.00,"","","Pay",60.00,"Salary")",
              R"("1/5/1994",100.00,"","","Pay",30.00,"Bonus")"}),
       kLineMode,
       "Check: 1 of 1 records need a look (listed in errfile.txt)\n"
       "Export: 1 transactions, total +100.00   QIF file: 1 records, total +100.00\n",
       {"QIF record 1 | D1/ 5/94 | PPay | split amounts add up to +90.00, not +100.00; "
        "export line 2: category amounts add up to +90.00, not the amount"}},
      // The whole amount and then a part of 0.00: one split whose parts add up in the export.
      // The second line writes another L line while the transaction is not yet a split, then
      // S and $0.00: the record holds two L lines, and its $ lines add up to 0.00.
      {"a split whose first part is the whole amount, then a part of 0.00",
       Lines({"first", R"("3/1/2001","",3.50,"","Cafe",-3.50,"Dining")",
              R"("3/1/2001","",3.50,"","Cafe",0.00,"Tips")"}),
       kLineMode,
       "Check: 1 of 1 records need a look (listed in errfile.txt)\n"
       "Export: 1 transactions, total -3.50   QIF file: 1 records, total -3.50\n",
       {"QIF record 1 | D3/ 1/01 | PCafe | split amounts add up to 0.00, not -3.50; 2 L lines"}},
      // A memo whose quotes do not pair up (an inch sign) on a line that lost its CR: the bare
      // LF stands inside an open quote, so the Gas line that follows is read, by the converter
      // and by the check alike, as part of the memo. The check lists the transaction that
      // holds it instead of saying Reconciled on 2 of what are 3 transactions.
      {"a memo with an odd quote that runs on into the next transaction line",
       "first\r\n"
       R"("3/1/2001","",5.00,"","Hardware",-5.00,"Tools")"
       "\r\n"
       R"("","","","","","","","","2 x 3" nails")"
       "\n"
       R"("3/2/2001","",7.00,"","Gas",-7.00,"Auto")"
       "\r\n"
       R"("3/3/2001","",1.00,"","Cafe",-1.00,"Food")"
       "\r\n",
       kLineMode,
       "Check: 1 of 2 records need a look (listed in errfile.txt)\n"
       "Export: 2 transactions, total -6.00   QIF file: 2 records, total -6.00\n",
       {"QIF record 1 | D3/ 1/01 | PHardware | export line 2: a quoted field of export line 3 "
        "runs on over a line feed into a transaction line, which is not converted"}},
      // The conversion stops at the byte 26; the reconciliation reads on and counts line 4.
      {"a byte 26 in the middle",
       Lines({"first", R"("1/5/1994","",12.00,"","A",-12.00,"Food")",
              "\"1/6/1994\",\"\",10.00,\"\",\"B\",-10.00,\"Food\"\x1a",
              R"("1/7/1994","",11.00,"","C",-11.00,"Food")"}),
       kLineMode,
       "Check: 1 of 3 records need a look (listed in errfile.txt)\n"
       "Export: 3 transactions, total -33.00   QIF file: 2 records, total -22.00\n",
       {R"(export line 4 | "1/7/1994" | "C" | -11.00 | no record in the QIF file)"}},
      // The amount reader runs on to the next space, across the line end: its CR LF is
      // written as two spaces, so the T line "T-10.00   " has three spaces behind the amount
      // and does not read; the category line is taken as the number and payee. The record
      // matches nothing, and the export's first transaction has no record.
      {"a stream-layout header with no comma before its line end",
       Lines({"first", R"("1/5/1994", "", 10.00)", R"(            10.00, "Food", "E")",
              R"(     "memo")", "", R"("1/7/1994", "", 11.00 ,"", "Deli",)",
              R"(            11.00, "Dining", "E")", "     "}),
       {.LineMode = false},
       "Check: 1 of 2 records need a look (listed in errfile.txt)\n"
       "Export: 2 transactions, total -21.00   QIF file: 2 records, total -11.00\n",
       {R"(QIF record 1 | D1/ 5/94 | P      10.00, "Food", " | T amount is not a number )"
        R"(with at most two decimals: "T-10.00   "; no L line; matches no transaction of )"
        R"(the export by date and amount | in place of export line 2 | "1/5/1994" |  | -10.00)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Converted converted = ConvertInMemory(c.input, c.options);
    ReconcileResult result = ReconcileBoth(c.input, converted.out, c.options);
    EXPECT_TRUE(SameBytes(c.console, Console(result)));
    EXPECT_TRUE(SameBytes(Section(c.entries), ErrfileSection(result)));
    EXPECT_EQ(ReconcileExitStatus(result), kExitDataError);
  }
}

TEST(Reconcile, ChecksOfEachRecord) {
  struct Case {
    const char* name;
    ConversionOptions opts;
    std::string qif;
    const char* what;  ///< what the record needs a look for; empty: nothing
  };
  const ConversionOptions defaults;
  const ConversionOptions bypassed{.BypassSplits = true};
  const ConversionOptions import_ready{.ImportReady = true};
  const std::string header = Lines({"!Type:Bank"});
  const std::vector<Case> cases = {
      {"a whole record", defaults,
       Record(
           {"D12/31/93", "T-25.50", "N1001", "C*", "LFood", "PGrocer", "A12 Main St", "MWeekly"}),
       ""},
      {"a space-led day, a four-digit year, zero-led month and day, an amount without decimals",
       defaults,
       Record({"D1/ 5/94", "T100", "LA", "P"}) + Record({"D12/31/1993", "T-.5", "LA", "P"}) +
           Record({"D01/05/94", "T5.", "LA", "P"}),
       ""},
      {"the default form: one space after T and $ amounts", defaults,
       Record(
           {"D1/ 8/94", "T-100.00 ", "LHousehold", "SHousehold", "$-60.00 ", "SAuto", "$-40.00"}),
       ""},
      {"the default form: two spaces are too many", defaults,
       Record({"D1/ 8/94", "T-100.00  ", "LHousehold"}),
       R"(T amount is not a number with at most two decimals: "T-100.00  ")"},
      {"the import-ready form: no space after a T amount", import_ready,
       header + Record({"D1/ 8/1994", "T-100.00 ", "LHousehold"}),
       R"(T amount is not a number with at most two decimals: "T-100.00 ")"},
      {"three decimals", defaults, Record({"D1/ 8/94", "T-1.005", "LA"}),
       R"(T amount is not a number with at most two decimals: "T-1.005")"},
      {"no D line, no T line", defaults, Record({"LA"}), "no D line; no T line"},
      {"a month 13", defaults, Record({"D13/ 1/94", "T1.00", "LA"}),
       R"(D line is not a date: "D13/ 1/94")"},
      {"a three-digit year", defaults, Record({"D1/ 1/994", "T1.00", "LA"}),
       R"(D line is not a date: "D1/ 1/994")"},
      {"two D and two T lines", defaults, Record({"D1/ 1/94", "T1.00", "D1/ 2/94", "T2.00", "LA"}),
       "more than one D line; more than one T line"},
      {"a $ amount that is no number", defaults,
       Record({"D1/ 1/94", "T1.00", "LA", "SA", "$Jr\"\"\""}),
       R"($ amount is not a number: "$Jr"""")"},
      {"split amounts that miss the total by a cent", defaults,
       Record({"D1/ 1/94", "T-1.00", "LA", "SA", "$-0.50", "SB", "$-0.49"}),
       "split amounts add up to -0.99, not -1.00"},
      {"an S line without its $ line", defaults,
       Record({"D1/ 1/94", "T-1.00", "LA", "SA", "$-1.00", "SB"}), "2 S lines but 1 $ lines"},
      {"no L line", defaults, Record({"D1/ 1/94", "T-1.00", "PShop"}), "no L line"},
      {"an empty L line", defaults, Record({"D1/ 1/94", "T-1.00", "L"}), "empty L line"},
      {"no L line with splits bypassed", bypassed, Record({"D1/ 1/94", "T-1.00", "PShop"}), ""},
      {"a line that is no field: the empty line", defaults, Record({"D1/ 1/94", "T1.00", "LA", ""}),
       R"(line that is no QIF field: "")"},
      {"a type line in the default form", defaults, header + Record({"D1/ 1/94", "T1.00", "LA"}),
       R"(line that is no QIF field: "!Type:Bank")"},
      {"a line end inside a memo: a reader sees a D line and a line of its own", defaults,
       Record({"D1/ 1/94", "T1.00", "LA", "MDeposit slip 1\nDeposit slip 2", "Mx\ry"}),
       R"(more than one D line; line that is no QIF field: "y")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReconcileResult result = RunQifOnly(c.qif, c.opts);
    if (*c.what == '\0') {
      EXPECT_TRUE(result.Reconciled());
      EXPECT_TRUE(result.records.empty());
      continue;
    }
    ASSERT_EQ(result.records.size(), 1u);
    EXPECT_EQ(result.records[0].number, 1);
    EXPECT_EQ(result.records[0].what, c.what);
    EXPECT_FALSE(result.Reconciled());
  }
}

TEST(Reconcile, ImportReadyHeader) {
  // The export of the line-layout example with four-digit years written by the import-ready
  // form: its records after the account block and the type line.
  const std::string exported =
      Lines({"first line", R"("12/31/1993","",25.50,1001,"Grocer Inc",-25.50,"Food")",
             R"("1/5/1994",100.00,"","","Acme Payroll",60.00,"Salary")",
             R"("1/5/1994",100.00,"","","Acme Payroll",40.00,"Bonus")"});
  const std::string records =
      Record({"D12/31/1993", "T-25.50", "N1001", "C*", "LFood", "PGrocer Inc"}) +
      Record({"D1/ 5/1994", "T100.00", "C*", "LSalary", "SSalary", "$60.00", "SBonus", "$40.00",
              "PAcme Payroll"});
  const ConversionOptions import_ready{.ImportReady = true};

  ConversionOptions bank = import_ready;
  bank.AccountType = "Bank";
  ConversionOptions cash = bank;
  cash.AccountType = "Cash";
  ConversionOptions checking = bank;
  checking.AccountName = "Checking";
  ConversionOptions savings = bank;
  savings.AccountName = "Savings";
  const char* differs =
      "QIF file | its header lines are not those of the account type and name given";
  struct Case {
    const char* name;
    std::string qif;
    const char* console;
    std::vector<std::string> entries;
    ConversionOptions opts;
  };
  const std::vector<Case> cases = {
      {"type line only",
       Lines({"!Type:Bank"}) + records,
       "Reconciled: 2 of 2 transactions, total +74.50\n",
       {},
       import_ready},
      {"account block and type line",
       Lines({"!Account", "NChecking", "TBank", "^", "!Type:Bank"}) + records,
       "Reconciled: 2 of 2 transactions, total +74.50\n",
       {},
       import_ready},
      {"no type line: the records are still counted",
       records,
       "Check: 0 of 2 records need a look (listed in errfile.txt)\n"
       "Export: 2 transactions, total +74.50   QIF file: 2 records, total +74.50\n",
       {"QIF file | no !Type: line at its start"},
       import_ready},
      {"the type line of the account type given",
       Lines({"!Type:Bank"}) + records,
       "Reconciled: 2 of 2 transactions, total +74.50\n",
       {},
       bank},
      {"another account type than given",
       Lines({"!Type:Bank"}) + records,
       "Check: 0 of 2 records need a look (listed in errfile.txt)\n"
       "Export: 2 transactions, total +74.50   QIF file: 2 records, total +74.50\n",
       {differs},
       cash},
      {"the account block of the account given",
       Lines({"!Account", "NChecking", "TBank", "^", "!Type:Bank"}) + records,
       "Reconciled: 2 of 2 transactions, total +74.50\n",
       {},
       checking},
      {"another account than given",
       Lines({"!Account", "NChecking", "TBank", "^", "!Type:Bank"}) + records,
       "Check: 0 of 2 records need a look (listed in errfile.txt)\n"
       "Export: 2 transactions, total +74.50   QIF file: 2 records, total +74.50\n",
       {differs},
       savings},
      {"no account block where an account was given",
       Lines({"!Type:Bank"}) + records,
       "Check: 0 of 2 records need a look (listed in errfile.txt)\n"
       "Export: 2 transactions, total +74.50   QIF file: 2 records, total +74.50\n",
       {differs},
       checking},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReconcileResult result = ReconcileBoth(exported, c.qif, c.opts);
    EXPECT_TRUE(SameBytes(c.console, Console(result)));
    EXPECT_TRUE(SameBytes(c.entries.empty() ? "" : Section(c.entries), ErrfileSection(result)));
  }
}

TEST(Reconcile, LinesOfTheExport) {
  // Two transactions of the line layout and their records, to be told apart by what surrounds
  // them.
  const std::string a = R"("1/5/1994","",12.00,"","Shop",-12.00,"Food")";
  const std::string b = R"("1/7/1994","",10.00,"","Deli",-10.00,"Dining")";
  const std::string record_a = Record({"D1/ 5/94", "T-12.00", "LFood", "PShop"});
  const std::string both = record_a + Record({"D1/ 7/94", "T-10.00", "LDining", "PDeli"});
  const std::string split_a = R"("1/6/1994",30.00,"","","Pay",20.00,"Salary")";
  const std::string split_b = R"("1/6/1994",30.00,"","","Pay",10.00,"Bonus")";
  const std::string split =
      Record({"D1/ 6/94", "T30.00", "LSalary", "SSalary", "$20.00", "SBonus", "$10.00", "PPay"});
  // A key of 66 bytes, up to and with the comma after its payee of 40 bytes.
  const std::string long_payee(40, 'P');
  const std::string long_a = R"("1/6/1994",30.00,"","",")" + long_payee + R"(",20.00,"Salary")";
  const std::string long_b = R"("1/6/1994",30.00,"","",")" + long_payee + R"(",10.00,"Bonus")";
  const std::string long_split = Record(
      {"D1/ 6/94", "T30.00", "LSalary", "SSalary", "$20.00", "SBonus", "$10.00", "P" + long_payee});
  const std::string key_only = R"("1/5/1994", "", 3.00 ,"", "Cafe",)";
  const std::string cafe = Record({"D1/ 5/94", "T-3.00 ", "PCafe", "LDining"});
  // 223 characters after the category: the line is cut, but not inside its fields.
  const std::string tail = ",\"" + std::string(220, 'x') + "\"";

  struct Case {
    const char* name;
    std::string exported;
    std::string qif;
    const char* console;
  };
  const std::vector<Case> cases = {
      {"LF line ends throughout", "first\n" + a + "\n" + b + "\n", both,
       "Reconciled: 2 of 2 transactions, total -22.00\n"},
      {"a CR LF title line over LF lines", "first\r\n" + a + "\n" + b + "\n", both,
       "Reconciled: 2 of 2 transactions, total -22.00\n"},
      // The memo line holds 17 quotes when its 10 comes: its last field is open, and the
      // transaction after the 10 is part of it, as the converter reads it too. A transaction
      // line inside a quoted field is lost from the QIF file, so the record is listed.
      {"in a CR LF file a bare 10 inside an open quoted field is inside its line",
       "first\r\n" + a + "\r\n" + R"("","","","","","","","","typed over)" + "\n" + b + "\r\n",
       record_a,
       "Check: 1 of 1 records need a look (listed in errfile.txt)\n"
       "Export: 1 transactions, total -12.00   QIF file: 1 records, total -12.00\n"},
      // A memo typed over two lines: its 10 is inside the open quote, and what follows it is
      // no transaction line, so nothing is lost.
      {"a memo over two lines",
       "first\r\n" + a + "\r\n" + R"("","","","","","","","","typed over)" + "\ntwo lines\"\r\n" +
           b + "\r\n",
       both, "Reconciled: 2 of 2 transactions, total -22.00\n"},
      {"one lost 13 in the middle",
       "first\r\n" + a + "\n" + R"("","","","","","","","","memo")" + "\r\n" + b + "\r\n", both,
       "Reconciled: 2 of 2 transactions, total -22.00\n"},
      {"a 13 alone ends a line", "first\r" + a + "\r" + b + "\r\n", both,
       "Reconciled: 2 of 2 transactions, total -22.00\n"},
      {"a last line without its line end", Lines({"first", a}) + b, both,
       "Reconciled: 2 of 2 transactions, total -22.00\n"},
      {"split lines count once, with address, empty and memo lines between them",
       Lines({"first", split_a, R"("","","","","12 Main St")", "",
              R"("","","","","","","","","memo")", split_b}),
       split, "Reconciled: 1 of 1 transactions, total +30.00\n"},
      {"split lines of a key longer than 64 bytes",
       Lines({"first", long_a, R"("","","","","","","","","memo")", long_b}), long_split,
       "Reconciled: 1 of 1 transactions, total +30.00\n"},
      {"two stream-layout header lines alike are two transactions",
       Lines({"first", key_only, R"(            3.00, "Dining", "E")", "     ", key_only,
              R"(            3.00, "Dining", "E")", "     "}),
       cafe + cafe, "Reconciled: 2 of 2 transactions, total -6.00\n"},
      {"a line that only is the key, straight after the key's own line",
       Lines({"first", key_only, key_only}), cafe + cafe,
       "Reconciled: 2 of 2 transactions, total -6.00\n"},
      {"a line cut after its seventh field", Lines({"first", a + tail}), record_a,
       "Reconciled: 1 of 1 transactions, total -12.00\n"},
      {"lines longer than the bytes kept of them",
       Lines({"first", a + std::string(3000, ' '), b + "," + std::string(3000, 'x')}), both,
       "Reconciled: 2 of 2 transactions, total -22.00\n"},
      {"lines that are no transactions",
       Lines({"\"\"", "\"12/31/1993", "\" / \",\"\",1.00", "\"x1/5/1994\",\"\",1.00",
              "\"Opening balance\"", " \"1/5/1994\",\"\",1.00"}),
       "", "Reconciled: 0 of 0 transactions, total 0.00\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReconcileResult result = ReconcileBoth(c.exported, c.qif);
    EXPECT_TRUE(SameBytes(c.console, Console(result))) << ErrfileSection(result);
    DripSource exported_drip(c.exported, 7);
    MemorySource qif(c.qif);
    EXPECT_EQ(Console(Reconcile(&exported_drip, &qif, {})), c.console) << "7 bytes at a time";
  }
}

TEST(Reconcile, TheFirstLineCountsToo) {
  // An export without its title line: the conversion skips the first line whatever it is, and
  // that transaction is lost.
  const std::string exported = Lines({R"("1/5/1994","",12.00,"","Shop",-12.00,"Food")",
                                      R"("1/6/1994","",10.00,"","Plain",-10.00,"Food")"});
  ReconcileResult result = ReconcileBoth(exported, ConvertInMemory(exported, kLineMode).out);
  EXPECT_TRUE(
      SameBytes("Check: 1 of 2 records need a look (listed in errfile.txt)\n"
                "Export: 2 transactions, total -22.00   QIF file: 1 records, total -10.00\n",
                Console(result)));
  EXPECT_TRUE(SameBytes(
      Section({R"(export line 1 | "1/5/1994" | "Shop" | -12.00 | no record in the QIF file)"}),
      ErrfileSection(result)));
}

TEST(Reconcile, MatchingStaysInStep) {
  // Ten transactions on days 1 to 10 of January 1994, day d paying d dollars. The QIF file
  // lacks day 3, has an extra record after day 6, and gives day 8 a wrong amount.
  std::vector<std::string> export_lines = {"first"};
  std::string qif;
  for (int d = 1; d <= 10; ++d) {
    std::string day = std::to_string(d);
    export_lines.push_back("\"1/" + day + "/1994\",\"\"," + day + ".00,\"\",\"Day " + day + "\",-" +
                           day + ".00,\"Cat\"");
    if (d == 3) continue;
    std::string date = "D1/" + std::string(d < 10 ? " " : "") + day + "/94";
    qif += Record({date, "T-" + std::string(d == 8 ? "80" : day) + ".00", "LCat", "PDay " + day});
    if (d == 6) qif += Record({"D1/ 6/94", "T-99.00", "LCat", "PForged"});
  }
  ReconcileResult result = ReconcileBoth(Lines(export_lines), qif);
  // Export: -(1 + ... + 10) = -55.00. QIF: -55.00 + 3.00 - 99.00 - 80.00 + 8.00 = -223.00.
  // Ten records and the transaction of day 3 without one have been looked at; day 8's record
  // stands in place of its transaction.
  EXPECT_TRUE(
      SameBytes("Check: 3 of 11 records need a look (listed in errfile.txt)\n"
                "Export: 10 transactions, total -55.00   "
                "QIF file: 10 records, total -223.00\n",
                Console(result)));
  const char* unmatched = "matches no transaction of the export by date and amount";
  EXPECT_TRUE(SameBytes(
      Section({std::string("QIF record 6 | D1/ 6/94 | PForged | ") + unmatched,
               std::string("QIF record 8 | D1/ 8/94 | PDay 8 | ") + unmatched +
                   R"( | in place of export line 9 | "1/8/1994" | "Day 8" | -8.00)",
               R"(export line 4 | "1/3/1994" | "Day 3" | -3.00 | no record in the QIF file)"}),
      ErrfileSection(result)));
}

TEST(Reconcile, ListsAreCapped) {
  // 1,100 records whose T lines read as no amount against an export without transactions, and
  // 1,100 transactions against an empty QIF file: each list keeps its first 1,000.
  std::vector<std::string> export_lines = {"first"};
  std::string qif;
  for (int k = 0; k < 1100; ++k) {
    // Days that alternate, so that no line repeats the one before it.
    export_lines.push_back(k % 2 == 0 ? R"("1/5/1994","",1.00,"","Shop",-1.00,"Food")"
                                      : R"("1/6/1994","",1.00,"","Shop",-1.00,"Food")");
    qif += Record({"D1/ 5/94", "Tx", "LFood"});
  }
  ReconcileResult records = ReconcileBoth("first\r\n", qif);
  EXPECT_EQ(records.records.size(), 1000u);
  EXPECT_TRUE(
      SameBytes("Check: 1100 of 1100 records need a look (listed in errfile.txt)\n"
                "Export: 0 transactions, total 0.00   "
                "QIF file: 1100 records, total 0.00\n",
                Console(records)));
  const std::string records_end =
      "     QIF record 1000 | D1/ 5/94 | (no P line) | T amount is not a number with at most "
      "two decimals: \"Tx\"; matches no transaction of the export by date and amount\r\n"
      "     ... and 100 more records of the QIF file that need a look, not listed\r\n"
      "\r\n\r\n";
  std::string section = ErrfileSection(records);
  ASSERT_GE(section.size(), records_end.size());
  EXPECT_TRUE(SameBytes(records_end, section.substr(section.size() - records_end.size())));

  ReconcileResult missing = ReconcileBoth(Lines(export_lines), "");
  EXPECT_EQ(missing.missing.size(), 1000u);
  EXPECT_TRUE(
      SameBytes("Check: 1100 of 1100 records need a look (listed in errfile.txt)\n"
                "Export: 1100 transactions, total -1100.00   "
                "QIF file: 0 records, total 0.00\n",
                Console(missing)));
  const std::string missing_end =
      "     export line 1001 | \"1/6/1994\" | \"Shop\" | -1.00 | no record in the QIF file\r\n"
      "     ... and 100 more transactions of the export without a record, not listed\r\n"
      "\r\n\r\n";
  section = ErrfileSection(missing);
  ASSERT_GE(section.size(), missing_end.size());
  EXPECT_TRUE(SameBytes(missing_end, section.substr(section.size() - missing_end.size())));
}

TEST(Reconcile, ExportThatCannotBeReadTwice) {
  const std::string qif = ReadFile(kExamples + "/stream-mode/export.qif");
  ReconcileResult result = RunQifOnly(qif);
  EXPECT_TRUE(
      SameBytes("Reconciled on the QIF side only: 4 records, total -182.00 "
                "(the export cannot be read twice)\n",
                Console(result)));
  EXPECT_EQ(ErrfileSection(result), "");
  EXPECT_EQ(ReconcileExitStatus(result), 0);

  ReconcileResult damaged = RunQifOnly(qif + Record({"D1/10/94", "T-1.00"}));
  EXPECT_TRUE(
      SameBytes("Check: 1 of 5 records need a look (listed in errfile.txt)\n"
                "Export: not read again (it cannot be read twice)   "
                "QIF file: 5 records, total -183.00\n",
                Console(damaged)));
  EXPECT_TRUE(SameBytes(Section({"QIF record 5 | D1/10/94 | (no P line) | no L line"}),
                        ErrfileSection(damaged)));
  EXPECT_EQ(ReconcileExitStatus(damaged), kExitDataError);
}

TEST(Reconcile, RecordNotClosedAtTheEnd) {
  // A QIF file cut short inside its second record: the rest is listed, not counted.
  const std::string exported = Lines({"first", R"("1/5/1994","",12.00,"","Shop",-12.00,"Food")",
                                      R"("1/6/1994","",10.00,"","Plain",-10.00,"Food")"});
  const std::string qif =
      Record({"D1/ 5/94", "T-12.00", "LFood", "PShop"}) + Lines({"D1/ 6/94", "T-10.00"});
  ReconcileResult result = ReconcileBoth(exported, qif);
  EXPECT_TRUE(
      SameBytes("Check: 2 of 3 records need a look (listed in errfile.txt)\n"
                "Export: 2 transactions, total -22.00   QIF file: 1 records, total -12.00\n",
                Console(result)));
  EXPECT_TRUE(SameBytes(
      Section({"QIF record 2 | D1/ 6/94 | (no P line) | no ^ line ends it; no L line",
               R"(export line 3 | "1/6/1994" | "Plain" | -10.00 | no record in the QIF file)"}),
      ErrfileSection(result)));
}

TEST(Reconcile, TotalsAtTheEndOfTheirRange) {
  // 92 transactions of 999999999999999.99 and one more, the same on both sides. 92 of them
  // make 9199999999999999908 cents; 64-bit cents reach 9223372036854775807 and
  // -9223372036854775808, so the last one may add 23372036854775899 cents, or take away
  // 23372036854775900.
  struct Case {
    const char* name;
    const char* deposit;  ///< of each of the 92
    const char* payment;  ///< of each of the 92
    const char* last;     ///< the last transaction's deposit or payment, by its column
    bool last_pays;
    const char* console;
  };
  const std::vector<Case> cases = {
      {"deposits up to the largest total", "999999999999999.99", "\"\"", "233720368547758.99",
       false, "Reconciled: 93 of 93 transactions, total +92233720368547758.07\n"},
      {"deposits one cent past it", "999999999999999.99", "\"\"", "233720368547759.00", false,
       "Check: 0 of 93 records need a look (listed in errfile.txt)\n"
       "Export: 93 transactions, total out of range   "
       "QIF file: 93 records, total out of range\n"},
      {"payments down to the smallest total", "\"\"", "999999999999999.99", "233720368547759.00",
       true, "Reconciled: 93 of 93 transactions, total -92233720368547758.08\n"},
      {"payments one cent past it", "\"\"", "999999999999999.99", "233720368547759.01", true,
       "Check: 0 of 93 records need a look (listed in errfile.txt)\n"
       "Export: 93 transactions, total out of range   "
       "QIF file: 93 records, total out of range\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string sign = c.last_pays ? "-" : "";
    std::vector<std::string> lines = {"first"};
    std::string qif;
    for (int k = 0; k < 92; ++k) {
      lines.push_back("\"1/5/1994\"," + std::string(c.deposit) + "," + c.payment +
                      ",\"\",\"Big\",");
      qif += Record({"D1/ 5/94", "T" + sign + "999999999999999.99", "LFood"});
    }
    std::string last = c.last_pays ? std::string("\"\",") + c.last : std::string(c.last) + ",\"\"";
    lines.push_back("\"1/5/1994\"," + last + ",\"\",\"Last\",");
    qif += Record({"D1/ 5/94", "T" + sign + c.last, "LFood"});
    ReconcileResult result = ReconcileBoth(Lines(lines), qif);
    EXPECT_TRUE(SameBytes(c.console, Console(result)));
    bool in_range = result.Reconciled();
    EXPECT_EQ(result.qif_total_in_range, in_range);
    EXPECT_EQ(result.export_total_in_range, in_range);
  }
}

TEST(Reconcile, AmountsInTheReport) {
  struct Case {
    int64_t cents;
    const char* text;
  };
  const std::vector<Case> cases = {{-123450, "-1234.50"},
                                   {5, "+0.05"},
                                   {0, "0.00"},
                                   {100, "+1.00"},
                                   {INT64_MIN, "-92233720368547758.08"}};
  for (const Case& c : cases) EXPECT_EQ(FormatAmount(c.cents), c.text) << c.cents;
}

}  // namespace
}  // namespace ledgrix::testing

namespace ledgrix::testing {
namespace {

TEST(Reconcile, TransactionsAsTheExportHoldsThem) {
  // Each export against a QIF file written by hand: the records as the conversion writes them
  // when it keeps every transaction, or as it wrote them before it did (where the case says
  // so). Every count, total and entry is worked out from the lines by hand.
  const std::string coffee = R"("3/1/2001","",3.50,"","Cafe",-3.50,"Dining")";
  const std::string coffee_record = Record({"D3/ 1/01", "T-3.50", "C*", "LDining", "PCafe"});
  struct Case {
    const char* name;
    std::string exported;
    std::string qif;
    const char* console;
    std::vector<std::string> entries;
  };
  const std::vector<Case> cases = {
      {"the same transaction twice, two records",
       Lines({"first", coffee, coffee}),
       coffee_record + coffee_record,
       "Reconciled: 2 of 2 transactions, total -7.00\n",
       {}},
      {"the same transaction three times, three records",
       Lines({"first", coffee, coffee, coffee}),
       coffee_record + coffee_record + coffee_record,
       "Reconciled: 3 of 3 transactions, total -10.50\n",
       {}},
      // One record with two L lines matches the first coffee; the second has no record.
      {"the same transaction twice, merged into one record",
       Lines({"first", coffee, coffee}),
       Record({"D3/ 1/01", "T-3.50", "C*", "LDining", "LDining", "PCafe"}),
       "Check: 2 of 2 records need a look (listed in errfile.txt)\n"
       "Export: 2 transactions, total -7.00   QIF file: 1 records, total -3.50\n",
       {"QIF record 1 | D3/ 1/01 | PCafe | 2 L lines",
        R"(export line 3 | "3/1/2001" | "Cafe" | -3.50 | no record in the QIF file)"}},
      // The whole amount and then 0.00: one split of two parts, which add up. The conversion
      // writes L, L, S and $0.00: the $ lines add up to 0.00, and two L lines.
      {"a split whose first part is the whole amount, then a part of 0.00",
       Lines({"first", coffee, R"("3/1/2001","",3.50,"","Cafe",0.00,"Tips")"}),
       Record({"D3/ 1/01", "T-3.50", "C*", "LDining", "LTips", "STips", "$0.00", "PCafe"}),
       "Check: 1 of 1 records need a look (listed in errfile.txt)\n"
       "Export: 1 transactions, total -3.50   QIF file: 1 records, total -3.50\n",
       {"QIF record 1 | D3/ 1/01 | PCafe | split amounts add up to 0.00, not -3.50; 2 L lines"}},
      // The same key with another category amount is a split line: -1.50 and -2.00 make -3.50.
      {"a split of the same key",
       Lines({"first", R"("3/1/2001","",3.50,"","Cafe",-1.50,"Dining")",
              R"("3/1/2001","",3.50,"","Cafe",-2.00,"Tips")"}),
       Record({"D3/ 1/01", "T-3.50", "C*", "LDining", "SDining", "$-1.50", "STips", "$-2.00",
               "PCafe"}),
       "Reconciled: 1 of 1 transactions, total -3.50\n",
       {}},
      // A later part that is the whole amount after a first part that is not: a split line
      // (only a whole amount after a whole amount is another transaction), whose parts
      // -1.50 and -3.50 make -5.00, not the amount -3.50.
      {"a split whose second part is the whole amount",
       Lines({"first", R"("3/1/2001","",3.50,"","Cafe",-1.50,"Dining")",
              R"("3/1/2001","",3.50,"","Cafe",-3.50,"Tips")"}),
       Record({"D3/ 1/01", "T-3.50", "C*", "LDining", "SDining", "$-1.50", "STips", "$-3.50",
               "PCafe"}),
       "Check: 1 of 1 records need a look (listed in errfile.txt)\n"
       "Export: 1 transactions, total -3.50   QIF file: 1 records, total -3.50\n",
       {"QIF record 1 | D3/ 1/01 | PCafe | split amounts add up to -5.00, not -3.50; export line "
        "2: category amounts add up to -5.00, not the amount"}},
      // A refund in the payment column: deposit 0 minus payment -19.99 is +19.99.
      {"a negative payment",
       Lines({"first", R"("3/1/2001","",-19.99,"","Shop",19.99,"Gifts")"}),
       Record({"D3/ 1/01", "T19.99", "C*", "LGifts", "PShop"}),
       "Reconciled: 1 of 1 transactions, total +19.99\n",
       {}},
      {"a negative payment written with two minus signs",
       Lines({"first", R"("3/1/2001","",-19.99,"","Shop",19.99,"Gifts")"}),
       Record({"D3/ 1/01", "T--19.99", "C*", "LGifts", "SGifts", "$19.99", "PShop"}),
       "Check: 1 of 1 records need a look (listed in errfile.txt)\n"
       "Export: 1 transactions, total +19.99   QIF file: 1 records, total 0.00\n",
       {R"(QIF record 1 | D3/ 1/01 | PShop | T amount is not a number with at most two )"
        R"(decimals: "T--19.99"; matches no transaction of the export by date and amount | in )"
        R"(place of export line 2 | "3/1/2001" | "Shop" | +19.99)"}},
      // Gas, Cafe, Bakery, Cafe against Gas, Bakery, Cafe: only the first Cafe is lost.
      {"one transaction lost between others",
       Lines({"first", R"("3/1/2001","",20.00,"","Gas",-20.00,"Auto")", coffee,
              R"("3/2/2001","",4.00,"","Bakery",-4.00,"Food")",
              R"("3/3/2001","",3.50,"","Cafe",-3.50,"Dining")"}),
       Record({"D3/ 1/01", "T-20.00", "C*", "LAuto", "PGas"}) +
           Record({"D3/ 2/01", "T-4.00", "C*", "LFood", "PBakery"}) +
           Record({"D3/ 3/01", "T-3.50", "C*", "LDining", "PCafe"}),
       "Check: 1 of 4 records need a look (listed in errfile.txt)\n"
       "Export: 4 transactions, total -31.00   QIF file: 3 records, total -27.50\n",
       {R"(export line 3 | "3/1/2001" | "Cafe" | -3.50 | no record in the QIF file)"}},
      // A split's memo stands between its S and its $ line, and nowhere else.
      {"E lines inside and outside a split",
       Lines({"first", R"("3/1/2001","",3.50,"","Cafe",-1.50,"Dining")",
              R"("3/1/2001","",3.50,"","Cafe",-2.00,"Tips")"}),
       Record({"D3/ 1/01", "T-3.50", "C*", "LDining", "SDining", "Ecoffee", "$-1.50", "Elate",
               "STips", "$-2.00", "PCafe"}),
       "Check: 1 of 1 records need a look (listed in errfile.txt)\n"
       "Export: 1 transactions, total -3.50   QIF file: 1 records, total -3.50\n",
       {"QIF record 1 | D3/ 1/01 | PCafe | E line outside a split"}},
      {"S and $ lines out of their pairs",
       Lines({"first", R"("3/1/2001","",3.50,"","Cafe",-1.50,"Dining")",
              R"("3/1/2001","",3.50,"","Cafe",-2.00,"Tips")"}),
       Record({"D3/ 1/01", "T-3.50", "C*", "LDining", "SDining", "STips", "$-1.50", "$-2.00",
               "PCafe"}),
       "Check: 1 of 1 records need a look (listed in errfile.txt)\n"
       "Export: 1 transactions, total -3.50   QIF file: 1 records, total -3.50\n",
       {"QIF record 1 | D3/ 1/01 | PCafe | S and $ lines not in pairs"}},
      // The stream layout's category lines, an expense negative: -60.00 - 30.00 is -90.00.
      {"stream-layout category amounts that do not add up",
       Lines({"first", R"("1/8/1994", "", 100.00 ,102, "Hardware Store",)",
              R"(          "12 Main Street")", R"(            60.00, "Household", "E")",
              R"(            30.00, "Auto", "E")", R"(     "Paid in full")"}),
       Record({"D1/ 8/94", "T-100.00 ", "N102", "C*", "LHousehold", "SHousehold", "$-60.00",
               "SAuto", "$-30.00", "PHardware Store", "A12 Main Street", "MPaid in full"}),
       "Check: 1 of 1 records need a look (listed in errfile.txt)\n"
       "Export: 1 transactions, total -100.00   QIF file: 1 records, total -100.00\n",
       {"QIF record 1 | D1/ 8/94 | PHardware Store | split amounts add up to -90.00, not "
        "-100.00; export line 2: category amounts add up to -90.00, not the amount"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReconcileResult result = ReconcileBoth(c.exported, c.qif);
    EXPECT_TRUE(SameBytes(c.console, Console(result)));
    EXPECT_TRUE(SameBytes(c.entries.empty() ? "" : Section(c.entries), ErrfileSection(result)));
  }
}

}  // namespace
}  // namespace ledgrix::testing

namespace ledgrix::testing {
namespace {

TEST(Reconcile, BoundariesOfTheConversion) {
  // The conversion reads a line's first 255 characters: a line of 255 reconciles, one of 256
  // loses its category's closing quote, which the check lists. Dates with day or month 0 read
  // as no date on either side. The QIF files are the real conversion's, in memory.
  const std::string head = R"("1/5/1994","",12.00,"",")";  // 24 characters
  const std::string tail = R"(",-12.00,"Food")";           // 15 characters
  const std::string key = R"("1/6/1994",30.00,"","",")" + std::string(100, 'P') + R"(",)";  // 126
  const std::string first_part = key + R"(20.00,"Salary")";
  const std::string payee_216 = std::string(216, 'Q');
  const std::string payee_217 = std::string(217, 'Q');
  struct Case {
    const char* name;
    std::string line;  ///< the line that is looked at
    std::string input;
    const char* console;
    std::vector<std::string> entries;
  };
  const std::vector<Case> cases = {
      {"a transaction line of 255 characters",
       head + payee_216 + tail,
       Lines({"first", head + payee_216 + tail}),
       "Reconciled: 1 of 1 transactions, total -12.00\n",
       {}},
      {"a transaction line of 256 characters",
       head + payee_217 + tail,
       Lines({"first", head + payee_217 + tail}),
       "Check: 1 of 1 records need a look (listed in errfile.txt)\n"
       "Export: 1 transactions, total -12.00   QIF file: 1 records, total -12.00\n",
       {"QIF record 1 | D1/ 5/94 | P" + payee_217 +
        " | export line 2 is longer than 255 characters and is cut inside its fields"}},
      {"a split line of 255 characters",
       key + R"(10.00,")" + std::string(121, 'B') + "\"",
       Lines({"first", first_part, key + R"(10.00,")" + std::string(121, 'B') + "\""}),
       "Reconciled: 1 of 1 transactions, total +30.00\n",
       {}},
      {"a split line of 256 characters",
       key + R"(10.00,")" + std::string(122, 'B') + "\"",
       Lines({"first", first_part, key + R"(10.00,")" + std::string(122, 'B') + "\""}),
       "Check: 1 of 1 records need a look (listed in errfile.txt)\n"
       "Export: 1 transactions, total +30.00   QIF file: 1 records, total +30.00\n",
       {"QIF record 1 | D1/ 6/94 | P" + std::string(100, 'P') +
        " | export line 3 is longer than 255 characters and is cut inside its fields"}},
      {"day 0",
       "",
       Lines({"first", R"("1/0/1994","",12.00,"","Shop",-12.00,"Food")"}),
       "Check: 1 of 1 records need a look (listed in errfile.txt)\n"
       "Export: 1 transactions, total -12.00   QIF file: 1 records, total -12.00\n",
       {R"(QIF record 1 | D1/ 0/94 | PShop | D line is not a date: "D1/ 0/94"; matches no )"
        R"(transaction of the export by date and amount | in place of export line 2 | )"
        R"("1/0/1994" | "Shop" | -12.00)"}},
      {"month 0",
       "",
       Lines({"first", R"("0/5/1994","",12.00,"","Shop",-12.00,"Food")"}),
       "Check: 1 of 1 records need a look (listed in errfile.txt)\n"
       "Export: 1 transactions, total -12.00   QIF file: 1 records, total -12.00\n",
       {R"(QIF record 1 | D0/ 5/94 | PShop | D line is not a date: "D0/ 5/94"; matches no )"
        R"(transaction of the export by date and amount | in place of export line 2 | )"
        R"("0/5/1994" | "Shop" | -12.00)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The line's length, as the name says.
    if (!c.line.empty()) {
      ASSERT_NE(std::string(c.name).find(std::to_string(c.line.size())), std::string::npos);
    }
    Converted converted = ConvertInMemory(c.input, kLineMode);
    ReconcileResult result = ReconcileBoth(c.input, converted.out);
    EXPECT_TRUE(SameBytes(c.console, Console(result)));
    EXPECT_TRUE(SameBytes(c.entries.empty() ? "" : Section(c.entries), ErrfileSection(result)));
  }
}

}  // namespace
}  // namespace ledgrix::testing
