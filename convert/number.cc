// The N line of the check number and the cleared mark C*.
#include "convert/advance.h"
#include "convert/converters.h"
#include "output/qif_writer.h"

namespace ledgrix {

void ConvertNumber(Conversion& run) {
  ConversionState& s = run.state;
  if (s.CurText.Is(kQuote)) {
    Advance(run, 1, 2);
  } else {
    std::string_view number = ReadField(run);
    if (!number.empty()) WriteTextLine(run.out, "N", number);
  }
  WriteTextLine(run.out, "C*", "");
}

}  // namespace ledgrix
