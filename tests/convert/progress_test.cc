// Progress counting: a console line at every 25th transaction, and the run's totals.
#include "convert/progress.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/harness.h"
#include "tests/support/lines.h"

namespace ledgrix {
namespace {

using testing::ConvertInMemory;
using testing::Lines;
using testing::MemoryConversion;
using testing::Repeat;
using testing::SameBytes;
using testing::Totals;

TEST(Progress, ReportProgressTable) {
  struct Case {
    const char* shows;
    int transactions;  // each adds 1 to BatchCount and is followed by ReportProgress
    std::string console;
    int64_t mark_after, batch_after;
  };
  const std::vector<Case> cases = {
      {"24 transactions write no line", 24, "", 25, 24},
      {"the 25th writes the line with 25", 25, Lines({"25 records processed so far..."}), 50, 0},
      {"26 write one line", 26, Lines({"25 records processed so far..."}), 50, 1},
      {"50 write the lines 25 and 50", 50,
       Lines({"25 records processed so far...", "50 records processed so far..."}), 75, 0},
      {"no transaction writes nothing", 0, "", 25, 0},
  };
  for (const Case& c : cases) {
    MemoryConversion m("");
    ConversionState& s = m.state();
    ASSERT_EQ(s.ProgressMark, 25);
    for (int i = 0; i < c.transactions; ++i) {
      ++s.BatchCount;
      ReportProgress(m.run());
    }
    EXPECT_TRUE(SameBytes(c.console, m.Console())) << c.shows;
    EXPECT_EQ(s.ProgressMark, c.mark_after) << c.shows;
    EXPECT_EQ(s.BatchCount, c.batch_after) << c.shows;
    EXPECT_EQ(TransactionsCounted(s), c.transactions) << c.shows;
  }
}

TEST(Progress, OnlyACountOfExactly25WritesALine) {
  struct Case {
    const char* shows;
    int64_t mark, batch;
    std::string console;
    int64_t mark_after, batch_after;
  };
  const std::vector<Case> cases = {
      {"24 in the batch", 25, 24, "", 25, 24},
      {"25 in the batch", 25, 25, Lines({"25 records processed so far..."}), 50, 0},
      {"the mark is shown, not the batch", 100, 25, Lines({"100 records processed so far..."}), 125,
       0},
      {"the test is for equality", 25, 26, "", 25, 26},
  };
  for (const Case& c : cases) {
    MemoryConversion m("");
    m.state().ProgressMark = c.mark;
    m.state().BatchCount = c.batch;
    ReportProgress(m.run());
    EXPECT_TRUE(SameBytes(c.console, m.Console())) << c.shows;
    EXPECT_EQ(m.state().ProgressMark, c.mark_after) << c.shows;
    EXPECT_EQ(m.state().BatchCount, c.batch_after) << c.shows;
  }
}

// The progress rule over whole runs, in both layouts: a line at the 25th and the 50th
// transaction, none before, and the totals after them. Each export holds `n` transactions of
// one category line each.
struct WholeRun {
  std::string input, out, log;
  int64_t records;  // the second total: category lines converted in line mode
};

// Line layout: every line a header of its own (the payees differ), each giving D, T, C*, L,
// P and ^.
WholeRun LineModeRun(int n) {
  WholeRun run{"first line\r\n", "", "", n};
  for (int i = 1; i <= n; ++i) {
    std::string number = (i < 10 ? "0" : "") + std::to_string(i);
    run.input += "\"1/5/1994\",\"\",1.00,\"\",\"Shop" + number + "\",-1.00,\"Misc\"\r\n";
    run.out += Lines({"D1/ 5/94", "T-1.00", "C*", "LMisc", "PShop" + number, "^"});
  }
  return run;
}

// Stream layout: a refused record first (logged with the count 0), then the transactions,
// each a header, its category line and an end line of five spaces; the T amount keeps the
// space that ended it.
WholeRun StreamModeRun(int n) {
  WholeRun run{"Checking account export\r\n\"Opening balance\"\r\n", "",
               Lines({"EOT test loop", "unexpected data on header record",
                      "record ==> Opening balance\" bypassed", "last good record count = 0", ""}),
               0};
  for (int i = 0; i < n; ++i) {
    run.input += "\"1/5/1994\", \"\", 20.00 ,\"\", \"Shop\",\r\n" + std::string(12, ' ') +
                 "20.00, \"Auto\", \"E\"\r\n" + "     \r\n";
    run.out += Lines({"D1/ 5/94", "T-20.00 ", "C*", "PShop", "LAuto", "^"});
  }
  return run;
}

TEST(Progress, WholeRunsInBothLayouts) {
  const std::string k25 = "25 records processed so far...";
  const std::string k50 = "50 records processed so far...";
  struct Case {
    int transactions;
    std::vector<std::string> progress;  // the lines before the totals
  };
  const std::vector<Case> cases = {
      {0, {}}, {24, {}}, {25, {k25}}, {26, {k25}}, {49, {k25}}, {50, {k25, k50}},
  };
  for (bool line_mode : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(line_mode ? "line" : "stream") + " layout, " +
                   std::to_string(c.transactions) + " transactions");
      WholeRun run = line_mode ? LineModeRun(c.transactions) : StreamModeRun(c.transactions);
      testing::Converted got = ConvertInMemory(run.input, ConversionOptions{.LineMode = line_mode});
      EXPECT_TRUE(SameBytes(Lines(c.progress) + Totals(c.transactions, run.records), got.console));
      EXPECT_TRUE(SameBytes(run.out, got.out));
      EXPECT_TRUE(SameBytes(run.log, got.log));
    }
  }
}

