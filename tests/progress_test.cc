// Progress counting: a console line at every 25th transaction, and the run's totals.
#include "run/progress.h"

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
using testing::Options;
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

TEST(Progress, TransactionsCountedTable) {
  struct Case {
    const char* shows;
    int64_t mark, batch, total;
  };
  const std::vector<Case> cases = {
      {"nothing counted", 25, 0, 0},
      {"within the first batch", 25, 24, 24},
      {"right after the first progress line", 50, 0, 25},
      {"later batches", 75, 7, 57},
  };
  for (const Case& c : cases) {
    ConversionState s;
    s.ProgressMark = c.mark;
    s.BatchCount = c.batch;
    EXPECT_EQ(TransactionsCounted(s), c.total) << c.shows;
    EXPECT_EQ(s.ProgressMark, c.mark) << c.shows << ": the count changes nothing";
    EXPECT_EQ(s.BatchCount, c.batch) << c.shows << ": the count changes nothing";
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
      testing::Converted got = ConvertInMemory(run.input, Options{.line_mode = line_mode});
      EXPECT_TRUE(SameBytes(Lines(c.progress) + Totals(c.transactions, run.records), got.console));
      EXPECT_TRUE(SameBytes(run.out, got.out));
      EXPECT_TRUE(SameBytes(run.log, got.log));
    }
  }
}

}  // namespace
}  // namespace ledgrix
