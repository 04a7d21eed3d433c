// The transaction header: the digit test on the date's first character, the fixed steps
// between the header fields in both layouts, and what an accepted or rejected header leaves
// in the conversion state.
#include <optional>
#include <string>
#include <vector>

#include "convert/converters.h"
#include "tests/support/harness.h"

namespace ledgrix::testing {
namespace {

// The grocery header line of 58 characters.
const std::string kGroceryLine = R"("12/31/1993","",50.00,"","Grocery Store",-50.00,"Food","E")";

// One transaction converted whole: each fixed step between the header fields must land on
// the field the next converter reads, so a step one byte off shows in the lines written.
struct WholeCase {
  const char* name;
  Options options;
  std::vector<std::string> records;  // the export after its title line
  std::vector<std::string> out;
};

TEST(Header, FixedStepsShowInTheLinesWritten) {
  const std::string end_line(5, ' ');  // a stream-mode transaction ends at it
  const std::vector<WholeCase> cases = {
      {"line mode: the grocery header, number field empty",
       kLineMode,
       {kGroceryLine},
       {"D12/31/93", "T-50.00", "C*", "LFood", "PGrocery Store", "^"}},
      {"stream mode: the grocery header, the amount ended by a space",
       kStreamMode,
       {R"("12/31/1993", "", 50.00 ,101, "Grocery Store",)",
        std::string(12, ' ') + R"(50.00, "Food", "E")", end_line},
       {"D12/31/93", "T-50.00 ", "N101", "C*", "PGrocery Store", "LFood", "^"}},
      {"stream mode: number field empty",
       kStreamMode,
       {R"("1/5/1994", "", 20.00 ,"", "Gas Station",)",
        std::string(12, ' ') + R"(20.00, "Auto", "E")", end_line},
       {"D1/ 5/94", "T-20.00 ", "C*", "PGas Station", "LAuto", "^"}},
  };
  for (const WholeCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines = {"Export"};
    lines.insert(lines.end(), c.records.begin(), c.records.end());
    Converted converted = ConvertInMemory(Lines(lines), c.options);
    EXPECT_TRUE(SameBytes(Lines(c.out), converted.out));
    EXPECT_TRUE(SameBytes("", converted.log));
  }
}

// A whole ConvertHeader call. Line mode: `record` is RecordLine, with the opening quote
// taken (LinePos 2), and the input holds only the next line, which must stay unread. Stream
// mode: `record` is the header line after its opening quote, followed in the input by a line
// end and the next line.
struct HeaderCase {
  const char* name;
  Options options;
  bool in_splits;  // the previous transaction was written as a split transaction
  std::string record;
  bool accepted;
  std::string out;
  std::string log;
  std::optional<std::string> tail;  // TailText afterwards, where it is defined
  std::string key;                  // line mode, accepted: TxnKey
};

constexpr Options kLineModeV10{.line_mode = true, .version10 = true};
constexpr Options kStreamModeV10{.line_mode = false, .version10 = true};
constexpr Options kLineModeBypass{.line_mode = true, .bypass_splits = true};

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
    const bool line_mode = c.options.line_mode;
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
