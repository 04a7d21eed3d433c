// The text type and its six operations, each walked through a table of its edge rules.
#include "run/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/harness.h"
#include "tests/support/lines.h"

namespace ledgrix {
namespace {

using testing::Repeat;

using testing::Escape;

std::string Bytes(const Text& t) { return std::string(t.view()); }

TEST(Text, HoldsAnyByteAndKeepsTheFirst255) {
  std::string all_bytes;
  for (int b = 0; b < 256; ++b) all_bytes += static_cast<char>(b);

  struct Case {
    const char* shows;
    std::string stored;
    std::string held;
  };
  const std::vector<Case> cases = {
      {"empty", "", ""},
      {"byte 0 alone", std::string(1, '\0'), std::string(1, '\0')},
      {"bytes 13 10 26 and 0 inside", std::string("a\r\n\x1a\0b", 6),
       std::string("a\r\n\x1a\0b", 6)},
      {"exactly 255 bytes, 0 to 254", all_bytes.substr(0, 255), all_bytes.substr(0, 255)},
      {"256 bytes lose the last", all_bytes, all_bytes.substr(0, 255)},
      {"1000 bytes keep the first 255", Repeat(255, 'x') + Repeat(745, 'y'), Repeat(255, 'x')},
  };
  for (const Case& c : cases) {
    Text t(c.stored);
    EXPECT_EQ(t.size(), static_cast<int>(c.held.size())) << c.shows;
    EXPECT_EQ(Escape(Bytes(t)), Escape(c.held)) << c.shows;
    Text copy = t;
    EXPECT_EQ(Escape(Bytes(copy)), Escape(c.held)) << c.shows << " (copy)";
  }
  Text zero = Text::Char(0);
  EXPECT_EQ(zero.size(), 1);
  EXPECT_EQ(zero[0], 0);
}

TEST(Text, SubstringTable) {
  const std::string full = Repeat(254, 'a') + "z";
  struct Case {
    const char* shows;
    std::string text;
    int start, count;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"start 0 counts as 1", "abc", 0, 2, "ab"},
      {"negative start counts as 1", "abc", -5, 2, "ab"},
      {"start beyond the end gives empty", "abc", 4, 1, ""},
      {"start far beyond the end gives empty", "abc", 300, 1, ""},
      {"start at the last character", "abc", 3, 1, "c"},
      {"negative count gives empty", "abc", 1, -1, ""},
      {"count 0 gives empty", "abc", 2, 0, ""},
      {"count cut to what is left", "abc", 2, 10, "bc"},
      {"whole text", "abc", 1, 3, "abc"},
      {"middle", "abcde", 2, 3, "bcd"},
      {"empty text", "", 1, 1, ""},
      {"last of 255 characters", full, 255, 5, "z"},
      {"bytes of any value", std::string("\0\x80\xff", 3), 2, 2, "\x80\xff"},
  };
  for (const Case& c : cases) {
    Text got = Substring(Text(c.text), c.start, c.count);
    EXPECT_EQ(Escape(Bytes(got)), Escape(c.expected)) << c.shows;
  }
}

TEST(Text, FindTextTable) {
  struct Case {
    const char* shows;
    std::string piece, text;
    int expected;
  };
  const std::vector<Case> cases = {
      {"empty piece gives 0", "", "abc", 0},
      {"empty piece in empty text gives 0", "", "", 0},
      {"piece longer than text gives 0", "abcd", "abc", 0},
      {"absent piece gives 0", "x", "abc", 0},
      {"first of two occurrences", "ab", "xabab", 2},
      {"whole text", "abc", "abc", 1},
      {"at the end", "c", "abc", 3},
      {"after a false start", "ab", "aab", 2},
      {"piece with byte 0", std::string("\0b", 2), std::string("a\0b", 3), 2},
      {"case matters", "A", "abcA", 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindText(Text(c.piece), Text(c.text)), c.expected) << c.shows;
  }
}

TEST(Text, JoinTextTable) {
  struct Case {
    const char* shows;
    Text a, b;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"two empty texts", Text(), Text(), ""},
      {"plain join", Text("ab"), Text("cd"), "abcd"},
      {"200 and 100 give the first 255", Text(Repeat(200, 'a')), Text(Repeat(100, 'b')),
       Repeat(200, 'a') + Repeat(55, 'b')},
      {"a full text takes nothing more", Text(Repeat(255, 'a')), Text("x"), Repeat(255, 'a')},
      {"254 and 2 lose the last", Text(Repeat(254, 'a')), Text("xy"), Repeat(254, 'a') + "x"},
      {"empty and full", Text(), Text(Repeat(255, 'b')), Repeat(255, 'b')},
      {"several joins cut at every step",
       JoinText(JoinText(Text(Repeat(250, 'a')), Text(Repeat(10, 'b'))), Text()), Text("c"),
       Repeat(250, 'a') + Repeat(5, 'b')},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Escape(Bytes(JoinText(c.a, c.b))), Escape(c.expected)) << c.shows;
  }
}

