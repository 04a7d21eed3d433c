// The progress line of the console.
#include "run/progress.h"

#include <string>

namespace ledgrix {
namespace {

constexpr int64_t kInPlaceStep = 500;

}  // namespace

void ReportProgress(Conversion& run) {
  ConversionState& s = run.state;
  if (s.BatchCount != 25) return;
  switch (run.console_form) {
    case ConsoleForm::kDialogue:
      run.console.WriteLine(std::to_string(s.ProgressMark) + " records processed so far...");
      break;
    case ConsoleForm::kInPlace:
      // One line rewritten in place; a terminal need not show every batch.
      if (s.ProgressMark % kInPlaceStep == 0)
        run.console.Write("\r" + std::to_string(s.ProgressMark) + " transactions so far");
      break;
    case ConsoleForm::kQuiet:
      break;
  }
  s.ProgressMark += s.BatchCount;
  s.BatchCount = 0;
}

}  // namespace ledgrix
