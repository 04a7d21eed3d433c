// Line mode: how each input line is classed (empty, memo, address, split, header, other),
// when the open transaction is flushed, the order of its held lines, and the progress lines.
#include <string>
#include <vector>

#include "convert/recognisers.h"
#include "tests/support/harness.h"
#include "tests/support/lines.h"

namespace ledgrix::testing {
namespace {

std::string Memo(const std::string& text) { return kMemoPrefix + text + "\""; }
std::string Address(const std::string& text) { return kAddressPrefix + text + "\""; }

// A plain transaction: its key is its first 40 characters.
const std::string kGrocer = R"("12/31/1993","",25.50,1001,"Grocer Inc",-25.50,"Food")";
const std::vector<std::string> kGrocerLines = {"D12/31/93", "T-25.50", "N1001", "C*", "LFood"};
// A line with the grocer's key and another amount: a second category of that transaction.
const std::string kGrocerSecond = R"("12/31/1993","",25.50,1001,"Grocer Inc",-10.00,"Misc")";

// A transaction that is split from its first line, and its split line (key: 39 characters).
const std::string kPayroll = R"("1/5/1994",100.00,"","","Acme Payroll",60.00,"Salary")";
const std::vector<std::string> kPayrollLines = {"D1/ 5/94", "T100.00", "C*",
                                                "LSalary",  "SSalary", "$60.00"};
const std::string kPayrollSplit = R"("1/5/1994",100.00,"","","Acme Payroll",40.00,"Bonus")";

// A plain transaction without a check number.
const std::string kShop = R"("01/08/1993","",10.00,"","Shop",-10.00,"Misc")";
const std::vector<std::string> kShopRecord = {"D01/08/93", "T-10.00", "C*", "LMisc", "PShop", "^"};

// What errfile.txt gets for a memo or an address line that no record takes.
std::string MemoNotConverted(const std::string& text) {
  return Lines({"Memo line not converted, please add it manually", Memo(text)});
}
std::string AddressNotConverted(const std::string& text) {
  return Lines({"Address line not converted, please add it manually", Address(text)});
}

// The input file: a first line that the run skips, then `lines`, each ended by 13 10.
std::string Input(const std::vector<std::string>& lines) {
  return Lines({"skipped first line"}) + Lines(lines);
}

struct DispatchCase {
  const char* name;
  std::vector<std::string> lines;
  std::vector<std::string> out;
  std::string log;
  int transactions;
  int category_lines;
};

TEST(HandleLine, LineClasses) {
  std::vector<std::string> many_held_input = {kShop};
  std::vector<std::string> addresses, memos;
  for (int k = 1; k <= 12; ++k) {
    if (k <= 6) {
      many_held_input.push_back(Address("a" + std::to_string(k)));
      addresses.push_back("Aa" + std::to_string(k));
    }
    many_held_input.push_back(Memo("m" + std::to_string(k)));
    memos.push_back("Mm" + std::to_string(k));
  }

  const std::vector<DispatchCase> cases = {
      {"an input of only its first line writes nothing", {}, {}, "", 0, 0},
      {"empty lines inside a transaction change nothing",
       {kGrocer, "", Address("12 Main St"), "", Memo("Weekly shopping")},
       Join({kGrocerLines, {"PGrocer Inc", "A12 Main St", "MWeekly shopping", "^"}}),
       "",
       1,
       1},
      {"the memo prefix is tested before the address prefix",
       {kGrocer, Memo("Note")},
       Join({kGrocerLines, {"PGrocer Inc", "MNote", "^"}}),
       "",
       1,
       1},
      {"held lines come out as P, A lines, M lines, ^ whatever their input order",
       {kGrocer, Memo("m1"), Address("a1"), Memo("m2"), Address("a2"), Memo("m3")},
       Join({kGrocerLines, {"PGrocer Inc", "Aa1", "Aa2", "Mm1", "Mm2", "Mm3", "^"}}),
       "",
       1,
       1},
      {"a line with the open transaction's key is a split line",
       {kPayroll, kPayrollSplit},
       Join({kPayrollLines, {"SBonus", "$40.00", "PAcme Payroll", "^"}}),
       "",
       1,
       2},
      {"a header with another key flushes the open transaction first",
       {kGrocer, Address("12 Main St"), Memo("Weekly shopping"), kPayroll, kPayrollSplit},
       Join({kGrocerLines,
             {"PGrocer Inc", "A12 Main St", "MWeekly shopping", "^"},
             kPayrollLines,
             {"SBonus", "$40.00", "PAcme Payroll", "^"}}),
       "",
       2,
       3},
      {"a line of the other class flushes; a memo line after it is logged",
       {kGrocer, "Opening balance", Memo("late")},
       Join({kGrocerLines, {"PGrocer Inc", "^"}}),
       MemoNotConverted("late"),
       1,
       1},
      {"two flushes in a row write the transaction once",
       {kGrocer, "xyz", "abc"},
       Join({kGrocerLines, {"PGrocer Inc", "^"}}),
       "",
       1,
       1},
      {"memo and address lines never flush: the next line keeps the key",
       {kGrocer, Memo("Note"), Address("Yard"), kGrocerSecond},
       Join({kGrocerLines, {"LMisc", "SMisc", "$-10.00", "PGrocer Inc", "AYard", "MNote", "^"}}),
       "",
       1,
       2},
      {"a rejected header after an open transaction flushes it",
       {kGrocer, R"("Opening balance")", Memo("dropped"), kShop},
       Join({kGrocerLines, {"PGrocer Inc", "^"}, kShopRecord}),
       MemoNotConverted("dropped"),
       2,
       2},
      {"the first non-empty line a memo line: logged",
       {"", Memo("orphan"), kShop},
       kShopRecord,
       MemoNotConverted("orphan"),
       1,
       1},
      {"lines before the first header are dropped one by one",
       {Address("orphan"), "Report title", R"("x")", "1,2,3", kShop},
       kShopRecord,
       AddressNotConverted("orphan"),
       1,
       1},
      {"a memo line is held before a split line, logged after it",
       {kPayroll, Memo("early"), kPayrollSplit, Memo("late")},
       Join({kPayrollLines, {"SBonus", "$40.00", "PAcme Payroll", "Mearly", "^"}}),
       MemoNotConverted("late"),
       1,
       2},
      {"an address line after a split line is logged, a second one too",
       {kPayroll, kPayrollSplit, Address("late"), Address("later")},
       Join({kPayrollLines, {"SBonus", "$40.00", "PAcme Payroll", "^"}}),
       AddressNotConverted("late") + AddressNotConverted("later"),
       1,
       2},
      {"the same transaction twice: two records, a memo held for the second",
       {kGrocer, kGrocer, Memo("second")},
       Join({kGrocerLines, {"PGrocer Inc", "^"}, kGrocerLines, {"PGrocer Inc", "Msecond", "^"}}),
       "",
       2,
       2},
      {"the same transaction three times: three records",
       {kGrocer, kGrocer, kGrocer},
       Join({kGrocerLines,
             {"PGrocer Inc", "^"},
             kGrocerLines,
             {"PGrocer Inc", "^"},
             kGrocerLines,
             {"PGrocer Inc", "^"}}),
       "",
       3,
       3},
      {"the same key and whole amount with another category: a transaction of its own",
       {kGrocer, R"("12/31/1993","",25.50,1001,"Grocer Inc",-25.50,"Misc")"},
       Join({kGrocerLines,
             {"PGrocer Inc", "^", "D12/31/93", "T-25.50", "N1001", "C*", "LMisc", "PGrocer Inc",
              "^"}}),
       "",
       2,
       2},
      {"the amounts are compared as whole texts: -25.5 is a part, not the whole",
       {kGrocer, R"("12/31/1993","",25.50,1001,"Grocer Inc",-25.5,"Food")"},
       Join({kGrocerLines, {"LFood", "SFood", "$-25.5", "PGrocer Inc", "^"}}),
       "",
       1,
       2},
      {"a first part of the whole amount, then 0.00, then the whole again: one record",
       {kGrocer, R"("12/31/1993","",25.50,1001,"Grocer Inc",0.00,"Misc")", kGrocer},
       Join({kGrocerLines, {"LMisc", "SMisc", "$0.00", "SFood", "$-25.50", "PGrocer Inc", "^"}}),
       "",
       1,
       3},
      {"a split transaction followed by a header: one empty log line",
       {kPayroll, kPayrollSplit, kShop},
       Join({kPayrollLines, {"SBonus", "$40.00", "PAcme Payroll", "^"}, kShopRecord}),
       Lines({""}),
       2,
       3},
      // An empty line first changes nothing; a memo line before any transaction is logged;
      // the header and its split line are counted in the console's two totals; the line of
      // the other class and the refused header each end what is open, the second with
      // nothing held; the next header is the second transaction.
      {"every class of line in turn",
       {"", Memo("orphan"), kPayroll, Memo("m"), kPayrollSplit, "Report", R"("Opening balance")",
        kShop},
       Join({kPayrollLines, {"SBonus", "$40.00", "PAcme Payroll", "Mm", "^"}, kShopRecord}),
       MemoNotConverted("orphan") + Lines({""}),
       2,
       3},
      {"a sixth address and a twelfth memo line are kept in arrival order", many_held_input,
       Join({{"D01/08/93", "T-10.00", "C*", "LMisc", "PShop"}, addresses, memos, {"^"}}), "", 1, 1},
  };
  for (const DispatchCase& c : cases) {
    SCOPED_TRACE(c.name);
    Converted result = ConvertInMemory(Input(c.lines), kLineMode);
    EXPECT_TRUE(SameBytes(Lines(c.out), result.out)) << "QIF output";
    EXPECT_TRUE(SameBytes(c.log, result.log)) << "error log";
    EXPECT_TRUE(SameBytes(Totals(c.transactions, c.category_lines), result.console)) << "console";
  }
}

// A header line whose key differs by its payee, "Shop01" to "Shop50". With the default
// category amount the transaction is plain; another amount makes it split, and the same
// number gives its split line.
std::string NumberedHeader(int n, const std::string& amount = "-1.00",
                           const std::string& category = "Misc") {
  std::string number = (n < 10 ? "0" : "") + std::to_string(n);
  return R"("1/5/1994","",1.00,"","Shop)" + number + R"(",)" + amount + R"(,")" + category + "\"";
}

std::string Progress(int count) {
  return Lines({std::to_string(count) + " records processed so far..."});
}

TEST(HandleLine, ProgressLineAfterThe25thAnd50thHeader) {
  // The 25th transaction is split, so its header line has a split line after it.
  std::vector<std::string> lines;
  for (int n = 1; n <= 50; ++n) {
    if (n == 25) {
      lines.push_back(NumberedHeader(25, "-0.40"));
      lines.push_back(NumberedHeader(25, "-0.60", "Gift"));
    } else {
      lines.push_back(NumberedHeader(n));
    }
  }
  MemoryConversion conv(Input(lines), kLineMode);
  conv.run().in.SkipLine();

  std::string console;
  int headers = 0;
  int category_lines = 0;
  for (const std::string& line : lines) {
    const bool split_line = line == NumberedHeader(25, "-0.60", "Gift");
    if (!split_line) ++headers;
    ++category_lines;
    SCOPED_TRACE("after header " + std::to_string(headers) + (split_line ? "'s split line" : ""));
    HandleLine(conv.run());
    // The progress line comes with the call that converts the 25th (50th) header and its
    // category lines, not before it and not with the line after it.
    if (!split_line && headers % 25 == 0) console += Progress(headers);
    EXPECT_TRUE(SameBytes(console, conv.Console()));
    EXPECT_EQ(conv.state().RecordCount, category_lines);
    if (!split_line && headers == 25) {
      const std::string out = conv.FlushedOut();
      const std::string own = Lines({"D1/ 5/94", "T-1.00", "C*", "LMisc", "SMisc", "$-0.40"});
      ASSERT_GE(out.size(), own.size());
      EXPECT_TRUE(SameBytes(own, out.substr(out.size() - own.size())));
    }
  }
  EXPECT_EQ(conv.state().BatchCount, 0);
  EXPECT_EQ(conv.state().ProgressMark, 75);
}

}  // namespace
}  // namespace ledgrix::testing
