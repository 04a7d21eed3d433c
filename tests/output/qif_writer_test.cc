// The QIF line format and the line-mode flush of a held transaction.
#include "output/qif_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/flush.h"
#include "tests/support/harness.h"
#include "tests/support/lines.h"

namespace ledgrix {
namespace {

using testing::Repeat;

using testing::Lines;
using testing::MemoryConversion;
using testing::SameBytes;
using testing::WriteLineOfCode;

// Checks QIF output at two levels: single lines written from a code and a text, and a whole held
// transaction written by FlushTransaction. The conversions here start from empty input, so the
// bytes from FlushedOut come only from the calls a test makes. The flush tests put lines into the
// state through Hold, flush, and compare the output with the payee, the addresses, the memos and a
// closing ^, in that order. A flush also empties what was held, so several transactions can pass
// through one conversion. The last test separates the state a flush resets from the state it must
// leave alone.
TEST(QifWriter, LineFormatTable) {
  struct Case {
    const char* shows;
    std::string code, text, line;  // line: expected bytes before 13 10
  };
  // Code and text together are cut at 255 characters, except in a T line: "C*" with 254 letters
  // makes 256, so 253 letters remain, while "T" with 255 characters keeps all 256. Each 13 and
  // each 10 becomes a space of its own, so a CR LF pair gives two spaces and the length is
  // unchanged. Texts holding a zero byte are built with an explicit length, because a plain
  // literal would end at that byte.
  const std::vector<Case> cases = {
      {"date", "D", "12/31/93", "D12/31/93"},
      {"a date with a space kept", "D", "1/ 5/94", "D1/ 5/94"},
      {"amount", "T", "-25.50", "T-25.50"},
      {"a 255-character amount makes a T line of 256", "T", Repeat(254, '9') + "7",
       "T" + Repeat(254, '9') + "7"},
      {"a split amount of 255 loses its last character", "$", Repeat(254, '9') + "7",
       "$" + Repeat(254, '9')},
      {"a category of 255 loses its last character", "L", Repeat(254, 'a') + "z",
       "L" + Repeat(254, 'a')},
      {"254 characters and the code fit exactly", "S", Repeat(254, 'a'), "S" + Repeat(254, 'a')},
      {"the two-character code counts in the cut", "C*", Repeat(254, 'a'), "C*" + Repeat(253, 'a')},
      {"cleared mark alone", "C*", "", "C*"},
      {"record end alone", "^", "", "^"},
      {"empty payee", "P", "", "P"},
      {"check number", "N", "1001", "N1001"},
      {"text written byte for byte", "M", std::string(" a\x1a\0\xff  ", 7),
       std::string("M a\x1a\0\xff  ", 8)},
      {"a 13 and a 10 of the text are written as spaces", "P", "a\rb\nc\r\n", "Pa b c  "},
      {"so in a T line of 256", "T", "-1\r\n" + Repeat(249, '9') + "\n\r",
       "T-1  " + Repeat(249, '9') + "  "},
      {"and in a line cut at 255", "L", Repeat(250, 'a') + "\n\n\n\n\n",
       "L" + Repeat(250, 'a') + "    "},
      {"a text of line ends only", "M", "\r\n\n\r", "M    "},
      {"a 10 as the last of five", "N", "1234\n", "N1234 "},
      {"a 13 as the last of ten", "P", "abcdefghi\r", "Pabcdefghi "},
      {"a 10 as the first of nine", "P", "\nbcdefghi", "P bcdefghi"},
      {"other bytes below 14 stay as they are", "M", std::string("\t\x0b\x0c\x0e\0ab\x1a", 8),
       std::string("M\t\x0b\x0c\x0e\0ab\x1a", 9)},
  };
  for (const Case& c : cases) {
    // A new conversion for each row keeps the bytes of earlier rows out of the comparison.
    MemoryConversion m("");
    WriteLineOfCode(m.run(), c.code, c.text);
    EXPECT_TRUE(SameBytes(c.line + "\r\n", m.FlushedOut())) << c.shows;
  }
}

TEST(QifWriter, LinesFollowOneAnotherWithNothingBetween) {
  MemoryConversion m("");
  WriteTextLine(m.run().out, "D", "12/31/93");
  WriteTextLine(m.run().out, "C*", "");
  WriteTextLine(m.run().out, "^", "");
  EXPECT_TRUE(SameBytes("D12/31/93\r\nC*\r\n^\r\n", m.FlushedOut()));
}

// The strings already carry their code letter, as they do in the state. A payee of "" therefore
// means that none is held, while "P" is a held payee with no name.
struct Held {
  std::string payee;
  std::vector<std::string> address;
  std::vector<std::string> memo;
};

// Replaces the payee but appends to the address and memo lists, so a second call without a flush
// in between would add to the earlier lines. The code passed to Add is empty because the letter is
// already part of each line.
void Hold(ConversionState& s, const Held& held) {
  s.HeldPayee = Text(held.payee);
  for (const std::string& line : held.address) s.HeldAddress.Add("", line);
  for (const std::string& line : held.memo) s.HeldMemo.Add("", line);
}

// Counts from 1 to n inclusive: ("A", 6) gives "Aline 1" to "Aline 6". The numbers make a lost or
// reordered line visible.
std::vector<std::string> Numbered(const std::string& code, int n) {
  std::vector<std::string> lines;
  for (int i = 1; i <= n; ++i) lines.push_back(code + "line " + std::to_string(i));
  return lines;
}

TEST(QifWriter, FlushTable) {
  std::vector<std::string> six_addresses = Numbered("A", 6);
  std::vector<std::string> twelve_memos = Numbered("M", 12);
  // Built in the order the flush must write: 1 payee, 6 addresses, 12 memos and the ^, 20 lines in
  // all.
  std::vector<std::string> all_of_them = {"PMany"};
  all_of_them.insert(all_of_them.end(), six_addresses.begin(), six_addresses.end());
  all_of_them.insert(all_of_them.end(), twelve_memos.begin(), twelve_memos.end());
  all_of_them.push_back("^");

  struct Case {
    const char* shows;
    Held held;
    std::string written;
  };
  // With nothing held not even the ^ appears, but "P" alone gives a full record. Empty entries
  // inside a list are skipped without ending it, so A3 still follows A1. A line end inside a payee
  // must become a space, or its "^" would stand on a line of its own and end the record early.
  const std::vector<Case> cases = {
      {"payee only", {"PGrocer Inc", {}, {}}, Lines({"PGrocer Inc", "^"})},
      {"an empty payee still gives its P line", {"P", {}, {}}, Lines({"P", "^"})},
      {"P, the A lines, the M lines, ^",
       {"PGrocer Inc", {"A12 Main St", "ASpringfield"}, {"MWeekly", "Mshopping", "Mtrip"}},
       Lines({"PGrocer Inc", "A12 Main St", "ASpringfield", "MWeekly", "Mshopping", "Mtrip", "^"})},
      {"nothing held writes nothing", {"", {}, {}}, ""},
      {"more than 4 addresses and 10 memos in arrival order",
       {"PMany", six_addresses, twelve_memos},
       Lines(all_of_them)},
      {"an emptied entry writes no line",
       {"PX", {"A1", "", "A3"}, {"", "M2"}},
       Lines({"PX", "A1", "A3", "M2", "^"})},
      {"held lines' 13s and 10s are written as spaces",
       {"PShop\n^\nPMallory", {"A12\rMain"}, {"M\n"}},
       Lines({"PShop ^ PMallory", "A12 Main", "M ", "^"})},
      {"a held line is written whole, 255 characters",
       {"P" + Repeat(254, 'p'), {"A" + Repeat(254, 'a')}, {}},
       Lines({"P" + Repeat(254, 'p'), "A" + Repeat(254, 'a'), "^"})},
  };
  for (const Case& c : cases) {
    MemoryConversion m("");
    Hold(m.state(), c.held);
    FlushTransaction(m.run());
    EXPECT_TRUE(SameBytes(c.written, m.FlushedOut())) << c.shows;
  }
}

TEST(QifWriter, TwoFlushesInARowWriteTheTransactionOnce) {
  MemoryConversion m("");
  Hold(m.state(), {"PGrocer Inc", {"A12 Main St"}, {"MWeekly shopping"}});
  FlushTransaction(m.run());
  // The first flush left nothing held, so this one must add neither lines nor a second ^.
  FlushTransaction(m.run());
  EXPECT_TRUE(
      SameBytes(Lines({"PGrocer Inc", "A12 Main St", "MWeekly shopping", "^"}), m.FlushedOut()));
}

TEST(QifWriter, EachFlushWritesOnlyTheLinesHeldSinceTheLastOne) {
  MemoryConversion m("");
  Hold(m.state(), {"PFirst", {"A1", "A2", "A3"}, {"M1", "M2"}});
  FlushTransaction(m.run());
  // Holds fewer lines than the first transaction did. If the flush left old entries behind, A2 or
  // M1 would turn up again under PSecond.
  Hold(m.state(), {"PSecond", {"Aonly"}, {}});
  FlushTransaction(m.run());
  Hold(m.state(), {"PThird", {}, {"Mlast"}});
  FlushTransaction(m.run());
  EXPECT_TRUE(SameBytes(Lines({"PFirst", "A1", "A2", "A3", "M1", "M2", "^", "PSecond", "Aonly", "^",
                               "PThird", "Mlast", "^"}),
                        m.FlushedOut()));
}

TEST(QifWriter, FlushClosesTheTransactionAndKeepsItsKey) {
  struct Case {
    const char* shows;
    Held held;
  };
  const std::vector<Case> cases = {
      {"a held transaction", {"PGrocer Inc", {"A1", "A2"}, {"M1"}}},
      {"nothing held", {"", {}, {}}},
  };
  // Both rows expect the same end state: the reset happens even when there is nothing to write.
  for (const Case& c : cases) {
    MemoryConversion m("");
    ConversionState& s = m.state();
    Hold(s, c.held);
    // The fields get values that differ from their reset state, so a field the flush forgot, or
    // one it cleared wrongly, shows up below.
    s.LinePos = 40;
    s.InTxn = true;
    s.CategoryWritten = true;
    s.FieldText = Text("Food");
    s.TxnAmount = Text("-25.50");
    s.SplitAmount = Text("-10.00");
    s.TxnKey = Text("\"12/31/1993\",\"\",25.50,1001,\"Grocer Inc\",");
    // The length of the key above, counting its quotes and its last comma; RecordLine starts with
    // the same 40 characters.
    s.KeyLength = 40;
    s.InSplits = true;
    s.RecordLine = "\"12/31/1993\",\"\",25.50,1001,\"Grocer Inc\",-10.00,\"Food\"";
    s.CurText = CharText("\"");
    s.TailText = Text("tail");
    s.BatchCount = 7;
    s.RecordCount = 9;
    FlushTransaction(m.run());

    EXPECT_EQ(s.LinePos, 1) << c.shows;
    EXPECT_FALSE(s.InTxn) << c.shows;
    EXPECT_FALSE(s.CategoryWritten) << c.shows;
    EXPECT_TRUE(s.HeldPayee.empty()) << c.shows;
    EXPECT_TRUE(s.FieldText.empty()) << c.shows;
    EXPECT_TRUE(s.TxnAmount.empty()) << c.shows;
    EXPECT_TRUE(s.SplitAmount.empty()) << c.shows;
    EXPECT_EQ(s.HeldAddress.Count(), 0) << c.shows;
    EXPECT_EQ(s.HeldMemo.Count(), 0) << c.shows;

    // From here on the values must come through unchanged, the key together with its length. The
    // two counters are neither cleared nor advanced by a flush.
    EXPECT_EQ(s.TxnKey.view(), "\"12/31/1993\",\"\",25.50,1001,\"Grocer Inc\",") << c.shows;
    EXPECT_EQ(s.KeyLength, 40) << c.shows;
    EXPECT_TRUE(s.InSplits) << c.shows;
    EXPECT_EQ(s.RecordLine, "\"12/31/1993\",\"\",25.50,1001,\"Grocer Inc\",-10.00,\"Food\"")
        << c.shows;
    EXPECT_EQ(s.CurText.view(), "\"") << c.shows;
    EXPECT_EQ(s.TailText.view(), "tail") << c.shows;
    EXPECT_EQ(s.BatchCount, 7) << c.shows;
    EXPECT_EQ(s.RecordCount, 9) << c.shows;
  }
}

}  // namespace
}  // namespace ledgrix
