// A standard output or error that is one of the run's files: what the run shows there would
// land in the middle of the QIF file, the export or errfile.txt, so the run is refused before
// any file is created or emptied. Any other file there, a device or a pipe is fine.
#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/harness.h"
#include "tests/support/lines.h"

namespace ledgrix::testing {
namespace {

const std::string kRefusal =
    "Standard output or standard error is one of the files: redirect it elsewhere";
/// The same refusal as a run without questions writes it: one line on standard error.
const std::string kToldRefusal =
    "ledgrix: standard output or standard error is one of the files: redirect it elsewhere\n";

/// In the child: the descriptor `fd` opened on `name` as the shell's > (or >> when
/// `append`) opens it.
std::function<bool()> Redirect(int fd, const std::string& name, bool append) {
  return [=]() {
    int flags = O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC);
    int opened = open(name.c_str(), flags, 0666);
    if (opened < 0) return false;
    bool moved = dup2(opened, fd) == fd;
    close(opened);
    return moved;
  };
}

struct StreamCase {
  const char* shows;
  std::vector<std::string> args;  ///< the export is "in.txt" in the folder
  std::string keys;
  int fd;  ///< the standard stream redirected
  std::string file;
  bool append;
  int status;
  std::string other_stream;  ///< what the stream that is not redirected receives
  Snapshot files_after;
};

TEST(StandardStreams, OneOfTheFilesIsRefusedBeforeAnyFileIsTouched) {
  const std::string in = Fixture("line_mode_worked_example/input.txt");
  const std::vector<std::string> quiet = {"--layout=line", "--no-mym10", "--overwrite"};
  auto with = [&quiet](std::vector<std::string> names) {
    std::vector<std::string> args = quiet;
    args.insert(args.end(), names.begin(), names.end());
    return args;
  };
  const std::vector<StreamCase> cases = {
      {"standard output onto the output file, which the shell has created empty",
       with({"in.txt", "out.qif"}),
       "",
       STDOUT_FILENO,
       "out.qif",
       false,
       1,
       kToldRefusal,
       {{"in.txt", in}, {"out.qif", ""}}},
      {"the output named /dev/stdout, standard output onto a file",
       with({"in.txt", "/dev/stdout"}),
       "",
       STDOUT_FILENO,
       "shown.txt",
       false,
       1,
       kToldRefusal,
       {{"in.txt", in}, {"shown.txt", ""}}},
      {"standard error onto errfile.txt: the refusal is all it gets",
       with({"in.txt", "out.qif"}),
       "",
       STDERR_FILENO,
       "errfile.txt",
       false,
       1,
       "",
       {{"in.txt", in}, {"errfile.txt", kToldRefusal}}},
      {"standard output appended to the export",
       with({"in.txt", "out.qif"}),
       "",
       STDOUT_FILENO,
       "in.txt",
       true,
       1,
       kToldRefusal,
       {{"in.txt", in}}},
      {"the dialogue: its screen onto the output file; a refusal there ends with status 0",
       {"in.txt", "out.qif"},
       " ",
       STDOUT_FILENO,
       "out.qif",
       false,
       0,
       "",
       {{"in.txt", in},
        {"out.qif", Banner() + Lines({"Output file \"out.qif\" already exists", kRefusal, ""})}}},
  };
  for (const StreamCase& c : cases) {
    SCOPED_TRACE(c.shows);
    TempDir dir;
    dir.Write("in.txt", in);
    BinaryRun run = RunBinaryWith(dir.path(), c.args, c.keys, Redirect(c.fd, c.file, c.append));
    EXPECT_EQ(run.status, c.status);
    EXPECT_TRUE(SameBytes(c.other_stream, c.fd == STDOUT_FILENO ? run.stderr_ : run.stdout_));
    EXPECT_EQ(TakeFolder(dir.path()), c.files_after);
  }
}

TEST(StandardStreams, OtherFilesAndDevicesThereAreFine) {
  const std::string in = Fixture("line_mode_worked_example/input.txt");
  const std::string out = Fixture("line_mode_worked_example/out.qif");
  struct Fine {
    const char* shows;
    std::string output;
    int fd;
    std::string file;
  };
  const std::vector<Fine> cases = {
      {"standard output onto another file", "out.qif", STDOUT_FILENO, "shown.txt"},
      {"standard error onto another file", "out.qif", STDERR_FILENO, "errors.txt"},
      {"/dev/null as the output, standard output on /dev/null too", "/dev/null", STDOUT_FILENO,
       "/dev/null"},
  };
  for (const Fine& c : cases) {
    SCOPED_TRACE(c.shows);
    TempDir dir;
    dir.Write("in.txt", in);
    BinaryRun run = RunBinaryWith(
        dir.path(), {"--layout=line", "--no-mym10", "--overwrite", "in.txt", c.output}, "",
        Redirect(c.fd, c.file, false));
    EXPECT_EQ(run.status, 0) << run.stderr_;
    if (c.output == "out.qif") {
      EXPECT_TRUE(SameBytes(out, dir.Read("out.qif")));
    }
    if (c.file == "shown.txt") {
      EXPECT_TRUE(dir.Read("shown.txt").starts_with("Converted 2 transactions"));
    }
    EXPECT_TRUE(dir.Exists("errfile.txt"));
  }
}

}  // namespace
}  // namespace ledgrix::testing
