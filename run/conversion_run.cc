// The run: the command line, then the steps of one export's conversion in the dialogue or
// without questions, or a run of its own (--check, --into); the one place where a failure or
// an interrupt is turned into an exit.
#include "run/conversion_run.h"

#include <cstdio>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "convert/conversion.h"
#include "platform/charset.h"
#include "platform/files.h"
#include "platform/terminal.h"
#include "run/check_run.h"
#include "run/dialogue.h"
#include "run/exit_status.h"
#include "run/export_job.h"
#include "run/file_policy.h"
#include "run/household.h"
#include "run/options.h"
#include "run/screen_text.h"
#include "run/scripted_run.h"

namespace ledgrix {
namespace {

std::string CharsetProblem(const std::string& name) {
  CharsetResult result = BuildCharsetTable(name);
  switch (result.status) {
    case CharsetStatus::kReady:
      return "";
    case CharsetStatus::kUnknownName:
      return "Unknown character set " + ShownValue(name);
    case CharsetStatus::kNotSingleByte:
      return "The character set " + ShownValue(name) +
             " is not a single-byte set: each byte of the export must be one character";
    case CharsetStatus::kNotAscii: {
      char found[64];
      if (result.code_point == kNoCodePoint) {
        std::snprintf(found, sizeof found, "byte 0x%02X has no character", result.byte);
      } else {
        std::snprintf(found, sizeof found, "byte 0x%02X is U+%04X", result.byte,
                      static_cast<unsigned>(result.code_point));
      }
      return "The character set " + ShownValue(name) + " does not extend ASCII: " + found;
    }
  }
  return "";
}

void WriteLines(std::span<const char* const> lines) {
  std::string text;
  for (const char* line : lines) text += std::string(line) + "\n";
  WriteStandardOutputQuietly(text);
}

// --help, --version and a usage error are answered at once: true then, with `status`.
bool AnsweredAtOnce(const ParsedArguments& args, int& status) {
  switch (args.form) {
    case ArgumentForm::kHelp:
      WriteLines(HelpLines());
      status = kExitNormal;
      return true;
    case ArgumentForm::kVersion:
      WriteLines(VersionLines());
      status = kExitNormal;
      return true;
    case ArgumentForm::kUsageError:
      WriteStandardErrorQuietly("ledgrix: " + args.error + "\n" + kUsageHint + "\n");
      status = kExitUsage;
      return true;
    case ArgumentForm::kDefault:
    case ArgumentForm::kOptions:
      break;
  }
  return false;
}

// The job of the command line's one export; its answers come from the questions or the
// options.
ExportJob JobOf(const ParsedArguments& args) {
  ExportJob job;
  job.input = args.input;
  job.output = args.output;
  job.log = args.options.log.empty() ? kErrLogName : args.options.log;
  job.options = args.options;
  return job;
}

}  // namespace

int ConversionRun(int argc, char** argv) {
  InstallSignalHandlers();
  ParsedArguments args = ParseArguments(argc, argv, CharsetProblem);
  int status = kExitNormal;
  if (AnsweredAtOnce(args, status)) return status;
  // Reads two files and writes none.
  if (args.options.check) return CheckRun(args.input, args.output, args.options);

  const RunOptions& options = args.options;
  CharsetResult charset;
  if (!options.charset.empty()) charset = BuildCharsetTable(options.charset);
  const CharsetTable* table = charset.status == CharsetStatus::kReady ? &charset.table : nullptr;
  std::unique_ptr<ByteSink> screen = StandardOutput();
  std::unique_ptr<RunVoice> voice =
      options.layout == LayoutChoice::kAsk ? MakeDialogue(screen.get()) : MakeRunWithoutQuestions();
  std::vector<ExportJob> jobs;
  // The jobs hold the conversions the handlers below close: no job may move once made.
  jobs.reserve(args.exports.empty() ? 1 : args.exports.size());
  try {
    // Several exports into one folder: the same steps for each, then all.qif.
    if (!args.exports.empty()) return RunIntoFolder(args, table, jobs);
    ExportJob& job = jobs.emplace_back(JobOf(args));
    // The banner, the questions or the options, the checks of the names.
    if (!voice->Agree(job, args, status)) return status;
    // The lock, the opening of the input and the creation of the output and the log.
    std::string refused = LockLogFolder(job);
    if (refused.empty()) refused = OpenJobInput(job);
    if (refused.empty()) refused = CreateJobFiles(job, screen.get(), table, voice->Form(options));
    if (!refused.empty()) return voice->Refuse(refused);
    // The conversion, the reconciliation, the totals and the summary.
    ConvertJob(job, voice->Reconciles(options));
    voice->Summarize(job);
    RestoreTerminal();
    return job.status;
  } catch (const RunFailure& failure) {
    return voice->Fail(jobs, failure);
  } catch (const RunInterrupted&) {
    return voice->Interrupted(jobs);
  } catch (const std::bad_alloc&) {
    return voice->Fail(jobs, RunFailure{kOutOfMemory, Channel::kMemory, Operation::kAllocate});
  }
}

}  // namespace ledgrix
