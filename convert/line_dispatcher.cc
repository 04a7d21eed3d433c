// Line mode: sorting each input line into its class and ending transactions at a key change.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "convert/advance.h"
#include "convert/converters.h"
#include "convert/flush.h"
#include "convert/progress.h"
#include "convert/recognisers.h"
#include "convert/usual_line.h"
#include "output/qif_writer.h"

namespace ledgrix {
namespace {

bool StartsWith(std::string_view line, std::string_view prefix) {
  return line.substr(0, prefix.size()) == prefix;
}

// True when the line's first KeyLength bytes (all of it when it is shorter) are TxnKey: one
// comparison of the key's length.
bool HasTxnKey(const ConversionState& s) {
  size_t length = std::min(static_cast<size_t>(s.KeyLength), s.RecordLine.size());
  return static_cast<size_t>(s.TxnKey.size()) == length &&
         std::memcmp(s.TxnKey.data(), s.RecordLine.data(), length) == 0;
}

// Both prefixes begin with two quotes; a transaction line has a digit behind its first quote.
bool MayBeMemoOrAddressLine(std::string_view line) {
  return line.size() > 1 && line[1] == static_cast<char>(kQuote);
}

// A line with the open transaction's key, while the transaction is not split, whose category
// amount is the whole amount (whole texts, as ConvertCategory reads and compares it): the
// same transaction again, not a part of this one, for two category amounts that each equal
// the whole amount cannot be the parts of one split. Moves nothing.
bool RepeatsTheTransaction(Conversion& run) {
  ConversionState& s = run.state;
  int line_pos = s.LinePos;
  CharText cur_text = s.CurText;
  s.LinePos = s.KeyLength + 1;
  s.CurText.Clear();
  bool same = ReadField(run) == s.TxnAmount.view();
  s.LinePos = line_pos;
  s.CurText = cur_text;
  return same;
}

void SetUpFirstLine(ConversionState& s) {
  s.CategoryWritten = false;
  s.InTxn = false;
  s.FirstLine = false;
  s.LinePos = 1;
  s.HeldAddress.Clear();
  s.HeldMemo.Clear();
  s.TxnKey.Assign(s.RecordLine.substr(0, s.KeyLength));
}

}  // namespace

void HandleLine(Conversion& run) {
  ConversionState& s = run.state;
  s.RecordLine = run.in.ReadLine();
  if (s.RecordLine.empty()) return;
  if (s.FirstLine) SetUpFirstLine(s);

  bool may_be_memo_or_address = MayBeMemoOrAddressLine(s.RecordLine);
  // A held $ line waits only for a memo line, which writes it after its E line.
  if (s.SplitAmountHeld && !(may_be_memo_or_address && StartsWith(s.RecordLine, kMemoPrefix)))
    WriteHeldSplitAmount(run);

  // Memo and address lines belong to the open transaction whatever their leading bytes.
  if (may_be_memo_or_address) {
    if (StartsWith(s.RecordLine, kMemoPrefix)) {
      HandleMemoLine(run);
      return;
    }
    if (StartsWith(s.RecordLine, kAddressPrefix)) {
      HandleAddressLine(run);
      return;
    }
  }

  if (run.usual_lines && ConvertUsualLine(run)) return;
  if (!HasTxnKey(s) || (s.InTxn && !s.InSplits && RepeatsTheTransaction(run)))
    FlushTransaction(run);
  if (s.InTxn) {
    // A split line: its category fields follow the repeated key.
    s.LinePos = s.KeyLength + 1;
    ++s.RecordCount;
    s.OnSplitLine = true;
    ConvertCategory(run);
    s.OnSplitLine = false;
  } else {
    s.LinePos = 1;
    StepLine(run, 0);
    if (s.CurText.Is(kQuote)) ConvertHeader(run);
  }
  s.CurText.Clear();
  ReportProgress(run);
}

}  // namespace ledgrix
