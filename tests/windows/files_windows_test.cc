// The Windows forms of the file rules: the failure codes of Windows errors, the folder part of
// a name, last name parts without case, what the log may be, and the checks, the opening and
// the folder lock on real files (under Wine, on the building machine's disk).
#include "platform/files_windows.h"

#include <windows.h>

#include <string>
#include <vector>

#include "platform/files.h"
#include "tests/support/harness.h"

namespace ledgrix::testing {
namespace {

TEST(WindowsFailureCode, WindowsErrorsMapToTheReportedCodes) {
  struct Row {
    int error_number;
    Operation operation;
    int code;
  };
  const std::vector<Row> rows = {
      {ERROR_FILE_NOT_FOUND, Operation::kOpen, kFileNotFound},
      {ERROR_FILE_NOT_FOUND, Operation::kRead, kFileNotFound},
      {ERROR_PATH_NOT_FOUND, Operation::kOpen, kPathNotFound},
      {ERROR_INVALID_DRIVE, Operation::kOpen, kPathNotFound},
      {ERROR_BAD_NETPATH, Operation::kOpen, kPathNotFound},
      {ERROR_BAD_NET_NAME, Operation::kOpen, kPathNotFound},
      {ERROR_INVALID_NAME, Operation::kOpen, kPathNotFound},
      {ERROR_BAD_PATHNAME, Operation::kOpen, kPathNotFound},
      {ERROR_FILENAME_EXCED_RANGE, Operation::kOpen, kPathNotFound},
      {ERROR_TOO_MANY_OPEN_FILES, Operation::kOpen, kTooManyOpenFiles},
      {ERROR_ACCESS_DENIED, Operation::kWrite, kAccessDenied},
      {ERROR_WRITE_PROTECT, Operation::kWrite, kAccessDenied},
      {ERROR_SHARING_VIOLATION, Operation::kOpen, kAccessDenied},
      {ERROR_LOCK_VIOLATION, Operation::kRead, kAccessDenied},
      {ERROR_NOT_ENOUGH_MEMORY, Operation::kRead, kOutOfMemory},
      {ERROR_OUTOFMEMORY, Operation::kOpen, kOutOfMemory},
      {ERROR_HANDLE_DISK_FULL, Operation::kWrite, kWriteFault},
      {ERROR_DISK_FULL, Operation::kOpen, kWriteFault},
      {ERROR_BROKEN_PIPE, Operation::kWrite, kWriteFault},
      {ERROR_NO_DATA, Operation::kWrite, kWriteFault},
      {1295 /* ERROR_DISK_QUOTA_EXCEEDED */, Operation::kClose, kWriteFault},
      // Anything else by the operation, as on Linux.
      {ERROR_IO_DEVICE, Operation::kRead, kReadFault},
      {ERROR_IO_DEVICE, Operation::kWrite, kWriteFault},
      {ERROR_IO_DEVICE, Operation::kClose, kWriteFault},
      {ERROR_IO_DEVICE, Operation::kOpen, kAccessDenied},
      {336 /* a folder where a file was to be opened */, Operation::kOpen, kAccessDenied},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE("Windows error " + std::to_string(r.error_number) + " at operation " +
                 std::to_string(static_cast<int>(r.operation)));
    EXPECT_EQ(FailureCodeFor(r.error_number, r.operation, "out.qif"), r.code);
  }
}

TEST(WindowsNames, TheFolderPartEndsAtEitherSeparator) {
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"errfile.txt", "."},
      {"a\\b/c.txt", "a\\b"},
      {"a/b\\c.txt", "a/b"},
      {"C:file.txt", "C:"},      // drive C's current folder
      {"C:\\file.txt", "C:\\"},  // its root
      {"C:/file.txt", "C:/"},    // its root
      {"\\file.txt", "\\"},      // the current drive's root
      {"\\\\server\\share\\x", "\\\\server\\share"},
      {"out\\", "."},  // a folder named with its separator: the folder itself
      {"out\\\\", "."},
      {"sub\\out\\", "sub"},
      {"C:\\", "C:\\"},
  };
  for (const auto& [name, folder] : rows) EXPECT_EQ(FolderOf(name), folder) << name;
}

