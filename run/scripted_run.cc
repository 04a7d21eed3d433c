// A run without questions: the checks of the names from the options, the summary, and the
// ends of a run that scripts can tell apart.
#include "run/scripted_run.h"

#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/terminal.h"
#include "run/exit_status.h"
#include "run/file_policy.h"

namespace ledgrix {
namespace {

class RunWithoutQuestions : public RunVoice {
 public:
  bool Agree(ExportJob& job, const ParsedArguments& args, int& status) override {
    QuietenControlEcho();
    job.answers = AnswersOf(args.options);
    const std::string remedy = args.options.log.empty() ? "remove it or convert in another folder"
                                                        : "remove it or name another log";
    std::vector<std::string> refusals = CheckJobFiles(job, remedy);
    if (refusals.empty()) return true;
    status = ledgrix::Refuse(refusals);
    return false;
  }

  ConsoleForm Form(const RunOptions& options) const override { return FormOf(options); }

  bool Reconciles(const RunOptions&) const override { return true; }

  int Refuse(const std::string& line) override { return ledgrix::Refuse({line}); }

  void Summarize(ExportJob& job) override {
    std::string warning = JobWarning(job);
    if (!warning.empty()) Tell("warning: " + warning);
    if (!job.options.quiet) {
      std::string text = JobSummary(job);
      for (const std::string& line : job.reconciled) text += line + "\n";
      job.files.run->console.Write(text);
    }
  }

  int Fail(std::vector<ExportJob>& jobs, const RunFailure& failure) override {
    RestoreTerminal();
    for (ExportJob& job : jobs) job.files.CloseAfterStop();
    Tell(DescribeFailure(failure));
    return failure.code;
  }

  // The progress line cleared, the terminal given back, one line on standard error, and the
  // end by SIGINT itself, as a shell expects.
  int Interrupted(std::vector<ExportJob>& jobs) override {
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
};

}  // namespace

std::unique_ptr<RunVoice> MakeRunWithoutQuestions() {
  return std::make_unique<RunWithoutQuestions>();
}

}  // namespace ledgrix
