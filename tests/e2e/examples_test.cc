// The example exports in examples/ converted by the real binary with the keys the README
// gives, compared byte for byte with the QIF file and error log shipped beside them, so that
// the examples users read always match what the program does.
#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace ledgrix::testing {
namespace {

const std::string kExamples = std::string(LEDGRIX_SOURCE_DIR) + "/examples";

struct ExampleCase {
  const char* name;    ///< what the example shows
  const char* folder;  ///< under examples/
  const char* keys;    ///< the first key, then the answers to the three questions
  const char* totals;  ///< the two total lines that close the console transcript
};

TEST(Examples, ConvertToTheShippedFiles) {
  const std::vector<ExampleCase> cases = {
      {"line layout: address, memo, a two-way split, colon, slash and long categories", "line-mode",
       " YNN", "*** 5 *** txns processed in all\r\n*** 6 *** records processed in all\r\n"},
      {"stream layout: a refused record, a lost transaction, a split, adjusted categories",
       "stream-mode", " NNN",
       "*** 4 *** txns processed in all\r\n*** 0 *** records processed in all\r\n"},
  };
  for (const ExampleCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string source = kExamples + "/" + c.folder;
    TempDir dir;
    dir.Write("export.txt", ReadFile(source + "/export.txt"));
    BinaryRun run = RunBinary(dir.path(), {"export.txt", "export.qif"}, c.keys);

    EXPECT_EQ(run.status, 0);
    const std::string totals = c.totals;
    ASSERT_GE(run.stdout_.size(), totals.size());
    EXPECT_TRUE(SameBytes(totals, run.stdout_.substr(run.stdout_.size() - totals.size())))
        << "console totals";
    EXPECT_TRUE(SameBytes(ReadFile(source + "/export.qif"), dir.Read("export.qif")))
        << "export.qif";
    EXPECT_TRUE(SameBytes(ReadFile(source + "/errfile.txt"), dir.Read("errfile.txt")))
        << "errfile.txt";
  }
}

}  // namespace
}  // namespace ledgrix::testing
