// The transaction header: the digit test on the date's first character, the fixed steps
// between the header fields in both layouts, and what an accepted or rejected header leaves
// in the conversion state.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "convert/advance.h"
#include "convert/converters.h"
#include "tests/support/harness.h"

namespace ledgrix::testing {
namespace {

// One step of the header conversion, as ConvertHeader takes it.
struct Step {
  const char* name;
  std::function<void(Conversion&)> call;
  std::string cur_text;  // CurText afterwards
  int line_pos;          // LinePos afterwards (line mode)
  std::string written;   // the QIF bytes this step writes
};

// Walks the steps on one conversion, checking the cursor and the new output after each.
void WalkSteps(MemoryConversion& conv, const std::vector<Step>& steps, bool line_mode) {
  size_t written_before = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.call(conv.run());
    const ConversionState& s = conv.state();
    EXPECT_EQ(std::string(s.CurText.view()), step.cur_text);
    if (line_mode) {
      EXPECT_EQ(s.LinePos, step.line_pos);
    }
    std::string out = conv.FlushedOut();
    EXPECT_TRUE(SameBytes(step.written, out.substr(written_before)));
    written_before = out.size();
  }
}

// The grocery header line of 58 characters; the opening quote has been taken.
const std::string kGroceryLine = R"("12/31/1993","",50.00,"","Grocery Store",-50.00,"Food","E")";

TEST(HeaderLineMode, StepTable) {
  MemoryConversion conv("", kLineMode);
  conv.SetLine(kGroceryLine, 2);
  conv.state().CurText = CharText("\"");
  WalkSteps(
      conv,
      {
          {"first date character", [](Conversion& r) { Advance(r, 0, 1); }, "1", 3, ""},
          {"date", ConvertDate, "9", 12, Lines({"D12/31/93"})},
          {"past the date's closing quote and comma", [](Conversion& r) { Advance(r, 2, 4); }, "\"",
           15, ""},
          {"amount", ConvertAmount, ",", 23, Lines({"T-50.00"})},
          {"to the number field", [](Conversion& r) { Advance(r, 0, 2); }, "\"", 24, ""},
          {"number and cleared mark", ConvertNumber, ",", 26, Lines({"C*"})},
          {"to the payee's first character", [](Conversion& r) { Advance(r, 1, 2); }, "G", 28, ""},
          {"payee, held and not written", ConvertPayee, "", 41, ""},
      },
      true);
  EXPECT_EQ(std::string(conv.state().HeldPayee.view()), "PGrocery Store");
}

TEST(HeaderStreamMode, StepTable) {
  // The header line after its opening quote, which the record loop has read.
  MemoryConversion conv("12/31/1993\", \"\", 50.00 ,101, \"Grocery Store\",\r\nNEXT", kStreamMode);
  conv.state().CurText = CharText("\"");
  conv.state().CurChar = '"';
  WalkSteps(
      conv,
      {
          {"first date character", [](Conversion& r) { Advance(r, 0, 1); }, "1", 0, ""},
          {"date", ConvertDate, "9", 0, Lines({"D12/31/93"})},
          {"closing quote and the next three", [](Conversion& r) { Advance(r, 2, 4); }, "\"", 0,
           ""},
          {"amount, ended by a space", ConvertAmount, " ", 0, Lines({"T-50.00 "})},
          {"to the number field", [](Conversion& r) { Advance(r, 0, 2); }, "1", 0, ""},
          {"number and cleared mark", ConvertNumber, ",", 0, Lines({"N101", "C*"})},
          {"to the payee's opening quote", [](Conversion& r) { Advance(r, 1, 2); }, "\"", 0, ""},
          {"payee, written at once", ConvertPayee, "\"", 0, Lines({"PGrocery Store"})},
      },
      false);
  // The payee took the rest of the line and its line end.
  EXPECT_EQ(conv.run().in.ReadSourceChar(), 'N');
}

// A whole ConvertHeader call. Line mode: `record` is RecordLine, with the opening quote
// taken (LinePos 2), and the input holds only the next line, which must stay unread. Stream
// mode: `record` is the header line after its opening quote, followed in the input by a line
// end and the next line.
struct HeaderCase {
  const char* name;
  ConversionOptions options;
  bool in_splits;  // the previous transaction was written as a split transaction
  std::string record;
  bool accepted;
  std::string out;
  std::string log;
  std::optional<std::string> tail;  // TailText afterwards, where it is defined
  std::string key;                  // line mode, accepted: TxnKey
};

const ConversionOptions kLineModeV10{.LineMode = true, .Version10 = true};
const ConversionOptions kStreamModeV10{.LineMode = false, .Version10 = true};
const ConversionOptions kLineModeBypass{.LineMode = true, .BypassSplits = true};

const std::string kShopLine = R"(" 1/ 5/1993","",10.00,"","Shop",-10.00,"Misc")";
const std::string kShopStream = R"( 1/ 5/1993", "", 10.00 ,"", "Shop",)";
const std::string kGroceryStream = R"(12/31/1993", "", 50.00 ,101, "Grocery Store",)";
const std::string kGroceryKey = R"("12/31/1993","",50.00,"","Grocery Store",)";
// What an untouched TailText holds in these cases.
const std::string kOldTail = "kept";

