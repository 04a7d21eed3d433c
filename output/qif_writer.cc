// Writing QIF lines through the output buffer, and the line-mode transaction flush.
#include "output/qif_writer.h"

#include <cstring>

namespace ledgrix {
namespace {

// The one writer of QIF lines. A 13 or 10 of the line's text would end the line early and let
// the rest of the text pass for lines of its own (a forged record, say): each is written as a
// space. The line's code is one of the program's own.
void PutQifLine(Conversion& run, std::string_view code, std::string_view body) {
  if (!std::memchr(body.data(), '\r', body.size()) &&
      !std::memchr(body.data(), '\n', body.size())) {
    run.out.PutLine(code, body);
    return;
  }
  char mended[Text::kMax];
  size_t n = body.size() < sizeof mended ? body.size() : sizeof mended;
  for (size_t i = 0; i < n; ++i) {
    mended[i] = body[i] == '\r' || body[i] == '\n' ? ' ' : body[i];
  }
  run.out.PutLine(code, std::string_view(mended, n));
}

void WriteHeldLine(Conversion& run, std::string_view line) { PutQifLine(run, "", line); }

}  // namespace

void WriteQifLine(Conversion& run, std::string_view code, const Text& text) {
  // The join of code and text keeps its first 255 bytes; the T line keeps the whole amount.
  std::string_view body = text.view();
  if (code != "T") body = body.substr(0, Text::kMax - code.size());
  PutQifLine(run, code, body);
}

void FlushTransaction(Conversion& run) {
  ConversionState& s = run.state;
  s.LinePos = 1;
  if (!s.HeldPayee.empty()) WriteHeldLine(run, s.HeldPayee.view());
  for (int64_t k = 0; k < s.HeldAddress.Count(); ++k) {
    if (!s.HeldAddress[k].empty()) WriteHeldLine(run, s.HeldAddress[k]);
  }
  for (int64_t k = 0; k < s.HeldMemo.Count(); ++k) {
    if (!s.HeldMemo[k].empty()) WriteHeldLine(run, s.HeldMemo[k]);
  }
  s.HeldAddress.Clear();
  s.HeldMemo.Clear();
  s.HeldLinesFull = false;
  if (!s.HeldPayee.empty()) WriteQifLine(run, "^", Text());
  s.HeldPayee.Clear();
  s.InTxn = false;
  s.CategoryWritten = false;
  s.FieldText.Clear();
  s.TxnAmount.Clear();
  s.SplitAmount.Clear();
}

}  // namespace ledgrix
