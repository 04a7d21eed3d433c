// The shell commands the README gives for preparing a converted file for import: the one
// that puts "!Type:Bank" in front of it without touching it, the one that strips the space
// behind the amount of stream-mode T lines, and the two together. Each is run through
// /bin/sh on an example converted by the real binary, and must stand verbatim in README.md.
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace ledgrix::testing {
namespace {

const std::string kSource = LEDGRIX_SOURCE_DIR;

constexpr const char* kAddHeader =
    R"cmd({ printf '!Type:Bank\r\n'; cat export.qif; } > import.qif)cmd";
constexpr const char* kStripSpace = R"cmd(sed '/^T/s/ \r$/\r/' export.qif > fixed.qif)cmd";
constexpr const char* kBoth =
    R"cmd({ printf '!Type:Bank\r\n'; sed '/^T/s/ \r$/\r/' export.qif; } > import.qif)cmd";

// The stream-mode example's QIF file with the space behind each T amount removed: every
// other byte, the CR LF line ends included, as the converter wrote it.
const std::vector<std::string> kStreamStripped = {
    "D12/31/93",
    "T-50.00",
    "N101",
    "C*",
    "PGrocery Store",
    "A12 Main Street",
    "LFood",
    "MWeekly shopping",
    "^",
    "D1/ 5/94",
    "T-20.00",
    "C*",
    "PGas Station",
    "LAuto",
    "^",
    "D1/ 8/94",
    "T-100.00",
    "N102",
    "C*",
    "PHardware Store",
    "LHousehold",
    "SHousehold",
    "$-60.00",
    "SAuto*Parts",
    "$-40.00",
    "MPaid in full",
    "^",
    "D1/ 9/94",
    "T-12.00",
    "C*",
    "PNewsstand",
    "LBooks@Magazines",
    "MSubscription",
    "^",
};

struct CommandCase {
  const char* name;     ///< what the row shows
  const char* command;  ///< as printed in README.md
  const char* folder;   ///< the example converted first
  const char* keys;
  const char* result;  ///< the file the command writes
  /// The expected result, given the converted file as it came from the converter.
  std::string (*expected)(const std::string& converted);
};

TEST(ImportPreparation, DocumentedCommandsGiveTheImportFile) {
  const std::vector<CommandCase> cases = {
      {"the header line goes in front of a line-mode file", kAddHeader, "line-mode", " YNN",
       "import.qif", [](const std::string& converted) { return "!Type:Bank\r\n" + converted; }},
      {"the header line goes in front of a stream-mode file, trailing spaces and all", kAddHeader,
       "stream-mode", " NNN", "import.qif",
       [](const std::string& converted) { return "!Type:Bank\r\n" + converted; }},
      {"the T lines of a stream-mode file lose their trailing space, CR LF kept", kStripSpace,
       "stream-mode", " NNN", "fixed.qif",
       [](const std::string&) { return Lines(kStreamStripped); }},
      {"a line-mode file has no such space and comes through unchanged", kStripSpace, "line-mode",
       " YNN", "fixed.qif", [](const std::string& converted) { return converted; }},
      {"both at once on a stream-mode file", kBoth, "stream-mode", " NNN", "import.qif",
       [](const std::string&) { return "!Type:Bank\r\n" + Lines(kStreamStripped); }},
  };
  const std::string readme = ReadFile(kSource + "/README.md");
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NE(readme.find(c.command), std::string::npos)
        << "README.md no longer shows: " << c.command;

    TempDir dir;
    dir.Write("export.txt", ReadFile(kSource + "/examples/" + c.folder + "/export.txt"));
    ASSERT_EQ(RunBinary(dir.path(), {"export.txt", "export.qif"}, c.keys).status, 0);
    const std::string converted = dir.Read("export.qif");

    const std::string shell = "cd '" + dir.path() + "' && " + c.command;
    ASSERT_EQ(std::system(shell.c_str()), 0) << shell;
    EXPECT_TRUE(SameBytes(c.expected(converted), dir.Read(c.result))) << c.result;
    EXPECT_TRUE(SameBytes(converted, dir.Read("export.qif"))) << "the converted file changed";
  }
}

}  // namespace
}  // namespace ledgrix::testing