TEST(Header, AcceptsOrRejects) {
  const std::vector<HeaderCase> cases = {
      {"line mode: the grocery header", kLineMode, false, kGroceryLine, true,
       Lines({"D12/31/93", "T-50.00", "C*", "LFood"}), "", std::nullopt, kGroceryKey},
      {"line mode, version 10: the day's leading space becomes 0", kLineModeV10, false, kShopLine,
       true, Lines({"D01/05/93", "T-10.00", "C*", "LMisc"}), "", std::nullopt,
       R"(" 1/ 5/1993","",10.00,"","Shop",)"},
      {"line mode: a leading space is rejected without version 10", kLineMode, false, kShopLine,
       false, "", "", kOldTail, ""},
      {"line mode: a letter is rejected", kLineMode, false, R"("Opening balance")", false, "", "",
       kOldTail, ""},
      {"line mode: a sign is rejected even with version 10", kLineModeV10, false,
       R"("-1/5/1993","",1.00,"","X",-1.00,"Y")", false, "", "", kOldTail, ""},
      {"line mode: a line of a single quote is rejected", kLineMode, false, "\"", false, "", "",
       kOldTail, ""},
      {"line mode: accepted after a split transaction, one empty log line", kLineMode, true,
       kGroceryLine, true, Lines({"D12/31/93", "T-50.00", "C*", "LFood"}), Lines({""}),
       std::nullopt, kGroceryKey},
      {"line mode: the empty log line also when splits are bypassed", kLineModeBypass, true,
       kGroceryLine, true, Lines({"D12/31/93", "T-50.00", "C*", "LFood"}), Lines({""}),
       std::nullopt, kGroceryKey},
      {"line mode: rejected after a split transaction, nothing logged", kLineMode, true,
       R"("Opening balance")", false, "", "", kOldTail, ""},
      {"stream mode: the grocery header", kStreamMode, false, kGroceryStream, true,
       Lines({"D12/31/93", "T-50.00 ", "N101", "C*", "PGrocery Store"}), "", R"(Grocery Store",)",
       ""},
      {"stream mode, version 10: the day keeps its space", kStreamModeV10, false, kShopStream, true,
       Lines({"D01/ 5/93", "T-10.00 ", "C*", "PShop"}), "", R"(Shop",)", ""},
      {"stream mode: a leading space is rejected without version 10", kStreamMode, false,
       kShopStream, false, "", "", R"(1/ 5/1993", "", 10.00 ,"", "Shop",)", ""},
      {"stream mode: a letter is rejected, the rest of the line kept", kStreamMode, false,
       R"(Opening balance")", false, "", "", R"(pening balance")", ""},
      {"stream mode: accepted after a split transaction, one empty log line", kStreamMode, true,
       kGroceryStream, true, Lines({"D12/31/93", "T-50.00 ", "N101", "C*", "PGrocery Store"}),
       Lines({""}), R"(Grocery Store",)", ""},
      {"stream mode: rejected after a split transaction, nothing logged", kStreamMode, true,
       R"(Opening balance")", false, "", "", R"(pening balance")", ""},
  };
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    const bool line_mode = c.options.LineMode;
    MemoryConversion conv(line_mode ? "NEXT\r\n" : c.record + "\r\nNEXT", c.options);
    ConversionState& s = conv.state();
    if (line_mode) conv.SetLine(c.record, 2);
    s.CurText = CharText("\"");
    s.CurChar = '"';
    s.InSplits = c.in_splits;
    s.TailText = Text(kOldTail);
    s.TxnKey = Text("old key");
    s.KeyLength = 7;

    ConvertHeader(conv.run());

    EXPECT_TRUE(SameBytes(c.out, conv.FlushedOut())) << "QIF output";
    EXPECT_TRUE(SameBytes(c.log, conv.FlushedLog())) << "error log";
    EXPECT_EQ(s.InTxn, c.accepted);
    EXPECT_EQ(s.InSplits, c.accepted ? false : c.in_splits);
    if (c.tail) {
      EXPECT_EQ(std::string(s.TailText.view()), *c.tail);
    }
    // Only line mode counts an accepted header, once in each counter.
    const int counted = c.accepted && line_mode ? 1 : 0;
    EXPECT_EQ(s.BatchCount, counted);
    EXPECT_EQ(s.RecordCount, counted);
    if (line_mode && c.accepted) {
      EXPECT_EQ(std::string(s.TxnKey.view()), c.key);
      EXPECT_EQ(s.KeyLength, static_cast<int>(c.key.size()));
    } else if (line_mode) {
      EXPECT_EQ(std::string(s.TxnKey.view()), "old key");
      EXPECT_EQ(s.KeyLength, 7);
    }
    // Line mode reads nothing from the input; stream mode stops at the next line.
    EXPECT_EQ(conv.run().in.ReadSourceChar(), 'N');
  }
}

}  // namespace
}  // namespace ledgrix::testing
