// A run without questions: the checks of every export before any file is created, the
// conversions, the summary, and the ends of a run that scripts can tell apart.
#include "run/scripted_run.h"

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/charset.h"
#include "platform/files.h"
#include "platform/terminal.h"
#include "run/exit_status.h"
#include "run/export_job.h"
#include "run/household.h"

namespace ledgrix {
namespace {

// The interrupt of a run without questions: the progress line cleared, the terminal given
// back, one line on standard error, and the end by SIGINT itself, as a shell expects.
[[noreturn]] void EndInterrupted(std::vector<ExportJob>& jobs) {
  RestoreTerminal();
  for (ExportJob& job : jobs) {
    if (job.files.run && job.files.run->console_form == ConsoleForm::kInPlace &&
        job.files.run->state.ProgressMark >= 500)
      WriteStandardOutputQuietly("\r\x1b[K");
    job.files.CloseAfterStop();
  }
  WriteStandardErrorQuietly("ledgrix: interrupted\n");
  EndByInterrupt(kExitBySigint);
}

int Fail(std::vector<ExportJob>& jobs, const RunFailure& failure) {
  RestoreTerminal();
  for (ExportJob& job : jobs) job.files.CloseAfterStop();
  Tell(DescribeFailure(failure));
  return failure.code;
}

// One export into one QIF file with its log.
int RunOneExport(const ParsedArguments& args, const CharsetTable* charset,
                 std::vector<ExportJob>& jobs) {
  std::unique_ptr<ByteSink> screen = StandardOutput();
  ExportJob& job = jobs.emplace_back();
  job.input = args.input;
  job.output = args.output;
  job.log = args.options.log.empty() ? kErrLogName : args.options.log;
  job.options = args.options;
  job.answers = AnswersOf(args.options);
  const std::string remedy = args.options.log.empty() ? "remove it or convert in another folder"
                                                      : "remove it or name another log";
  std::vector<std::string> refusals = CheckJobFiles(job, remedy);
  if (!refusals.empty()) return Refuse(refusals);
  // A log is one per folder: a second run there would mix its log into this one.
  if (!LockFolder(FolderOf(job.log))) {
    return Refuse({args.options.log.empty()
                       ? "Another conversion is running in this folder; try again when it has "
                         "ended"
                       : "Another conversion is running in the folder of " + LogShown(job.log) +
                             "; try again when it has ended"});
  }
  std::string refused = OpenJobInput(job);
  if (!refused.empty()) return Refuse({refused});
  try {
    CreateJobFiles(job, screen.get(), charset, FormOf(args.options));
  } catch (const FilesNotDistinct& found) {
    // Found only once the files were open, before either was emptied.
    return Refuse({found.standard_stream ? kStandardStreamIsAFile : NotThreeFiles(job.log)});
  }
  ConvertJob(job, true);
  std::string warning = JobWarning(job);
  if (!warning.empty()) Tell("warning: " + warning);
  if (!args.options.quiet) {
    std::string text = JobSummary(job);
    for (const std::string& line : job.reconciled) text += line + "\n";
    job.files.run->console.Write(text);
  }
  RestoreTerminal();
  return job.status;
}

}  // namespace

int RunWithoutQuestions(const ParsedArguments& args) {
  CharsetResult charset;
  if (!args.options.charset.empty()) charset = BuildCharsetTable(args.options.charset);
  const CharsetTable* table = charset.status == CharsetStatus::kReady ? &charset.table : nullptr;
  std::vector<ExportJob> jobs;
  // The jobs hold the conversions the handlers below close: no job may move once made.
  jobs.reserve(args.exports.empty() ? 1 : args.exports.size());
  try {
    QuietenControlEcho();
    if (!args.exports.empty()) return RunIntoFolder(args, table, jobs);
    return RunOneExport(args, table, jobs);
  } catch (const RunFailure& failure) {
    return Fail(jobs, failure);
  } catch (const RunInterrupted&) {
    EndInterrupted(jobs);
  } catch (const std::bad_alloc&) {
    return Fail(jobs, RunFailure{kOutOfMemory, Channel::kMemory, Operation::kAllocate});
  }
}

}  // namespace ledgrix
