// Line mode: sorting each input line into its class and ending transactions at a key change.
#include <string_view>

#include "convert/converters.h"
#include "input/advance.h"
#include "input/recognisers.h"
#include "output/qif_writer.h"
#include "run/progress.h"

namespace ledgrix {
namespace {

// Eight empty quoted fields and the opening quote of the ninth: a memo line.
constexpr std::string_view kMemoPrefix = "\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"";
// Four empty quoted fields and the opening quote of the fifth: an address line.
constexpr std::string_view kAddressPrefix = "\"\",\"\",\"\",\"\",\"";

bool StartsWith(const Text& line, std::string_view prefix) {
  return line.view().substr(0, prefix.size()) == prefix;
}

void SetUpFirstLine(ConversionState& s) {
  s.CategoryWritten = false;
  s.InTxn = false;
  s.FirstLine = false;
  s.LinePos = 1;
  s.HeldAddress.Clear();
  s.HeldMemo.Clear();
  s.TxnKey = Substring(s.RecordLine, 1, s.KeyLength);
}

}  // namespace

void HandleLine(Conversion& run) {
  ConversionState& s = run.state;
  run.in.ReadRest(s.RecordLine);
  run.in.SkipLine();
  if (s.RecordLine.empty()) return;
  if (s.FirstLine) SetUpFirstLine(s);

  // Memo and address lines belong to the open transaction whatever their leading bytes.
  if (StartsWith(s.RecordLine, kMemoPrefix)) {
    HandleMemoLine(run);
    return;
  }
  if (StartsWith(s.RecordLine, kAddressPrefix)) {
    HandleAddressLine(run);
    return;
  }

  if (s.TxnKey.view() != s.RecordLine.view().substr(0, s.KeyLength)) FlushTransaction(run);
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
