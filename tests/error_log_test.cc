// Lines of the error log: the text as it is, then 13 10.
#include "diagnostics/error_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace ledgrix {
namespace {

using testing::MemoryConversion;
using testing::SameBytes;

// Every row gets its own conversion, so the flushed log holds that row's line alone and is
// compared whole.
TEST(ErrorLog, LogLineTable) {
  // 254 + 1 = 255 characters; the differing last one shows up a cut or shifted end.
  const std::string full = std::string(254, 'r') + "z";
  struct Case {
    const char* shows;
    // A std::string, since a row may hold byte 0: that row gives its length, 3, where a bare
    // literal would end at once.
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
    LogLine(m.run(), Text(c.text));
    EXPECT_TRUE(SameBytes(c.text + "\r\n", m.FlushedLog())) << c.shows;
    EXPECT_EQ(m.FlushedOut(), "") << c.shows << ": nothing goes to the output file";
  }
}

// One run takes all three lines; the empty Text in the middle adds just 13 10, hence the two line
// ends in a row.
TEST(ErrorLog, LinesFollowInTheOrderWritten) {
  MemoryConversion m("");
  LogLine(m.run(), Text("unexpected end of transaction"));
  LogLine(m.run(), Text());
  LogLine(m.run(), Text("record => x"));
  EXPECT_TRUE(SameBytes("unexpected end of transaction\r\n\r\nrecord => x\r\n", m.FlushedLog()));
}

}  // namespace
}  // namespace ledgrix
