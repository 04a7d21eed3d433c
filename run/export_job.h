// One export converted into one QIF file with its log: the checks made before any file is
// created or emptied, the files, the conversion and its reconciliation. The dialogue, a run
// without questions and a run into a folder of several accounts share these steps.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "channel/channel.h"
#include "convert/conversion.h"
#include "diagnostics/log_kinds.h"
#include "platform/charset.h"
#include "platform/files.h"
#include "run/exit_status.h"
#include "run/options.h"

namespace ledgrix {

/// The log of a run whose command line names none.
constexpr const char* kErrLogName = "errfile.txt";

/// The files of one export; the Conversion exists once all three are open.
struct RunFiles {
  std::unique_ptr<ByteSource> file;   ///< the input file itself
  std::unique_ptr<ByteSource> input;  ///< what the conversion reads: the file, or its start
                                      ///< looked at for the layout and then the rest of it
  FileId input_id;
  std::unique_ptr<ByteSink> output;
  std::unique_ptr<ByteSink> error_log;
  std::unique_ptr<Conversion> run;

  /// On the way out early: the input and output are closed, so that the output keeps what
  /// was written before; the log is flushed but not closed.
  void CloseAfterStop();
};

/// The three answers that decide how an export is read: the dialogue's questions, or the
/// options and defaults that answer them in a run without questions.
struct Answers {
  bool line_mode = false;      ///< MYM 9.0 or later: the line layout
  bool version10 = false;      ///< MYM 10.0: dates of both forms
  bool bypass_splits = false;  ///< splits left to the log instead of written
};

/// The one options value of a conversion: the answers, and what the options choose beyond
/// them (whole category names, the import-ready form with its account type and name).
ConversionOptions SettleOptions(const Answers& answers, const RunOptions& options);

/// One export, its QIF file and its log, and what converting them gave.
struct ExportJob {
  std::string input, output, log;
  RunOptions options;  ///< with --into the account name and type are the job's own
  Answers answers;
  const CharsetTable* charset = nullptr;  ///< the set of --charset, when it is ready
  RunFiles files;
  Totals totals;
  int status = kExitNormal;             ///< the reconciliation's exit status
  std::vector<std::string> reconciled;  ///< the reconciliation's console lines
  bool reconciled_whole = false;        ///< the reconciliation found nothing to look at
  int64_t qif_total = 0;                ///< cents: the total of the QIF file's T amounts
  bool qif_total_known = false;         ///< read again and in range
};

/// Writes a line of a run without questions to standard error: "ledgrix: ", then the
/// message, its first letter small as other command-line tools have theirs (not that of a
/// name in capitals, such as QIF).
void Tell(const std::string& message);

/// The refusal of a run without questions: each line told; gives kExitRefused.
int Refuse(const std::vector<std::string>& refusals);

/// The answers a run without questions gives: MYM 10.0 yes (it takes dates of both forms),
/// splits kept unless told; the layout of --layout, until the export tells it (auto).
Answers AnswersOf(const RunOptions& options);

/// How a run without questions follows a conversion: a line rewritten in place when its
/// standard output is a terminal and --quiet was not given, else nothing.
ConsoleForm FormOf(const RunOptions& options);

/// What a run without questions says of a failure, without the program's prefix: the
/// operation, the file and the system's reason (`cannot create "out.qif": Permission denied`).
std::string DescribeFailure(const RunFailure& failure);

/// Converts, closes the input and the output, reconciles when `reconcile` (its section goes
/// to the end of the log) and closes the log. Throws RunFailure and RunInterrupted.
void ConvertJob(ExportJob& job, bool reconcile);

/// The summary of one export after its conversion, each line ended by 10 alone.
std::string JobSummary(const ExportJob& job);

/// The warning of a conversion that found no transaction in an export with lines after its
/// title; empty when there is none.
std::string JobWarning(const ExportJob& job);

}  // namespace ledgrix
