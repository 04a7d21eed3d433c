// Recording adjusted category names and listing them at the end of the error log.
#pragma once

#include "diagnostics/sorted_text_set.h"
#include "run/conversion.h"

namespace ledgrix {

/// The three kinds of adjustment, each with its own registry and report section.
enum class AdjustmentKind { kTooLong, kSlash, kColon };

/// Adds the registry's own copy of `text` unless an equal text is present.
void RecordAdjustment(SortedTextSet& set, const Text& text);

/// Writes one report line per text of `set` in ascending order, then two empty lines.
void ReportAdjustments(Conversion& run, const SortedTextSet& set, AdjustmentKind kind);

/// The three sections, too long, slash, colon, each with its heading, for the registries
/// that hold anything.
void ReportAllAdjustments(Conversion& run);

}  // namespace ledgrix
