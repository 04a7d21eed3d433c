// The cursor steps the converters move by: over RecordLine in line mode, over the input's
// characters in stream mode.
#pragma once

#include "run/conversion.h"

namespace ledgrix {

/// Reads `n` characters (1 to 4) into CurChar; CurText becomes the last of them.
inline void StepSource(Conversion& run, int n) {
  for (int i = 0; i < n; ++i) run.state.CurChar = run.in.ReadSourceChar();
  run.state.CurText.SetChar(run.state.CurChar);
}

/// The character at LinePos + k of RecordLine as a text, empty beyond its end. Moves nothing.
inline Text LineAt(const Conversion& run, int k) {
  return Substring(run.state.RecordLine, run.state.LinePos + k, 1);
}

/// CurText becomes LineAt(k); LinePos grows by k + 1.
inline void StepLine(Conversion& run, int k) {
  ConversionState& s = run.state;
  int at = s.LinePos + k < 1 ? 1 : s.LinePos + k;
  if (at <= s.RecordLine.size()) {
    s.CurText.SetChar(s.RecordLine[at - 1]);
  } else {
    s.CurText.Clear();
  }
  s.LinePos += k + 1;
}

/// The one step between fields: StepLine(k) in line mode, StepSource(n) in stream mode.
inline void Advance(Conversion& run, int k, int n) {
  if (run.state.LineMode) {
    StepLine(run, k);
  } else {
    StepSource(run, n);
  }
}

/// True when the step just taken ran off the data: in line mode past the end of RecordLine,
/// in stream mode a read that found no byte left. Field loops stop there.
inline bool SteppedOffEnd(const Conversion& run) {
  return run.state.LineMode ? run.state.CurText.empty() : run.in.LastReadFoundEnd();
}

}  // namespace ledgrix
