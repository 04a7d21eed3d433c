// Files of the operating system: opening, creating, testing, and the standard output.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "base/byte_io.h"
#include "base/failure.h"

namespace ledgrix {

/// True when `name` is a file (not a directory) that can be opened for reading and closed
/// again. Creates and changes nothing; reports nothing.
bool CanOpenForReading(const std::string& name);

/// True when the output named `name` is there to be replaced: `lstat` finds anything but a
/// directory, a link that leads nowhere and a file the user cannot read included.
bool OutputExists(const std::string& name);

/// True when `name` is something the log must never be written through: a symbolic link
/// (dangling or not), a FIFO, a socket, a device, or a regular file with more than one name.
/// A name that does not exist, or is a directory, is not refused here.
bool IsUnsafeLogFile(const std::string& name);

/// Whether two names denote one file, by device and inode: of the file itself when it exists,
/// else of the folder it would be created in together with its last name component.
enum class Sameness { kDifferent, kSame, kUnknown };
Sameness CompareFiles(const std::string& a, const std::string& b);

/// True when the standard output or the standard error is a regular file that one of
/// `names` names (by device and inode): what the run shows there would land in that file. A
/// terminal, a pipe or a device is never such a file; a name that does not exist names none.
bool StandardStreamIsOneOf(std::initializer_list<std::string> names);

/// Takes an exclusive lock on the folder `folder` for the rest of the process, so that two
/// runs never write one log. False only when another process holds it.
bool LockFolder(const std::string& folder);

/// The folder part of a name, "." when it has none.
std::string FolderOf(const std::string& name);

/// Which file an open descriptor reads: its device and inode. On Windows the volume's serial
/// number and the file's 128-bit id, whose upper half is `inode_high` (0 on Linux).
struct FileId {
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t inode_high = 0;
  bool operator==(const FileId&) const = default;
};

/// The input of a run, open for reading.
struct InputFile {
  std::unique_ptr<ByteSource> source;
  FileId id;
};

/// Opens an existing file for reading (not a directory). Throws RunFailure with kInFile.
InputFile OpenInputFile(const std::string& name);

/// Opens a file once more for reading when it is a regular file, which reads the same again;
/// null for anything else (a pipe, a device) or when it cannot be opened. Failures of its
/// reads carry `channel`.
std::unique_ptr<ByteSource> ReopenRegularFile(const std::string& name, Channel channel);

/// The output and the log of a run, open and emptied.
struct OutputFiles {
  std::unique_ptr<ByteSink> output;
  std::unique_ptr<ByteSink> error_log;
};

/// Thrown by CreateOutputFiles when two of the three open files turn out to be one file, or
/// (`standard_stream`) when the standard output or error is one of them.
struct FilesNotDistinct {
  bool standard_stream = false;
};

/// Opens the output and the log for writing without emptying them, checks by their
/// descriptors that they and the input are three files and that the log is a regular file
/// of one name (never followed through a link), and only then empties both. Throws
/// RunFailure (with the channel that failed) or FilesNotDistinct; a failure leaves an
/// existing output as it was and removes one that this call created.
OutputFiles CreateOutputFiles(const FileId& input, const std::string& output,
                              const std::string& error_log);

/// Creates or empties the file `name` for writing, through a link as the output is. Throws
/// RunFailure with kOutFile.
std::unique_ptr<ByteSink> CreateFileForWriting(const std::string& name);

/// Creates the folder `name`; true when it is there afterwards as a folder.
bool MakeFolder(const std::string& name);

/// True when `name` is a folder (a link to one counts).
bool IsFolder(const std::string& name);

/// The standard output, written at once, for the console. Failures carry Channel::kConsole.
std::unique_ptr<ByteSink> StandardOutput();

/// Writes bytes straight to the standard output, ignoring failures: the failure report.
void WriteStandardOutputQuietly(std::string_view bytes);

/// The same for the standard error: the refusals and usage errors of runs without questions.
void WriteStandardErrorQuietly(std::string_view bytes);

/// True when the standard output is a terminal.
bool StandardOutputIsTerminal();

/// The name as an absolute path, for messages; the name itself when it cannot be resolved.
std::string AbsolutePath(const std::string& name);

/// The failure code for a system error number met at `operation` on the file `name`.
int FailureCodeFor(int error_number, Operation operation, const std::string& name);

}  // namespace ledgrix