TEST(WindowsNames, LastNamePartsCompareWithoutCase) {
  struct Row {
    std::string a, b;
    bool same;
  };
  const std::vector<Row> rows = {
      {"out.qif", "out.qif", true},   {"out.qif", "OUT.QIF", true},
      {"Café.txt", "CAFÉ.TXT", true}, {"errfile.txt", "errfile.txt.", false},
      {"out.qif", "out.qi", false},   {"straße", "STRASSE", false},
  };
  for (const Row& r : rows) EXPECT_EQ(SameNamePart(r.a, r.b), r.same) << r.a << " / " << r.b;
}

// The link rule as a function of what a look at the name finds: Wine makes no links to test
// it on.
TEST(WindowsLogRule, LinksDevicesAndSecondNamesAreRefused) {
  struct Row {
    const char* shows;
    FileFacts facts;
    bool refused;
  };
  const std::vector<Row> rows = {
      {"a file of one name", {true, FILE_ATTRIBUTE_ARCHIVE, 1}, false},
      {"a read-only hidden file",
       {true, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN, 1},
       false},
      {"a file of two names", {true, FILE_ATTRIBUTE_ARCHIVE, 2}, true},
      {"a symbolic link to a file", {true, FILE_ATTRIBUTE_REPARSE_POINT, 1}, true},
      {"a junction", {true, FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT, 1}, true},
      {"a folder", {true, FILE_ATTRIBUTE_DIRECTORY, 1}, false},
      {"a device such as NUL", {false, 0, 0}, true},
  };
  for (const Row& r : rows) EXPECT_EQ(IsRefusedAsLog(r.facts), r.refused) << r.shows;
}

// A folder of its own under the system's folder for temporary files, removed with what the
// test put there.
class Folder {
 public:
  Folder() {
    wchar_t temp[MAX_PATH + 1];
    DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    static int count = 0;
    path_ = Narrow(std::wstring(temp, length)) + "ledgrix-files-" +
            std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++count);
    EXPECT_TRUE(CreateDirectoryW(Wide(path_).c_str(), nullptr)) << path_;
  }
  ~Folder() { Remove(path_); }
  std::string File(const std::string& name) const { return path_ + "\\" + name; }
  const std::string& path() const { return path_; }

  static std::wstring Wide(const std::string& name) {
    std::wstring wide(name.size(), L'\0');
    int n = MultiByteToWideChar(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), wide.data(),
                                static_cast<int>(wide.size()));
    wide.resize(static_cast<size_t>(n));
    return wide;
  }
  static std::string Narrow(const std::wstring& wide) {
    std::string text(wide.size() * 3, '\0');
    int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(),
                                static_cast<int>(text.size()), nullptr, nullptr);
    text.resize(static_cast<size_t>(n));
    return text;
  }

 private:
  static void Remove(const std::string& folder) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(Wide(folder + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        std::string inner = folder + "\\" + Narrow(name);
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
          Remove(inner);
        else
          DeleteFileW(Wide(inner).c_str());
      } while (FindNextFileW(search, &found));
      FindClose(search);
    }
    RemoveDirectoryW(Wide(folder).c_str());
  }
  std::string path_;
};

TEST(WindowsFiles, OneFileByAnotherNameIsTheSameFile) {
  Folder dir;
  WriteFile(dir.File("in.txt"), "export");
  ASSERT_TRUE(CreateDirectoryW(Folder::Wide(dir.File("sub")).c_str(), nullptr));
  ASSERT_TRUE(CreateHardLinkW(Folder::Wide(dir.File("second.txt")).c_str(),
                              Folder::Wide(dir.File("in.txt")).c_str(), nullptr));
  struct Row {
    std::string a, b;
    Sameness sameness;
  };
  const std::vector<Row> rows = {
      {dir.File("in.txt"), dir.File("IN.TXT"), Sameness::kSame},
      {dir.File("in.txt"), dir.path() + "/in.txt", Sameness::kSame},
      {dir.File("in.txt"), dir.File("sub\\..\\in.txt"), Sameness::kSame},
      {dir.File("in.txt"), dir.File("second.txt"), Sameness::kSame},
      {dir.File("in.txt"), dir.File("sub"), Sameness::kDifferent},
      // Names of files still to be created: one place in one folder.
      {dir.File("out.qif"), dir.File("OUT.QIF"), Sameness::kSame},
      {dir.File("out.qif"), dir.File("sub\\..\\Out.Qif"), Sameness::kSame},
      {dir.File("out.qif"), dir.File("out.qif. "), Sameness::kSame},
      {dir.File("out.qif"), dir.File("out2.qif"), Sameness::kDifferent},
      {dir.File("out.qif"), dir.File("sub\\out.qif"), Sameness::kDifferent},
      // A folder that is not there: the create fails later with its own report.
      {dir.File("none\\out.qif"), dir.File("none\\out.qif"), Sameness::kDifferent},
      {"NUL", "nul", Sameness::kSame},
      {"NUL", dir.File("in.txt"), Sameness::kDifferent},
  };
  for (const Row& r : rows) EXPECT_EQ(CompareFiles(r.a, r.b), r.sameness) << r.a << " / " << r.b;
}

