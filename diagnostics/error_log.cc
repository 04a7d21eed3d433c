// Lines of the error log, each ended by 13 10, and the bound on what the main loop writes.
#include "diagnostics/error_log.h"

#include <string>

namespace ledgrix {
namespace {

// The bound of the main loop: true when an entry of `bytes` bytes may go in, and counted.
bool AdmitEntry(Conversion& run, int64_t bytes) {
  ConversionState& s = run.state;
  if (!s.LogBounded) return true;
  if (s.LogLinesLeftOut > 0) return false;
  int64_t limit =
      kLogBytesPerInputByte * static_cast<int64_t>(run.in.BytesPassed()) + kLogAllowance;
  if (s.LoggedBytes + bytes > limit) {
    s.LogLimit = limit;
    return false;
  }
  s.LoggedBytes += bytes;
  return true;
}

}  // namespace

void LogEntry(Conversion& run, std::initializer_list<std::string_view> lines) {
  int64_t bytes = 0;
  for (std::string_view line : lines) bytes += static_cast<int64_t>(line.size()) + 2;
  if (!AdmitEntry(run, bytes)) {
    run.state.LogLinesLeftOut += static_cast<int64_t>(lines.size());
    return;
  }
  for (std::string_view line : lines) {
    run.log.Put(line);
    run.log.EndLine();
  }
}

bool LeaveOutEntry(Conversion& run, int64_t lines) {
  ConversionState& s = run.state;
  if (!s.LogBounded || s.LogLinesLeftOut == 0) return false;
  s.LogLinesLeftOut += lines;
  return true;
}

void LogLeftOutLines(Conversion& run) {
  ConversionState& s = run.state;
  if (s.LogLinesLeftOut == 0) return;
  LogLine(run, std::to_string(s.LogLinesLeftOut) +
                   " log lines were left out: errfile.txt reached its limit of " +
                   std::to_string(s.LogLimit) + " bytes");
}

}  // namespace ledgrix
