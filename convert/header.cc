// Where a transaction begins: the digit test and the fixed steps between the header fields.
#include "convert/advance.h"
#include "convert/converters.h"
#include "diagnostics/error_log.h"

namespace ledgrix {
namespace {

// Neither smaller than "0" nor greater than "9": a digit; no character at all is smaller.
bool IsDigitText(CharText t) { return !t.empty() && t.Byte() >= '0' && t.Byte() <= '9'; }

}  // namespace

void ConvertHeader(Conversion& run) {
  ConversionState& s = run.state;
  Advance(run, 0, 1);
  if (run.options.Version10 && s.CurText.Is(kSpace)) s.CurText.SetChar('0');
  if (!IsDigitText(s.CurText)) {
    // Not a transaction. A line-mode line is already read whole and is simply dropped; in
    // stream mode the rest of the line goes to TailText for the log.
    if (!run.options.LineMode) {
      s.TailText.Assign(run.in.ReadLine());
    }
    return;
  }
  s.InTxn = true;
  // An empty log line closes the record of the split transaction before this one.
  if (s.InSplits) LogLine(run.error_log(), "");
  s.InSplits = false;
  ConvertDate(run);
  Advance(run, 2, 4);
  ConvertAmount(run);
  Advance(run, 0, 2);
  ConvertNumber(run);
  Advance(run, 1, 2);
  if (run.options.LineMode) ++s.BatchCount;
  ConvertPayee(run);
  if (!run.options.LineMode) return;
  // The transaction key: everything up to the character right behind the payee's quote.
  s.KeyLength = s.LinePos;
  s.TxnKey.Assign(s.RecordLine.substr(0, s.LinePos));
  ++s.LinePos;
  ++s.RecordCount;
  ConvertCategory(run);
}

}  // namespace ledgrix
