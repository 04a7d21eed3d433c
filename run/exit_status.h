// The program's exit statuses, every form of run together. A run that a failure of a file or
// of the screen ends exits with the failure's code instead, the NNN of "Runtime error NNN"
// (FailureCode in platform/failure.h).
#pragma once

namespace ledgrix {

/// The normal end; in the dialogue also the end at the checks of the arguments, at a refusal
/// or at a no to the overwrite question: nothing was created or changed then.
constexpr int kExitNormal = 0;
/// A run without questions that a check refused: nothing was created or emptied.
constexpr int kExitRefused = 1;
/// A usage error (EX_USAGE of sysexits.h).
constexpr int kExitUsage = 64;
/// A reconciliation found something to look at (EX_DATAERR of sysexits.h).
constexpr int kExitDataError = 65;
/// Ctrl-C in a run without questions or with --check: the run ends by SIGINT itself, which a
/// shell shows as 128 + 2; the program exits with it when SIGINT cannot end it (ignored by
/// whoever started the program).
constexpr int kExitBySigint = 130;
/// Ctrl-C in the dialogue.
constexpr int kExitInterrupted = 255;
/// The keys ran out before the last question of the dialogue.
constexpr int kExitKeyboardEnded = 255;

}  // namespace ledgrix
