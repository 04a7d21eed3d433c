// The input cursor: character reads, line and field reads and the end test over byte
// sequences, with every buffer size giving the same result; and the line-position and source
// steps.
#include "input/input_cursor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "channel/channel.h"
#include "convert/advance.h"
#include "tests/support/harness.h"
#include "tests/support/lines.h"

namespace ledgrix {
namespace {

using testing::Repeat;

using testing::Escape;
using testing::MemoryConversion;

// Small blocks, blocks about as long as the longest line carried, and the program's own.
const std::vector<size_t> kBufferSizes = {1, 2, 3, 7, 254, 255, 256, 257, 1 << 16};

// What the run's line reading sees: ReadLine while AtEnd is false,
// then every byte a character read still finds.
struct LineTrace {
  std::vector<std::string> lines;
  std::string left;

  bool operator==(const LineTrace&) const = default;
};

std::string Show(const LineTrace& t) {
  std::string shown = "lines:";
  for (const std::string& line : t.lines) shown += " \"" + Escape(line) + "\"";
  return shown + " left: \"" + Escape(t.left) + "\"";
}

// One character read, told apart from the end of the data: a read that yields the end mark
// and passes no byte of the file found no byte left. (The 13 read before a 10 of an LF-only
// file passes none either, but it yields 13.)
struct Read {
  unsigned char c;
  bool found_end;
};
Read ReadOne(InputCursor& in) {
  uint64_t before = in.BytesPassed();
  unsigned char c = in.ReadSourceChar();
  return {c, c == kEndMark && in.BytesPassed() == before};
}

// The bytes that character reads still find until one finds no byte left. At most
// `input_size` + 1 reads, so that a cursor that never reports the end shows extra bytes.
std::string ReadLeft(InputCursor& in, size_t input_size) {
  std::string left;
  for (size_t i = 0; i <= input_size; ++i) {
    Read read = ReadOne(in);
    if (read.found_end) break;
    left += static_cast<char>(read.c);
  }
  return left;
}

// `skip_first` passes the first line first, as a run does; `chars_first` reads that many
// characters of each line before the rest of it is taken, as a stream-mode converter does.
LineTrace ReadLines(std::string_view input, size_t buffer_size, bool skip_first = false,
                    int chars_first = 0) {
  MemorySource source(input);
  InputCursor in(&source, buffer_size);
  if (skip_first) in.SkipLine();
  LineTrace trace;
  // A bound on the loop, so that a cursor that never reaches the end fails instead of hanging.
  for (size_t guard = 0; !in.AtEnd() && guard <= input.size(); ++guard) {
    std::string head;
    for (int i = 0; i < chars_first; ++i) head += static_cast<char>(in.ReadSourceChar());
    trace.lines.push_back(head + std::string(in.ReadLine()));
  }
  trace.left = ReadLeft(in, 2 * input.size());
  return trace;
}

TEST(InputCursor, LineReadingTable) {
  const std::string long_line = Repeat(100, 'a') + Repeat(100, 'b') + Repeat(100, 'c');
  const std::string line_255 = Repeat(254, 'x') + "y";
  struct Case {
    const char* shows;
    std::string input;
    LineTrace expected;
  };
  const std::vector<Case> cases = {
      {"no bytes at all", "", {{}, ""}},
      {"a 26 stops the line read and the end test",
       "A\x1a"
       "B",
       {{"A"},
        "\x1a"
        "B"}},
      {"a line of 300 is cut to its first 255",
       long_line + "\r\nsecond\r\n",
       {{long_line.substr(0, 255), "second"}, ""}},
      {"a line of exactly 255 reads whole", line_255 + "\r\nB\r\n", {{line_255, "B"}, ""}},
      {"a lone 13 ends a line", "A\rB\r\nC", {{"A", "B", "C"}, ""}},
      {"where a 13 came first, a 10 alone inside an open quote is an ordinary character",
       "X\r\n\"A\nB\"\r\n",
       {{"X", "\"A\nB\""}, ""}},
      {"where a 13 came first, a 10 alone after closed quotes ends the line",
       "X\r\nA\nB\r\n",
       {{"X", "A", "B"}, ""}},
      {"a 10 before any 13: the file is read as LF-only", "A\nB\r\n", {{"A", "B"}, ""}},
      {"13 13 10 gives an empty line", "A\r\r\nB", {{"A", "", "B"}, ""}},
      {"after a line end the cursor stands before the 26",
       "A\r\x1a"
       "B",
       {{"A"},
        "\x1a"
        "B"}},
      {"a last line without a line end", "A\r\nB", {{"A", "B"}, ""}},
      {"a line end at the very end", "A\r\n", {{"A"}, ""}},
      {"a 13 as the last byte", "A\r", {{"A"}, ""}},
      {"the skip of a cut line stops before a 26",
       Repeat(260, 'x') + "\x1a"
                          "y\r\n",
       {{Repeat(255, 'x')},
        "\x1a"
        "y\r\n"}},
      {"a 10 after 13 10 is a line end of its own: an empty line",
       "A\r\n\nB\r\n",
       {{"A", "", "B"}, ""}},
  };
  for (const Case& c : cases) {
    for (size_t size : kBufferSizes) {
      LineTrace got = ReadLines(c.input, size);
      EXPECT_TRUE(got == c.expected) << c.shows << ", buffer " << size << "\n  expected "
                                     << Show(c.expected) << "\n  actual   " << Show(got);
    }
  }
}

// The lines of `bytes` (line ends as the cursor gives them, 13s put back) read as a
// stream-mode converter reads them, one byte at a time: `chars_first` characters as they are,
// then the rest up to a 13 or a 26, of which the first 255 bytes are kept; a 13 is passed
// with a 10 right after it. Then every byte left.
LineTrace ReferenceLines(std::string_view bytes, int chars_first) {
  LineTrace trace;
  size_t at = 0;
  while (at < bytes.size() && bytes[at] != '\x1a') {
    std::string line;
    for (int i = 0; i < chars_first; ++i) line += at < bytes.size() ? bytes[at++] : '\x1a';
    std::string rest;
    while (at < bytes.size() && bytes[at] != '\r' && bytes[at] != '\x1a') {
      if (rest.size() < 255) rest += bytes[at];
      ++at;
    }
    if (at < bytes.size() && bytes[at] == '\r') {
      ++at;
      if (at < bytes.size() && bytes[at] == '\n') ++at;
    }
    trace.lines.push_back(line + rest);
  }
  trace.left = std::string(bytes.substr(at < bytes.size() ? at : bytes.size()));
  return trace;
}

TEST(InputCursor, ReadLineAfterCharacterReadsTakesTheRestOfTheLine) {
  // A stream-mode converter reads a few characters of a line and then takes the rest in one:
  // wherever the line, its 13 and the byte after it stand against the buffer's end.
  struct Case {
    std::string input;     // its first line is passed first
    std::string restored;  // the bytes after it, as the cursor gives them
  };
  const std::vector<Case> cases = {
      {"T\r\n  abc\r\n  de\r\n", "  abc\r\n  de\r\n"},
      {"T\r\nab\r\n\r\nc\r", "ab\r\n\r\nc\r"},
      {"T\r\nabc\x1a\r\nd", "abc\x1a\r\nd"},
      {"T\r\n" + Repeat(300, 'x') + "\r\nyz\r\n", Repeat(300, 'x') + "\r\nyz\r\n"},
      {"T\r\nab\rcd\r\n", "ab\rcd\r\n"},
      {"T\nab\ncd\n\nef", "ab\r\ncd\r\n\r\nef"},
      {"T\nab\r\ncd\n", "ab\r\ncd\r\n"},
      {"T\nabc\x1a\nd", "abc\x1a\r\nd"},
  };
  for (const Case& c : cases) {
    for (int chars_first = 0; chars_first <= 3; ++chars_first) {
      LineTrace expected = ReferenceLines(c.restored, chars_first);
      for (size_t size : kBufferSizes) {
        LineTrace got = ReadLines(c.input, size, /*skip_first=*/true, chars_first);
        EXPECT_TRUE(got == expected)
            << Escape(c.input) << ", " << chars_first << " characters first, buffer " << size
            << "\n  expected " << Show(expected) << "\n  actual   " << Show(got);
      }
    }
  }
  // Checked by hand: two characters of each line, then the rest.
  LineTrace expected = {{"  abc", "  de"}, ""};
  EXPECT_TRUE(ReferenceLines(cases[0].restored, 2) == expected);
}

// Lines of 254 to 257 bytes with their line end at every place against the block's end:
// each reads as its first 255 bytes, and the next line whole after it.
TEST(InputCursor, LinesAboutTheLongestKeptReadTheSameAtEveryBlockBoundary) {
  for (size_t length : {254, 255, 256, 257, 600}) {
    for (size_t before : {0, 1, 2, 100, 253, 254, 255, 256, 257}) {
      const std::string first = Repeat(before, 'a');
      const std::string line = Repeat(length - 1, 'b') + "c";
      const std::string input = "T\r\n" + first + "\r\n" + line + "\r\n" + "next\r\n";
      LineTrace expected = {{first.substr(0, 255), line.substr(0, 255), "next"}, ""};
      for (size_t size : {1, 2, 3, 5, 64, 255, 256, 257, 258, 300, 511, 512, 513}) {
        LineTrace got = ReadLines(input, size, /*skip_first=*/true);
        EXPECT_TRUE(got == expected) << "line of " << length << " after " << before << ", buffer "
                                     << size << "\n  actual " << Show(got);
      }
    }
  }
}

TEST(InputCursor, CharacterReadsTakeEveryByteAsItIs) {
  struct Case {
    const char* shows;
    std::string input;
  };
  const std::vector<Case> cases = {
      {"65 26 66: the 26 is read and passed",
       "A\x1a"
       "B"},
      {"line ends come back as 13 and 10", "A\r\nB\r"},
      {"byte 0 and high bytes", std::string("\0\x80\xff\x1a\x1a", 5)},
      {"longer than every small buffer", Repeat(20, 'q') + "\r\n" + Repeat(20, 'r')},
  };
  for (const Case& c : cases) {
    for (size_t size : kBufferSizes) {
      MemorySource source(c.input);
      InputCursor in(&source, size);
      std::string got;
      for (size_t i = 0; i < c.input.size(); ++i) {
        Read read = ReadOne(in);
        got += static_cast<char>(read.c);
        EXPECT_FALSE(read.found_end) << c.shows << ", buffer " << size << ", byte " << i;
      }
      EXPECT_EQ(Escape(got), Escape(c.input)) << c.shows << ", buffer " << size;
      Read last = ReadOne(in);
      EXPECT_EQ(last.c, kEndMark) << c.shows << ", buffer " << size;
      EXPECT_TRUE(last.found_end) << c.shows << ", buffer " << size;
    }
  }
}

TEST(InputCursor, EndOfDataYieldsTheEndMarkAndMovesNothing) {
  for (size_t size : kBufferSizes) {
    MemorySource source("A");
    InputCursor in(&source, size);
    EXPECT_EQ(in.ReadSourceChar(), 'A');
    for (int i = 0; i < 5; ++i) {
      Read read = ReadOne(in);
      EXPECT_EQ(read.c, kEndMark) << "read " << i + 1 << ", buffer " << size;
      EXPECT_TRUE(read.found_end) << "read " << i + 1 << ", buffer " << size;
    }
    EXPECT_TRUE(in.ReadLine().empty()) << "buffer " << size;
    in.SkipLine();
    EXPECT_TRUE(in.AtEnd()) << "buffer " << size;
    EXPECT_EQ(in.ReadSourceChar(), kEndMark) << "buffer " << size;
  }
}

TEST(InputCursor, EndMarkInsideTheData) {
  MemorySource source(
      "A\x1a"
      "B");
  InputCursor in(&source, 1);
  EXPECT_FALSE(in.AtEnd());
  EXPECT_EQ(Escape(in.ReadLine()), "A");
  EXPECT_TRUE(in.AtEnd());
  // The end test and the line reads stop at the 26, the character read passes it.
  in.SkipLine();
  EXPECT_TRUE(in.ReadLine().empty());
  EXPECT_TRUE(in.AtEnd());
  Read mark = ReadOne(in);
  EXPECT_EQ(mark.c, kEndMark);
  EXPECT_FALSE(mark.found_end);
  EXPECT_FALSE(in.AtEnd());
  EXPECT_EQ(in.ReadSourceChar(), 'B');
  EXPECT_TRUE(in.AtEnd());
  Read end = ReadOne(in);
  EXPECT_EQ(end.c, kEndMark);
  EXPECT_TRUE(end.found_end);
}

// Files whose first line ends with a 10 alone (no 13 before the file's first 10): read as if
// a 13 stood before every 10 without one, decided across buffer fills. Any other file keeps
// its lone 10s as ordinary characters.
TEST(InputCursor, LfOnlyFilesReadAsIfEveryLoneLineFeedHadItsCarriageReturn) {
  const std::string long_first = Repeat(20, 'h');
  struct Case {
    const char* shows;
    std::string input;
    LineTrace expected;
  };
  const std::vector<Case> cases = {
      {"lines ended by 10 alone", "T\nA\nB\nC", {{"A", "B", "C"}, ""}},
      {"a first line ended by 13 10 keeps a lone 10 in an open quote ordinary",
       "T\r\n\"A\nB\"\r\nC\n",
       {{"\"A\nB\"", "C"}, ""}},
      {"a first line ended by 13 alone keeps a lone 10 in an open quote ordinary",
       "T\r\"A\nB\"\r",
       {{"\"A\nB\""}, ""}},
      {"a 13 10 in an LF-only file stays one line end", "T\nA\r\nB\n", {{"A", "B"}, ""}},
      {"a 13 alone in an LF-only file still ends a line", "T\nA\rB\nC", {{"A", "B", "C"}, ""}},
      {"10 10 gives an empty line", "T\nA\n\nB", {{"A", "", "B"}, ""}},
      {"26 10 reads as 26 13 10", "T\nA\n\x1a\nB", {{"A"}, "\x1a\r\nB"}},
      {"a first line longer than every small buffer", long_first + "\nA\nB", {{"A", "B"}, ""}},
      {"a 26 before the first line end does not decide", "T\x1a\nA", {{}, "\x1a\r\nA"}},
      {"a 13 10 across two buffers is one line end",
       "T\nAB\r\nCD\r\n\nE",
       {{"AB", "CD", "", "E"}, ""}},
  };
  for (const Case& c : cases) {
    for (size_t size : kBufferSizes) {
      LineTrace got = ReadLines(c.input, size, /*skip_first=*/true);
      EXPECT_TRUE(got == c.expected) << c.shows << ", buffer " << size << "\n  expected "
                                     << Show(c.expected) << "\n  actual   " << Show(got);
    }
  }
}

// A file whose first line ends with 13: a lone 10 ends the line (its 13 was lost) when the
// line since its last line end holds an even number of double quotes, counted over every byte
// of it (beyond the cut at 255 too) and carried across buffer fills.
TEST(InputCursor, LoneLineFeedsAfterClosedQuotesEndTheirLine) {
  struct Case {
    const char* shows;
    std::string input;
    LineTrace expected;
  };
  const std::vector<Case> cases = {
      {"a title with 13 10 over lines ended by 10 alone", "T\r\nA\nB\nC", {{"A", "B", "C"}, ""}},
      {"two closed quoted fields", "T\r\n\"a\",\"b\"\nX\r\n", {{"\"a\",\"b\"", "X"}, ""}},
      {"a third quote opens a field: the 10 is in it",
       "T\r\n\"a\",\"b\nc\"\r\n",
       {{"\"a\",\"b\nc\""}, ""}},
      {"the count is per line: an odd line ended by 13 does not carry",
       "T\r\n\"A\r\nB\nC\r\n",
       {{"\"A", "B", "C"}, ""}},
      {"after a 10 inside a field, the next 10 past its closing quote ends the line",
       "T\r\n\"a\nb\"\nC\r\n",
       {{"\"a\nb\"", "C"}, ""}},
      {"quotes beyond the cut at 255 count",
       "T\r\n" + Repeat(300, 'x') + "\"\nQ\"\r\nZ\r\n",
       {{Repeat(255, 'x'), "Z"}, ""}},
      {"a lone 10 first on a line", "T\r\nA\r\n\nB", {{"A", "", "B"}, ""}},
      {"26 10 after closed quotes reads as 26 13 10", "T\r\nA\n\x1a\nB", {{"A"}, "\x1a\r\nB"}},
  };
  for (const Case& c : cases) {
    for (size_t size : kBufferSizes) {
      LineTrace got = ReadLines(c.input, size, /*skip_first=*/true);
      EXPECT_TRUE(got == c.expected) << c.shows << ", buffer " << size << "\n  expected "
                                     << Show(c.expected) << "\n  actual   " << Show(got);
    }
  }
}

TEST(InputCursor, LfOnlyFilesGiveCharacterReadsAndFieldScansTheirLineEnds) {
  struct Case {
    const char* shows;
    std::string input;
    std::string read;  // what character reads find, 13s added
  };
  const std::vector<Case> cases = {
      {"every lone 10 is read as 13 10", "A\nB\n", "A\r\nB\r\n"},
      {"a 13 10 is read as it is", "A\nB\r\nC", "A\r\nB\r\nC"},
      {"10 after a 13 alone is not doubled, 10 after 10 is", "A\n\r\n\n", "A\r\n\r\n\r\n"},
      {"a 13 alone stays alone", "A\nB\rC", "A\r\nB\rC"},
      {"a CR LF file: a 10 in an open quote as it is, after closed quotes as 13 10",
       "A\r\n\"B\nC\"\n", "A\r\n\"B\nC\"\r\n"},
      {"a file without line ends", "ABC\x1a", "ABC\x1a"},
  };
  for (const Case& c : cases) {
    for (size_t size : kBufferSizes) {
      MemorySource source(c.input);
      InputCursor in(&source, size);
      EXPECT_EQ(Escape(ReadLeft(in, 2 * c.input.size())), Escape(c.read))
          << c.shows << ", buffer " << size;
    }
  }
  // ReadUntil scans the same bytes: a stream-mode field running over the line ends.
  for (size_t size : kBufferSizes) {
    MemorySource source("T\n12\n3\n4,5");
    InputCursor in(&source, size);
    in.SkipLine();
    Text field;
    EXPECT_EQ(in.ReadUntil(',', ' ', field), ',') << "buffer " << size;
    EXPECT_EQ(Escape(field.view()), "12\\r\\n3\\r\\n4") << "buffer " << size;
    EXPECT_EQ(in.ReadSourceChar(), '5') << "buffer " << size;
  }
}

// A stream field is the byte read last and the bytes up to its stop, as the byte reader takes
// them, cut to 255; where it ends within 254 bytes of the byte read last it is a view of the
// buffer, wherever the block ends.
TEST(InputCursor, RunFromTheLastByteIsTheRunOfCharacterReads) {
  struct Case {
    const char* shows;
    std::string input;  // its first byte is read before the run
    bool keep_space;
    std::string run;  // the run with that byte
    unsigned char stop;
    bool view;       // the run lies in the buffer
    char next_read;  // what a character read finds after it
  };
  const std::vector<Case> cases = {
      {"up to a comma", "12.50,Z", false, "12.50", ',', true, 'Z'},
      {"up to a space", "12.50 Z", false, "12.50", ' ', true, 'Z'},
      {"a space kept as the last byte", "12.50 Z", true, "12.50 ", ' ', true, 'Z'},
      {"a comma is not kept", "12.50,Z", true, "12.50", ',', true, 'Z'},
      {"the stop right behind the byte read", "1,Z", false, "1", ',', true, 'Z'},
      {"no stop before the data ends", "12.50", false, "12.50", kEndMark, false, kEndMark},
      {"254 bytes with the one read", Repeat(254, '7') + ",Z", false, Repeat(254, '7'), ',', true,
       'Z'},
      {"254 bytes and the space kept fill a text", Repeat(254, '7') + " Z", true,
       Repeat(254, '7') + " ", ' ', true, 'Z'},
      {"255 bytes: the byte reader", Repeat(255, '7') + ",Z", false, Repeat(255, '7'), ',', false,
       'Z'},
      {"300 bytes are cut to 255", Repeat(300, '7') + " Z", true, Repeat(255, '7'), ' ', false,
       'Z'},
      {"across a line end", "1\r\n2,Z", false, "1\r\n2", ',', true, 'Z'},
      {"in an LF-only file, across its line end", "T\n1\n2,Z", false, "T\r\n1\r\n2", ',', true,
       'Z'},
      {"a 26 inside the field",
       "1\x1a"
       "2,Z",
       false,
       "1\x1a"
       "2",
       ',', true, 'Z'},
  };
  for (const Case& c : cases) {
    for (size_t size : kBufferSizes) {
      SCOPED_TRACE(std::string(c.shows) + ", buffer " + std::to_string(size));
      MemorySource source(c.input);
      InputCursor in(&source, size);
      CharText last(in.ReadSourceChar());
      unsigned char stop = 0;
      Text spare;
      std::string_view run = in.ReadRun(last, ' ', ',', c.keep_space, spare, stop);
      EXPECT_EQ(Escape(run), Escape(c.run));
      EXPECT_EQ(stop, c.stop);
      EXPECT_EQ(run.data() != reinterpret_cast<const char*>(spare.data()), c.view);
      EXPECT_EQ(in.ReadSourceChar(), static_cast<unsigned char>(c.next_read));
    }
  }
  // A byte read last other than `first` (a space taken as "0") starts the field in `spare`.
  MemorySource source(" 1,Z");
  InputCursor in(&source);
  in.ReadSourceChar();
  unsigned char stop = 0;
  Text spare;
  EXPECT_EQ(in.ReadRun(CharText('0'), ',', ' ', false, spare, stop), "01");
  EXPECT_EQ(stop, ',');
  EXPECT_EQ(in.ReadSourceChar(), 'Z');
}

TEST(InputCursor, BytesPassedCountsTheFilesOwnBytes) {
  struct Case {
    const char* shows;
    std::string input;
    std::vector<uint64_t> passed;  // after the start and after each character read
  };
  const std::vector<Case> cases = {
      {"a CR LF file: one per byte", "A\r\nB", {0, 1, 2, 3, 4, 4}},
      {"an LF-only file: the added 13 passes nothing", "A\nB\n", {0, 1, 1, 2, 3, 3, 4, 4}},
  };
  for (const Case& c : cases) {
    for (size_t size : kBufferSizes) {
      MemorySource source(c.input);
      InputCursor in(&source, size);
      std::vector<uint64_t> got = {in.BytesPassed()};
      while (got.size() < c.passed.size()) {
        in.ReadSourceChar();
        got.push_back(in.BytesPassed());
      }
      EXPECT_EQ(got, c.passed) << c.shows << ", buffer " << size;
    }
  }
}

TEST(InputCursor, ReadPastEndMarkCountsWhatLiesBehindIt) {
  struct Case {
    const char* shows;
    std::string input;
    uint64_t bytes;
    bool holds_data;
  };
  const std::vector<Case> cases = {
      {"data behind the 26", "T\r\nA\x1a\r\nBC", 4, true},
      {"only line ends and further marks", "T\r\nA\x1a\r\n\x1a\x1a\r\n", 6, false},
      {"nothing behind it", "T\r\nA\x1a", 0, false},
      {"an LF-only file: its own bytes, no 13s added", "T\nA\x1a\nB\n", 3, true},
      {"an LF-only file with line ends only", "T\nA\x1a\n\n", 2, false},
  };
  for (const Case& c : cases) {
    for (size_t size : kBufferSizes) {
      MemorySource source(c.input);
      InputCursor in(&source, size);
      in.SkipLine();
      EXPECT_EQ(Escape(in.ReadLine()), "A") << c.shows << ", buffer " << size;
      ASSERT_TRUE(in.StandsOnEndMark()) << c.shows << ", buffer " << size;
      InputCursor::UnreadRest rest = in.ReadPastEndMark();
      EXPECT_EQ(rest.bytes, c.bytes) << c.shows << ", buffer " << size;
      EXPECT_EQ(rest.holds_data, c.holds_data) << c.shows << ", buffer " << size;
      EXPECT_TRUE(in.AtEnd()) << c.shows << ", buffer " << size;
      EXPECT_FALSE(in.StandsOnEndMark()) << c.shows << ", buffer " << size;
      EXPECT_EQ(in.BytesPassed(), c.input.size()) << c.shows << ", buffer " << size;
    }
  }
}

TEST(InputCursor, LineStepsLookIntoRecordLineOnly) {
  struct Case {
    const char* shows;
    std::string line;
    int line_pos, k;
    std::string line_at;  // LineAt(k), which is also CurText after StepLine(k)
    int pos_after;
  };
  const std::vector<Case> cases = {
      {"offset 0 at the fifth of five is the fifth", "abcde", 5, 0, "e", 6},
      {"offset 1 at the fifth of five is empty", "abcde", 5, 1, "", 7},
      {"the first character", "abcde", 1, 0, "a", 2},
      {"offset 2", "abcde", 2, 2, "d", 5},
      {"a position just past the end", "abcde", 6, 0, "", 7},
      {"an empty line", "", 1, 0, "", 2},
      {"a byte 13 in the line is a character", "a\rb", 2, 0, "\r", 3},
  };
  for (const Case& c : cases) {
    MemoryConversion m("Q");
    m.SetLine(c.line, c.line_pos);
    m.state().CurText = CharText("z");
    EXPECT_EQ(Escape(LineAt(m.run(), c.k).view()), Escape(c.line_at)) << c.shows;
    EXPECT_EQ(m.state().LinePos, c.line_pos) << c.shows << ": LineAt moves nothing";
    StepLine(m.run(), c.k);
    EXPECT_EQ(Escape(m.state().CurText.view()), Escape(c.line_at)) << c.shows;
    EXPECT_EQ(m.state().LinePos, c.pos_after) << c.shows;
    EXPECT_EQ(m.run().in.ReadSourceChar(), 'Q') << c.shows << ": the input is not touched";
  }
}

TEST(InputCursor, SourceStepsKeepTheLastCharacter) {
  struct Case {
    const char* shows;
    std::string input;
    int n;
    unsigned char cur_char;
    uint64_t passed;   // bytes of the input passed: fewer than n when a step ran off the end
    std::string left;  // what a character read still finds
  };
  const std::vector<Case> cases = {
      {"four over 44 34 49 50 leave 50", ",\"12", 4, '2', 4, ""},
      {"one over 44 34 49 50 leaves 44", ",\"12", 1, ',', 1, "\"12"},
      {"a 13 is a character", "\r\n", 1, '\r', 1, "\n"},
      {"a 26 in the data is a character",
       "\x1a"
       "X",
       1, kEndMark, 1, "X"},
      {"a step past the end gives the end mark", "A", 2, kEndMark, 1, ""},
      {"steps over no data", "", 4, kEndMark, 0, ""},
  };
  for (const Case& c : cases) {
    MemoryConversion m(c.input, ConversionOptions{.LineMode = false});
    StepSource(m.run(), c.n);
    EXPECT_EQ(m.state().CurChar, c.cur_char) << c.shows;
    EXPECT_EQ(Escape(m.state().CurText.view()), Escape(std::string(1, c.cur_char))) << c.shows;
    EXPECT_EQ(m.run().in.BytesPassed(), c.passed) << c.shows;
    EXPECT_EQ(Escape(ReadLeft(m.run().in, c.input.size())), Escape(c.left)) << c.shows;
  }
}

// Reading n bytes at once is n character reads, wherever the buffer ends and whatever the
// line ends: the same last byte, the same position after.
TEST(InputCursor, ReadingSeveralCharactersIsReadingThemOneByOne) {
  const std::vector<std::string> inputs = {"\"1/4/1990\", \"\", 288.31 ,\"\",\r\n  x",
                                           "T\n1\n22\n333\n",
                                           "ab\x1a"
                                           "cd",
                                           "A"};
  for (const std::string& input : inputs) {
    for (size_t size : kBufferSizes) {
      for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(Escape(input) + ", buffer " + std::to_string(size) + ", n " +
                     std::to_string(n));
        MemorySource at_once_source(input), one_by_one_source(input);
        InputCursor at_once(&at_once_source, size), one_by_one(&one_by_one_source, size);
        for (size_t step = 0; step < input.size() / n + 2; ++step) {
          unsigned char last = 0;
          for (int i = 0; i < n; ++i) last = one_by_one.ReadSourceChar();
          EXPECT_EQ(at_once.ReadSourceChars(n), last);
          EXPECT_EQ(at_once.BytesPassed(), one_by_one.BytesPassed());
        }
      }
    }
  }
}

TEST(InputCursor, AdvanceStepsTheLineOrTheSource) {
  struct Case {
    const char* shows;
    bool line_mode;
    int line_pos;
    std::string cur_text;
    int pos_after;
    bool off_end;
    unsigned char next_read;
  };
  // RecordLine "abcde" and the input "WXYZ"; every row takes Advance(2, 3).
  const std::vector<Case> cases = {
      {"line mode takes StepLine(2)", true, 1, "c", 4, false, 'W'},
      {"line mode past the end of the line", true, 4, "", 7, true, 'W'},
      {"stream mode takes StepSource(3)", false, 1, "Y", 1, false, 'Z'},
  };
  for (const Case& c : cases) {
    MemoryConversion m("WXYZ", ConversionOptions{.LineMode = c.line_mode});
    m.SetLine("abcde", c.line_pos);
    Advance(m.run(), 2, 3);
    EXPECT_EQ(Escape(m.state().CurText.view()), Escape(c.cur_text)) << c.shows;
    EXPECT_EQ(m.state().LinePos, c.pos_after) << c.shows;
    bool off_end = c.line_mode ? m.state().CurText.empty() : m.run().in.BytesPassed() < 3;
    EXPECT_EQ(off_end, c.off_end) << c.shows;
    EXPECT_EQ(m.run().in.ReadSourceChar(), c.next_read) << c.shows;
  }
}

}  // namespace
}  // namespace ledgrix
