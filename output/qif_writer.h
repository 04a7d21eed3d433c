// The QIF output: one field per line, and the flush of a held line-mode transaction.
#pragma once

#include <string_view>

#include "run/conversion.h"

namespace ledgrix {

/// Writes the line `code` + `text` and 13 10 to OutFile. The line is cut to 255 bytes,
/// except a T line, which carries the whole amount (up to 256 bytes), and with
/// FullCategories an L or S line, which carries the whole name. With ImportReady the T and $
/// lines lose their trailing spaces.
void WriteQifLine(Conversion& run, std::string_view code, const Text& text);

/// With ImportReady: the account block (when an account is named) and the !Type: line that
/// import-ready readers need before the first record. Written as given, not cut.
void WriteImportHeader(Conversion& run);

/// Line mode: writes the held P, A and M lines and ^ of the open transaction, then closes
/// it. Writes nothing when no payee is held.
void FlushTransaction(Conversion& run);

}  // namespace ledgrix
