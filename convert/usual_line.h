// The usual line of either layout read in one pass, beside the step-by-step converters.
#pragma once

#include "convert/conversion.h"

namespace ledgrix {

/// Line mode, for a line that is neither a memo nor an address line: when RecordLine has the
/// usual form of a transaction or split line (every fixed step of the header and of its
/// category lands inside the line, the unquoted fields end at a comma, the payee and the name
/// at a quote), converts it as HandleLine would and returns true. Otherwise returns false
/// with nothing written and nothing changed, and the step-by-step converters take the line.
bool ConvertUsualLine(Conversion& run);

}  // namespace ledgrix
