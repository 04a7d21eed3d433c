// The reader of unquoted fields and the T line of the transaction amount.
#include "convert/advance.h"
#include "convert/converters.h"
#include "output/qif_writer.h"

namespace ledgrix {

namespace {

// Line mode: the field is a view of the line, from CurText to the stop, with the space when a
// space stops it. No byte is copied.
std::string_view ReadFieldOfLine(ConversionState& s) {
  size_t start = static_cast<size_t>(s.LinePos - 1) - (s.CurText.empty() ? 0 : 1);
  size_t end = StepUntilInLine(s, kSpace, kComma);
  if (s.CurText.Is(kSpace)) ++end;  // the stop space, right behind the field
  return end > start ? s.RecordLine.substr(start, end - start) : std::string_view();
}

}  // namespace

std::string_view ReadField(Conversion& run) {
  ConversionState& s = run.state;
  // Up to a space or a comma; a space that ends the field is kept, a comma is not. A field
  // without a terminator ends where the line or the data runs out; the end mark that a read
  // past the data yields is not part of it.
  std::string_view field;
  if (run.options.LineMode) {
    field = ReadFieldOfLine(s);
  } else {
    unsigned char stop = 0;
    field = run.in.ReadRun(s.CurText, kSpace, kComma, true, s.FieldText, stop);
    s.CurChar = stop;
    s.CurText.SetChar(stop);
  }
  // An empty quoted field read from the comma before it: ,"" means nothing.
  if (field == ",\"\"") {
    s.FieldText.Clear();
    return {};
  }
  return field;
}

void ConvertAmount(Conversion& run) {
  ConversionState& s = run.state;
  if (s.CurText.Is(kQuote)) {
    // First column empty: the amount is the second column, made negative. A payment that
    // is itself negative (a refund) is a deposit: its own minus goes, rather than a second
    // one that no reader takes.
    Advance(run, 2, 4);
    std::string_view payment = ReadField(run);
    if (!payment.empty() && payment[0] == '-') {
      s.TxnAmount.Assign(payment.substr(1));
    } else {
      s.TxnAmount.SetChar('-');
      s.TxnAmount.Append(payment);
    }
  } else {
    s.TxnAmount.Assign(ReadField(run));
    Advance(run, 1, 4);
  }
  WriteAmountLine<'T'>(run.out, run.options, s.TxnAmount.view());
  s.FieldText.Clear();
}

}  // namespace ledgrix
