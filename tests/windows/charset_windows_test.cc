// The code pages of ledgrix.exe: every byte under every name as the Linux build converts it
// (tests/platform/charset_tables.txt), and the names it refuses.
#include <gtest/gtest.h>

#include "platform/charset.h"
#include "tests/support/charset_tables.h"

namespace ledgrix::testing {
namespace {

TEST(BuildCharsetTableOnWindows, EveryByteOfEveryCodePageAsOnLinux) {
  ExpectTheCommittedCodePages();
}

TEST(BuildCharsetTableOnWindows, RefusesSetsOfSeveralBytesAndOtherNames) {
  struct Refused {
    const char* name;
    CharsetStatus status;
    unsigned char byte;  // kNotSingleByte: the first byte that is not a whole character
  };
  const Refused cases[] = {
      {"UTF-8", CharsetStatus::kNotSingleByte, 0xC2},
      {"utf-8", CharsetStatus::kNotSingleByte, 0xC2},
      {"SHIFT_JIS", CharsetStatus::kNotSingleByte, 0x81},
      {"UTF-16", CharsetStatus::kNotSingleByte, 0x00},
      // Linux's iconv knows these; the fixed table of Windows does not.
      {"CP1251", CharsetStatus::kUnknownName, 0},
      {"850", CharsetStatus::kUnknownName, 0},
      {"CP850 ", CharsetStatus::kUnknownName, 0},
      {"", CharsetStatus::kUnknownName, 0},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(std::string("'") + c.name + "'");
    CharsetResult result = BuildCharsetTable(c.name);
    EXPECT_EQ(result.status, c.status);
    if (c.status == CharsetStatus::kNotSingleByte) {
      EXPECT_EQ(result.byte, c.byte);
    }
  }
}

}  // namespace
}  // namespace ledgrix::testing
