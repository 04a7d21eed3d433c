// The reader of unquoted fields and the T line of the transaction amount.
#include "convert/converters.h"
#include "input/advance.h"
#include "output/qif_writer.h"

namespace ledgrix {

void ReadField(Conversion& run) {
  ConversionState& s = run.state;
  s.FieldText.Clear();
  s.FieldText.Append(s.CurText);
  // Up to a space or a comma; a space that ends the field is kept, a comma is not. A field
  // without a terminator ends where the line or the data does; the end mark that a read past
  // the data yields is not part of it.
  StepUntil(run, s.FieldText, kSpace, kComma);
  if (s.CurText.Is(kSpace)) s.FieldText.Append(kSpace);
  // An empty quoted field read from the comma before it: ,"" means nothing.
  if (s.FieldText.size() == 3 && s.FieldText.view() == ",\"\"") s.FieldText.Clear();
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
