// The reader of unquoted fields and the T line of the transaction amount.
#include "convert/advance.h"
#include "convert/converters.h"
#include "output/qif_writer.h"

namespace ledgrix {

namespace {

// Line mode, where CurText lies in RecordLine: the field is a view of the line, from CurText
// to the stop, with the space when a space stops it. No byte is copied.
std::string_view ReadFieldOfLine(ConversionState& s) {
  size_t start = static_cast<size_t>(s.LinePos - 1) - (s.CurText.empty() ? 0 : 1);
  size_t end = StepUntilInLine(s, kSpace, kComma);
  if (s.CurText.Is(kSpace)) ++end;  // the stop space, right behind the field
  return end > start ? s.RecordLine.substr(start, end - start) : std::string_view();
}

// Stream mode, where CurText is the byte read last and the field ends in the same segment
// of the input buffer: the field is a view of the buffer. Empty where it is not so.
std::string_view ReadFieldOfBuffer(Conversion& run) {
  ConversionState& s = run.state;
  if (s.CurText.empty()) return {};
  unsigned char stop = 0;
  std::string_view field = run.in.TakeRunFromLastByte(s.CurText.Byte(), kSpace, kComma, stop);
  if (field.empty()) return {};
  s.CurChar = stop;
  s.CurText.SetChar(stop);
  // The stop space, right behind the field in the buffer.
  if (stop == kSpace) field = std::string_view(field.data(), field.size() + 1);
  return field;
}

// Otherwise the field is collected into FieldText.
std::string_view ReadFieldIntoText(Conversion& run) {
  ConversionState& s = run.state;
  s.FieldText.Clear();
  s.FieldText.Append(s.CurText);
  StepUntil(run, s.FieldText, kSpace, kComma);
  if (s.CurText.Is(kSpace)) s.FieldText.Append(kSpace);
  return s.FieldText.view();
}

}  // namespace

std::string_view ReadField(Conversion& run) {
  ConversionState& s = run.state;
  // Up to a space or a comma; a space that ends the field is kept, a comma is not. A field
  // without a terminator ends where the line or the data runs out; the end mark that a read
  // past the data yields is not part of it.
  std::string_view field;
  if (run.options.LineMode) {
    field = CurTextLiesInLine(s) ? ReadFieldOfLine(s) : ReadFieldIntoText(run);
  } else {
    field = ReadFieldOfBuffer(run);
    if (field.empty()) field = ReadFieldIntoText(run);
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
