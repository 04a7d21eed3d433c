// Progress counting: a console line at every 25th transaction, and the run's totals.
#include "run/progress.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace ledgrix {
namespace {

using testing::ConvertInMemory;
using testing::Lines;
using testing::MemoryConversion;
using testing::Options;
using testing::SameBytes;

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

// A line-mode export of `n` one-category transactions with different payees, so that every
// line is a header of its own.
std::string LineModeExport(int n) {
  std::string input = "first line\r\n";
  for (int i = 1; i <= n; ++i) {
    char line[80];
    std::snprintf(line, sizeof line,
                  "\"1/5/1994\",100.00,\"\",\"\",\"Payee %02d\",100.00,\"Food\"\r\n", i);
    input += line;
  }
  return input;
}

TEST(Progress, WholeRunTotals) {
  struct Case {
    const char* shows;
    int transactions;
    std::string console;
  };
  const std::vector<Case> cases = {
      {"no transaction", 0,
       Lines({"*** 0 *** txns processed in all", "*** 0 *** records processed in all"})},
      {"24 transactions", 24,
       Lines({"*** 24 *** txns processed in all", "*** 24 *** records processed in all"})},
      {"25 transactions", 25,
       Lines({"25 records processed so far...", "*** 25 *** txns processed in all",
              "*** 25 *** records processed in all"})},
      {"50 transactions", 50,
       Lines({"25 records processed so far...", "50 records processed so far...",
              "*** 50 *** txns processed in all", "*** 50 *** records processed in all"})},
  };
  for (const Case& c : cases) {
    testing::Converted got = ConvertInMemory(LineModeExport(c.transactions), Options{});
    EXPECT_TRUE(SameBytes(c.console, got.console)) << c.shows;
  }
}

}  // namespace
}  // namespace ledgrix
