// The error log "errfile.txt": what the conversion could not convert cleanly.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "channel/channel.h"
#include "diagnostics/log_kinds.h"
#include "input/input_cursor.h"
#include "run/conversion_state.h"
#include "run/text.h"

namespace ledgrix {

/// During the main loop errfile.txt takes at most this many bytes, plus 4 for every input
/// byte passed so far.
constexpr int64_t kLogAllowance = 1048576;
constexpr int64_t kLogBytesPerInputByte = 4;

/// What the log's writers work on: the channel of errfile.txt, the bound of the main loop,
/// the input, whose bytes passed so far raise that bound, and the count of the entries of
/// each kind written. A conversion hands it out as `Conversion::error_log()`.
struct ErrorLog {
  OutputChannel& channel;
  LogBound& bound;
  const InputCursor& in;
  LogCounts& counts;
};

/// Appends the lines of one entry (the lines one event writes), each followed by 13 10, to
/// the log. Callers join their pieces with JoinText first where a line is to be cut at 255
/// bytes. While the bound is on (the main loop) an entry goes in whole or not at all: one
/// that would take errfile.txt past its limit is left out, and so is every later one; their
/// lines are counted for LogLeftOutLines. An entry that goes in counts once for `kind`.
void LogEntry(ErrorLog log, std::initializer_list<std::string_view> lines,
              LogKind kind = LogKind::kNone);

/// An entry of one line.
inline void LogLine(ErrorLog log, std::string_view line, LogKind kind = LogKind::kNone) {
  LogEntry(log, {line}, kind);
}
inline void LogLine(ErrorLog log, const Text& line, LogKind kind = LogKind::kNone) {
  LogLine(log, line.view(), kind);
}

/// True when entries are being left out: the entry of `lines` lines that the caller is about
/// to compose is counted as left out, and the caller need not compose it.
bool LeaveOutEntry(LogBound& bound, int64_t lines);

/// After the main loop: when entries were left out, the line "N log lines were left out:
/// errfile.txt reached its limit of M bytes", N the lines of every entry left out and M the
/// limit that refused the first of them (4 bytes per input byte passed then, plus 1,048,576).
/// The bound must be off by then: the line is not bounded itself.
void LogLeftOutLines(ErrorLog log);

}  // namespace ledgrix
