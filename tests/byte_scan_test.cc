// The scans for the first of two byte values, for a 10 without its 13 and for the end of a
// run of one value, against byte-by-byte searches: wherever the byte stands in its word of
// eight or its round of sixteen, whatever bytes stand before it, at any alignment.
#include "run/byte_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/random_bytes.h"

namespace ledgrix {
namespace {

size_t ByteByByte(const std::string& bytes, unsigned char a, unsigned char b) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (static_cast<unsigned char>(bytes[i]) == a || static_cast<unsigned char>(bytes[i]) == b)
      return i;
  }
  return bytes.size();
}

TEST(FindEither, Table) {
  struct Case {
    const char* shows;
    std::string bytes;
    unsigned char a, b;
    size_t found;
  };
  const std::vector<Case> cases = {
      {"nothing to search", "", ',', ' ', 0},
      {"none of them: the size", "12.50-", ',', ' ', 6},
      {"the first byte", ",12", ',', ' ', 0},
      {"the second value before the first", "12 ,", ',', ' ', 2},
      {"the last byte of the first word", "1234567,9", ',', ' ', 7},
      {"the first byte of the second word", "12345678,", ',', ' ', 8},
      {"in the bytes after the last whole word", "123456789012,", ',', ' ', 12},
      {"the same value twice", "abc\"def\"", '"', '"', 3},
      {"a 13 before a 26", std::string("ab\r\x1a", 4), 13, 26, 2},
      {"a 26 before a 13", std::string("ab\x1a\r", 4), 13, 26, 2},
      // A byte one above the value, after a byte that is the value, must not hide it.
      {"the value after bytes one above it", std::string("\x2d\x2d\x2d\x2c", 4), ',', ',', 3},
      {"bytes of 128 and more", "\x80\xff\x81\x7f\xfe\x90\xa0\xb0\xc0,", ',', ' ', 9},
      {"a zero byte is found as a zero", std::string("abcdefghij\0k", 12), 0, 0, 10},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindEither(c.bytes.data(), c.bytes.size(), c.a, c.b), c.found) << c.shows;
    EXPECT_EQ(ByteByByte(c.bytes, c.a, c.b), c.found) << c.shows << " (by hand)";
  }
}

TEST(FindEither, EveryPlaceInTwoWords) {
  // Every position of the stop within 20 bytes, with the other bytes just above and below it.
  for (size_t at = 0; at < 20; ++at) {
    std::string bytes(20, '\x2d');
    for (size_t i = 0; i < at; i += 2) bytes[i] = '\x2b';
    bytes[at] = ',';
    EXPECT_EQ(FindEither(bytes.data(), bytes.size(), ',', ' '), at) << "at " << at;
    EXPECT_EQ(FindEither(bytes.data(), at, ',', ' '), at) << "cut before it, at " << at;
  }
}

// The first 10 without a 13 right before it, at every place of 40 bytes (two rounds of the
// sixteen-byte scan and the bytes after them), with 13 10 pairs before it that must not count,
// and with the byte before the first one given as a 13 or not.
TEST(FindLoneLineFeed, EveryPlaceAfterLineEndsThatKeptTheir13) {
  for (size_t at = 0; at < 40; ++at) {
    std::string bytes(40, 'x');
    for (size_t i = 1; i + 1 < at; i += 5) {
      bytes[i] = '\r';
      bytes[i + 1] = '\n';
    }
    bytes[at] = '\n';
    if (at > 0) bytes[at - 1] = 'x';
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    EXPECT_EQ(FindLoneLineFeed(data, bytes.size(), false), at) << "at " << at;
    EXPECT_EQ(FindLoneLineFeed(data, at, false), at) << "cut before it, at " << at;
    if (at > 0) {
      bytes[at - 1] = '\r';
      EXPECT_EQ(FindLoneLineFeed(data, bytes.size(), false), bytes.size()) << "13 10 at " << at;
    }
  }
  const auto* lf = reinterpret_cast<const unsigned char*>("\nA\n");
  EXPECT_EQ(FindLoneLineFeed(lf, 3, true), 2u) << "a 13 before the first byte";
  EXPECT_EQ(FindLoneLineFeed(lf, 3, false), 0u);
  EXPECT_EQ(FindLoneLineFeed(lf, 0, false), 0u) << "nothing to search";
}

