// The usual-line path of the line layout: which lines it takes and what it writes for them,
// which lines it leaves to the step-by-step converters untouched, and whole exports that come
// out the same by both ways.
#include "convert/usual_line.h"

#include <string>
#include <vector>

#include "convert/converters.h"
#include "tests/support/harness.h"
#include "tests/support/lines.h"

namespace ledgrix::testing {
namespace {

const std::string kGrocer = R"("12/31/1993","",25.50,1001,"Grocer Inc",-25.50,"Food")";

// What a conversion keeps between lines, for telling whether a line changed any of it.
struct Kept {
  bool in_txn, in_splits, category_written;
  std::string key, amount, split_amount, payee;
  int key_length;
  int64_t records, batch, category_lines;
  bool operator==(const Kept&) const = default;
};
Kept KeptOf(const ConversionState& s) {
  return {s.InTxn,
          s.InSplits,
          s.CategoryWritten,
          std::string(s.TxnKey.view()),
          std::string(s.TxnAmount.view()),
          std::string(s.SplitAmount.view()),
          std::string(s.HeldPayee.view()),
          s.KeyLength,
          s.RecordCount,
          s.BatchCount,
          s.CategoryLines};
}

// Lines the one pass must not take, each with what sends it back: there the step-by-step
// converters read past the line's end, keep a space in a field, run a field or a name to the
// line's end, or drop the line. Each comes after an open transaction, whose state it must
// leave as it was, with nothing written.
TEST(ConvertUsualLine, LeavesUnusualLinesAsTheyAre) {
  struct Case {
    const char* why;
    std::string line;
    bool version10;
  };
  const std::vector<Case> cases = {
      {"a month that is not a digit", R"("x/31/1993","",25.50,1001,"Grocer Inc",-25.50,"Food")",
       false},
      {"a space for the month without MYM 10.0",
       R"(" 1/31/1993","",25.50,1001,"Grocer Inc",-25.50,"Food")", false},
      {"a line that ends in the year", R"("12/31/19)", false},
      {"a line that ends in the amount", R"("12/31/1993","",25.50)", false},
      {"an amount ended by a space", R"("12/31/1993","",25.50 ,1001,"Grocer Inc",-25.50,"Food")",
       false},
      {"a deposit ended by a space", R"("12/31/1993",25.50 ,"","","Grocer Inc",25.50,"Food")",
       false},
      {"a number ended by a space", R"("12/31/1993","",25.50,1001 ,"Grocer Inc",-25.50,"Food")",
       false},
      {"a payee without its closing quote", R"("12/31/1993","",25.50,1001,"Grocer Inc)", false},
      {"a payee closed by the line's last byte", R"("12/31/1993","",25.50,1001,"Grocer Inc")",
       false},
      {"a category amount ended by a space",
       R"("12/31/1993","",25.50,1001,"Grocer Inc",-25.50 ,"Food")", false},
      {"a category amount to the line's end", R"("12/31/1993","",25.50,1001,"Grocer Inc",-25.50)",
       false},
      {"a name without its closing quote",
       R"("12/31/1993","",25.50,1001,"Grocer Inc",-25.50,"Food)", false},
      {"a line of 255 bytes, which may have been cut",
       R"("12/31/1993","",25.50,1001,"Grocer Inc",-25.50,")" + std::string(206, 'F') + "\"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    MemoryConversion conversion("", {.line_mode = true, .version10 = c.version10});
    conversion.SetLine(kGrocer, 1);
    ASSERT_TRUE(ConvertUsualLine(conversion.run()));
    std::string out = conversion.FlushedOut();
    Kept before = KeptOf(conversion.state());
    conversion.SetLine(c.line, 1);
    EXPECT_FALSE(ConvertUsualLine(conversion.run()));
    EXPECT_EQ(KeptOf(conversion.state()), before);
    EXPECT_EQ(conversion.FlushedOut(), out);
    EXPECT_EQ(conversion.FlushedLog(), "");
  }
}

// Lines the one pass takes, with the lines the fixed steps give them, worked out by hand: the
// key's bytes decide only where the steps land, whatever they hold.
TEST(ConvertUsualLine, TakesTheFixedStepsOfTheHeader) {
  struct Case {
    const char* what;
    std::string line;
    Options options;
    std::vector<std::string> out;
    std::string payee;
  };
  const std::vector<Case> cases = {
      {"a payment with a check number",
       kGrocer,
       kLineMode,
       {"D12/31/93", "T-25.50", "N1001", "C*", "LFood"},
       "PGrocer Inc"},
      {"the import-ready form: four-digit year",
       kGrocer,
       {.line_mode = true, .import_ready = true},
       {"D12/31/1993", "T-25.50", "N1001", "C*", "LFood"},
       "PGrocer Inc"},
      // The deposit's steps land on the comma before the number, which the field keeps.
      {"a deposit with a check number",
       R"("1/5/1994",100.00,"",1000,"Acme Payroll",100.00,"Salary")",
       kLineMode,
       {"D1/ 5/94", "T100.00", "N,1000", "C*", "LSalary"},
       "PAcme Payroll"},
      {"a refund: a negative payment",
       R"("1/5/1994","",-7.50,"","Shop",7.50,"Refund")",
       kLineMode,
       {"D1/ 5/94", "T7.50", "C*", "LRefund"},
       "PShop"},
      // MYM 10.0: the space before a one-digit month reads as 0. The payment column is the
      // empty quoted field read from its comma, so the amount is a minus alone, and the steps
      // land inside the payee, whose last letter is all the P line holds.
      {"a MYM 10.0 date and an empty payment",
       R"(" 1/15/1994","",,"","Shop",-,"Misc")",
       {.line_mode = true, .version10 = true},
       {"D01/15/94", "T-", "C*", "LMisc"},
       "Pp"},
      {"a split from the first line",
       R"("1/5/1994",100.00,"","","Acme Payroll",60.00,"Salary")",
       kLineMode,
       {"D1/ 5/94", "T100.00", "C*", "LSalary", "SSalary", "$60.00"},
       "PAcme Payroll"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryConversion conversion("", c.options);
    conversion.SetLine(c.line, 1);
    ASSERT_TRUE(ConvertUsualLine(conversion.run()));
    EXPECT_TRUE(SameBytes(Lines(c.out), conversion.FlushedOut()));
    EXPECT_EQ(conversion.state().HeldPayee.view(), c.payee);
    EXPECT_TRUE(conversion.state().InTxn);
  }
}

// The examples and the line-layout fixtures, with the answers and options their expected
// files were worked out for, give those files by either way.
TEST(ConvertUsualLine, BothWaysGiveTheExpectedFiles) {
  struct Case {
    std::string input, out, log;
    Options options;
  };
  const std::string examples = std::string(LEDGRIX_SOURCE_DIR) + "/examples/line-mode/";
  std::vector<Case> cases = {
      {examples + "export.txt", examples + "export.qif", examples + "errfile.txt", kLineMode},
      {examples + "export.txt",
       examples + "export.import-ready.qif",
       examples + "errfile.txt",
       {.line_mode = true, .import_ready = true}},
  };
  for (const char* name : {"line_mode_bypass", "line_mode_crlf_title", "line_mode_full",
                           "line_mode_mends", "line_mode_version10", "line_mode_worked_example"}) {
    const std::string dir = kFixtures + "/" + name + "/";
    const std::string keys = ReadFile(dir + "keys");
    cases.push_back(
        {dir + "input.txt",
         dir + "out.qif",
         dir + "errfile.txt",
         {.line_mode = true, .version10 = keys[2] == 'Y', .bypass_splits = keys[3] == 'Y'}});
  }
  for (const Case& c : cases) {
    for (bool usual_lines : {true, false}) {
      SCOPED_TRACE(c.input + (usual_lines ? ", usual lines in one pass" : ", step by step"));
      MemoryConversion conversion(ReadFile(c.input), c.options);
      conversion.run().usual_lines = usual_lines;
      ConvertExport(conversion.run());
      EXPECT_TRUE(SameBytes(ReadFile(c.out), conversion.FlushedOut()));
      EXPECT_TRUE(SameBytes(ReadFile(c.log), conversion.FlushedLog()));
    }
  }
}

}  // namespace
}  // namespace ledgrix::testing
