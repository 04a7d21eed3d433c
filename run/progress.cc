// The progress line of the console.
#include "run/progress.h"

#include <string>

namespace ledgrix {

void ReportProgress(Conversion& run) {
  ConversionState& s = run.state;
  if (s.BatchCount != 25) return;
  run.console.WriteLine(std::to_string(s.ProgressMark) + " records processed so far...");
  s.ProgressMark += s.BatchCount;
  s.BatchCount = 0;
}

}  // namespace ledgrix
