// What a run does to keep every file it was not told to write as it was: the checks of the
// names before any file is created or emptied, the lock of the log's folder, and the opening
// of the files, which checks once more by their descriptors.
#pragma once

#include <string>
#include <vector>

#include "platform/charset.h"
#include "run/export_job.h"

namespace ledgrix {

/// True when `name` is not empty and names a file that can be opened for reading.
bool FileExists(const std::string& name);

/// How a message names the log: errfile.txt as it always did, any other log as ShownName
/// shows a name.
std::string LogShown(const std::string& log);

std::string Quoted(const std::string& name);

/// The refusal when the standard output or error is one of the run's files.
constexpr const char* kStandardStreamIsAFile =
    "Standard output or standard error is one of the files: redirect it elsewhere";

/// The refusal when the three names may denote fewer than three files.
std::string NotThreeFiles(const std::string& log);

/// Creating the output or the log over the input, or over each other, would destroy it; so
/// would writing the log through a link or into a special file. Of the refusals of an
/// existing input the first that holds, in this order: the three files not known to be three,
/// the three not three, a standard stream one of them, the log a link, a special file or a
/// file of several names, whose line `remedy` ends. Empty when all is well.
std::string CheckFilesAreSafe(const std::string& input, const std::string& output,
                              const std::string& log, const std::string& remedy);

/// The refusals of a run without questions that the names alone decide, one line each and
/// without the program's prefix, in this order: the input missing, the output there without
/// --overwrite, then that of CheckFilesAreSafe. `remedy` ends the last of them.
std::vector<std::string> CheckJobFiles(const ExportJob& job, const std::string& remedy);

/// Locks the folder of the job's log for the rest of the process: a log is one per folder,
/// and a second run there would mix its log into this one. The refusal when another run holds
/// the lock, else empty.
std::string LockLogFolder(const ExportJob& job);

/// Opens the input; with --layout=auto looks at its start and tells the layout, keeping the
/// bytes looked at for the conversion. A refusal when the layout cannot be told, else empty.
/// Throws RunFailure.
std::string OpenJobInput(ExportJob& job);

/// Creates the output and the log (see CreateOutputFiles) and sets the conversion up over
/// them, its console on `screen`. The refusal when the open files turn out to be fewer than
/// three, or one of them a standard stream (found before either was emptied), else empty.
/// Throws RunFailure.
std::string CreateJobFiles(ExportJob& job, ByteSink* screen, const CharsetTable* charset,
                           ConsoleForm form);

}  // namespace ledgrix
