// One category line: its amount, its name with the adjustments QIF readers need, and the
// decision between a plain L line and the S and $ lines of a split.
#include "convert/converters.h"
#include "diagnostics/adjustment_report.h"
#include "diagnostics/error_log.h"
#include "input/advance.h"
#include "output/qif_writer.h"

namespace ledgrix {
namespace {

// Names longer than this, or with a colon or slash at or before it, are adjusted.
constexpr int kMaxCategoryLength = 15;

// Records the name and replaces the first `mark` when it stands among the first 15 bytes.
void ReplaceFirst(Text& name, unsigned char mark, unsigned char replacement,
                  SortedTextSet& registry) {
  // The first occurrence counts only when it stands among the first 15 bytes.
  size_t at = name.view().substr(0, kMaxCategoryLength).find(static_cast<char>(mark));
  if (at == std::string_view::npos) return;
  int p = static_cast<int>(at) + 1;
  RecordAdjustment(registry, name);
  // Deleting the byte at p and inserting the replacement there, done in place.
  name.Replace(p - 1, replacement);
}

void AdjustName(Conversion& run, Text& name) {
  ReplaceFirst(name, ':', '*', run.ColonSet);
  ReplaceFirst(name, '/', '@', run.SlashSet);
  if (name.size() > kMaxCategoryLength) {
    RecordAdjustment(run.LongSet, name);
    name.Truncate(kMaxCategoryLength);
  }
}

}  // namespace

void ConvertCategory(Conversion& run) {
  ConversionState& s = run.state;
  ReadField(run);
  s.SplitAmount = s.FieldText;
  if (s.LineMode) {
    StepLine(run, 1);
  } else {
    // The T amount ended with a space; every stream-mode category line takes one byte off.
    if (!s.TxnAmount.empty()) s.TxnAmount.Truncate(s.TxnAmount.size() - 1);
    StepSource(run, 3);
  }

  // The name: from the character the cursor stands on up to the next quote, or to where the
  // line or the data runs out.
  s.FieldText = s.CurText;
  StepUntil(run, s.FieldText, kQuote, kQuote);

  if (!(s.InSplits && s.BypassSplits)) AdjustName(run, s.FieldText);

  Advance(run, 2, 4);
  if (!s.LineMode) {
    // The flag character E marks an expense: its amount is negative.
    if (s.CurChar == 'E') s.SplitAmount = JoinText(Text("-"), s.SplitAmount);
    run.in.SkipLine();
  }

  if (!s.InSplits) {
    WriteQifLine(run, "L", s.FieldText);
    s.CategoryWritten = true;
  } else {
    s.CategoryWritten = false;
  }
  if (!(s.TxnAmount == s.SplitAmount)) s.InSplits = true;
  if (s.InSplits && !s.BypassSplits) {
    WriteQifLine(run, "S", s.FieldText);
    WriteQifLine(run, "$", s.SplitAmount);
  }
  if (s.InSplits && s.BypassSplits) {
    if (s.CategoryWritten) {
      LogEntry(run, {"Allocation being bypassed, please adjust manually", s.RecordLine.view()});
    } else {
      LogLine(run, s.RecordLine);
    }
  }
}

}  // namespace ledgrix
