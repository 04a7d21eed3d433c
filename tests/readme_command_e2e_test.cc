// The command the README leads its user guide with, from an export to an importable file:
// it must stand verbatim in README.md, and run as it is written (standard input closed, as a
// script starts it) on each example it must give the import-ready file shipped beside it and
// the screen the README shows, the folder aside. The import-ready files were worked out by
// hand from the default-form files: a !Type:Bank line, four-digit years, no space behind the
// stream layout's amounts.
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace ledgrix::testing {
namespace {

const std::string kSource = LEDGRIX_SOURCE_DIR;

constexpr const char* kCommand =
    "ledgrix --layout=auto --import-ready --charset=CP850 export.txt export.qif";

// The folder the README's screen was taken in.
constexpr const char* kReadmeFolder = "/home/user/export";

std::vector<std::string> Words(const std::string& command) {
  std::istringstream in(command);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// `text` as a Markdown code block: each line indented by four spaces.
std::string Indented(const std::string& text) {
  std::string block;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) block += "    " + line + "\n";
  return block;
}

TEST(ReadmeCommand, GivesTheImportReadyExamples) {
  const std::string readme = ReadFile(kSource + "/README.md");
  ASSERT_NE(readme.find(std::string("    ") + kCommand + "\n"), std::string::npos)
      << "README.md no longer shows: " << kCommand;
  std::vector<std::string> args = Words(kCommand);
  ASSERT_EQ(args.front(), "ledgrix");
  args.erase(args.begin());

  struct Case {
    const char* folder;
    int status;  ///< the stream example's Cafe transaction has no record: 65
  };
  for (const Case& c : {Case{"line-mode", 0}, Case{"stream-mode", 65}}) {
    SCOPED_TRACE(c.folder);
    const std::string example = kSource + "/examples/" + c.folder + "/";
    TempDir dir;
    dir.Write("export.txt", ReadFile(example + "export.txt"));
    BinaryRun run = RunBinaryWith(dir.path(), args, "", CloseStandardInput);
    EXPECT_EQ(run.status, c.status);
    EXPECT_TRUE(SameBytes("", run.stderr_));
    EXPECT_TRUE(SameBytes(ReadFile(example + "export.import-ready.qif"), dir.Read("export.qif")));
    if (c.status == 0) {
      // The screen the README shows for the line-layout example, taken in kReadmeFolder.
      const std::string screen = "$ " + std::string(kCommand) + "\n" +
                                 Replaced(run.stdout_, dir.path(), kReadmeFolder) +
                                 "$ echo $?\n0\n";
      EXPECT_NE(readme.find(Indented(screen)), std::string::npos)
          << "README.md does not show the screen:\n"
          << screen;
    }
  }
}

}  // namespace
}  // namespace ledgrix::testing
