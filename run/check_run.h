// The check of an existing QIF file against its export, without converting anything.
#pragma once

#include <string>

#include "reconcile/reconcile.h"
#include "run/options.h"

namespace ledgrix {

/// The exit status that a reconciliation gives its run: kExitNormal when everything holds,
/// kExitDataError otherwise.
int ReconcileExitStatus(const ReconcileResult& result);

/// `ledgrix --check`: reads the export `input` and the QIF file `output` once each, creating,
/// changing and locking nothing, and writes the reconciliation's console lines and then the
/// section that errfile.txt would get to the standard output (nothing with --quiet). A run
/// without questions: its refusals and failures are lines on standard error after "ledgrix: ",
/// an interrupt ends it by SIGINT. Gives kExitNormal when all holds, kExitDataError when not,
/// kExitRefused for a file that does not exist or cannot be opened (or an export whose layout
/// cannot be told), the failure code of a read that fails midway.
int CheckRun(const std::string& input, const std::string& output, const RunOptions& options);

}  // namespace ledgrix
