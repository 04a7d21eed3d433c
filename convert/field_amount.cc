// The reader of unquoted fields and the T line of the transaction amount.
#include "convert/converters.h"
#include "input/advance.h"
#include "output/qif_writer.h"

namespace ledgrix {

void ReadField(Conversion& run) {
  ConversionState& s = run.state;
  s.FieldText = s.CurText;
  do {
    Advance(run, 0, 1);
    // A field without a terminator ends where the line or the data does; the end mark that
    // a read past the data yields is not part of it.
    if (SteppedOffEnd(run)) break;
    if (!s.CurText.Is(kComma)) s.FieldText.Append(s.CurText);
  } while (!s.CurText.Is(kSpace) && !s.CurText.Is(kComma));
  // An empty quoted field read from the comma before it: ,"" means nothing.
  if (s.FieldText.view() == ",\"\"") s.FieldText.Clear();
}

void ConvertAmount(Conversion& run) {
  ConversionState& s = run.state;
  if (s.CurText.Is(kQuote)) {
    // First column empty: the amount is the second column, made negative.
    Advance(run, 2, 4);
    ReadField(run);
    s.FieldText = JoinText(Text("-"), s.FieldText);
  } else {
    ReadField(run);
    Advance(run, 1, 4);
  }
  s.TxnAmount = s.FieldText;
  WriteQifLine(run, "T", s.FieldText);
  s.FieldText.Clear();
}

}  // namespace ledgrix
