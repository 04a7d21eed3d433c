// The whole run from banner to exit status.
#pragma once

namespace ledgrix {

/// Reads the command line; then, for one export, shows the banner and asks the questions (or
/// takes the options), checks the names, locks the log's folder, opens the files, converts
/// the input file into the output file with its log, shows the totals or the summary with
/// the reconciliation, and gives the exit status (run/exit_status.h): kExitNormal at the
/// normal end and after the dialogue's checks or a no, the failure code after a file-system
/// failure, kExitInterrupted after Ctrl-C in the dialogue or the end of the keys. --check and
/// --into are runs of their own.
int ConversionRun(int argc, char** argv);

}  // namespace ledgrix
