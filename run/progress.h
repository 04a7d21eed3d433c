// Progress counting: a console line every 25 transactions.
#pragma once

#include "run/conversion.h"

namespace ledgrix {

/// The transactions counted between two progress lines.
constexpr int64_t kProgressBatch = 25;
/// A terminal's progress line, rewritten in place, shows every 500th transaction: the first
/// at 500.
constexpr int64_t kInPlaceStep = 500;

/// When BatchCount has reached kProgressBatch: writes "N records processed so far..." and starts
/// the next batch. Otherwise does nothing.
void ReportProgress(Conversion& run);

/// The number of transactions counted so far: ProgressMark - kProgressBatch + BatchCount.
inline int64_t TransactionsCounted(const ConversionState& s) {
  return s.ProgressMark - kProgressBatch + s.BatchCount;
}

}  // namespace ledgrix
