// The record recognisers of the two input layouts, called once per pass of the main loop.
#pragma once

#include "convert/conversion.h"

namespace ledgrix {

/// Line mode: reads one input line into RecordLine and hands it to the converter of its
/// class (memo, address, split, header), flushing the open transaction on a key change.
void HandleLine(Conversion& run);

/// Stream mode: one record: a whole transaction with its indented lines and ^, a rejected
/// header, or a single character that does not begin one.
void HandleStreamRecord(Conversion& run);

}  // namespace ledgrix
