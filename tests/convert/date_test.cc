// The D line: month and day by the "/" behind a single digit, the year's last two
// characters, and where the cursor stands afterwards, in both layouts.
#include <string>
#include <vector>

#include "convert/converters.h"
#include "tests/support/harness.h"

namespace ledgrix::testing {
namespace {

// Line mode: RecordLine is `line`; the opening quote (position 1) and the date's first
// character (position 2) have been taken, so LinePos is 3 and CurText is `first`.
struct LineDateCase {
  const char* name;
  std::string line;
  std::string first;
  std::string d_line;
  int line_pos;          // LinePos at the end
  std::string cur_text;  // CurText at the end: the year's third character
};

TEST(DateLineMode, DateTable) {
  const std::vector<LineDateCase> cases = {
      {"two-digit month and day", R"("12/31/1993",)", "1", "D12/31/93", 12, "9"},
      {"one-digit month and day: the day after a space", R"("1/5/1993",)", "1", "D1/ 5/93", 10,
       "9"},
      {"one-digit day", R"("12/5/1993",)", "1", "D12/ 5/93", 11, "9"},
      {"one-digit month", R"("1/15/1993",)", "1", "D1/15/93", 11, "9"},
      {"the day's leading space becomes 0", R"("10/ 7/1993",)", "1", "D10/07/93", 12, "9"},
      {"one-digit month, day with a leading space", R"("3/ 4/1994",)", "3", "D3/04/94", 11, "9"},
      {"version 10: the month's space already made 0", R"(" 1/ 5/1993",)", "0", "D01/05/93", 12,
       "9"},
      {"any separator behind two digits becomes /", R"("12-31-1993",)", "1", "D12/31/93", 12, "9"},
      {"a one-digit month needs a / behind it", R"("1-5-1993",)", "1", "D1-/-1/\",", 12, "\""},
      {"a two-digit year: the closing quote and the comma", R"("12/31/93","")", "1", "D12/31/\",",
       12, "\""},
      {"the line ends after the first character", R"("1)", "1", "D1//", 12, ""},
      {"a five-character year: the cursor ends on its fifth", R"("12/31/19934",)", "1", "D12/31/93",
       12, "9"},
      {"a space as the day's second character stays", R"("12/3 /1993",)", "1", "D12/3 /93", 12,
       "9"},
  };
  for (const LineDateCase& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryConversion conv("", {.LineMode = true});
    conv.SetLine(c.line, 3);
    conv.state().CurText = CharText(c.first);
    ConvertDate(conv.run());
    EXPECT_TRUE(SameBytes(Lines({c.d_line}), conv.FlushedOut()));
    EXPECT_EQ(conv.state().LinePos, c.line_pos);
    EXPECT_EQ(std::string(conv.state().CurText.view()), c.cur_text);
    EXPECT_EQ(std::string(conv.state().FieldText.view()), c.d_line.substr(1));
  }
}

// Stream mode: the input holds the record from the date's second character on; the opening
// quote and the first character (`first`, also in CurChar) have been read.
struct StreamDateCase {
  const char* name;
  std::string input;
  std::string first;
  unsigned char first_char;  // CurChar on entry
  std::string d_line;
  unsigned char cur_char;  // CurChar at the end, also CurText: the year's third character
  unsigned char next;      // the next unread character
};

TEST(DateStreamMode, DateTable) {
  const std::vector<StreamDateCase> cases = {
      {"two-digit month and day", "2/31/1993\",Z", "1", '1', "D12/31/93", '9', '"'},
      {"one-digit month and day: the day after a space", "/5/1993\",Z", "1", '1', "D1/ 5/93", '9',
       '"'},
      {"one-digit day", "2/5/1993\",Z", "1", '1', "D12/ 5/93", '9', '"'},
      {"one-digit month", "/15/1993\",Z", "1", '1', "D1/15/93", '9', '"'},
      {"the day's leading space is kept", "0/ 7/1993\",Z", "1", '1', "D10/ 7/93", '9', '"'},
      {"one-digit month, day with a leading space", "/ 4/1994\",Z", "3", '3', "D3/ 4/94", '9', '"'},
      {"version 10: the month's space made 0, the day's kept", "1/ 5/1993\",Z", "0", ' ',
       "D01/ 5/93", '9', '"'},
      {"any separator behind two digits becomes /", "2-31-1993\",Z", "1", '1', "D12/31/93", '9',
       '"'},
      {"a one-digit month needs a / behind it", "-5-1993\",Z", "1", '1', "D1-/-1/\",", '"', 'Z'},
      {"a two-digit year: the closing quote and the comma", "2/31/93\",Z", "1", '1', "D12/31/\",",
       '"', 'Z'},
      {"a five-character year: the fifth is next", "2/31/19934\",Z", "1", '1', "D12/31/93", '9',
       '4'},
      {"the reads go on through a line end, written as spaces", "/5/19\r\n93\"", "1", '1',
       "D1/ 5/  ", '\r', '9'},
  };
  for (const StreamDateCase& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryConversion conv(c.input, {.LineMode = false});
    conv.state().CurText = CharText(c.first);
    conv.state().CurChar = c.first_char;
    ConvertDate(conv.run());
    EXPECT_TRUE(SameBytes(Lines({c.d_line}), conv.FlushedOut()));
    EXPECT_EQ(conv.state().CurChar, c.cur_char);
    EXPECT_EQ(std::string(conv.state().CurText.view()), std::string(1, c.cur_char));
    EXPECT_EQ(conv.run().in.ReadSourceChar(), c.next);
  }
}

}  // namespace
}  // namespace ledgrix::testing
