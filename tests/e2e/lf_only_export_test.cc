// Exports whose line ends lost their 13 on the way (a copy through a tool that writes 10
// alone): every shipped example and every fixture, so copied, must give the same QIF file,
// errfile.txt and totals as its CR LF original, in memory at several buffer sizes and through
// the real binary.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/harness.h"
#include "tests/support/lines.h"

namespace ledgrix::testing {
namespace {

namespace fs = std::filesystem;

const std::string kSource = LEDGRIX_SOURCE_DIR;

// The export with every 13 10 written as 10 alone.
std::string LfOnlyCopy(const std::string& crlf) {
  std::string copy;
  for (size_t i = 0; i < crlf.size(); ++i) {
    if (crlf[i] == '\r' && i + 1 < crlf.size() && crlf[i + 1] == '\n') continue;
    copy += crlf[i];
  }
  return copy;
}

// One export with what its conversion must give.
struct Export {
  std::string name;
  std::string input;
  ConversionOptions options;
  std::string out, log;
  std::string console;  // the conversion's part: progress lines and totals
};

// Keys: any key, then the answers to the three questions.
ConversionOptions FromKeys(const std::string& keys) {
  auto yes = [&keys](size_t i) { return i < keys.size() && (keys[i] == 'Y' || keys[i] == 'y'); };
  return {.LineMode = yes(1), .Version10 = yes(2), .BypassSplits = yes(3)};
}

std::vector<Export> Exports() {
  std::vector<Export> exports;
  for (const char* folder : {"line-mode", "stream-mode"}) {
    const std::string dir = kSource + "/examples/" + folder;
    exports.push_back({std::string("examples/") + folder, ReadFile(dir + "/export.txt"),
                       FromKeys(folder == std::string("line-mode") ? " YNN" : " NNN"),
                       ReadFile(dir + "/export.qif"), ReadFile(dir + "/errfile.txt"), ""});
  }
  const std::string fixtures = kSource + "/tests/fixtures";
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(fixtures)) {
    if (entry.is_directory()) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const std::string dir = fixtures + "/" + name;
    if (!fs::exists(dir + "/input.txt") || !fs::exists(dir + "/keys")) continue;
    if (fs::exists(dir + "/status")) continue;  // a run that fails is not a conversion
    std::string console = ReadFile(dir + "/console.txt");
    size_t asked = console.find(kAskBypass);
    if (asked == std::string::npos) continue;  // a run stopped before converting
    Export e{"tests/fixtures/" + name,          ReadFile(dir + "/input.txt"),
             FromKeys(ReadFile(dir + "/keys")), ReadFile(dir + "/out.qif"),
             ReadFile(dir + "/errfile.txt"),    console.substr(asked + kAskBypass.size() + 3)};
    if (fs::exists(dir + "/options")) {
      EXPECT_EQ(ReadFile(dir + "/options"), "--import-ready\n") << "the one option known here";
      e.options.ImportReady = true;
    }
    exports.push_back(e);
  }
  return exports;
}

// A 10 alone inside an open quoted field of a CR LF export is an ordinary character that the
// QIF file shows as a space; an LF-only copy cannot keep it apart from a line end. The copy
// is made of the export with that byte already a space, and with a 10 alone after closed
// quotes (a line end that lost its 13) as 13 10: both convert to the same files.
std::string WithLoneLineFeedsAsTheyRead(const std::string& crlf) {
  std::string mended;
  bool odd_quotes = false;
  for (size_t i = 0; i < crlf.size(); ++i) {
    char c = crlf[i];
    if (c == '\n' && (i == 0 || crlf[i - 1] != '\r')) {
      if (odd_quotes) {
        c = ' ';
      } else {
        mended += '\r';
      }
    }
    if (c == '"') odd_quotes = !odd_quotes;
    if (c == '\r' || (c == '\n' && !odd_quotes)) odd_quotes = false;
    mended += c;
  }
  return mended;
}

TEST(LfOnlyExport, ConvertsAsItsCrLfOriginal) {
  std::vector<Export> exports = Exports();
  ASSERT_GE(exports.size(), 10u) << "both examples and the fixtures";
  for (const Export& e : exports) {
    SCOPED_TRACE(e.name);
    const std::string original = WithLoneLineFeedsAsTheyRead(e.input);
    const std::string copy = LfOnlyCopy(original);
    ASSERT_EQ(copy.find('\r'), std::string::npos) << "the copy has no 13 left";
    ASSERT_LT(copy.size(), original.size());
    Converted from_original = ConvertInMemory(original, e.options);
    EXPECT_TRUE(SameBytes(e.out, from_original.out)) << "the original, out.qif";
    EXPECT_TRUE(SameBytes(e.log, from_original.log)) << "the original, errfile.txt";
    // Blocks of one byte up to the program's own, and about as long as the longest line the
    // input buffer carries to its front: the same conversion wherever a block ends.
    for (size_t size : {1, 2, 3, 7, 64, 254, 255, 256, 257, 258, 4096, 65536}) {
      SCOPED_TRACE("buffer " + std::to_string(size));
      Converted from_original_in_blocks = ConvertInMemory(original, e.options, size);
      EXPECT_TRUE(SameBytes(e.out, from_original_in_blocks.out)) << "the original, out.qif";
      EXPECT_TRUE(SameBytes(e.log, from_original_in_blocks.log)) << "the original, errfile.txt";
      Converted from_copy = ConvertInMemory(copy, e.options, size);
      EXPECT_TRUE(SameBytes(e.out, from_copy.out)) << "out.qif";
      EXPECT_TRUE(SameBytes(e.log, from_copy.log)) << "errfile.txt";
      EXPECT_TRUE(SameBytes(from_original.console, from_copy.console)) << "console";
      if (!e.console.empty()) {
        EXPECT_TRUE(SameBytes(e.console, from_copy.console)) << "the fixture's console";
      }
    }
  }
}

TEST(LfOnlyExport, TheBinaryConvertsLfOnlyCopiesOfTheExamples) {
  for (const char* folder : {"line-mode", "stream-mode"}) {
    SCOPED_TRACE(folder);
    const std::string dir = kSource + "/examples/" + folder;
    TempDir temp;
    temp.Write("export.txt", LfOnlyCopy(ReadFile(dir + "/export.txt")));
    const char* keys = folder == std::string("line-mode") ? " YNN" : " NNN";
    BinaryRun run = RunBinary(temp.path(), {"export.txt", "export.qif"}, keys);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(SameBytes(ReadFile(dir + "/export.qif"), temp.Read("export.qif")));
    EXPECT_TRUE(SameBytes(ReadFile(dir + "/errfile.txt"), temp.Read("errfile.txt")));
  }
}

}  // namespace
}  // namespace ledgrix::testing
