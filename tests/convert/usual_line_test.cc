// The usual-line path of both layouts: which lines it takes and what it writes for them, which
// lines it leaves to the step-by-step converters untouched, and whole exports that come out
// the same by both ways.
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
    MemoryConversion conversion("", {.LineMode = true, .Version10 = c.version10});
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
    ConversionOptions options;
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
       {.LineMode = true, .ImportReady = true},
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
       {.LineMode = true, .Version10 = true},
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

// A stream-layout conversion over `input` whose first `taken` bytes have been read, as the
// record loop leaves it before a header (its opening quote read) or a category line (its
// indent and the first byte behind it read).
struct StreamAt {
  StreamAt(const std::string& input, size_t taken, const ConversionOptions& options = kStreamMode)
      : conversion(input, options) {
    for (size_t k = 0; k < taken; ++k) state().CurChar = run().in.ReadSourceChar();
    state().CurText.SetChar(state().CurChar);
  }
  Conversion& run() { return conversion.run(); }
  ConversionState& state() { return conversion.state(); }
  MemoryConversion conversion;
};

// Stream-layout lines the one pass must not take: a field runs past the data, a step to the
// payee reads the line end, a 26 or the data's end comes before the line's 13 and the byte
// behind it, or the payee's rest of the line is too long for one text. Nothing may be read,
// written or changed.
TEST(ConvertUsualStreamLine, LeavesUnusualLinesAsTheyAre) {
  struct Case {
    const char* why;
    std::string input;
    bool header;  // a header line, else a category line behind an indent of 12 spaces
  };
  const std::string kIndent(12, ' ');
  const std::string kPayment = R"("1/4/1990", "", 288.31 ,"", )";
  const std::vector<Case> cases = {
      {"a month that is not a digit",
       R"("x/4/1990", "", 288.31 ,"", "Quick Lube",)"
       "\r\n-",
       true},
      {"an amount that runs past the data",
       R"("1/4/1990", "", 288.31)"
       "\r\n-",
       true},
      {"steps to the payee that pass the data's end",
       R"("1/4/1990", "", 288.31 ,"")"
       "\r\n-",
       true},
      {"a 26 in the line", kPayment + "\"Quick\x1a Lube\",\r\n-", true},
      {"a payee's rest of the line of 255 bytes, which may have been cut",
       kPayment + "\"" + std::string(253, 'Q') + "\",\r\n-", true},
      {"no line end before the data ends", kPayment + "\"Quick Lube\",", true},
      {"nothing behind the line's 13", kPayment + "\"Quick Lube\",\r", true},
      {"a category amount that runs past the data", kIndent + "157.24\r\n-", false},
      {"a name that runs past the data", kIndent + "157.24, \"Food\r\n-", false},
      {"a flag step that passes the line end", kIndent + "157.24, \"Food\", \r\n-", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    StreamAt at(c.input, c.header ? 1 : 13);
    at.state().TxnAmount = Text("-288.31 ");
    Kept before = KeptOf(at.state());
    uint64_t passed = at.run().in.BytesPassed();
    EXPECT_FALSE(c.header ? ConvertUsualStreamHeader(at.run())
                          : ConvertUsualStreamCategory(at.run()));
    EXPECT_EQ(at.run().in.BytesPassed(), passed);
    EXPECT_EQ(KeptOf(at.state()), before);
    EXPECT_EQ(at.conversion.FlushedOut(), "");
  }
}

// Stream-layout lines the one pass takes, with the lines the fixed steps give them, worked out
// by hand; the cursor ends at the start of the next line.
TEST(ConvertUsualStreamLine, TakesTheFixedSteps) {
  struct Case {
    const char* what;
    std::string line;
    bool header;
    ConversionOptions options;
    std::vector<std::string> out;
  };
  const std::string kIndent(12, ' ');
  const std::vector<Case> cases = {
      // The payment keeps the space that ends it; the P line is the rest of the line less its
      // quote and comma.
      {"a payment without a check number",
       R"("1/4/1990", "", 288.31 ,"", "Quick Lube #42",)",
       true,
       kStreamMode,
       {"D1/ 4/90", "T-288.31 ", "C*", "PQuick Lube #42"}},
      {"a check number, the import-ready form",
       R"("12/31/1993", "", 50.00 ,101, "Grocery Store",)",
       true,
       {.LineMode = false, .ImportReady = true},
       {"D12/31/1993", "T-50.00", "N101", "C*", "PGrocery Store"}},
      // MYM 10.0: the space before a one-digit month reads as 0; the day keeps its space.
      {"a MYM 10.0 date",
       R"(" 1/ 5/1994", "", 20.00 ,"", "Gas Station",)",
       true,
       {.LineMode = false, .Version10 = true},
       {"D01/ 5/94", "T-20.00 ", "C*", "PGas Station"}},
      // The T amount less its last byte is -288.31, so either category splits it.
      {"an expense",
       kIndent + R"(157.24, "Food", "E")",
       false,
       kStreamMode,
       {"LFood", "SFood", "$-157.24"}},
      // An amount ended by a space leaves the steps one byte earlier: on the name's opening
      // quote, which the name then keeps.
      {"an income ended by a space",
       kIndent + R"(288.31 , "Gifts", "I")",
       false,
       kStreamMode,
       {"L\"Gifts", "S\"Gifts", "$288.31 "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StreamAt at(c.line + "\r\n-", c.header ? 1 : 13, c.options);
    at.state().TxnAmount = Text("-288.31 ");
    ASSERT_TRUE(c.header ? ConvertUsualStreamHeader(at.run())
                         : ConvertUsualStreamCategory(at.run()));
    EXPECT_TRUE(SameBytes(Lines(c.out), at.conversion.FlushedOut()));
    EXPECT_EQ(at.run().in.ReadSourceChar(), '-');
  }
}

// The examples and the fixtures, with the answers and options their expected files were
// worked out for, give those files by either way.
TEST(ConvertUsualLine, BothWaysGiveTheExpectedFiles) {
  struct Case {
    std::string input, out, log;
    ConversionOptions options;
  };
  std::vector<Case> cases;
  for (bool line_mode : {true, false}) {
    const std::string examples = std::string(LEDGRIX_SOURCE_DIR) + "/examples/" +
                                 (line_mode ? "line-mode/" : "stream-mode/");
    cases.push_back({examples + "export.txt",
                     examples + "export.qif",
                     examples + "errfile.txt",
                     {.LineMode = line_mode}});
    cases.push_back({examples + "export.txt",
                     examples + "export.import-ready.qif",
                     examples + "errfile.txt",
                     {.LineMode = line_mode, .ImportReady = true}});
  }
  for (const char* name :
       {"line_mode_bypass", "line_mode_crlf_title", "line_mode_full", "line_mode_mends",
        "line_mode_version10", "line_mode_worked_example", "stream_mode_bypass",
        "stream_mode_crlf_title", "stream_mode_full", "stream_mode_mends", "stream_mode_version10",
        "stream_mode_worked_example"}) {
    const std::string dir = kFixtures + "/" + name + "/";
    const std::string keys = ReadFile(dir + "keys");
    cases.push_back({dir + "input.txt",
                     dir + "out.qif",
                     dir + "errfile.txt",
                     {.LineMode = keys[1] == 'Y',
                      .Version10 = keys[2] == 'Y',
                      .BypassSplits = keys[3] == 'Y'}});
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
