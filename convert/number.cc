// The N line of the check number and the cleared mark C*.
#include "convert/converters.h"
#include "input/advance.h"
#include "output/qif_writer.h"

namespace ledgrix {

void ConvertNumber(Conversion& run) {
  ConversionState& s = run.state;
  if (s.CurText.Is(kQuote)) {
    Advance(run, 1, 2);
  } else {
    ReadField(run);
    if (!s.FieldText.empty()) WriteQifLine(run, "N", s.FieldText);
  }
  WriteQifLine(run, "C*", "");
}

}  // namespace ledgrix
