// Progress counting: a console line every 25 transactions.
#pragma once

#include "run/conversion.h"

namespace ledgrix {

/// When BatchCount has reached 25: writes "N records processed so far..." and starts the
/// next batch. Otherwise does nothing.
void ReportProgress(Conversion& run);

/// The number of transactions counted so far: ProgressMark - 25 + BatchCount.
inline int64_t TransactionsCounted(const ConversionState& s) {
  return s.ProgressMark - 25 + s.BatchCount;
}

}  // namespace ledgrix
