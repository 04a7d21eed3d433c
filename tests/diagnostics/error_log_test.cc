// Lines of the error log: the text as it is, then 13 10.
#include "diagnostics/error_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace ledgrix {
namespace {

using testing::Lines;
using testing::MemoryConversion;
using testing::SameBytes;

TEST(ErrorLog, LogLineTable) {
  // The z in the last of the 255 places shows up a text that loses its final byte.
  const std::string full = std::string(254, 'r') + "z";
  struct Case {
    const char* shows;
    // Held with its length rather than as a C string, because one case begins with byte 0.
    std::string text;
  };
  const std::vector<Case> cases = {
      {"an empty text gives an empty line", ""},
      {"a message", "Allocation being bypassed, please adjust manually"},
      {"bytes 13, 10 and 26 from the input kept raw",
       "a\rb\nc\x1a"
       "d"},
      {"byte 0 and high bytes kept raw", std::string("\0\x80\xff", 3)},
      {"a full text of 255 characters kept whole", full},
      {"spaces at both ends kept", "  record => x  "},
  };
  for (const Case& c : cases) {
    MemoryConversion m("");
    LogLine(m.run().error_log(), Text(c.text));
    EXPECT_TRUE(SameBytes(c.text + "\r\n", m.FlushedLog())) << c.shows;
    EXPECT_EQ(m.FlushedOut(), "") << c.shows << ": nothing goes to the output file";
  }
}

TEST(ErrorLog, LinesFollowInTheOrderWritten) {
  MemoryConversion m("");
  LogLine(m.run().error_log(), Text("unexpected end of transaction"));
  // The empty text in the middle must still give its own 13 10, not merge its neighbours.
  LogLine(m.run().error_log(), Text());
  LogLine(m.run().error_log(), Text("record => x"));
  EXPECT_TRUE(SameBytes("unexpected end of transaction\r\n\r\nrecord => x\r\n", m.FlushedLog()));
}

TEST(ErrorLog, AnEntryIsWrittenWholeWhateverItsSize) {
  MemoryConversion m("");
  // 300 characters are more than the 255 of a full text, so the entry has to reach the log without
  // being cut to one.
  LogEntry(m.run().error_log(), {"EOT test loop", "", std::string(300, 'x')});
  EXPECT_TRUE(SameBytes("EOT test loop\r\n\r\n" + std::string(300, 'x') + "\r\n", m.FlushedLog()));
}

// During the main loop the log takes at most 4 bytes per input byte passed, plus 1,048,576.
// `logged` is what the loop has written so far; the input is 1,000 bytes, 100 of them passed.
TEST(ErrorLog, TheMainLoopsEntriesStayWithinTheLimit) {
  // 1,048,976. The entry "abc", "" takes 5 + 2 = 7 bytes with its line ends, so from limit - 7 it
  // ends exactly on the limit and from limit - 6 one byte over.
  const int64_t limit = 4 * 100 + 1048576;
  struct Case {
    const char* shows;
    int64_t logged;
    std::vector<std::string> entry;
    bool written;
  };
  const std::vector<Case> cases = {
      {"an entry that reaches the limit exactly goes in", limit - 7, {"abc", ""}, true},
      {"one byte more and the whole entry is left out", limit - 6, {"abc", ""}, false},
      {"an empty log takes a long entry", 0, {std::string(255, 'r'), "", "x"}, true},
      {"a full log takes not even an empty line", limit, {""}, false},
  };
  for (const Case& c : cases) {
    MemoryConversion m(std::string(1000, 'i'));
    // Reading is what moves the bound: counting the whole input of 1,000 bytes instead would give
    // 1,052,576 and fail the refused cases.
    for (int i = 0; i < 100; ++i) m.run().in.ReadSourceChar();
    ConversionState& s = m.state();
    s.Log.Bounded = true;
    s.Log.LoggedBytes = c.logged;
    std::vector<std::string_view> lines(c.entry.begin(), c.entry.end());
    // A braced list has its length fixed in the source, hence one call per entry size. A case with
    // more than three lines would log nothing until it gets a branch here.
    if (lines.size() == 1) LogEntry(m.run().error_log(), {lines[0]});
    if (lines.size() == 2) LogEntry(m.run().error_log(), {lines[0], lines[1]});
    if (lines.size() == 3) LogEntry(m.run().error_log(), {lines[0], lines[1], lines[2]});
    std::string entry_bytes;
    for (const std::string& line : c.entry) entry_bytes += line + "\r\n";
    EXPECT_TRUE(SameBytes(c.written ? entry_bytes : "", m.FlushedLog())) << c.shows;
    // Lines are counted, not entries: the refused pair "abc", "" adds 2.
    EXPECT_EQ(s.Log.LinesLeftOut, c.written ? 0 : static_cast<int64_t>(c.entry.size())) << c.shows;
    if (!c.written) {
      EXPECT_EQ(s.Log.Limit, limit) << c.shows;
    }
  }
}

TEST(ErrorLog, AfterTheFirstEntryLeftOutEveryLaterOneIsLeftOutToo) {
  MemoryConversion m(std::string(100, 'i'));
  ConversionState& s = m.state();
  s.Log.Bounded = true;
  LogEntry(m.run().error_log(), {"kept"});
  s.Log.LoggedBytes = 1048576;
  LogEntry(m.run().error_log(), {"refused", "entry"});  // 16 bytes over a limit of 1,048,576
  // The limit grows with the input passed, but nothing more goes in.
  for (int i = 0; i < 100; ++i) m.run().in.ReadSourceChar();
  // With 100 bytes passed the bound is 1,048,976, and 1,048,576 + 7 bytes would fit. Only the
  // earlier refusal keeps this line out.
  LogLine(m.run().error_log(), "small");
  // The call writes nothing itself, but it adds its 5 lines to the count: 2 + 1 + 5 = 8.
  EXPECT_TRUE(LeaveOutEntry(m.state().Log, 5));
  EXPECT_EQ(s.Log.LinesLeftOut, 8);
  // After the main loop nothing is bounded: the line that says so, and the report.
  s.Log.Bounded = false;
  LogLeftOutLines(m.run().error_log());
  LogLine(m.run().error_log(), "The following categories were too long & were adjusted as shown");
  // The limit named is the one at the first refusal, 1,048,576, not the higher one reached by
  // later reading.
  EXPECT_TRUE(SameBytes(Lines({"kept",
                               "8 log lines were left out: errfile.txt reached its limit of "
                               "1048576 bytes",
                               "The following categories were too long & were adjusted as shown"}),
                        m.FlushedLog()));
}

TEST(ErrorLog, NothingIsLeftOutOutsideTheMainLoopOrBeforeTheLimit) {
  MemoryConversion m("");
  ConversionState& s = m.state();
  // About a thousand times the bound for an empty input, so a check made here would refuse the
  // line.
  s.Log.LoggedBytes = 1 << 30;
  LogLine(m.run().error_log(), "report line");  // the bound is off: not counted, not refused
  s.Log.Bounded = true;
  s.Log.LoggedBytes = 0;
  // With room left the answer is false and the 5 lines are not counted.
  EXPECT_FALSE(LeaveOutEntry(m.state().Log, 5));
  // With a count of 0 this adds no line, so the log still holds the report line alone.
  LogLeftOutLines(m.run().error_log());
  EXPECT_EQ(s.Log.LinesLeftOut, 0);
  EXPECT_TRUE(SameBytes(Lines({"report line"}), m.FlushedLog()));
}

}  // namespace
}  // namespace ledgrix
