// The texts of Windows error codes: Linux's words where Linux meets the same failure, the
// system's own for the failures only Windows has.
#include <gtest/gtest.h>

#include <string>

#include "platform/system.h"

namespace ledgrix::testing {
namespace {

TEST(SystemErrorTextOnWindows, FailuresBothSystemsMeetInLinuxsWords) {
  struct Known {
    int code;
    const char* text;
  };
  const Known cases[] = {
      {2, "No such file or directory"},  // a missing file
      {3, "No such file or directory"},  // a missing folder on the path
      {4, "Too many open files"},
      {5, "Permission denied"},
      {8, "Cannot allocate memory"},
      {14, "Cannot allocate memory"},
      {19, "Read-only file system"},
      {39, "No space left on device"},   // ERROR_HANDLE_DISK_FULL
      {112, "No space left on device"},  // ERROR_DISK_FULL
      {109, "Broken pipe"},
      {206, "File name too long"},
      {336, "Is a directory"},
      {1295, "Disk quota exceeded"},
      {1314, "Operation not permitted"},
  };
  for (const Known& c : cases) EXPECT_EQ(SystemErrorText(c.code), c.text) << "code " << c.code;
}

TEST(SystemErrorTextOnWindows, OtherFailuresInTheSystemsWordsWithoutTheirEnd) {
  // ERROR_SHARING_VIOLATION: the file is held by another program, which Linux never refuses.
  // Its words are the system's and its language's; Wine says "Sharing violation."
  std::string held = SystemErrorText(32);
  EXPECT_FALSE(held.empty());
  EXPECT_EQ(held.find_first_of("\r\n"), std::string::npos) << held;
  EXPECT_NE(held.back(), '.') << held;
  EXPECT_NE(held, "Windows error 32");
  // A code the system has no text for is named by its number.
  EXPECT_EQ(SystemErrorText(0x2FFFFFFF), "Windows error 805306367");
}

}  // namespace
}  // namespace ledgrix::testing
