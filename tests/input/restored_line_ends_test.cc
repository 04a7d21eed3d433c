// The source between the file and the cursor: the 13s that lone 10s lost put back, whatever
// the block and room sizes, and the offsets of what it delivers mapped to the file's bytes.
#include "input/restored_line_ends.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "channel/channel.h"
#include "tests/support/harness.h"

namespace ledgrix {
namespace {

using testing::Escape;

struct Case {
  const char* shows;
  std::string file;
  std::string restored;         // what the cursor is given
  std::vector<uint64_t> added;  // the offsets in `restored` of the 13s put back
};

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"a CR LF file is given as it is", "T\r\nA\r\n\r\nB", "T\r\nA\r\n\r\nB", {}},
      {"an LF-only file: a 13 before every 10", "T\nA\n\nB", "T\r\nA\r\n\r\nB", {1, 4, 6}},
      {"an LF-only file keeps a 13 10 of its own", "T\nAB\r\nC\n", "T\r\nAB\r\nC\r\n", {1, 8}},
      {"a file that begins with a lone 10", "\nA", "\r\nA", {0}},
      {"a CR LF file: a lone 10 after closed quotes lost its 13",
       "T\r\n\"a\"\nB\r\n",
       "T\r\n\"a\"\r\nB\r\n",
       {6}},
      {"a CR LF file: a lone 10 in an open quote is a character",
       "T\r\n\"a\nb\"\r\n",
       "T\r\n\"a\nb\"\r\n",
       {}},
      {"a CR LF file: an empty line of a lone 10", "T\r\n\nB\r\n\n", "T\r\n\r\nB\r\n\r\n", {3, 8}},
      {"a 13 alone decides as a 13 10 does", "T\rA\nB\n", "T\rA\r\nB\r\n", {3, 6}},
  };
  return cases;
}

// Everything the source gives, asked for `room` bytes at a time.
std::string ReadAll(RestoredLineEndSource& source, size_t room) {
  std::string all;
  std::vector<unsigned char> into(room);
  for (size_t guard = 0; guard < 1000; ++guard) {
    size_t got = source.Read(into.data(), room);
    if (got == 0) break;
    all.append(reinterpret_cast<const char*>(into.data()), got);
  }
  return all;
}

TEST(RestoredLineEndSource, PutsBackEachLostCarriageReturn) {
  for (const Case& c : Cases()) {
    for (size_t block : {1, 2, 3, 7, 65536}) {
      for (size_t room : {1, 2, 5, 65536}) {
        SCOPED_TRACE(std::string(c.shows) + ", block " + std::to_string(block) + ", room " +
                     std::to_string(room));
        MemorySource file(c.file);
        RestoredLineEndSource source(&file, block);
        EXPECT_EQ(Escape(ReadAll(source, room)), Escape(c.restored));
        EXPECT_EQ(source.OwnBytesRead(), c.file.size());
      }
    }
  }
}

// Each offset of what was given, up to its end, counts the file's bytes before it: the 13s
// put back are not among them. Forgetting the offsets passed changes no count after them.
TEST(RestoredLineEndSource, OffsetsCountTheFilesOwnBytes) {
  for (const Case& c : Cases()) {
    for (bool forget : {false, true}) {
      SCOPED_TRACE(std::string(c.shows) + (forget ? ", forgetting behind" : ""));
      MemorySource file(c.file);
      RestoredLineEndSource source(&file, 3);
      ReadAll(source, 2);
      uint64_t added_before = 0;
      for (uint64_t offset = 0; offset <= c.restored.size(); ++offset) {
        if (forget) source.ForgetBefore(offset);
        EXPECT_EQ(source.OwnBytesBefore(offset), offset - added_before) << "offset " << offset;
        for (uint64_t at : c.added) added_before += at == offset;
      }
      EXPECT_EQ(source.OwnBytesBefore(c.restored.size()), c.file.size());
    }
  }
}

}  // namespace
}  // namespace ledgrix
