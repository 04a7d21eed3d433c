// The usual lines of both layouts read in one pass, beside the step-by-step converters.
#pragma once

#include <string_view>

#include "convert/conversion.h"

namespace ledgrix {

/// Line mode, for a line that is neither a memo nor an address line: when RecordLine has the
/// usual form of a transaction or split line (every fixed step of the header and of its
/// category lands inside the line, the unquoted fields end at a comma, the payee and the name
/// at a quote), converts it as HandleLine would and returns true. Otherwise returns false
/// with nothing written and nothing changed, and the step-by-step converters take the line.
bool ConvertUsualLine(Conversion& run);

/// Stream mode, with the opening quote of a header just read: when every fixed step up to the
/// payee and every unquoted field (to its space or comma) lies in the bytes the input buffer
/// holds, and the payee's rest of the line, shorter than 255 bytes, ends there at a 13 with a byte
/// behind it, converts the header as ConvertHeader would, the cursor behind its line end, and
/// returns true. Otherwise returns false with nothing written, read or changed.
bool ConvertUsualStreamHeader(Conversion& run);

/// Stream mode, with the first byte behind a category line's indent just read: the same for
/// the category line and ConvertCategory, whose skip to the next line must meet the line's
/// 13 within a few bytes behind the flag.
bool ConvertUsualStreamCategory(Conversion& run);

/// ReadField's rule in both passes: an empty quoted field read from the comma before it,
/// ,"", means nothing. Tested byte by byte: the passes call it for every field.
inline bool IsEmptyQuotedFieldWithComma(std::string_view field) {
  return field.size() == 3 && field[0] == ',' && field[1] == '"' && field[2] == '"';
}

}  // namespace ledgrix
