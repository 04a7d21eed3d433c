// `ledgrix --check`: the reconciliation alone, over two files that it only reads.
#include "run/check_run.h"

#include <memory>
#include <string>

#include "base/failure.h"
#include "input/layout_guess.h"
#include "platform/charset.h"
#include "platform/files.h"
#include "platform/terminal.h"
#include "run/exit_status.h"
#include "run/export_job.h"
#include "run/file_policy.h"
#include "run/screen_text.h"

namespace ledgrix {

int ReconcileExitStatus(const ReconcileResult& result) {
  return result.Reconciled() ? kExitNormal : kExitDataError;
}

int CheckRun(const std::string& input, const std::string& output, const RunOptions& options) {
  QuietenControlEcho();
  // Both names are looked at before either file is read.
  if (!FileExists(input)) return Refuse({"Input file " + ShownName(input) + " does not exist"});
  if (!FileExists(output)) return Refuse({"QIF file " + ShownName(output) + " does not exist"});
  // The report must not land in the files it is about.
  if (StandardStreamIsOneOf({input, output})) return Refuse({kStandardStreamIsAFile});
  CharsetResult charset;
  if (!options.charset.empty()) charset = BuildCharsetTable(options.charset);
  try {
    InputFile exported = OpenInputFile(input);
    InputFile qif = OpenInputFile(output);
    // The QIF file was written as a run without questions writes it, in the export's layout.
    Answers answers = AnswersOf(options);
    std::unique_ptr<ByteSource> export_source;
    if (options.layout != LayoutChoice::kLine && options.layout != LayoutChoice::kStream) {
      // Told as --layout=auto tells it, from the export's first lines, which are then read
      // again from memory.
      std::string head;
      ReadExportHead(*exported.source, head);
      LayoutGuess guess = GuessLayout(head);
      if (guess == LayoutGuess::kUnknown)
        return Refuse(
            {"Cannot tell the layout of " + ShownName(input) +
             " from its lines: give --layout=line (MYM 9.0 and later) or --layout=stream"});
      answers.line_mode = guess == LayoutGuess::kLine;
      export_source = std::make_unique<PrefixedSource>(std::move(head), exported.source.get());
    }
    ByteSource* export_bytes = export_source ? export_source.get() : exported.source.get();
    const ConversionOptions written = SettleOptions(answers, options);
    ReconcileResult result = Reconcile(export_bytes, qif.source.get(), written);
    exported.source->Close();
    qif.source->Close();
    std::string text;
    for (const std::string& line : ConsoleLines(result, true)) text += line + "\n";
    text +=
        ErrfileSection(result, charset.status == CharsetStatus::kReady ? &charset.table : nullptr);
    // The report quotes the files' own bytes; a terminal gets their control bytes shown, not
    // obeyed. A file or a pipe gets the text errfile.txt would get.
    if (StandardOutputIsTerminal()) text = ShownOnTerminal(text);
    // The report is this run's summary: standard output alone, nothing with --quiet.
    if (!options.quiet)
      StandardOutput()->Write(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    return ReconcileExitStatus(result);
  } catch (const RunFailure& failure) {
    Tell(DescribeFailure(failure));
    return failure.code;
  } catch (const RunInterrupted&) {
    RestoreTerminal();
    WriteStandardErrorQuietly("ledgrix: interrupted\n");
    EndByInterrupt(kExitBySigint);
  }
}

}  // namespace ledgrix
