// The version stands in one place, the project's in CMakeLists.txt: the program shows it, the
// package takes it, and the manual page and the README, which are written by hand, must name
// the same one wherever they name a version.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/support/harness.h"
#include "tests/support/lines.h"

namespace ledgrix::testing {
namespace {

const std::string kVersion = LEDGRIX_VERSION;

TEST(Version, TheProgramShowsTheProjectsVersion) {
  TempDir dir;
  BinaryRun run = RunBinary(dir.path(), {"--version"}, "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.stdout_.substr(0, run.stdout_.find('\n')), "ledgrix " + kVersion);
  EXPECT_EQ(Banner().substr(0, Banner().find('\r')),
            "LEDGRIX v" + kVersion + " - Data Conversion Program");
}

TEST(Version, TheManualPageAndTheReadmeNameTheSameVersion) {
  // The banner's "LEDGRIX v2.01", "ledgrix 2.01" of --version and the manual page's title
  // line, and the package's file name "ledgrix_2.01_...".
  const std::regex named(R"((?:LEDGRIX v|ledgrix |ledgrix_)([0-9]+\.[0-9][0-9.]*))");
  for (const char* file : {"ledgrix.1", "README.md"}) {
    const std::string text = ReadFile(std::string(LEDGRIX_SOURCE_DIR) + "/" + file);
    int named_times = 0;
    for (std::sregex_iterator it(text.begin(), text.end(), named), end; it != end; ++it) {
      EXPECT_EQ((*it)[1].str(), kVersion) << file << ": " << (*it)[0].str();
      ++named_times;
    }
    EXPECT_GT(named_times, 0) << file << " names no version";
  }
  const std::string manual = ReadFile(std::string(LEDGRIX_SOURCE_DIR) + "/ledgrix.1");
  EXPECT_EQ(manual.rfind(".TH LEDGRIX 1 ", 0), 0u);
  EXPECT_NE(manual.substr(0, manual.find('\n')).find("\"ledgrix " + kVersion + "\""),
            std::string::npos);
}

}  // namespace
}  // namespace ledgrix::testing