using testing::Density;
using testing::ExactBuffer;
using testing::kDensities;
using testing::kSizes;
using testing::RandomBytes;

size_t FirstOfEither(const unsigned char* bytes, size_t size, unsigned char a, unsigned char b) {
  for (size_t i = 0; i < size; ++i) {
    if (bytes[i] == a || bytes[i] == b) return i;
  }
  return size;
}

size_t LeadingRun(const unsigned char* bytes, size_t size, unsigned char repeated) {
  size_t i = 0;
  while (i < size && bytes[i] == repeated) ++i;
  return i;
}

// The pairs the program looks for, and pairs at the ends of the byte range, where a borrow
// or a sign could mislead a word-wide test.
struct Pair {
  unsigned char a, b;
};
constexpr Pair kPairs[] = {{13, 26}, {',', ' '}, {'"', '"'}, {0, 0}, {255, 254}, {0x80, 0x7f}};

TEST(FindEitherInLongRun, AgreesWithTheByteByByteSearch) {
  for (const Pair& pair : kPairs) {
    RandomBytes random(0x5eed0000 + pair.a * 256 + pair.b);
    for (size_t size : kSizes) {
      for (size_t offset = 0; offset < 16; ++offset) {
        for (Density density : kDensities) {
          ExactBuffer buffer(offset, random.Sought(size, {pair.a, pair.b}, density));
          size_t found = FindEitherInLongRun(buffer.data(), size, pair.a, pair.b);
          ASSERT_EQ(found, FirstOfEither(buffer.data(), size, pair.a, pair.b))
              << "a " << int(pair.a) << ", b " << int(pair.b) << ", size " << size << ", offset "
              << offset << ", density " << density.name;
          // FindEither, which takes the rest of a long run, on its own.
          ASSERT_EQ(FindEither(buffer.data(), size, pair.a, pair.b), found);
        }
      }
    }
  }
}

size_t FirstLoneLineFeed(const unsigned char* bytes, size_t size, bool after_cr) {
  for (size_t i = 0; i < size; ++i) {
    bool after_13 = i == 0 ? after_cr : bytes[i - 1] == 13;
    if (bytes[i] == 10 && !after_13) return i;
  }
  return size;
}

TEST(FindLoneLineFeed, AgreesWithTheByteByByteSearch) {
  RandomBytes random(0x1f0a0d);
  for (size_t size : kSizes) {
    for (size_t offset = 0; offset < 16; ++offset) {
      for (Density density : kDensities) {
        ExactBuffer buffer(offset, random.Sought(size, {10, 13}, density));
        for (bool after_cr : {false, true}) {
          ASSERT_EQ(FindLoneLineFeed(buffer.data(), size, after_cr),
                    FirstLoneLineFeed(buffer.data(), size, after_cr))
              << "size " << size << ", offset " << offset << ", density " << density.name
              << (after_cr ? ", after a 13" : "");
        }
      }
    }
  }
}

TEST(CountRepeated, AgreesWithTheByteByByteCount) {
  // The space of a stream line's indent, and values at the ends of the byte range.
  for (unsigned char repeated : {' ', '\0', '\xff', '\x80'}) {
    RandomBytes random(0xc0de0000 + repeated);
    for (size_t size : kSizes) {
      for (size_t offset = 0; offset < 16; ++offset) {
        // A run of the value of every length up to the size, then bytes among which the value
        // stands densely or sparsely.
        for (size_t run = 0; run <= size; run += 1 + run / 4) {
          Density density = kDensities[run % std::size(kDensities)];
          std::vector<unsigned char> bytes = random.Sought(size, {repeated}, density);
          std::fill(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(run), repeated);
          if (run < size && bytes[run] == repeated) bytes[run] = random.Near(repeated);
          ExactBuffer buffer(offset, bytes);
          ASSERT_EQ(CountRepeated(buffer.data(), size, repeated), run)
              << "value " << int(repeated) << ", size " << size << ", offset " << offset;
          ASSERT_EQ(LeadingRun(buffer.data(), size, repeated), run);
        }
      }
    }
  }
}

}  // namespace
}  // namespace ledgrix
