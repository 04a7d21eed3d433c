// How a run of one export speaks to its user and ends: the dialogue asks its questions on the
// screen and reports there; a run without questions takes its answers from the options and
// says what it has to say on standard error, after "ledgrix: ".
#pragma once

#include <string>
#include <vector>

#include "base/failure.h"
#include "run/export_job.h"
#include "run/options.h"

namespace ledgrix {

class RunVoice {
 public:
  virtual ~RunVoice() = default;

  /// The banner and the checks of the arguments, the questions or the options, and the checks
  /// of the names; sets the job's answers. False when the run ends here, with `status`.
  virtual bool Agree(ExportJob& job, const ParsedArguments& args, int& status) = 0;

  /// How the conversion's console follows it.
  virtual ConsoleForm Form(const RunOptions& options) const = 0;

  /// True when the conversion is reconciled.
  virtual bool Reconciles(const RunOptions& options) const = 0;

  /// A refusal found once the names were checked: the lock held, the layout not told, the
  /// files not three. Gives the exit status.
  virtual int Refuse(const std::string& line) = 0;

  /// The lines after the conversion: its summary and the reconciliation's lines.
  virtual void Summarize(ExportJob& job) = 0;

  /// The end after a failure: the files of every job closed as far as they keep what was
  /// written, the failure reported. Gives its code.
  virtual int Fail(std::vector<ExportJob>& jobs, const RunFailure& failure) = 0;

  /// The end after Ctrl-C: the files of every job closed as after a failure. Gives the exit
  /// status, or ends the process by SIGINT.
  virtual int Interrupted(std::vector<ExportJob>& jobs) = 0;
};

}  // namespace ledgrix
