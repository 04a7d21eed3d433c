// The steps of one export's conversion that every form of run shares.
#include "run/export_job.h"

#include "platform/system.h"
#include "reconcile/reconcile.h"
#include "run/check_run.h"
#include "run/screen_text.h"

namespace ledgrix {
namespace {

const char* LayoutName(bool line_mode) { return line_mode ? "line" : "stream"; }

// Reads the QIF file and the export once more with the reconciliation's own readers; its
// section goes to the end of the log, its console lines into the job.
void ReconcileJob(ExportJob& job) {
  Conversion& run = *job.files.run;
  std::unique_ptr<ByteSource> qif = ReopenRegularFile(job.output, Channel::kOutFile);
  // A QIF file that cannot be reopened does not fail the run: the conversion itself is done, so
  // the status stays normal, while reconciled_whole and qif_total_known keep their false.
  if (!qif) {
    job.reconciled.push_back("Not reconciled: the QIF file " + ShownName(job.output) +
                             " cannot be read again");
    job.status = kExitNormal;
    return;
  }
  // This may be null as well, but unlike a missing QIF file it does not end the reconciliation;
  // hence the test before its Close.
  std::unique_ptr<ByteSource> input = ReopenRegularFile(job.input, Channel::kInFile);
  // What it expects is what the answers and the options settled, not what the conversion did.
  ReconcileResult result = Reconcile(input.get(), qif.get(), run.options);
  qif->Close();
  if (input) input->Close();
  run.log.PutRaw(ErrfileSection(result, job.charset));
  // Counted in the conversion's own log entries, so that the log counts in JobSummary include what
  // the reconciliation found.
  if (!result.Reconciled()) run.LogEntries.Add(LogKind::kRecordToLook, result.NeedingALook());
  for (std::string line : ConsoleLines(result)) {
    // The report's line names errfile.txt; a run with another log names that one.
    const std::string listed = "(listed in errfile.txt)";
    size_t at = line.find(listed);
    if (at != std::string::npos && job.log != kErrLogName)
      line.replace(at, listed.size(), "(listed in " + ShownName(job.log, false) + ")");
    job.reconciled.push_back(line);
  }
  job.reconciled_whole = result.Reconciled();
  // The total means something only together with the flag set next.
  job.qif_total = result.qif_total;
  job.qif_total_known = result.qif_total_in_range;
  job.status = ReconcileExitStatus(result);
}

}  // namespace

void RunFiles::CloseAfterStop() {
  // The Conversion is made last, so a stop before that point leaves nothing to close here.
  if (!run) return;
  try {
    // A failure to close the input is swallowed, since it must not keep the output and the log
    // from being dealt with.
    run->in.Close();
  } catch (const RunFailure&) {
  }
  run->out.CloseQuietly();
  run->log.FlushQuietly();
}

std::string DescribeFailure(const RunFailure& failure) {
  // A lack of memory belongs to no file, so it is answered before a file name is looked for; the
  // same case in the switch below is never reached.
  if (failure.operation == Operation::kAllocate) return "out of memory";
  const char* verb = "cannot open";
  switch (failure.operation) {
    case Operation::kOpen:
      // The output and the log are created (or emptied) when they are opened.
      if (failure.channel == Channel::kOutFile || failure.channel == Channel::kErrLog)
        verb = "cannot create";
      break;
    case Operation::kRead:
      verb = "cannot read";
      break;
    case Operation::kWrite:
      verb = "cannot write";
      break;
    case Operation::kClose:
      verb = "cannot close";
      break;
    case Operation::kAllocate:
      break;
  }
  std::string file = failure.channel == Channel::kConsole    ? "standard output"
                     : failure.channel == Channel::kKeyboard ? "standard input"
                                                             : ShownName(failure.name);
  std::string text = std::string(verb) + " " + file;
  // Zero means that the system gave no reason, and the message then ends with the file.
  if (failure.error_number != 0) text += ": " + SystemErrorText(failure.error_number);
  return text;
}

void Tell(const std::string& message) {
  // The prefix is nine characters long, so index 9 is the message's first letter, or the line end
  // if the message is empty.
  std::string line = "ledgrix: " + message + "\n";
  // A word, not a name such as QIF: its second letter is small.
  char& first = line[9];
  // The length test keeps the index in range for an empty message. "Input file" becomes "input
  // file", while "QIF file" stays as it is because its second letter is a capital.
  char second = line.size() > 10 ? line[10] : ' ';
  if (first >= 'A' && first <= 'Z' && !(second >= 'A' && second <= 'Z'))
    first = static_cast<char>(first - 'A' + 'a');
  WriteStandardErrorQuietly(line);
}

// An empty list still gives kExitRefused, so the caller has to decide beforehand whether there is
// a refusal.
int Refuse(const std::vector<std::string>& refusals) {
  for (const std::string& line : refusals) Tell(line);
  return kExitRefused;
}

Answers AnswersOf(const RunOptions& o) {
  Answers answers;
  // An automatic layout gives false here for the time being; OpenJobInput replaces it with its
  // guess.
  answers.line_mode = o.layout == LayoutChoice::kLine;
  answers.version10 = o.mym10.value_or(true);
  answers.bypass_splits = o.bypass_splits;
  return answers;
}

ConversionOptions SettleOptions(const Answers& answers, const RunOptions& options) {
  ConversionOptions settled;
  settled.LineMode = answers.line_mode;
  settled.Version10 = answers.version10;
  settled.BypassSplits = answers.bypass_splits;
  settled.FullCategories = options.full_categories;
  settled.ImportReady = options.import_ready;
  // Without the import-ready form an account type or name among the options is not passed on, and
  // the defaults of ConversionOptions stand.
  if (options.import_ready) {
    settled.AccountType = options.account_type;
    settled.AccountName = options.account_name;
  }
  return settled;
}

ConsoleForm FormOf(const RunOptions& o) {
  return !o.quiet && StandardOutputIsTerminal() ? ConsoleForm::kInPlace : ConsoleForm::kQuiet;
}

// The order matters: the output is closed before ReconcileJob reads it again from the disk, and
// the log is closed last because the reconciliation adds its section to it. An exception on the
// way leaves the remaining closing to CloseAfterStop.
void ConvertJob(ExportJob& job, bool reconcile) {
  Conversion& run = *job.files.run;
  job.totals = ConvertExport(run);
  run.in.Close();
  run.out.Close();
  job.status = kExitNormal;
  if (reconcile) ReconcileJob(job);
  run.log.Close();
}

std::string JobSummary(const ExportJob& job) {
  const Conversion& run = *job.files.run;
  const Totals& totals = job.totals;
  std::string text;
  text += "Converted " + std::to_string(totals.transactions) + " transactions (" +
          std::to_string(totals.category_lines) + " L lines, " +
          std::to_string(totals.split_lines) + " S lines) in the " +
          LayoutName(run.options.LineMode) + " layout\n";
  text += "QIF file: " + ShownName(AbsolutePath(job.output), false) + "\n";
  text += "Log: " + ShownName(AbsolutePath(job.log), false) + ": " +
          DescribeLogCounts(run.LogEntries) + "\n";
  if (!job.options.charset.empty()) {
    text += std::to_string(totals.unmapped_bytes) + " bytes not in " +
            ShownValue(job.options.charset, false) + " were written as U+FFFD\n";
  }
  return text;
}

std::string JobWarning(const ExportJob& job) {
  // An export with nothing after its title gives no reason to doubt the layout, so finding no
  // transaction there brings no warning.
  if (job.totals.transactions > 0 || !job.totals.data_after_title) return "";
  return "no transaction was found after the title line of " + ShownName(job.input) +
         "; check the layout (--layout=line or --layout=stream)";
}

}  // namespace ledgrix
