// The copy of a QIF line's text into the output buffer, against a byte-by-byte copy and test:
// every byte copied and no other written, and a byte below 14 (13 and 10 among them) noted
// wherever it stands, at every alignment of both buffers.
#include "output/line_copy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/support/random_bytes.h"

namespace ledgrix {
namespace {

using testing::Density;
using testing::ExactBuffer;
using testing::kDensities;
using testing::kSizes;
using testing::RandomBytes;

TEST(CopyNotingLineEnds, AgreesWithTheByteByByteCopy) {
  std::vector<unsigned char> below14;
  for (unsigned char c = 0; c < 14; ++c) below14.push_back(c);
  // A 13 or a 10 alone, and any of the bytes below 14, which the test takes alike.
  for (const std::vector<unsigned char>& sought :
       {std::vector<unsigned char>{13, 10}, std::vector<unsigned char>{13}, below14}) {
    RandomBytes random(0xc09e0000 + sought.size());
    for (size_t size : kSizes) {
      for (size_t from_offset = 0; from_offset < 8; ++from_offset) {
        for (size_t to_offset = 0; to_offset < 8; ++to_offset) {
          for (Density density : kDensities) {
            std::vector<unsigned char> bytes = random.Sought(size, sought, density);
            // Where 13 or 10 alone are sought, the other bytes stay at 14 and above.
            for (unsigned char& c : bytes) {
              while (c < 14 && std::find(sought.begin(), sought.end(), c) == sought.end())
                c = static_cast<unsigned char>(random.Below(256));
            }
            const ExactBuffer from(from_offset, bytes);
            ExactBuffer to(to_offset, std::vector<unsigned char>(size, 0x5A));
            bool noted = line_copy::CopyNotingLineEnds(
                to.data(), reinterpret_cast<const char*>(from.data()), size);
            bool below =
                std::any_of(bytes.begin(), bytes.end(), [](unsigned char c) { return c < 14; });
            ASSERT_EQ(noted, below) << "size " << size << ", offsets " << from_offset << " and "
                                    << to_offset << ", density " << density.name;
            ASSERT_EQ(to.bytes(), bytes) << "size " << size;
            ASSERT_TRUE(to.FrontUntouched()) << "size " << size << ", offset " << to_offset;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace ledgrix