TEST(WindowsFiles, WhatIsThereToBeReplacedAndWhatIsRefusedAsLog) {
  Folder dir;
  WriteFile(dir.File("plain.txt"), "x");
  WriteFile(dir.File("twice.txt"), "x");
  ASSERT_TRUE(CreateHardLinkW(Folder::Wide(dir.File("second.txt")).c_str(),
                              Folder::Wide(dir.File("twice.txt")).c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW(Folder::Wide(dir.File("sub")).c_str(), nullptr));
  struct Row {
    std::string name;
    bool exists, can_read, unsafe_log;
  };
  const std::vector<Row> rows = {
      {dir.File("plain.txt"), true, true, false},  {dir.File("PLAIN.TXT"), true, true, false},
      {dir.File("second.txt"), true, true, true},  {dir.File("sub"), false, false, false},
      {dir.File("none.txt"), false, false, false}, {"NUL", true, true, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(OutputExists(r.name), r.exists);
    EXPECT_EQ(CanOpenForReading(r.name), r.can_read);
    EXPECT_EQ(IsUnsafeLogFile(r.name), r.unsafe_log);
  }
  EXPECT_TRUE(IsFolder(dir.File("sub")));
  EXPECT_TRUE(IsFolder(dir.File("sub\\")));
  EXPECT_FALSE(IsFolder(dir.File("plain.txt")));
}

TEST(WindowsFiles, OutputsAreEmptiedOnlyAfterTheChecks) {
  Folder dir;
  WriteFile(dir.File("in.txt"), "export");
  WriteFile(dir.File("out.qif"), "old output");
  WriteFile(dir.File("errfile.txt"), "old log");
  {
    InputFile in = OpenInputFile(dir.File("in.txt"));
    // The log is the output by another case: neither is emptied.
    EXPECT_THROW(CreateOutputFiles(in.id, dir.File("out.qif"), dir.File("OUT.QIF")),
                 FilesNotDistinct);
    EXPECT_THROW(CreateOutputFiles(in.id, dir.File("IN.TXT"), dir.File("errfile.txt")),
                 FilesNotDistinct);
    EXPECT_EQ(ReadFile(dir.File("out.qif")), "old output");
    EXPECT_EQ(ReadFile(dir.File("errfile.txt")), "old log");
    EXPECT_EQ(ReadFile(dir.File("in.txt")), "export");
    // A device as the log: refused, the existing output left as it was, a new one removed.
    for (const char* output : {"out.qif", "new.qif"}) {
      try {
        CreateOutputFiles(in.id, dir.File(output), "NUL");
        ADD_FAILURE() << "NUL taken as the log";
      } catch (const RunFailure& failure) {
        EXPECT_EQ(failure.code, kAccessDenied);
        EXPECT_EQ(failure.channel, Channel::kErrLog);
        EXPECT_EQ(failure.error_number, ERROR_PRIVILEGE_NOT_HELD);
      }
    }
    EXPECT_EQ(ReadFile(dir.File("out.qif")), "old output");
    EXPECT_FALSE(CanOpenForReading(dir.File("new.qif")));
    // Three files: both emptied, then written.
    OutputFiles files = CreateOutputFiles(in.id, dir.File("out.qif"), dir.File("errfile.txt"));
    files.output->Write(reinterpret_cast<const unsigned char*>("D\r\n"), 3);
    files.output->Close();
    files.error_log->Close();
  }
  EXPECT_EQ(ReadFile(dir.File("out.qif")), "D\r\n");
  EXPECT_EQ(ReadFile(dir.File("errfile.txt")), "");
}

TEST(WindowsFiles, TheInputIsReadAgainWhileItIsOpen) {
  Folder dir;
  WriteFile(dir.File("in.txt"), "export");
  InputFile in = OpenInputFile(dir.File("in.txt"));
  std::unique_ptr<ByteSource> again = ReopenRegularFile(dir.File("in.txt"), Channel::kInFile);
  ASSERT_NE(again, nullptr);
  unsigned char bytes[16];
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), again->Read(bytes, sizeof bytes)),
            "export");
  again->Close();
  EXPECT_EQ(ReopenRegularFile("NUL", Channel::kInFile), nullptr);
  EXPECT_EQ(ReopenRegularFile(dir.path(), Channel::kInFile), nullptr);
  in.source->Close();
}

