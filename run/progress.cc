// The progress line of the console.
#include "run/progress.h"

#include <string>

namespace ledgrix {

void ReportProgress(Conversion& run) {
  ConversionState& s = run.state;
  if (s.BatchCount != kProgressBatch) return;
  switch (run.console_form) {
    case ConsoleForm::kDialogue:
      run.console.WriteLine(std::to_string(s.ProgressMark) + " records processed so far...");
      break;
    case ConsoleForm::kInPlace:
      // One line rewritten in place; a terminal need not show every batch.
      if (s.ProgressMark % kInPlaceStep == 0) {
        std::string line = "\r";
        line += std::to_string(s.ProgressMark);
        line += " transactions so far";
        run.console.Write(line);
      }
      break;
    case ConsoleForm::kQuiet:
      break;
  }
  s.ProgressMark += s.BatchCount;
  s.BatchCount = 0;
}

}  // namespace ledgrix
