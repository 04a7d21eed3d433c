// Writing QIF lines through the output buffer, and the line-mode transaction flush.
#include "output/qif_writer.h"

namespace ledgrix {
namespace {

void WriteHeldLine(Conversion& run, const Text& line) { run.out.PutLine("", line.view()); }

// An amount without the spaces behind it, which readers of today take as a zero amount.
// A 13 or 10 there counts as the space it is written as.
std::string_view WithoutTrailingSpaces(std::string_view amount) {
  size_t end = amount.find_last_not_of(" \r\n");
  return amount.substr(0, end == std::string_view::npos ? 0 : end + 1);
}

}  // namespace

void WriteQifLine(Conversion& run, std::string_view code, const Text& text) {
  // The join of code and text keeps its first 255 bytes; the T line keeps the whole amount,
  // and with whole category names the L and S lines keep the whole name.
  bool whole = code == "T" || (run.state.FullCategories && (code == "L" || code == "S"));
  std::string_view body = text.view();
  if (!whole) body = body.substr(0, Text::kMax - code.size());
  if (run.state.ImportReady && (code == "T" || code == "$")) body = WithoutTrailingSpaces(body);
  run.out.PutLine(code, body);
}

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
  if (!s.HeldPayee.empty()) WriteHeldLine(run, s.HeldPayee);
  for (int64_t k = 0; k < s.AddressCount; ++k) {
    if (!s.HeldAddress[k].empty()) WriteHeldLine(run, s.HeldAddress[k]);
    s.HeldAddress[k].Clear();
  }
  for (int64_t k = 0; k < s.MemoCount; ++k) {
    if (!s.HeldMemo[k].empty()) WriteHeldLine(run, s.HeldMemo[k]);
    s.HeldMemo[k].Clear();
  }
  s.AddressCount = 0;
  s.MemoCount = 0;
  if (!s.HeldPayee.empty()) WriteQifLine(run, "^", Text());
  s.HeldPayee.Clear();
  s.InTxn = false;
  s.CategoryWritten = false;
  s.FieldText.Clear();
  s.TxnAmount.Clear();
  s.SplitAmount.Clear();
}

}  // namespace ledgrix
