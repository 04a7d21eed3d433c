// The conversion proper, from the first-line skip to the report: shared by the program and
// by every test and tool that converts in memory.
#include <string>

#include "diagnostics/adjustment_report.h"
#include "diagnostics/error_log.h"
#include "input/recognisers.h"
#include "output/qif_writer.h"
#include "run/conversion.h"
#include "run/progress.h"

namespace ledgrix {
namespace {

// A 26 before the end of the data ends the conversion, as the old end-of-file mark did. When
// the file goes on behind it with more than line ends and further marks, the user learns that
// the rest was never read.
void LogUnreadRest(Conversion& run) {
  if (!run.in.StandsOnEndMark()) return;
  InputCursor::UnreadRest rest = run.in.ReadPastEndMark();
  if (!rest.holds_data) return;
  LogLine(run, "Conversion stopped at an end-of-file mark (byte 26): " +
                   std::to_string(rest.bytes) + " bytes after it were not read");
}

}  // namespace

void ConvertExport(Conversion& run) {
  ConversionState& s = run.state;
  run.in.SkipLine();
  s.ProgressMark = 25;
  s.BatchCount = 0;
  s.LogBounded = true;
  do {
    if (s.LineMode) {
      HandleLine(run);
    } else {
      HandleStreamRecord(run);
    }
  } while (!run.in.AtEnd());
  if (s.LineMode) FlushTransaction(run);
  s.LogBounded = false;
  LogLeftOutLines(run);
  LogUnreadRest(run);
  // The totals claim that the output and the messages of the log are complete: hand both on
  // first, so that a full disk is reported before them.
  run.out.Flush();
  run.log.Flush();

  s.ProgressMark = TransactionsCounted(s);
  run.console.WriteLine("*** " + std::to_string(s.ProgressMark) + " *** txns processed in all");
  run.console.WriteLine("*** " + std::to_string(s.RecordCount) + " *** records processed in all");
  ReportAllAdjustments(run);
  run.ColonSet.Release();
  run.SlashSet.Release();
  run.LongSet.Release();
}

}  // namespace ledgrix
