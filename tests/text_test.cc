// The text type and its operations, each walked through a table of its edge rules.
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

// Exercises a byte string that holds at most 255 bytes: building, copying, cutting, joining,
// prepending and comparing. Most tests loop over a table whose rows pair inputs with the expected
// bytes or sign, and print the row's description on failure; the last two run through ranges of
// byte values instead. Resulting texts are copied out by their view's length, so a byte 0 inside
// survives, and both sides go through Escape before they are compared. The tests share no state,
// so their order does not matter.
std::string Bytes(const Text& t) { return std::string(t.view()); }

TEST(Text, HoldsAnyByteAndKeepsTheFirst255) {
  std::string all_bytes;
  // The counter is an int because an unsigned char would wrap from 255 to 0 and never end the
  // loop. Position i holds byte i, so the byte lost from the 256 is 255.
  for (int b = 0; b < 256; ++b) all_bytes += static_cast<char>(b);

  struct Case {
    const char* shows;
    std::string stored;
    std::string held;
  };
  // Rows with a byte 0 pass an explicit length, as a std::string made from the bare literal would
  // stop there: four bytes instead of six.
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
  // A byte 0 given by number is a character of length one, not an end mark.
  Text zero = Text::Char(0);
  EXPECT_EQ(zero.size(), 1);
  EXPECT_EQ(zero[0], 0);
}

TEST(Text, SubstringTable) {
  // The z stands only at position 255, so a start that is off by one shows up as an extra "a" or
  // an empty result.
  const std::string full = Repeat(254, 'a') + "z";
  struct Case {
    const char* shows;
    std::string text;
    // Positions count from 1: start 2 and count 3 of "abcde" give "bcd". A start below 1 is raised
    // to 1 without shortening the count, so -5 and 2 still give "ab".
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

TEST(Text, JoinTextTable) {
  struct Case {
    const char* shows;
    // These are Text, not std::string, so that a row can nest joins.
    Text a, b;
    std::string expected;
  };
  // 200 and 100 bytes leave room for 255 - 200 = 55 of the second text. In the nested row 250 and
  // 10 are cut to 255, keeping five b, and the later "c" finds no room.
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
    // Prepend changes its text in place, so the comparison with JoinText below starts again from
    // the row's string.
    Text text(c.text);
    text.Prepend('-');
    EXPECT_EQ(Escape(Bytes(text)), Escape(c.expected)) << c.shows;
    EXPECT_EQ(Escape(Bytes(text)), Escape(Bytes(JoinText(Text("-"), Text(c.text))))) << c.shows;
  }
}

// Only the sign of a comparison is part of the rule; 7 becomes 1 - 0 = 1 and -3 becomes 0 - 1 =
// -1.
int Sign(int v) { return (v > 0) - (v < 0); }

TEST(Text, CompareTextTable) {
  struct Case {
    const char* shows;
    std::string a, b;
    int expected;  // -1 smaller, 0 equal, 1 greater
  };
  // Bytes count as unsigned: read as signed, 0x80 would be -128 and sort below 0x7f, which is 127.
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
    // Swapping the operands must flip the sign, and equality must hold exactly where the
    // comparison gives 0.
    EXPECT_EQ(Sign(CompareText(b, a)), -c.expected) << c.shows << " (reversed)";
    EXPECT_EQ(a == b, c.expected == 0) << c.shows << " (equality)";
  }
}

// The closest pair is Z, 90, against a, 97.
TEST(Text, EveryUpperCaseLetterIsSmallerThanEveryLowerCaseLetter) {
  for (int upper = 'A'; upper <= 'Z'; ++upper) {
    for (int lower = 'a'; lower <= 'z'; ++lower) {
      EXPECT_LT(CompareText(Text::Char(upper), Text::Char(lower)), 0)
          << static_cast<char>(upper) << " against " << static_cast<char>(lower);
    }
  }
}

TEST(Text, ByteZeroIsTheSmallestAndHighBytesCompareUnsigned) {
  // Starts at 1 because byte 0 is equal to itself, not smaller.
  for (int b = 1; b < 256; ++b) {
    EXPECT_LT(CompareText(Text::Char(0), Text::Char(b)), 0) << "byte " << b;
  }
  for (int high = 128; high < 256; ++high) {
    for (int ascii = 0; ascii < 128; ++ascii) {
      // ASSERT ends the test at the first wrong pair; a signed comparison would otherwise report
      // 128 * 128 = 16384 failures.
      ASSERT_GT(CompareText(Text::Char(high), Text::Char(ascii)), 0)
          << "byte " << high << " against " << ascii;
    }
  }
}

}  // namespace
}  // namespace ledgrix