// Prepend is the join of one character and the text, in place: the last byte of a full text
// is lost.
TEST(Text, PrependTable) {
  struct Case {
    const char* shows;
    std::string text, expected;
  };
  const std::vector<Case> cases = {
      {"empty", "", "-"},
      {"an amount", "12.50 ", "-12.50 "},
      {"254 bytes fill the text", Repeat(254, '9'), "-" + Repeat(254, '9')},
      {"255 bytes lose the last", Repeat(254, '9') + "x", "-" + Repeat(254, '9')},
  };
  for (const Case& c : cases) {
    Text text(c.text);
    text.Prepend('-');
    EXPECT_EQ(Escape(Bytes(text)), Escape(c.expected)) << c.shows;
    EXPECT_EQ(Escape(Bytes(text)), Escape(Bytes(JoinText(Text("-"), Text(c.text))))) << c.shows;
  }
}

TEST(Text, DeleteTextTable) {
  const std::string full = "a" + Repeat(253, 'b') + "z";  // 255 characters
  struct Case {
    const char* shows;
    std::string text;
    int at, count;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"at 0 changes nothing", "abc", 0, 1, "abc"},
      {"negative at changes nothing", "abc", -1, 1, "abc"},
      {"count 0 changes nothing", "abc", 1, 0, "abc"},
      {"negative count changes nothing", "abc", 1, -2, "abc"},
      {"at 2 count 5 in 3 characters leaves the first", "abc", 2, 5, "a"},
      {"at 4 of 3 characters changes nothing", "abc", 4, 1, "abc"},
      {"first character", "abc", 1, 1, "bc"},
      {"middle character", "abc", 2, 1, "ac"},
      {"last character", "abc", 3, 1, "ab"},
      {"middle of a longer text", "abcdef", 2, 3, "aef"},
      {"count above 255 counts as 255", "abc", 2, 256, "a"},
      {"largest count", "abc", 2, 32767, "a"},
      {"count 300 from 1 empties a full text", full, 1, 300, ""},
      {"at 255 removes the last of 255", full, 255, 1, full.substr(0, 254)},
      {"at above 255 changes nothing", full, 256, 1, full},
      {"at far above 255 changes nothing", full, 1000, 5, full},
  };
  for (const Case& c : cases) {
    Text t(c.text);
    DeleteText(t, c.at, c.count);
    EXPECT_EQ(Escape(Bytes(t)), Escape(c.expected)) << c.shows;
  }
}

