// The system error numbers behind the failure codes of "Runtime error NNN": the rows that a
// test cannot easily bring about for real (no space, no quota, a missing folder).
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/files.h"
#include "tests/support/harness.h"

namespace ledgrix::testing {
namespace {

TEST(FailureCode, SystemErrorsMapToTheReportedCodes) {
  TempDir dir;
  WriteFile(dir.File("plain.txt"), "x");
  struct Row {
    int error_number;
    Operation operation;
    std::string name;
    int code;
    const char* shows;
  };
  const std::vector<Row> rows = {
      {ENOSPC, Operation::kOpen, dir.File("out.qif"), kWriteFault, "no space to create the file"},
      {EDQUOT, Operation::kOpen, dir.File("out.qif"), kWriteFault, "no quota left to create it"},
      {ENOSPC, Operation::kWrite, dir.File("out.qif"), kWriteFault, "a full disk at a write"},
      {EFBIG, Operation::kWrite, dir.File("out.qif"), kWriteFault, "beyond the file size limit"},
      {ENOENT, Operation::kOpen, dir.File("missing.txt"), kFileNotFound, "a missing file"},
      {ENOENT, Operation::kOpen, dir.File("nodir/out.qif"), kPathNotFound, "a missing folder"},
      {ENOTDIR, Operation::kOpen, dir.File("plain.txt/out.qif"), kPathNotFound,
       "a plain file as a folder"},
      {EACCES, Operation::kOpen, dir.File("out.qif"), kAccessDenied, "access denied"},
      {EISDIR, Operation::kOpen, dir.path(), kAccessDenied, "a directory"},
      {EIO, Operation::kRead, dir.File("in.txt"), kReadFault, "a failed read"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.shows);
    EXPECT_EQ(FailureCodeFor(r.error_number, r.operation, r.name), r.code);
  }
}

// A link that leads nowhere is created where it leads: into a missing folder that is a path
// not found, though the link itself stands in an existing folder.
TEST(FailureCode, ALinkIntoAMissingFolderIsAPathNotFound) {
  TempDir dir;
  ASSERT_EQ(symlink("nodir/out.qif", dir.File("link.qif").c_str()), 0);
  ASSERT_EQ(symlink("target.qif", dir.File("here.qif").c_str()), 0);
  EXPECT_EQ(FailureCodeFor(ENOENT, Operation::kOpen, dir.File("link.qif")), kPathNotFound);
  EXPECT_EQ(FailureCodeFor(ENOENT, Operation::kOpen, dir.File("here.qif")), kFileNotFound);
}

}  // namespace
}  // namespace ledgrix::testing