// The count of a stream-layout record that is not a transaction, "last good record count =
// N" in its EOT test loop block: the transactions converted before it, whether or not a
// progress line has just started a new batch. The totals count the transactions after it too.
TEST(Progress, ARefusedRecordCountsTheTransactionsBeforeIt) {
  const std::string k25 = "25 records processed so far...";
  const std::string k50 = "50 records processed so far...";
  struct Case {
    int before, after;  // transactions before and after the refused record
    std::vector<std::string> progress;
  };
  const std::vector<Case> cases = {
      {1, 0, {}},           {24, 0, {}},          {25, 0, {k25}},      {26, 0, {k25}},
      {49, 0, {k25}},       {50, 0, {k25, k50}},  {51, 0, {k25, k50}}, {24, 1, {k25}},
      {25, 25, {k25, k50}}, {26, 30, {k25, k50}},
  };
  const std::string transaction = "\"1/5/1994\", \"\", 20.00 ,\"\", \"Shop\",\r\n" +
                                  std::string(12, ' ') + "20.00, \"Auto\", \"E\"\r\n" + "     \r\n";
  const std::string record = Lines({"D1/ 5/94", "T-20.00 ", "C*", "PShop", "LAuto", "^"});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.before) + " transactions before, " + std::to_string(c.after) +
                 " after");
    std::string input = "Checking account export\r\n" + Repeat(transaction, c.before) +
                        "\"Opening balance\"\r\n" + Repeat(transaction, c.after);
    testing::Converted got = ConvertInMemory(input, ConversionOptions{.LineMode = false});
    EXPECT_TRUE(SameBytes(Lines({"EOT test loop", "unexpected data on header record",
                                 "record ==> Opening balance\" bypassed",
                                 "last good record count = " + std::to_string(c.before), ""}),
                          got.log));
    EXPECT_TRUE(SameBytes(Lines(c.progress) + Totals(c.before + c.after, 0), got.console));
    EXPECT_TRUE(SameBytes(Repeat(record, c.before + c.after), got.out));
  }
}

}  // namespace
}  // namespace ledgrix
