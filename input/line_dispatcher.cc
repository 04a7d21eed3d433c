// Line mode: sorting each input line into its class and ending transactions at a key change.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "convert/converters.h"
#include "input/advance.h"
#include "input/recognisers.h"
#include "output/qif_writer.h"
#include "run/progress.h"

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
  s.RecordLine = run.in.ReadLine(s.LineCopy);
  if (s.RecordLine.empty()) return;
  if (s.FirstLine) SetUpFirstLine(s);

  // Memo and address lines belong to the open transaction whatever their leading bytes. Both
  // prefixes begin with two quotes; a transaction line has a digit behind its first quote.
  if (s.RecordLine.size() > 1 && s.RecordLine[1] == static_cast<char>(kQuote)) {
    if (StartsWith(s.RecordLine, kMemoPrefix)) {
      HandleMemoLine(run);
      return;
    }
    if (StartsWith(s.RecordLine, kAddressPrefix)) {
      HandleAddressLine(run);
      return;
    }
  }

  if (!HasTxnKey(s)) FlushTransaction(run);
  if (s.InTxn) {
    // A split line: its category fields follow the repeated key.
    s.LinePos = s.KeyLength + 1;
    ++s.RecordCount;
    ConvertCategory(run);
  } else {
    s.LinePos = 1;
    StepLine(run, 0);
    if (s.CurText.Is(kQuote)) ConvertHeader(run);
  }
  s.CurText.Clear();
  ReportProgress(run);
}

}  // namespace ledgrix
