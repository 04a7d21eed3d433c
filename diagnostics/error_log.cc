// Lines of the error log, each ended by 13 10, and the bound on what the main loop writes.
#include "diagnostics/error_log.h"

#include <string>

namespace ledgrix {
namespace {

// The bound of the main loop: true when an entry of `bytes` bytes may go in, and counted.
bool AdmitEntry(const ErrorLog& log, int64_t bytes) {
  LogBound& b = log.bound;
  if (!b.Bounded) return true;
  if (b.LinesLeftOut > 0) return false;
  int64_t limit =
      kLogBytesPerInputByte * static_cast<int64_t>(log.in.BytesPassed()) + kLogAllowance;
  if (b.LoggedBytes + bytes > limit) {
    b.Limit = limit;
    return false;
  }
  b.LoggedBytes += bytes;
  return true;
}

}  // namespace

void LogEntry(ErrorLog log, std::initializer_list<std::string_view> lines, LogKind kind) {
  int64_t bytes = 0;
  for (std::string_view line : lines) bytes += static_cast<int64_t>(line.size()) + 2;
  if (!AdmitEntry(log, bytes)) {
    log.bound.LinesLeftOut += static_cast<int64_t>(lines.size());
    return;
  }
  for (std::string_view line : lines) {
    log.channel.Put(line);
    log.channel.EndLine();
  }
  log.counts.Add(kind);
}

bool LeaveOutEntry(LogBound& bound, int64_t lines) {
  if (!bound.Bounded || bound.LinesLeftOut == 0) return false;
  bound.LinesLeftOut += lines;
  return true;
}

void LogLeftOutLines(ErrorLog log) {
  const LogBound& b = log.bound;
  if (b.LinesLeftOut == 0) return;
  LogLine(log, std::to_string(b.LinesLeftOut) +
                   " log lines were left out: errfile.txt reached its limit of " +
                   std::to_string(b.Limit) + " bytes");
  // The summary counts the lines left out, not the one line that tells of them.
  log.counts.Add(LogKind::kLeftOutLines, b.LinesLeftOut);
}

}  // namespace ledgrix
