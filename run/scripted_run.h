// Runs without questions, as a script starts them: one export into one QIF file, or several
// into a folder (--into).
#pragma once

#include <memory>

#include "run/run_voice.h"

namespace ledgrix {

/// A run that asks nothing: standard output carries only the summary, every other line goes
/// to standard error after "ledgrix: ". A refusal gives kExitRefused, a failure its code;
/// Ctrl-C ends the process by SIGINT.
std::unique_ptr<RunVoice> MakeRunWithoutQuestions();

}  // namespace ledgrix
