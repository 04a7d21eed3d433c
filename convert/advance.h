// The cursor steps the converters move by: over RecordLine in line mode, over the input's
// characters in stream mode.
#pragma once

#include "base/byte_scan.h"
#include "convert/conversion.h"

namespace ledgrix {

/// Reads `n` characters (1 to 4) into CurChar; CurText becomes the last of them.
inline void StepSource(Conversion& run, int n) {
  run.state.CurChar = run.in.ReadSourceChars(n);
  run.state.CurText.SetChar(run.state.CurChar);
}

/// The character at LinePos + k of RecordLine, none beyond its end. Moves nothing.
inline CharText LineAt(const Conversion& run, int k) {
  const ConversionState& s = run.state;
  int at = s.LinePos + k < 1 ? 1 : s.LinePos + k;
  if (at > static_cast<int>(s.RecordLine.size())) return CharText();
  return CharText(static_cast<unsigned char>(s.RecordLine[at - 1]));
}

/// CurText becomes LineAt(k); LinePos grows by k + 1.
inline void StepLine(Conversion& run, int k) {
  run.state.CurText = LineAt(run, k);
  run.state.LinePos += k + 1;
}

/// The one step between fields: StepLine(k) in line mode, StepSource(n) in stream mode.
inline void Advance(Conversion& run, int k, int n) {
  if (run.options.LineMode) {
    StepLine(run, k);
  } else {
    StepSource(run, n);
  }
}

/// Line mode: the steps of StepUntil (below) without the field: CurText and LinePos move as
/// there. Returns the 0-based index in RecordLine where the bytes taken end; they begin at
/// LinePos - 1 as it was (LinePos at least 1, as the dispatcher leaves it).
inline size_t StepUntilInLine(ConversionState& s, unsigned char stop_a, unsigned char stop_b) {
  std::string_view line = s.RecordLine;
  int length = static_cast<int>(line.size());
  int from = s.LinePos;
  int p = from;
  if (from <= length)
    p += static_cast<int>(FindEither(line.data() + from - 1, length - from + 1, stop_a, stop_b));
  if (p <= length) {
    s.CurText.SetChar(static_cast<unsigned char>(line[p - 1]));
    s.LinePos = p + 1;
    return static_cast<size_t>(p - 1);
  }
  // The step that ran off the line: one place beyond its end.
  s.CurText.Clear();
  s.LinePos = (from > length ? from : length + 1) + 1;
  return static_cast<size_t>(from > length ? from - 1 : length);
}

/// Line mode: repeats StepLine(0) until CurText is `stop_a` or `stop_b` or the step ran off
/// the line, appending every character taken before that to `field`. The stop itself is not
/// appended. The run is found in one scan of RecordLine, with the same result as the single
/// steps.
inline void StepUntil(ConversionState& s, Text& field, unsigned char stop_a, unsigned char stop_b) {
  size_t from = static_cast<size_t>(s.LinePos - 1);
  size_t end = StepUntilInLine(s, stop_a, stop_b);
  if (end > from) field.Append(s.RecordLine.substr(from, end - from));
}

}  // namespace ledgrix
