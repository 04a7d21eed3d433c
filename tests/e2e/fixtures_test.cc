// Whole runs of the real binary over the fixtures in tests/fixtures/NAME/: input.txt
// converted with the keys of `keys`; out.qif, errfile.txt and the console transcript after
// the banner (console.txt) compared byte for byte. An optional file `status` holds the
// expected exit status (0 when absent), an optional file `options` the options given before
// the two names, one a line.
#include <filesystem>
#include <sstream>
#include <string>

#include "tests/support/harness.h"
#include "tests/support/lines.h"

namespace ledgrix::testing {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> FixtureNames() {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(kFixtures)) {
    if (entry.is_directory()) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class Fixture : public ::testing::TestWithParam<std::string> {};

TEST_P(Fixture, ConvertsToTheExpectedFiles) {
  const std::string source = kFixtures + "/" + GetParam();
  TempDir dir;
  dir.Write("input.txt", ReadFile(source + "/input.txt"));
  std::vector<std::string> args;
  if (fs::exists(source + "/options")) {
    std::istringstream options(ReadFile(source + "/options"));
    for (std::string option; std::getline(options, option);) args.push_back(option);
  }
  args.push_back("input.txt");
  args.push_back("out.qif");
  BinaryRun run = RunBinary(dir.path(), args, ReadFile(source + "/keys"));

  int expected_status = 0;
  if (fs::exists(source + "/status")) expected_status = std::stoi(ReadFile(source + "/status"));
  EXPECT_EQ(run.status, expected_status);
  EXPECT_TRUE(SameBytes(ReadFile(kFixtures + "/banner.txt") + ReadFile(source + "/console.txt"),
                        run.stdout_))
      << "console";
  EXPECT_TRUE(SameBytes(ReadFile(source + "/out.qif"), dir.Read("out.qif"))) << "out.qif";
  EXPECT_TRUE(SameBytes(ReadFile(source + "/errfile.txt"), dir.Read("errfile.txt")))
      << "errfile.txt";
}

INSTANTIATE_TEST_SUITE_P(All, Fixture, ::testing::ValuesIn(FixtureNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param;
                           for (char& c : name) {
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace ledgrix::testing
