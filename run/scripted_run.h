// Runs without questions: one export into one QIF file, or several into a folder (--into).
#pragma once

#include "run/options.h"

namespace ledgrix {

/// A run that asks nothing, as a script starts it: standard output carries only the summary,
/// every other line goes to standard error after "ledgrix: ". Gives the exit status: 0, 1
/// for a refusal, 65 when the reconciliation found something to look at, the failure code;
/// an interrupt ends the process by SIGINT.
int RunWithoutQuestions(const ParsedArguments& args);

}  // namespace ledgrix
