// The import-ready header and the line-mode transaction flush.
#include "convert/flush.h"

namespace ledgrix {
namespace {

void WriteHeldLine(Conversion& run, std::string_view line) { PutQifLine(run.out, "", line); }

}  // namespace

// The header is written as given on the command line: never through the character set.
void WriteImportHeader(Conversion& run) {
  if (!run.options.AccountName.empty()) {
    run.out.PutRawLine("!Account", "");
    run.out.PutRawLine("N", run.options.AccountName);
    run.out.PutRawLine("T", run.options.AccountType);
    run.out.PutRawLine("^", "");
  }
  run.out.PutRawLine("!Type:", run.options.AccountType);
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
  if (!s.HeldPayee.empty()) WriteTextLine(run.out, "^", "");
  s.HeldPayee.Clear();
  s.InTxn = false;
  s.CategoryWritten = false;
  s.FieldText.Clear();
  s.TxnAmount.Clear();
  s.SplitAmount.Clear();
}

}  // namespace ledgrix