TEST(WindowsFiles, OpeningFailsWithTheCodeOfItsError) {
  Folder dir;
  struct Row {
    const char* shows;
    std::string name;
    bool input;
    int code;
    int error_number;
  };
  const std::vector<Row> rows = {
      {"a missing input", dir.File("none.txt"), true, kFileNotFound, ERROR_FILE_NOT_FOUND},
      {"a folder as input", dir.path(), true, kAccessDenied, 336},
      {"a missing folder", dir.File("none\\out.qif"), false, kPathNotFound, ERROR_PATH_NOT_FOUND},
      {"a folder as output", dir.path(), false, kAccessDenied, 336},
      {"a name Windows cannot hold", dir.File("a?b.qif"), false, kPathNotFound, ERROR_INVALID_NAME},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.shows);
    try {
      if (r.input)
        OpenInputFile(r.name);
      else
        CreateFileForWriting(r.name);
      ADD_FAILURE() << "opened";
    } catch (const RunFailure& failure) {
      EXPECT_EQ(failure.code, r.code);
      EXPECT_EQ(failure.error_number, r.error_number);
      EXPECT_EQ(failure.channel, r.input ? Channel::kInFile : Channel::kOutFile);
      EXPECT_EQ(failure.operation, Operation::kOpen);
      EXPECT_EQ(failure.name, r.name);
    }
  }
}

// A file that another program holds open for itself is there: the run's open tells why it
// cannot be read, with the code of access denied.
TEST(WindowsFiles, AFileHeldByAnotherProgramIsThereButCannotBeOpened) {
  Folder dir;
  WriteFile(dir.File("in.txt"), "export");
  HANDLE held = CreateFileW(Folder::Wide(dir.File("in.txt")).c_str(), GENERIC_READ, 0, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(CanOpenForReading(dir.File("in.txt")));
  try {
    OpenInputFile(dir.File("in.txt"));
    ADD_FAILURE() << "opened";
  } catch (const RunFailure& failure) {
    EXPECT_EQ(failure.code, kAccessDenied);
    EXPECT_EQ(failure.error_number, ERROR_SHARING_VIOLATION);
  }
  CloseHandle(held);
}

// The lock is one handle's sharing: a second open of the folder for adding files fails with a
// sharing violation, in this process as in another one. The lock lasts until the process ends,
// and so does the folder, which is removed only then.
TEST(WindowsFiles, AFolderIsLockedOnce) {
  Folder dir;
  EXPECT_TRUE(MakeFolder(dir.path()));
  EXPECT_TRUE(LockFolder(dir.path()));
  EXPECT_FALSE(LockFolder(dir.path()));
  EXPECT_FALSE(LockFolder(dir.path() + "\\"));
  // Files are still created in it, and a folder that cannot be opened is no lock held.
  WriteFile(dir.File("out.qif"), "x");
  EXPECT_EQ(ReadFile(dir.File("out.qif")), "x");
  EXPECT_TRUE(LockFolder(dir.File("none")));
}

}  // namespace
}  // namespace ledgrix::testing
