// The conversion proper, from the first-line skip to the report: shared by the program and
// by every test and tool that converts in memory.
#include <string>

#include "diagnostics/adjustment_report.h"
#include "input/recognisers.h"
#include "output/qif_writer.h"
#include "run/conversion.h"
#include "run/progress.h"

namespace ledgrix {

void ConvertExport(Conversion& run) {
  ConversionState& s = run.state;
  if (s.ImportReady) WriteImportHeader(run);
  run.in.SkipLine();
  s.ProgressMark = 25;
  s.BatchCount = 0;
  do {
    if (s.LineMode) {
      HandleLine(run);
    } else {
      HandleStreamRecord(run);
    }
  } while (!run.in.AtEnd());
  if (s.LineMode) FlushTransaction(run);
  // The totals claim that the output and the messages of the log are complete: hand both on
  // first, so that a full disk is reported before them.
  run.out.Flush();
  run.log.Flush();

  s.ProgressMark = TransactionsCounted(s);
  run.console.WriteLine("*** " + std::to_string(s.ProgressMark) + " *** txns processed in all");
  run.console.WriteLine("*** " + std::to_string(s.RecordCount) +
                        " *** records processed in all");
  ReportAllAdjustments(run);
  run.ColonSet.Release();
  run.SlashSet.Release();
  run.LongSet.Release();
}

}  // namespace ledgrix
