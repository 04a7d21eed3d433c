// The conversion proper, from the first-line skip to the report: shared by the program and
// by every test and tool that converts in memory.
#include <string>

#include "convert/adjustment_report.h"
#include "convert/conversion.h"
#include "convert/flush.h"
#include "convert/progress.h"
#include "convert/recognisers.h"
#include "diagnostics/error_log.h"
#include "output/qif_writer.h"

namespace ledgrix {
namespace {

// A 26 before the end of the data ends the conversion, as the old end-of-file mark did. When
// the file goes on behind it with more than line ends and further marks, the user learns that
// the rest was never read.
void LogUnreadRest(Conversion& run) {
  if (!run.in.StandsOnEndMark()) return;
  InputCursor::UnreadRest rest = run.in.ReadPastEndMark();
  if (!rest.holds_data) return;
  LogLine(run.error_log(),
          "Conversion stopped at an end-of-file mark (byte 26): " + std::to_string(rest.bytes) +
              " bytes after it were not read",
          LogKind::kEndMark);
}

}  // namespace

void SetUpConversion(Conversion& run, const CharsetTable* charset) {
  run.state.FirstLine = true;
  run.state.ProgressMark = kProgressBatch;
  run.state.BatchCount = 0;
  run.out.SetCharset(charset);
  run.log.SetCharset(charset);
}

Totals ConvertExport(Conversion& run) {
  ConversionState& s = run.state;
  const ConversionOptions& o = run.options;
  Totals totals;
  if (o.ImportReady) WriteImportHeader(run);
  run.in.SkipLine();
  totals.data_after_title = !run.in.AtEnd();
  s.Log.Bounded = true;
  do {
    if (o.LineMode) {
      HandleLine(run);
    } else {
      HandleStreamRecord(run);
    }
  } while (!run.in.AtEnd());
  if (o.LineMode) FlushTransaction(run);
  s.Log.Bounded = false;
  LogLeftOutLines(run.error_log());
  LogUnreadRest(run);
  // The totals claim that the output and the messages of the log are complete: hand both on
  // first, so that a full disk is reported before them.
  run.out.Flush();
  run.log.Flush();

  s.ProgressMark = TransactionsCounted(s);
  if (run.console_form == ConsoleForm::kDialogue) {
    run.console.WriteLine("*** " + std::to_string(s.ProgressMark) + " *** txns processed in all");
    run.console.WriteLine("*** " + std::to_string(s.RecordCount) + " *** records processed in all");
  } else if (run.console_form == ConsoleForm::kInPlace && s.ProgressMark >= kInPlaceStep) {
    run.console.Write("\r\x1b[K");  // the progress line gives way to the summary
  }
  ReportAllAdjustments(run);
  run.ColonSet.Release();
  run.SlashSet.Release();
  run.LongSet.Release();
  run.AdjustedNames.Release();
  run.out.Flush();
  run.log.Flush();
  totals.transactions = s.ProgressMark;
  totals.category_lines = s.CategoryLines;
  totals.split_lines = s.SplitLines;
  totals.unmapped_bytes = run.out.UnmappedCount() + run.log.UnmappedCount();
  return totals;
}

}  // namespace ledgrix
