// The N line of the check number and the C* line that every accepted transaction gets, in
// both layouts, from where the amount converter left the cursor.
#include <string>
#include <vector>

#include "convert/converters.h"
#include "tests/support/harness.h"

namespace ledgrix::testing {
namespace {

// Line mode: RecordLine is `record`, CurText the character at position `entry_pos`, LinePos
// one behind it.
struct LineNumberCase {
  const char* name;
  std::string record;
  int entry_pos;
  std::string out;
  int line_pos_after;
};

TEST(ConvertNumberLineMode, NumberTable) {
  const std::vector<LineNumberCase> cases = {
      {"a number after the second amount column",
       R"("01/05/1993","",25.00,1234,"Corner Grocery",-25.00,"Groceries")", 23,
       Lines({"N1234", "C*"}), 28},
      {"an empty field: no N line", R"("01/08/1993","",10.00,"","Shop",-10.00,"Misc")", 23,
       Lines({"C*"}), 26},
      {"from the comma after the first column: an empty field",
       R"("01/06/1993",250.00,"","","Payroll",250.00,"Salary")", 23, Lines({"C*"}), 27},
      {"from the comma after the first column: the number keeps the comma",
       R"("01/06/1993",250.00,"",1001,"Payroll",250.00,"Salary")", 23, Lines({"N,1001", "C*"}), 29},
  };
  for (const LineNumberCase& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryConversion conv("", {.LineMode = true});
    conv.SetLine(c.record, c.entry_pos + 1);
    conv.state().CurText = CharText(c.record.substr(c.entry_pos - 1, 1));
    ConvertNumber(conv.run());
    EXPECT_TRUE(SameBytes(c.out, conv.FlushedOut()));
    EXPECT_EQ(conv.state().LinePos, c.line_pos_after);
  }
}

// Stream mode: CurText is `entry` and the input continues with `follows`.
struct StreamNumberCase {
  const char* name;
  std::string entry;
  std::string follows;
  std::string out;
  unsigned char next;  // the next unread character
};

TEST(ConvertNumberStreamMode, NumberTable) {
  const std::string long_number = std::string(300, '2') + ",Z";
  const std::vector<StreamNumberCase> cases = {
      {"a quote: two characters passed, no N line", "\"", "\", \"P", Lines({"C*"}), ' '},
      {"a number ended by a comma", "1", "234,Z", Lines({"N1234", "C*"}), 'Z'},
      {"a number ended by a space keeps the space", "1", "234 Z", Lines({"N1234 ", "C*"}), 'Z'},
      {"comma, quote, quote, comma: no N line", ",", "\"\",Z", Lines({"C*"}), 'Z'},
      {"comma, quote, quote, space: all four on the N line", ",", "\"\" Z",
       Lines({"N,\"\" ", "C*"}), 'Z'},
      {"comma and digits: the N line starts with the comma", ",", "1001,Z", Lines({"N,1001", "C*"}),
       'Z'},
      {"a 255-character number: 254 of them follow the N", "1", long_number,
       Lines({"N1" + std::string(253, '2'), "C*"}), 'Z'},
  };
  for (const StreamNumberCase& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryConversion conv(c.follows, {.LineMode = false});
    conv.state().CurText = CharText(c.entry);
    ConvertNumber(conv.run());
    EXPECT_TRUE(SameBytes(c.out, conv.FlushedOut()));
    EXPECT_EQ(conv.run().in.ReadSourceChar(), c.next);
  }
}

}  // namespace
}  // namespace ledgrix::testing
