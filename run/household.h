// Several exports into one folder (--into): a QIF file and a log for each account, and all.qif
// with every account, each transfer between them once.
#pragma once

#include <vector>

#include "platform/charset.h"
#include "run/export_job.h"
#include "run/options.h"

namespace ledgrix {

/// Checks every export, then converts each into DIR/NAME.qif with DIR/NAME.log, reconciles
/// each, writes DIR/all.qif and the summary table. The jobs are made in `jobs` (reserved for
/// every export) so that the caller can close their files after a failure or an interrupt.
int RunIntoFolder(const ParsedArguments& args, const CharsetTable* charset,
                  std::vector<ExportJob>& jobs);

}  // namespace ledgrix
