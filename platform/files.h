// Files of the operating system: opening, creating, testing, and the standard output.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/channel.h"
#include "platform/failure.h"

namespace ledgrix {

/// True when `name` is a file (not a directory) that can be opened for reading and closed
/// again. Creates and changes nothing; reports nothing.
bool CanOpenForReading(const std::string& name);

/// Opens an existing file for reading. Throws RunFailure (2, 3, 5, ...) with `channel`.
std::unique_ptr<ByteSource> OpenForReading(const std::string& name, Channel channel);

/// Creates a file, or empties it when it exists. Throws RunFailure with `channel`.
std::unique_ptr<ByteSink> CreateForWriting(const std::string& name, Channel channel);

/// True when both names denote one file: the same device and inode when both exist, else the
/// same resolved directory and the same last name component.
bool SameFile(const std::string& a, const std::string& b);

/// The standard output, written at once, for the console. Failures carry Channel::kConsole.
std::unique_ptr<ByteSink> StandardOutput();

/// Writes bytes straight to the standard output, ignoring failures: the failure report.
void WriteStandardOutputQuietly(std::string_view bytes);

/// The failure code for a system error number met at `operation` on the file `name`.
int FailureCodeFor(int error_number, Operation operation, const std::string& name);

}  // namespace ledgrix
