// The import-ready QIF file: the !Type: line and the account block before the first record,
// amounts without trailing spaces, four-digit years, and every other line as in the default
// form; the cursor and the amounts the split test compares stay what they were.
#include <string>
#include <vector>

#include "convert/converters.h"
#include "output/qif_writer.h"
#include "tests/support/harness.h"

namespace ledgrix::testing {
namespace {

const std::string kExamples = std::string(LEDGRIX_SOURCE_DIR) + "/examples";

ConversionOptions ImportReady(bool line_mode, std::string type = "Bank", std::string account = "") {
  return {.LineMode = line_mode,
          .ImportReady = true,
          .AccountType = std::move(type),
          .AccountName = std::move(account)};
}

// Both examples with the answers the README gives them; the expected files were written by
// hand from the default-form export.qif beside them.
TEST(ImportReady, ExamplesGiveTheirImportReadyFiles) {
  struct Case {
    const char* folder;
    bool line_mode;
  };
  for (const Case& c : {Case{"line-mode", true}, Case{"stream-mode", false}}) {
    SCOPED_TRACE(c.folder);
    const std::string folder = kExamples + "/" + c.folder;
    Converted converted =
        ConvertInMemory(ReadFile(folder + "/export.txt"), ImportReady(c.line_mode));
    EXPECT_TRUE(SameBytes(ReadFile(folder + "/export.import-ready.qif"), converted.out));
    // The log and the console are those of the default form.
    EXPECT_TRUE(SameBytes(ReadFile(folder + "/errfile.txt"), converted.log));
    Converted plain = ConvertInMemory(ReadFile(folder + "/export.txt"), {.LineMode = c.line_mode});
    EXPECT_EQ(converted.console, plain.console);
  }
}

// The first line names the TYPE as spelt; everything after it is the same for every TYPE.
TEST(ImportReady, EveryTypeOnTheFirstLine) {
  const std::string export_text = ReadFile(kExamples + "/line-mode/export.txt");
  const std::string bank = ReadFile(kExamples + "/line-mode/export.import-ready.qif");
  const std::string records = bank.substr(bank.find("\r\n") + 2);
  for (const char* type : {"Bank", "Cash", "CCard", "Oth A", "Oth L"}) {
    SCOPED_TRACE(type);
    Converted converted = ConvertInMemory(export_text, ImportReady(true, type));
    EXPECT_TRUE(SameBytes("!Type:" + std::string(type) + "\r\n" + records, converted.out));
  }
}

// With an account name the account block comes first, its T line the TYPE, so the importer
// files the records into that account.
TEST(ImportReady, AccountBlockBeforeTheType) {
  const std::string stream = ReadFile(kExamples + "/stream-mode/export.import-ready.qif");
  const std::string records = stream.substr(stream.find("\r\n") + 2);
  Converted converted = ConvertInMemory(ReadFile(kExamples + "/stream-mode/export.txt"),
                                        ImportReady(false, "CCard", "Visa Card 4711"));
  EXPECT_TRUE(
      SameBytes(Lines({"!Account", "NVisa Card 4711", "TCCard", "^", "!Type:CCard"}) + records,
                converted.out));
}

// An export that holds no transaction still gets the header lines, and only those; without
// the option its output stays empty.
TEST(ImportReady, HeaderAloneWhenNothingIsConverted) {
  EXPECT_TRUE(SameBytes(Lines({"!Type:Oth L"}),
                        ConvertInMemory("title\r\n", ImportReady(true, "Oth L")).out));
  EXPECT_TRUE(SameBytes(Lines({"!Account", "NCash box", "TCash", "^", "!Type:Cash"}),
                        ConvertInMemory("title\r\n", ImportReady(false, "Cash", "Cash box")).out));
  EXPECT_EQ(ConvertInMemory("title\r\n", {.LineMode = true}).out, "");
}

// Only the T and $ lines lose their trailing spaces, and only in the import-ready form.
TEST(ImportReady, AmountLinesWithoutTrailingSpaces) {
  struct Case {
    const char* shows;
    std::string code, text;
    std::string import_ready, plain;  // the lines written, before 13 10
  };
  const std::vector<Case> cases = {
      {"the stream layout's space behind the amount", "T", "-50.00 ", "T-50.00", "T-50.00 "},
      {"every trailing space", "$", "-60.00   ", "$-60.00", "$-60.00   "},
      {"a space inside the amount stays", "T", "1 000.00 ", "T1 000.00", "T1 000.00 "},
      {"a leading space stays", "$", " 5.00", "$ 5.00", "$ 5.00"},
      {"an amount of spaces only", "T", "  ", "T", "T  "},
      {"a 13 or 10 at the end counts as a space", "T", "-9.00 \r\n", "T-9.00", "T-9.00   "},
      {"a 255-character T amount ending in a space", "T", std::string(254, '9') + " ",
       "T" + std::string(254, '9'), "T" + std::string(254, '9') + " "},
      {"a $ line cut to 255 is trimmed after the cut", "$", std::string(253, '9') + "  7",
       "$" + std::string(253, '9'), "$" + std::string(253, '9') + " "},
      {"category lines keep their spaces", "L", "Food ", "LFood ", "LFood "},
      {"split category lines too", "S", "Food ", "SFood ", "SFood "},
      {"payee lines too", "P", "Cafe ", "PCafe ", "PCafe "},
      {"check numbers too", "N", "101 ", "N101 ", "N101 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    MemoryConversion ready("", ImportReady(false));
    WriteLineOfCode(ready.run(), c.code, c.text);
    EXPECT_TRUE(SameBytes(Lines({c.import_ready}), ready.FlushedOut()));
    MemoryConversion plain("", {.LineMode = false});
    WriteLineOfCode(plain.run(), c.code, c.text);
    EXPECT_TRUE(SameBytes(Lines({c.plain}), plain.FlushedOut()));
  }
}

// The stream layout's T amount keeps its space in TxnAmount, which each category line
// shortens by one byte before comparing it with the line's amount: a plain transaction stays
// plain, a split stays a split.
TEST(ImportReady, SplitTestComparesTheAmountsAsBefore) {
  const std::string input =
      "title\r\n"
      "\"1/5/1994\", \"\", 20.00 ,\"\", \"Gas Station\",\r\n"
      "            20.00, \"Auto\", \"E\"\r\n"
      "     \r\n"
      "\"1/8/1994\", \"\", 100.00 ,102, \"Hardware Store\",\r\n"
      "            60.00, \"Household\", \"E\"\r\n"
      "            40.00, \"Auto\", \"E\"\r\n"
      "     \r\n";
  Converted converted = ConvertInMemory(input, ImportReady(false));
  EXPECT_EQ(converted.log, "");
  EXPECT_TRUE(SameBytes(Lines({"!Type:Bank", "D1/ 5/1994", "T-20.00", "C*", "PGas Station", "LAuto",
                               "^", "D1/ 8/1994", "T-100.00", "N102", "C*", "PHardware Store",
                               "LHousehold", "SHousehold", "$-60.00", "SAuto", "$-40.00", "^"}),
                        converted.out));

  MemoryConversion conv("  ,", ImportReady(false));
  conv.state().CurText = CharText("1");
  ConvertAmount(conv.run());
  EXPECT_EQ(std::string(conv.state().TxnAmount.view()), "1 ");
  EXPECT_TRUE(SameBytes(Lines({"T1"}), conv.FlushedOut()));
}

// Line layout, splits written: a memo line right after a split line is that split's memo, its
// E line between the split's S and $ lines; its text is what an M line of the same memo line
// gets (a 10 inside written as a space, the cut at 255 alike). Every other line, and every
// flush, writes the held $ line first.
TEST(ImportReady, SplitMemosComeBetweenTheirSAndDollarLines) {
  const std::string header = R"("1/5/1994",100.00,"","","Acme Payroll",60.00,"Salary")";
  const std::string split = R"("1/5/1994",100.00,"","","Acme Payroll",40.00,"Bonus")";
  const std::string memo_prefix = R"("","","","","","","","",")";
  const std::string long_memo = memo_prefix + std::string(300, 'm') + "\"";
  const std::vector<std::string> head = {"!Type:Bank", "D1/ 5/1994", "T100.00", "C*",
                                         "LSalary",    "SSalary",    "$60.00"};
  auto with_head = [&head](std::vector<std::string> rest) {
    std::vector<std::string> all = head;
    all.insert(all.end(), rest.begin(), rest.end());
    return Lines(all);
  };
  struct Case {
    const char* shows;
    std::vector<std::string> lines;
    bool bypass;
    std::string out;
    std::string log;
  };
  const std::vector<Case> cases = {
      {"a memo right after a split line: S, E, $",
       {header, split, memo_prefix + "Quarterly\"", ""},
       false,
       with_head({"SBonus", "EQuarterly", "$40.00", "PAcme Payroll", "^"}),
       ""},
      {"the final flush writes the held $ first",
       {header, split},
       false,
       with_head({"SBonus", "$40.00", "PAcme Payroll", "^"}),
       ""},
      {"an empty line keeps the $ held for a memo after it",
       {header, split, "", memo_prefix + "Late\""},
       false,
       with_head({"SBonus", "ELate", "$40.00", "PAcme Payroll", "^"}),
       ""},
      {"a memo after the transaction line stays its M line",
       {header, memo_prefix + "March\"", split},
       false,
       with_head({"SBonus", "$40.00", "PAcme Payroll", "MMarch", "^"}),
       ""},
      {"the E text is cut as an M line's text: the memo's first 229 characters",
       {header, long_memo, split, long_memo},
       false,
       with_head({"SBonus", "E" + std::string(229, 'm'), "$40.00", "PAcme Payroll",
                  "M" + std::string(229, 'm'), "^"}),
       ""},
      {"a 10 inside the memo's quotes is written as a space",
       {header, split, memo_prefix + "two\nlines\""},
       false,
       with_head({"SBonus", "Etwo lines", "$40.00", "PAcme Payroll", "^"}),
       ""},
      {"splits bypassed: no E line, the memo is logged",
       {header, split, memo_prefix + "Quarterly\""},
       true,
       Lines({"!Type:Bank", "D1/ 5/1994", "T100.00", "C*", "LSalary", "PAcme Payroll", "^"}),
       Lines({"Allocation being bypassed, please adjust manually", header, split,
              "Memo line not converted, please add it manually", memo_prefix + "Quarterly\""})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    ConversionOptions options = ImportReady(true);
    options.BypassSplits = c.bypass;
    std::string input = "title\r\n";
    for (const std::string& line : c.lines) input += line + "\r\n";
    Converted converted = ConvertInMemory(input, options);
    EXPECT_TRUE(SameBytes(c.out, converted.out)) << "QIF file";
    EXPECT_TRUE(SameBytes(c.log, converted.log)) << "errfile.txt";
  }
}

// Four-digit years from the export's own year field, read by the same steps as the two-digit
// ones: the cursor ends where it ends in the default form.
struct YearCase {
  const char* shows;
  std::string field;  // from the date's second character on; its first is `first`
  std::string first;
  std::string d_line;
};

TEST(ImportReady, FourDigitYearsLineMode) {
  const std::vector<YearCase> cases = {
      {"two-digit month and day", "2/31/1993\",", "1", "D12/31/1993"},
      {"one-digit month and day", "/5/1994\",", "1", "D1/ 5/1994"},
      {"one-digit day", "2/5/2001\",", "1", "D12/ 5/2001"},
      {"one-digit month", "/15/1949\",", "1", "D1/15/1949"},
      {"the day's leading space becomes 0", "0/ 7/2050\",", "1", "D10/07/2050"},
      {"a two-digit year: the quote and the comma after it", "2/31/93\",\"", "1", "D12/31/93\","},
      {"a five-character year: its first four", "2/31/19934\",", "1", "D12/31/1993"},
      {"the line ends inside the year", "2/31/19", "1", "D12/31/19"},
  };
  for (const YearCase& c : cases) {
    SCOPED_TRACE(c.shows);
    const std::string line = "\"" + c.first + c.field;
    MemoryConversion ready("", ImportReady(true));
    ready.SetLine(line, 3);
    ready.state().CurText = CharText(c.first);
    ConvertDate(ready.run());
    EXPECT_TRUE(SameBytes(Lines({c.d_line}), ready.FlushedOut()));

    MemoryConversion plain("", {.LineMode = true});
    plain.SetLine(line, 3);
    plain.state().CurText = CharText(c.first);
    ConvertDate(plain.run());
    EXPECT_EQ(ready.state().LinePos, plain.state().LinePos);
    EXPECT_EQ(ready.state().CurText, plain.state().CurText);
  }
}

TEST(ImportReady, FourDigitYearsStreamMode) {
  const std::vector<YearCase> cases = {
      {"two-digit month and day", "2/31/1993\",Z", "1", "D12/31/1993"},
      {"one-digit month and day", "/5/1994\",Z", "1", "D1/ 5/1994"},
      {"the day's leading space is kept", "0/ 7/2050\",Z", "1", "D10/ 7/2050"},
      {"a two-digit year: the quote and the comma after it", "2/31/93\",Z", "1", "D12/31/93\","},
      {"a five-character year: its first four", "2/31/19934\",Z", "1", "D12/31/1993"},
  };
  for (const YearCase& c : cases) {
    SCOPED_TRACE(c.shows);
    MemoryConversion ready(c.field, ImportReady(false));
    ready.state().CurText = CharText(c.first);
    ready.state().CurChar = static_cast<unsigned char>(c.first[0]);
    ConvertDate(ready.run());
    EXPECT_TRUE(SameBytes(Lines({c.d_line}), ready.FlushedOut()));

    MemoryConversion plain(c.field, {.LineMode = false});
    plain.state().CurText = CharText(c.first);
    plain.state().CurChar = static_cast<unsigned char>(c.first[0]);
    ConvertDate(plain.run());
    EXPECT_EQ(ready.state().CurChar, plain.state().CurChar);
    EXPECT_EQ(ready.state().CurText, plain.state().CurText);
    EXPECT_EQ(ready.run().in.ReadSourceChar(), plain.run().in.ReadSourceChar());
  }
}

}  // namespace
}  // namespace ledgrix::testing
