// The QIF lines written from the conversion's state rather than from a field: the import-ready
// header, the held $ line of a split, and the flush of a held line-mode transaction.
#pragma once

#include "convert/conversion.h"
#include "output/qif_writer.h"

namespace ledgrix {

/// With ImportReady: the account block (when an account is named) and the !Type: line that
/// import-ready readers need before the first record. Written as given, not cut.
void WriteImportHeader(Conversion& run);

/// Writes the $ line of the split line before, when it is held (see HeldSplitAmount).
inline void WriteHeldSplitAmount(Conversion& run) {
  ConversionState& s = run.state;
  if (!s.SplitAmountHeld) return;
  s.SplitAmountHeld = false;
  WriteAmountLine<'$'>(run.out, run.options, s.HeldSplitAmount.view());
}

/// Line mode: writes a held $ line, the held P, A and M lines and ^ of the open transaction,
/// then closes it. Writes nothing more when no payee is held.
void FlushTransaction(Conversion& run);

}  // namespace ledgrix
