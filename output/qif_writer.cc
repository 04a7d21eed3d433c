// Writing QIF lines through the output buffer, and the line-mode transaction flush.
#include "output/qif_writer.h"

#include <cstring>

namespace ledgrix {
namespace {

bool IsLineEndByte(char c) { return c == '\r' || c == '\n'; }

bool HoldsLineEndByteExactly(std::string_view text) {
  for (char c : text) {
    if (IsLineEndByte(c)) return true;
  }
  return false;
}

// The line with each 13 and 10 of its text written as a space.
[[gnu::noinline]] void PutMendedLine(OutputChannel& out, std::string_view code,
                                     std::string_view body) {
  char mended[Text::kMax];
  size_t n = body.size() < sizeof mended ? body.size() : sizeof mended;
  for (size_t i = 0; i < n; ++i) mended[i] = IsLineEndByte(body[i]) ? ' ' : body[i];
  out.PutLine(code, std::string_view(mended, n));
}

}  // namespace

std::string_view WithoutTrailingSpaces(std::string_view amount) {
  size_t end = amount.size();
  while (end > 0 && (amount[end - 1] == ' ' || amount[end - 1] == '\r' || amount[end - 1] == '\n'))
    --end;
  return amount.substr(0, end);
}

// A 13 or 10 of a line's text would end the line early and let the rest of the text pass for
// lines of its own (a forged record, say): each is written as a space.
void PutQifLineThroughChannel(OutputChannel& out, std::string_view code, std::string_view body) {
  if (HoldsLineEndByteExactly(body)) {
    PutMendedLine(out, code, body);
  } else {
    out.PutLine(code, body);
  }
}

namespace {

void WriteHeldLine(Conversion& run, std::string_view line) { PutQifLine(run.out, "", line); }

}  // namespace

// The header is written as given on the command line: never through the character set.
void WriteImportHeader(Conversion& run) {
  if (!run.AccountName.empty()) {
    run.out.PutRawLine("!Account", "");
    run.out.PutRawLine("N", run.AccountName);
    run.out.PutRawLine("T", run.AccountType);
    run.out.PutRawLine("^", "");
  }
  run.out.PutRawLine("!Type:", run.AccountType);
}

void FlushTransaction(Conversion& run) {
  ConversionState& s = run.state;
  s.LinePos = 1;
  WriteHeldSplitAmount(run);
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
  if (!s.HeldPayee.empty()) WriteQifLine(run.out, run.state.Form, "^", "");
  s.HeldPayee.Clear();
  s.InTxn = false;
  s.CategoryWritten = false;
  s.FieldText.Clear();
  s.TxnAmount.Clear();
  s.SplitAmount.Clear();
}

}  // namespace ledgrix
