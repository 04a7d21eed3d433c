// The P, M and A lines: held with their code letter in line mode, written at once in stream
// mode, and the cuts at the end of their lines.
#include <string>
#include <vector>

#include "convert/converters.h"
#include "tests/support/harness.h"
#include "tests/support/lines.h"

namespace ledgrix::testing {
namespace {

// Line mode: CurText is the character at `entry_pos` of `record` and LinePos one behind it.
struct LinePayeeCase {
  const char* name;
  std::string record;
  int entry_pos;
  std::string held;
  int line_pos_after;
};

TEST(ConvertPayeeLineMode, PayeeTable) {
  const std::vector<LinePayeeCase> cases = {
      {"a payee: LinePos on the comma after its closing quote",
       R"("01/07/1993","",100.00,1235,"Hardware Store",-60.00,"Household")", 30, "PHardware Store",
       45},
      {"an empty payee: P alone", R"("01/08/1993","",10.00,"","",-10.00,"Misc")", 27, "P", 28},
      {"the line ends at the closing quote: P alone, LinePos stays",
       R"("01/08/1993","",10.00,"","Shop")", 27, "P", 27},
      {"no closing quote at all: P alone, LinePos stays", R"("01/08/1993","",10.00,"","Shop)", 27,
       "P", 27},
  };
  for (const LinePayeeCase& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryConversion conv("", kLineMode);
    conv.SetLine(c.record, c.entry_pos + 1);
    conv.state().CurText = CharText(c.record.substr(c.entry_pos - 1, 1));
    ConvertPayee(conv.run());
    EXPECT_EQ(std::string(conv.state().HeldPayee.view()), c.held);
    EXPECT_EQ(conv.state().LinePos, c.line_pos_after);
    EXPECT_TRUE(conv.state().CurText.empty());
    EXPECT_TRUE(SameBytes("", conv.FlushedOut())) << "a line-mode payee is only held";
  }
}

TEST(ConvertPayeeLineMode, TailTextIsTheRestWithoutTheLastCharacter) {
  const std::string record = R"("01/07/1993","",100.00,1235,"Hardware Store",-60.00,"Household")";
  MemoryConversion conv("", kLineMode);
  conv.SetLine(record, 31);
  conv.state().CurText = CharText("H");
  ConvertPayee(conv.run());
  EXPECT_EQ(std::string(conv.state().TailText.view()), R"(Hardware Store",-60.00,"Household)");
}

// Stream mode: the character taken before the payee (its opening quote) has been read; the
// input continues with `rest`, a line end and the next line "NEXT".
struct StreamLineCase {
  const char* name;
  std::string rest;
  std::string written;
};

TEST(ConvertPayeeStreamMode, PayeeTable) {
  const std::vector<StreamLineCase> cases = {
      {"the payee without its closing quote and comma", "Corner Grocery\",", "PCorner Grocery"},
      {"a rest of two characters: P alone", "\",", "P"},
      {"a rest of one character: P alone", ",", "P"},
      {"an empty rest: P alone", "", "P"},
      {"a rest longer than 255: the last two of the first 255 dropped",
       std::string(300, 'x') + "\",", "P" + std::string(253, 'x')},
  };
  for (const StreamLineCase& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryConversion conv(c.rest + "\r\nNEXT", kStreamMode);
    conv.state().CurText = CharText("\"");
    conv.state().CurChar = '"';
    ConvertPayee(conv.run());
    EXPECT_TRUE(SameBytes(Lines({c.written}), conv.FlushedOut()));
    EXPECT_EQ(conv.run().in.ReadSourceChar(), 'N');
  }
}

// Stream mode memo and address lines: the indent and the opening quote (memo) or the
// eleventh character (address) have been read; the input continues with `rest`, a line end
// and the next line "XYZ". A memo line ends the transaction and reads one character more,
// the next line's first, into CurChar alone; an address line reads nothing past its line end.
struct StreamHeldCase {
  const char* name;
  bool memo;  // HandleMemoLine, else HandleAddressLine
  std::string rest;
  std::string written;
};

TEST(MemoAndAddressStreamMode, MemoAndAddressTable) {
  const std::vector<StreamHeldCase> cases = {
      {"a memo without its closing quote", true, "Paid in full\"", "MPaid in full"},
      {"a memo rest of one character: M alone", true, "\"", "M"},
      {"a memo rest longer than 255: the last of the first 255 dropped", true,
       std::string(300, 'm') + "\"", "M" + std::string(254, 'm')},
      {"an address without its closing quote", false, "12 Main Street\"", "A12 Main Street"},
      {"an address rest of one character: A alone", false, "\"", "A"},
      {"an address rest longer than 255: the last of the first 255 dropped", false,
       std::string(300, 'a') + "\"", "A" + std::string(254, 'a')},
  };
  for (const StreamHeldCase& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryConversion conv(c.rest + "\r\nXYZ", kStreamMode);
    ConversionState& s = conv.state();
    s.CurText = CharText("\"");
    s.CurChar = '"';
    if (c.memo) {
      HandleMemoLine(conv.run());
    } else {
      HandleAddressLine(conv.run());
    }
    EXPECT_TRUE(SameBytes(Lines({c.written}), conv.FlushedOut()));
    EXPECT_EQ(s.CurChar, c.memo ? 'X' : '"');
    EXPECT_EQ(std::string(s.CurText.view()), "\"");
    EXPECT_EQ(conv.run().in.ReadSourceChar(), c.memo ? 'Y' : 'X');
    EXPECT_EQ(s.TxnDone, c.memo);
  }
}

// Line mode memo and address lines: RecordLine holds the whole line. Nothing is read or
// written and the cursor does not move.
struct HeldLineCase {
  const char* name;
  bool memo;  // HandleMemoLine, else HandleAddressLine
  std::string record;
  bool category_written;
  std::string held;  // the new held entry; empty when nothing is held
};

TEST(HeldLinesLineMode, MemoAndAddressTable) {
  const std::vector<HeldLineCase> cases = {
      {"a memo line", true, kMemoPrefix + "Paid in full\"", true, "MPaid in full"},
      {"a memo line of 25 characters: M alone", true, kMemoPrefix, true, "M"},
      {"a memo line of 26 characters: M alone", true, kMemoPrefix + "\"", true, "M"},
      {"a memo line without a category written: dropped", true, kMemoPrefix + "Paid in full\"",
       false, ""},
      {"an address line", false, kAddressPrefix + "12 Main Street\"", true, "A12 Main Street"},
      {"an address line of 13 characters: A alone", false, kAddressPrefix, true, "A"},
      {"an address line of 14 characters: A alone", false, kAddressPrefix + "\"", true, "A"},
      {"an address line without a category written: dropped", false,
       kAddressPrefix + "12 Main Street\"", false, ""},
  };
  for (const HeldLineCase& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryConversion conv("NEXT", kLineMode);
    ConversionState& s = conv.state();
    conv.SetLine(c.record, 7);
    s.CurText = CharText("c");
    s.CategoryWritten = c.category_written;
    // One line of each kind is already held.
    s.HeldMemo.Add("M", "first");
    s.HeldAddress.Add("A", "first");

    if (c.memo) {
      HandleMemoLine(conv.run());
    } else {
      HandleAddressLine(conv.run());
    }

    const bool held = c.category_written;
    const HeldLines& list = c.memo ? s.HeldMemo : s.HeldAddress;
    const HeldLines& other = c.memo ? s.HeldAddress : s.HeldMemo;
    EXPECT_EQ(list.Count(), held ? 2 : 1);
    EXPECT_EQ(other.Count(), 1);
    EXPECT_EQ(std::string(list[0]), c.memo ? "Mfirst" : "Afirst");
    if (held) {
      ASSERT_EQ(list.Count(), 2);
      EXPECT_EQ(std::string(list[1]), c.held);
    }
    EXPECT_EQ(s.LinePos, 7);
    EXPECT_EQ(std::string(s.CurText.view()), "c");
    EXPECT_TRUE(SameBytes("", conv.FlushedOut()));
    EXPECT_EQ(conv.run().in.ReadSourceChar(), 'N');
  }
}

}  // namespace
}  // namespace ledgrix::testing
