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
// ones: the cursor ends where it ends in the default form, so the fields behind the date read
// as they do there (see date_test.cc for those records).
struct YearCase {
  const char* shows;
  std::string date;              // the date field, between its quotes
  std::vector<std::string> out;  // the whole file written
};

// Line mode: each date stands in the line "DATE","",10.00,"","Shop",-10.00,"Misc","E".
TEST(ImportReady, FourDigitYearsLineMode) {
  auto usual = [](const std::string& d_line) {
    return std::vector<std::string>{"!Type:Bank", d_line, "T-10.00", "C*", "LMisc", "PShop", "^"};
  };
  const std::vector<YearCase> cases = {
      {"two-digit month and day", "12/31/1993", usual("D12/31/1993")},
      {"one-digit month and day", "1/5/1994", usual("D1/ 5/1994")},
      {"one-digit day", "12/5/2001", usual("D12/ 5/2001")},
      {"one-digit month", "1/15/1949", usual("D1/15/1949")},
      {"the day's leading space becomes 0", "10/ 7/2050", usual("D10/07/2050")},
      // Two bytes late, as in the default form: the year's four places hold 93, the closing
      // quote and the comma.
      {"a two-digit year: the quote and the comma after it",
       "12/31/93",
       {"!Type:Bank", "D12/31/93\",", "T,10.00", "N,\"Shop\"", "C*", "LE", "SE", "$isc\"",
        "P10.00,", "^"}},
      // One byte early, on the fifth year character.
      {"a five-character year: its first four",
       "12/31/19934",
       {"!Type:Bank", "D12/31/1993", "T", "N.00", "C*", "L10.00,", "S10.00,", "$\"Shop\"", "P",
        "^"}},
  };
  for (const YearCase& c : cases) {
    SCOPED_TRACE(c.shows);
    std::string line = "\"" + c.date + R"(","",10.00,"","Shop",-10.00,"Misc","E")";
    Converted converted = ConvertInMemory(Lines({"title", line}), ImportReady(true));
    EXPECT_TRUE(SameBytes(Lines(c.out), converted.out));
    EXPECT_TRUE(SameBytes("", converted.log));
  }
}

// Line mode: a line that ends inside the year. The year takes what there is of its four
// places, and every field behind it is empty, as in the default form.
TEST(ImportReady, LineEndsInsideTheYear) {
  Converted converted = ConvertInMemory(Lines({"title", "\"12/31/19"}), ImportReady(true));
  EXPECT_TRUE(
      SameBytes(Lines({"!Type:Bank", "D12/31/19", "T", "C*", "L", "P", "^"}), converted.out));
}

// Stream mode: each date stands in the record
//   "DATE", "", 10.00 ,"", "Shop",
//               10.00, "Misc", "E"
// and the line of five spaces that ends it. The T line loses its trailing space; the amount
// the split test compares keeps it, so the category amount still matches.
TEST(ImportReady, FourDigitYearsStreamMode) {
  auto usual = [](const std::string& d_line) {
    return std::vector<std::string>{"!Type:Bank", d_line, "T-10.00", "C*", "PShop", "LMisc", "^"};
  };
  const std::vector<YearCase> cases = {
      {"two-digit month and day", "12/31/1993", usual("D12/31/1993")},
      {"one-digit month and day", "1/5/1994", usual("D1/ 5/1994")},
      {"the day's leading space is kept", "10/ 7/2050", usual("D10/ 7/2050")},
      {"a two-digit year: the quote and the comma after it",
       "12/31/93",
       {"!Type:Bank", "D12/31/93\",", "T,", "N ", "C*", "P, \"Shop", "LMisc", "SMisc", "$-10.00",
        "^"}},
      {"a five-character year: its first four",
       "12/31/19934",
       {"!Type:Bank", "D12/31/1993", "T \"\"", "N0 ", "C*", "P\", \"Shop", "LMisc", "SMisc",
        "$-10.00", "^"}},
  };
  for (const YearCase& c : cases) {
    SCOPED_TRACE(c.shows);
    std::string header = "\"" + c.date + R"(", "", 10.00 ,"", "Shop",)";
    std::string category = std::string(12, ' ') + R"(10.00, "Misc", "E")";
    Converted converted = ConvertInMemory(Lines({"title", header, category, std::string(5, ' ')}),
                                          ImportReady(false));
    EXPECT_TRUE(SameBytes(Lines(c.out), converted.out));
    EXPECT_TRUE(SameBytes("", converted.log));
  }
}

}  // namespace
}  // namespace ledgrix::testing