TEST(Text, InsertTextTable) {
  const std::string full = "a" + Repeat(252, 'b') + "cd";  // 255 characters
  struct Case {
    const char* shows;
    std::string piece, text;
    int at;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"at 0 puts the piece in front", "X", "abc", 0, "Xabc"},
      {"negative at puts the piece in front", "X", "abc", -3, "Xabc"},
      {"at 1", "X", "abc", 1, "Xabc"},
      {"before the second", "X", "abc", 2, "aXbc"},
      {"before the last", "X", "abc", 3, "abXc"},
      {"right after the end appends", "X", "abc", 4, "abcX"},
      {"far beyond the end appends", "X", "abc", 10, "abcX"},
      {"into an empty text", "XY", "", 1, "XY"},
      {"empty piece changes nothing", "", "abc", 2, "abc"},
      {"cut to 255, losing the text's tail", "XY", full, 2, "aXY" + Repeat(252, 'b')},
      {"in front of 254, cut to 255", "XY", Repeat(254, 'a'), 1, "XY" + Repeat(253, 'a')},
      {"appended to 254, cut to 255", "XY", Repeat(254, 'a'), 255, Repeat(254, 'a') + "X"},
      {"a full piece in the middle", Repeat(255, 'p'), "abc", 2, "a" + Repeat(254, 'p')},
  };
  for (const Case& c : cases) {
    Text t(c.text);
    InsertText(Text(c.piece), t, c.at);
    EXPECT_EQ(Escape(Bytes(t)), Escape(c.expected)) << c.shows;
  }
}

int Sign(int v) { return (v > 0) - (v < 0); }

TEST(Text, CompareTextTable) {
  struct Case {
    const char* shows;
    std::string a, b;
    int expected;  // -1 smaller, 0 equal, 1 greater
  };
  const std::vector<Case> cases = {
      {"empty is smaller than \"0\"", "", "0", -1},
      {"two empty texts are equal", "", "", 0},
      {"same bytes are equal", "abc", "abc", 0},
      {"a prefix is smaller than the longer text", "ab", "abc", -1},
      {"the first difference decides over the length", "b", "abc", 1},
      {"last byte differs", "abd", "abc", 1},
      {"upper case is smaller than lower case", "Z", "a", -1},
      {"byte 128 is greater than every ASCII byte", "\x80", "\x7f", 1},
      {"byte 255 is greater than a letter", "\xff", "z", 1},
      {"byte 200 against byte 100", "a\xc8", "a\x64", 1},
      {"byte 0 is smaller than byte 1", std::string("\0", 1), "\x01", -1},
      {"byte 0 is a character, greater than nothing", std::string("\0", 1), "", 1},
      {"a trailing byte 0 makes a text greater", std::string("a\0", 2), "a", 1},
      {"texts equal only with the same length", "a ", "a", 1},
  };
  for (const Case& c : cases) {
    Text a(c.a), b(c.b);
    EXPECT_EQ(Sign(CompareText(a, b)), c.expected) << c.shows;
    EXPECT_EQ(Sign(CompareText(b, a)), -c.expected) << c.shows << " (reversed)";
    EXPECT_EQ(a == b, c.expected == 0) << c.shows << " (equality)";
  }
}

TEST(Text, EveryUpperCaseLetterIsSmallerThanEveryLowerCaseLetter) {
  for (int upper = 'A'; upper <= 'Z'; ++upper) {
    for (int lower = 'a'; lower <= 'z'; ++lower) {
      EXPECT_LT(CompareText(Text::Char(upper), Text::Char(lower)), 0)
          << static_cast<char>(upper) << " against " << static_cast<char>(lower);
    }
  }
}

TEST(Text, ByteZeroIsTheSmallestAndHighBytesCompareUnsigned) {
  for (int b = 1; b < 256; ++b) {
    EXPECT_LT(CompareText(Text::Char(0), Text::Char(b)), 0) << "byte " << b;
  }
  for (int high = 128; high < 256; ++high) {
    for (int ascii = 0; ascii < 128; ++ascii) {
      ASSERT_GT(CompareText(Text::Char(high), Text::Char(ascii)), 0)
          << "byte " << high << " against " << ascii;
    }
  }
}

}  // namespace
}  // namespace ledgrix
