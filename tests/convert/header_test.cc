// The transaction header: the digit test on the date's first character, the fixed steps
// between the header fields in both layouts, and what an accepted or rejected header writes
// to the QIF file, errfile.txt and the console.
#include <string>
#include <vector>

#include "tests/support/harness.h"
#include "tests/support/lines.h"

namespace ledgrix::testing {
namespace {

// The grocery header line of 58 characters.
const std::string kGroceryLine = R"("12/31/1993","",50.00,"","Grocery Store",-50.00,"Food","E")";

// Whether a header is taken, seen in the whole conversion: an accepted one gives its record,
// each of its fields read at the fixed step from the one before it (the grocery lines are the
// layouts' worked examples; number_test.cc and date_test.cc show steps that land elsewhere),
// and is counted in the console's totals (line mode counts its record too); a refused one
// gives nothing in line mode and the EOT block in stream mode, where the rest of its line
// is shown. After a split transaction an accepted header first writes one empty log line.
struct HeaderCase {
  const char* name;
  ConversionOptions options;
  std::vector<std::string> records;  // the export after its title line
  std::vector<std::string> out;
  std::vector<std::string> log;
  int transactions;  // the console's totals
  int records_counted;
};

const ConversionOptions kLineModeV10{.LineMode = true, .Version10 = true};
const ConversionOptions kStreamModeV10{.LineMode = false, .Version10 = true};
const ConversionOptions kLineModeBypass{.LineMode = true, .BypassSplits = true};

// The EOT block of a refused stream-mode record: the record as read without its opening
// quote, and the transactions completed before it.
std::vector<std::string> EotBlock(const std::string& record, int completed) {
  return {"EOT test loop", "unexpected data on header record", "record ==> " + record + " bypassed",
          "last good record count = " + std::to_string(completed), ""};
}

TEST(Header, AcceptsOrRejects) {
  const std::string shop_line = R"(" 1/ 5/1993","",10.00,"","Shop",-10.00,"Misc")";
  const std::string split_line = R"("12/30/1993","",30.00,"","Shop",-10.00,"Misc")";
  const std::vector<std::string> split_record = {"D12/30/93", "T-30.00", "C*",    "LMisc",
                                                 "SMisc",     "$-10.00", "PShop", "^"};
  const std::vector<std::string> grocery = {"D12/31/93", "T-50.00",        "C*",
                                            "LFood",     "PGrocery Store", "^"};
  auto then = [](std::vector<std::string> first, const std::vector<std::string>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
  };
  const std::string end_line(5, ' ');
  const std::string grocery_stream = R"("12/31/1993", "", 50.00 ,101, "Grocery Store",)";
  const std::string food = std::string(12, ' ') + R"(50.00, "Food", "E")";
  const std::vector<std::string> grocery_stream_record = {
      "D12/31/93", "T-50.00 ", "N101", "C*", "PGrocery Store", "LFood", "^"};
  const std::vector<std::string> split_stream = {R"("12/30/1993", "", 30.00 ,"", "Shop",)",
                                                 std::string(12, ' ') + R"(10.00, "Misc", "E")",
                                                 end_line};
  const std::vector<std::string> split_stream_record = {"D12/30/93", "T-30.00 ", "C*",      "PShop",
                                                        "LMisc",     "SMisc",    "$-10.00", "^"};
  const std::string shop_stream = R"(" 1/ 5/1993", "", 10.00 ,"", "Shop",)";

  const std::vector<HeaderCase> cases = {
      {"line mode: the grocery header", kLineMode, {kGroceryLine}, grocery, {}, 1, 1},
      {"line mode, version 10: the day's leading space becomes 0",
       kLineModeV10,
       {shop_line},
       {"D01/05/93", "T-10.00", "C*", "LMisc", "PShop", "^"},
       {},
       1,
       1},
      {"line mode: a leading space is rejected without version 10",
       kLineMode,
       {shop_line},
       {},
       {},
       0,
       0},
      {"line mode: a letter is rejected", kLineMode, {R"("Opening balance")"}, {}, {}, 0, 0},
      {"line mode: a sign is rejected even with version 10",
       kLineModeV10,
       {R"("-1/5/1993","",1.00,"","X",-1.00,"Y")"},
       {},
       {},
       0,
       0},
      {"line mode: a line of a single quote is rejected", kLineMode, {"\""}, {}, {}, 0, 0},
      {"line mode: accepted after a split transaction, one empty log line",
       kLineMode,
       {split_line, kGroceryLine},
       then(split_record, grocery),
       {""},
       2,
       2},
      {"line mode: the empty log line also when splits are bypassed",
       kLineModeBypass,
       {split_line, kGroceryLine},
       then({"D12/30/93", "T-30.00", "C*", "LMisc", "PShop", "^"}, grocery),
       {"Allocation being bypassed, please adjust manually", split_line, ""},
       2,
       2},
      {"line mode: rejected after a split transaction, nothing logged",
       kLineMode,
       {split_line, R"("Opening balance")"},
       split_record,
       {},
       1,
       1},
      {"stream mode: the grocery header",
       kStreamMode,
       {grocery_stream, food, end_line},
       grocery_stream_record,
       {},
       1,
       0},
      {"stream mode, version 10: the day keeps its space",
       kStreamModeV10,
       {shop_stream, std::string(12, ' ') + R"(10.00, "Misc", "E")", end_line},
       {"D01/ 5/93", "T-10.00 ", "C*", "PShop", "LMisc", "^"},
       {},
       1,
       0},
      {"stream mode: a leading space is rejected without version 10",
       kStreamMode,
       {shop_stream},
       {},
       EotBlock(shop_stream.substr(1), 0),
       0,
       0},
      {"stream mode: a letter is rejected, the rest of the line kept",
       kStreamMode,
       {R"("Opening balance")"},
       {},
       EotBlock(R"(Opening balance")", 0),
       0,
       0},
      {"stream mode: accepted after a split transaction, one empty log line",
       kStreamMode,
       then(split_stream, {grocery_stream, food, end_line}),
       then(split_stream_record, grocery_stream_record),
       {""},
       2,
       0},
      {"stream mode: rejected after a split transaction, nothing logged but the EOT block",
       kStreamMode, then(split_stream, {R"("Opening balance")"}), split_stream_record,
       EotBlock(R"(Opening balance")", 1), 1, 0},
  };
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines = {"Export"};
    lines.insert(lines.end(), c.records.begin(), c.records.end());
    Converted converted = ConvertInMemory(Lines(lines), c.options);
    EXPECT_TRUE(SameBytes(c.out.empty() ? "" : Lines(c.out), converted.out)) << "QIF output";
    EXPECT_TRUE(SameBytes(c.log.empty() ? "" : Lines(c.log), converted.log)) << "error log";
    EXPECT_TRUE(SameBytes(Totals(c.transactions, c.records_counted), converted.console));
  }
}

}  // namespace
}  // namespace ledgrix::testing
