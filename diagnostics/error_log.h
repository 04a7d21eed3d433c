// The error log "errfile.txt": what the conversion could not convert cleanly.
#pragma once

#include <string_view>

#include "run/conversion.h"

namespace ledgrix {

/// Appends `line` and 13 10 to ErrLog. Callers join their pieces with JoinText first where
/// the line is to be cut at 255 bytes.
void LogLine(Conversion& run, std::string_view line);
inline void LogLine(Conversion& run, const Text& line) { LogLine(run, line.view()); }

}  // namespace ledgrix
