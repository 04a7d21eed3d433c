// Whole conversions of exports made to forge records, cut short by an end mark, or to flood
// the error log and the held lines: what comes out is worked out by hand from the rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/harness.h"
#include "tests/support/lines.h"

namespace ledgrix::testing {
namespace {

const std::vector<size_t> kBufferSizes = {1, 2, 65536};

// The number of lines that are exactly `line`.
long CountLines(const std::string& bytes, const std::string& line) {
  long count = 0;
  size_t start = 0;
  for (size_t end = bytes.find("\r\n"); end != std::string::npos;
       start = end + 2, end = bytes.find("\r\n", start)) {
    if (bytes.compare(start, end - start, line) == 0) ++count;
  }
  return count;
}

struct WholeCase {
  const char* shows;
  std::string input;
  ConversionOptions options;
  std::string out, log;
  int transactions, records;
};

void ExpectConverted(const WholeCase& c) {
  SCOPED_TRACE(c.shows);
  for (size_t size : kBufferSizes) {
    SCOPED_TRACE("buffer " + std::to_string(size));
    Converted got = ConvertInMemory(c.input, c.options, size);
    EXPECT_TRUE(SameBytes(c.out, got.out)) << "out.qif";
    EXPECT_TRUE(SameBytes(c.log, got.log)) << "errfile.txt";
    EXPECT_TRUE(SameBytes(Totals(c.transactions, c.records), got.console)) << "console";
    EXPECT_EQ(CountLines(got.out, "^"), c.transactions) << "one ^ line per transaction";
  }
}

// The lines a forger wants a QIF reader to see as a record of its own.
const std::vector<std::string> kForged = {"^", "D1/6/94", "T-9999.00", "PMallory", "^"};

TEST(UnsafeInput, NoQifLineHoldsALineEndOfItsOwn) {
  const std::vector<WholeCase> cases = {
      // The amount field has no comma or space before its line end, so the field reader runs
      // on over the forged lines to the end of the data, 13 10 and all.
      {"stream layout: an amount field without its comma",
       "Checking account export\r\n\"1/5/1994\", \"\", 10.00\r\n" + Joined(kForged, "\r\n"),
       {.LineMode = false},
       Lines({"D1/ 5/94", "T-10.00  " + Joined(kForged, "  "),
              // The reads past the end give the end mark: the number, an empty payee, and
              // a transaction that ends at the end of the data.
              "N\x1a", "C*", "P", "^"}),
       Lines({"unexpected end of transaction", "record => \x1a", ""}),
       1,
       0},
      // A CR LF export: the 10s alone inside its fields are ordinary characters.
      {"line layout: lone 10s inside the payee, an address and a memo",
       "\"Checking\",\"Account export\"\r\n"
       "\"1/5/1994\",\"\",10.00,\"\",\"Shop\n" +
           Joined(kForged, "\n") +
           "Inc\",-10.00,\"Food\"\r\n"
           "\"\",\"\",\"\",\"\",\"12 Main St\nApt 4\"\r\n"
           "\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"Note\n^\"\r\n",
       {.LineMode = true},
       Lines({"D1/ 5/94", "T-10.00", "C*", "LFood", "PShop " + Joined(kForged, " ") + "Inc",
              "A12 Main St Apt 4", "MNote ^", "^"}),
       "",
       1,
       1},
  };
  for (const WholeCase& c : cases) ExpectConverted(c);
}

// Five line-layout transactions, each one line; their output records.
const std::vector<std::string> kFiveLines = {
    "\"1/5/1994\",\"\",10.00,\"\",\"Shop\",-10.00,\"Food\"",
    "\"1/6/1994\",\"\",20.00,\"\",\"Cafe\",-20.00,\"Food\"",
    "\"1/7/1994\",\"\",30.00,\"\",\"Bank\",-30.00,\"Fees\"",
    "\"1/8/1994\",\"\",40.00,\"\",\"Shop\",-40.00,\"Food\"",
    "\"1/9/1994\",\"\",50.00,\"\",\"Rent\",-50.00,\"Rent\"",
};
const std::string kTitle = "\"Checking\",\"Account export\"";
const std::string kFirstRecord = Lines({"D1/ 5/94", "T-10.00", "C*", "LFood", "PShop", "^"});

std::string EndMarkLine(size_t bytes) {
  return "Conversion stopped at an end-of-file mark (byte 26): " + std::to_string(bytes) +
         " bytes after it were not read";
}

TEST(UnsafeInput, AConversionCutShortByAnEndMarkSaysSo) {
  const std::string rest = Lines({kFiveLines[1], kFiveLines[2], kFiveLines[3], kFiveLines[4]});
  const std::string rest_lf =
      Joined({kFiveLines[1], kFiveLines[2], kFiveLines[3], kFiveLines[4]}, "\n");
  // Stream layout: a transaction closed by a line of 5 spaces; the next record starts on the
  // 26, where the main loop's end test stops.
  const std::string stream_txn = "\"1/5/1994\", \"\", 10.00 ,\"\", \"Shop\",\r\n" +
                                 Repeat(12, ' ') + "10.00, \"Food\", \"E\"\r\n" + Repeat(5, ' ') +
                                 "\r\n";
  const std::string stream_out = Lines({"D1/ 5/94", "T-10.00 ", "C*", "PShop", "LFood", "^"});
  const std::vector<WholeCase> cases = {
      {"four of five transactions behind a 26: line layout",
       Lines({kTitle, kFiveLines[0]}) + "\x1a" + rest,
       {.LineMode = true},
       kFirstRecord,
       Lines({EndMarkLine(rest.size())}),
       1,
       1},
      {"the same behind a 26 at the end of a line: stream layout",
       "Checking account export\r\n" + stream_txn + "\x1a" + rest,
       {.LineMode = false},
       stream_out,
       Lines({EndMarkLine(rest.size())}),
       1,
       0},
      {"an LF-only file: the bytes counted are the file's own",
       Joined({kTitle, kFiveLines[0]}, "\n") + "\x1a\n" + rest_lf,
       {.LineMode = true},
       kFirstRecord,
       Lines({EndMarkLine(1 + rest_lf.size())}),
       1,
       1},
      {"a single byte of data behind it",
       Lines({kTitle, kFiveLines[0]}) + "\x1a\r\nx\r\n",
       {.LineMode = true},
       kFirstRecord,
       Lines({EndMarkLine(5)}),
       1,
       1},
      {"a file that ends with a 26",
       Lines({kTitle, kFiveLines[0]}) + "\x1a",
       {.LineMode = true},
       kFirstRecord,
       "",
       1,
       1},
      {"a 26 followed by line ends and further 26s only",
       Lines({kTitle, kFiveLines[0]}) + "\x1a\r\n\x1a\n\r\x1a\x1a",
       {.LineMode = true},
       kFirstRecord,
       "",
       1,
       1},
      {"stream layout: a file that ends with 26 13 10",
       "Checking account export\r\n" + stream_txn + "\x1a\r\n",
       {.LineMode = false},
       stream_out,
       "",
       1,
       0},
  };
  for (const WholeCase& c : cases) ExpectConverted(c);
}

TEST(UnsafeInput, TheEndMarkLineComesAfterTheFinalFlushAndBeforeTheReport) {
  // A category name of 16 characters is cut and reported at the end.
  const std::string line = "\"1/5/1994\",\"\",10.00,\"\",\"Shop\",-10.00,\"Groceries Weekly\"";
  ExpectConverted(
      {"line layout",
       Lines({kTitle, line}) + "\x1a" + "more",
       {.LineMode = true},
       Lines({"D1/ 5/94", "T-10.00", "C*", "LGroceries Weekl", "PShop", "^"}),
       Lines({EndMarkLine(4), "The following categories were too long & were adjusted as shown",
              "     Groceries Weekly                   Groceries Weekl", "", ""}),
       1,
       1});
}

// Stream layout: a refused line whose rest fills a whole text, then `count` bytes that are
// not a quote: each one is a record of its own that repeats the five-line entry.
std::string FloodingExport(size_t count) {
  return "Checking account export\r\n\"" + Repeat(300, 'X') + "\r\n" + Repeat(count, 'a');
}

// What errfile.txt holds for it, from the bound: an entry of the main loop goes in when the
// log with it holds at most 4 bytes per input byte passed, plus 1,048,576; from the first one
// left out on, none goes in; after the loop one line tells how many lines were left out.
std::string FloodedLog(size_t count) {
  const std::string first_line = "Checking account export\r\n";
  const std::string rest(243, 'X');  // what the cut at 255 leaves of the refused line's rest
  auto entry = [&rest](char c) {
    return Lines({"EOT test loop", "unexpected data on header record",
                  "record ==> " + std::string(1, c) + rest, "last good record count = 0", ""});
  };
  std::string log;
  // The refused line: its opening quote, then its first X read on its own, then its rest of
  // 255 taken and the remainder skipped with the line end.
  uint64_t passed = first_line.size() + 1 + 300 + 2;
  long entries = 1 + static_cast<long>(count);
  long written = 0;
  int64_t limit = 0;
  for (long k = 0; k < entries; ++k) {
    std::string e = entry(k == 0 ? 'X' : 'a');
    if (k > 0) ++passed;  // the one byte each further record reads
    int64_t bound = 4 * static_cast<int64_t>(passed) + 1048576;
    if (static_cast<int64_t>(log.size() + e.size()) > bound) {
      limit = bound;
      break;
    }
    log += e;
    ++written;
  }
  if (written < entries) {
    log += std::to_string(5 * (entries - written)) +
           " log lines were left out: errfile.txt reached its limit of " + std::to_string(limit) +
           " bytes\r\n";
  }
  return log;
}

TEST(UnsafeInput, TheLogStaysWithinFourTimesTheInputAndAMegabyte) {
  // 10 MB behind the refused line: unbounded, this wrote 336 bytes per byte of it.
  const size_t count = 10000000;
  const std::string input = FloodingExport(count);
  TempDir dir;
  dir.Write("export.txt", input);
  BinaryRun run = RunBinary(dir.path(), {"export.txt", "export.qif"}, " NNN");
  EXPECT_EQ(run.status, 0);
  const std::string log = dir.Read("errfile.txt");
  EXPECT_LE(log.size(), 4 * input.size() + 1048576 + 100);
  const std::string expected = FloodedLog(count);
  EXPECT_EQ(log.size(), expected.size());
  EXPECT_TRUE(SameBytes(expected, log));
  const std::string last_line = log.substr(log.rfind("\r\n", log.size() - 3) + 2);
  EXPECT_EQ(last_line,
            "49984195 log lines were left out: errfile.txt reached its limit of 1062536 bytes\r\n");
  EXPECT_EQ(dir.Read("export.qif"), "");
  EXPECT_NE(run.stdout_.find(Totals(0, 0)), std::string::npos);
}

TEST(UnsafeInput, ALogBelowTheBoundIsWrittenWhole) {
  // A few thousand records, well below the bound, and the same in memory as by the binary.
  for (size_t count : {size_t{0}, size_t{1}, size_t{100}, size_t{3000}}) {
    SCOPED_TRACE(count);
    Converted got = ConvertInMemory(FloodingExport(count), {.LineMode = false});
    EXPECT_EQ(got.log.find("left out"), std::string::npos);
    EXPECT_TRUE(SameBytes(FloodedLog(count), got.log));
  }
}

TEST(UnsafeInput, AtMostTenThousandAddressAndMemoLinesAreHeldPerTransaction) {
  const std::string key = "\"1/5/1994\",\"\",10.00,\"\",\"Shop\",";
  const std::string address = "\"\",\"\",\"\",\"\",\"";
  const std::string memo = "\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"";
  std::string input = Lines({kTitle, key + "-10.00,\"Food\""});
  std::vector<std::string> held;
  for (int i = 1; i <= 6000; ++i) {
    input += address + "street " + std::to_string(i) + "\"\r\n";
    held.push_back("Astreet " + std::to_string(i));
  }
  for (int i = 1; i <= 4005; ++i) {
    input += memo + "memo " + std::to_string(i) + "\"\r\n";
    if (i <= 4000) held.push_back("Mmemo " + std::to_string(i));
  }
  input += address + "one address too many\"\r\n";
  // The next transaction holds its lines again.
  input += Lines({"\"1/6/1994\",\"\",20.00,\"\",\"Cafe\",-20.00,\"Food\"", address + "Main St\"",
                  memo + "Lunch\""});

  std::vector<std::string> out = {"D1/ 5/94", "T-10.00", "C*", "LFood", "PShop"};
  out.insert(out.end(), held.begin(), held.end());
  for (const char* line :
       {"^", "D1/ 6/94", "T-20.00", "C*", "LFood", "PCafe", "AMain St", "MLunch", "^"}) {
    out.push_back(line);
  }
  ExpectConverted({"6,000 address lines, 4,005 memo lines, one more address line",
                   input,
                   {.LineMode = true},
                   Lines(out),
                   Lines({"More than 10000 address and memo lines in one transaction, the rest "
                          "left out: " +
                          key}),
                   2,
                   2});
}

}  // namespace
}  // namespace ledgrix::testing
