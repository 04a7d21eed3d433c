// Lines of the error log, each ended by 13 10.
#include "diagnostics/error_log.h"

namespace ledgrix {

void LogLine(Conversion& run, std::string_view line) {
  run.log.Put(line);
  run.log.EndLine();
}

}  // namespace ledgrix
