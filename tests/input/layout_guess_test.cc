// The layout guess of runs that are not asked: which lines count for which layout, when it
// cannot tell, and that the bytes it looked at are converted all the same.
#include "input/layout_guess.h"

#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace ledgrix::testing {
namespace {

// The macro is wrapped in a std::string so that the + signs join strings; two plain character
// pointers could not be added. `layout` is the name of a directory under examples, such as
// "line-mode".
std::string Example(const std::string& layout) {
  return ReadFile(std::string(LEDGRIX_SOURCE_DIR) + "/examples/" + layout + "/export.txt");
}

// Takes its bytes by value, so the erase works on a copy of its own. Every 13 goes, wherever it
// stands, which turns each 13 10 into a lone 10.
std::string WithoutCarriageReturns(std::string bytes) {
  std::erase(bytes, '\r');
  return bytes;
}

TEST(LayoutGuess, TellsTheLayoutsApart) {
  // `head` stands for the start of an export. In most rows its first line is a throwaway title
  // "t", because the guess skips that line and a lone data line would go unseen.
  struct Case {
    const char* shows;
    std::string head;
    LayoutGuess guess;
  };
  const std::vector<Case> cases = {
      {"the line-layout example", Example("line-mode"), LayoutGuess::kLine},
      {"the stream-layout example", Example("stream-mode"), LayoutGuess::kStream},
      {"the line-layout example with LF line ends", WithoutCarriageReturns(Example("line-mode")),
       LayoutGuess::kLine},
      {"the stream-layout example with LF line ends",
       WithoutCarriageReturns(Example("stream-mode")), LayoutGuess::kStream},
      {"an amount right after the date's comma", Lines({"t", "\"1/5/1994\",100.00,\"\""}),
       LayoutGuess::kLine},
      {"an empty quoted field right after the date's comma", Lines({"t", "\"1/5/1994\",\"\",1.00"}),
       LayoutGuess::kLine},
      {"an address line alone", Lines({"t", "\"\",\"\",\"\",\"\",\"12 Main St\""}),
       LayoutGuess::kLine},
      {"a date with a space before its day", Lines({"t", "\"1/ 5/1994\", \"\", 1.00 ,"}),
       LayoutGuess::kStream},
      {"an indented line alone", Lines({"t", "     \"memo\""}), LayoutGuess::kStream},
      {"four spaces are no indentation", Lines({"t", "    x"}), LayoutGuess::kUnknown},
      {"the title line is not looked at", Lines({"     \"title\"", "\"1/5/1994\",1.00,"}),
       LayoutGuess::kLine},
      {"lines of both layouts", Lines({"t", "\"1/5/1994\",1.00,", "     \"memo\""}),
       LayoutGuess::kUnknown},
      {"no line of either", Lines({"t", "\"Opening balance\"", "text"}), LayoutGuess::kUnknown},
      {"a date that is not quoted to its end", Lines({"t", "\"1/5/1994,1.00"}),
       LayoutGuess::kUnknown},
      {"the title line alone", Lines({"t"}), LayoutGuess::kUnknown},
      {"nothing at all", "", LayoutGuess::kUnknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    // EXPECT rather than ASSERT, so one wrong guess does not hide the rows after it; the trace
    // names the row that failed.
    EXPECT_EQ(GuessLayout(c.head), c.guess);
  }
}

// Only the first 200 non-empty lines after the title count: a stream-layout line after them
// does not spoil a line-layout guess.
TEST(LayoutGuess, LooksAtTheFirstTwoHundredLines) {
  std::string head = Lines({"title"});
  for (int i = 0; i < kGuessLines; ++i) head += Lines({"", "\"1/5/1994\",1.00,"});
  // The indented line is non-empty line kGuessLines + 1 after the title, just past the last one
  // looked at. Below, with one dated line fewer, it is the last one looked at, so both layouts are
  // seen and the guess must be kUnknown.
  EXPECT_EQ(GuessLayout(head + Lines({"     \"memo\""})), LayoutGuess::kLine);
  std::string one_short = Lines({"title"});
  for (int i = 0; i < kGuessLines - 1; ++i) one_short += Lines({"\"1/5/1994\",1.00,"});
  EXPECT_EQ(GuessLayout(one_short + Lines({"     \"memo\""})), LayoutGuess::kUnknown);
}

TEST(LayoutGuess, ReadsTheHeadAndGivesEveryByteBack) {
  std::string in = Lines({"title"});
  for (int i = 0; i < 1000; ++i) in += Lines({"", "\"1/5/1994\",1.00,\"\",\"\",\"P\",1.00,\"C\""});
  MemorySource source(in);
  std::string head;
  ReadExportHead(source, head);
  EXPECT_LT(head.size(), in.size()) << "reads only what the guess needs";
  EXPECT_GE(head.size(), Lines({"title"}).size() + kGuessLines * 40u);
  EXPECT_EQ(GuessLayout(head), LayoutGuess::kLine);

  // `source` already stands behind the bytes that went into `head`, so the two must be joined in
  // this order to give the export once, with no gap and no repeat.
  PrefixedSource whole(head, &source);
  std::string again;
  unsigned char block[333];
  // Only the `n` bytes delivered are appended, so a read may come back short, for example where
  // the head ends; a read of 0 ends the loop.
  for (size_t n; (n = whole.Read(block, sizeof block)) > 0;)
    again.append(reinterpret_cast<char*>(block), n);
  EXPECT_TRUE(SameBytes(in, again));
}

TEST(LayoutGuess, AHugeLineStopsTheHeadAtItsLimit) {
  // The second line alone is three times the byte limit, so the line count cannot end the reading
  // first. The title's bytes count towards the limit too, hence a head of exactly kGuessBytes.
  std::string in = Lines({"title", std::string(3 * kGuessBytes, 'x')});
  MemorySource source(in);
  std::string head;
  ReadExportHead(source, head);
  EXPECT_EQ(head.size(), kGuessBytes);
}

}  // namespace
}  // namespace ledgrix::testing
