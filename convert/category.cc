// One category line: its amount, its name with the adjustments QIF readers need, and the
// decision between a plain L line and the S and $ lines of a split.
#include "convert/adjustment_report.h"
#include "convert/advance.h"
#include "convert/converters.h"
#include "diagnostics/error_log.h"
#include "output/qif_writer.h"

namespace ledgrix {
namespace {

// Each rule of the chosen form in turn: the name as it stands is recorded in the rule's
// registry before the rule changes it. The rules are fixed for the run and the registries are
// sets, so a name seen before gets the form the memo holds and would leave the registries as
// they are: only a name seen for the first time runs the rules.
void AdjustName(Conversion& run, Text& name) {
  std::string_view adjusted;
  NameMemo::Place place;
  if (run.AdjustedNames.Find(name.view(), adjusted, place)) {
    name.Assign(adjusted);
    return;
  }
  const Text seen(name);
  const AdjustmentRules& rules = CategoryRules(run.options);
  for (const AdjustmentRule& rule : rules.rows) {
    size_t first_change = FirstChange(rules, rule, name);
    if (first_change == kNoChange) continue;
    RecordAdjustment(run.*rule.registry, name);
    ApplyRuleFrom(rules, rule, first_change, name);
  }
  run.AdjustedNames.Record(place, seen.view(), name.view());
}

// The name into FieldText: from the character the cursor stands on up to the next quote, or
// to where the line or the data runs out.
void ReadName(Conversion& run) {
  ConversionState& s = run.state;
  if (run.options.LineMode) {
    s.FieldText.Clear();
    s.FieldText.Append(s.CurText);
    StepUntil(s, s.FieldText, kQuote, kQuote);
    return;
  }
  unsigned char stop = 0;
  std::string_view name = run.in.ReadRun(s.CurText, kQuote, kQuote, false, s.FieldText, stop);
  if (name.data() != reinterpret_cast<const char*>(s.FieldText.data())) s.FieldText.Assign(name);
  s.CurChar = stop;
  s.CurText.SetChar(stop);
}

// The L, or S and $, lines of the category and the bypassed split's log line: the last part
// of ConvertCategory, and of WriteCategory.
[[gnu::always_inline]] inline void WriteCategoryLines(Conversion& run);

}  // namespace

void ConvertCategory(Conversion& run) {
  ConversionState& s = run.state;
  s.SplitAmount.Assign(ReadField(run));
  if (run.options.LineMode) {
    StepLine(run, 1);
  } else {
    // Every stream-mode category line takes the last byte off TxnAmount before comparing.
    // When the T amount ended with a space, the first line removes just that space; later
    // lines shorten the amount itself, which matters only while InSplits is still false.
    if (!s.TxnAmount.empty()) s.TxnAmount.Truncate(s.TxnAmount.size() - 1);
    StepSource(run, 3);
  }

  ReadName(run);

  if (!(s.InSplits && run.options.BypassSplits)) AdjustName(run, s.FieldText);

  Advance(run, 2, 4);
  if (!run.options.LineMode) {
    // The flag character E marks an expense: its amount is negative.
    if (s.CurChar == 'E') s.SplitAmount.Prepend('-');
    run.in.SkipLine();
  }
  WriteCategoryLines(run);
}

void WriteCategory(Conversion& run) {
  ConversionState& s = run.state;
  if (!(s.InSplits && run.options.BypassSplits)) AdjustName(run, s.FieldText);
  WriteCategoryLines(run);
}

namespace {

void WriteCategoryLines(Conversion& run) {
  ConversionState& s = run.state;
  if (!s.InSplits) {
    WriteCategoryLine<'L'>(run.out, run.options, s.FieldText.view());
    ++s.CategoryLines;
    s.CategoryWritten = true;
  } else {
    s.CategoryWritten = false;
  }
  if (s.TxnAmount.view() != s.SplitAmount.view()) s.InSplits = true;
  if (s.InSplits && !run.options.BypassSplits) {
    WriteCategoryLine<'S'>(run.out, run.options, s.FieldText.view());
    ++s.SplitLines;
    if (s.OnSplitLine && run.options.HoldsSplitAmounts()) {
      // A memo line may follow with the split's E line, which goes before the $ line.
      s.HeldSplitAmount.Assign(s.SplitAmount.view());
      s.SplitAmountHeld = true;
    } else {
      WriteAmountLine<'$'>(run.out, run.options, s.SplitAmount.view());
    }
  }
  if (s.InSplits && run.options.BypassSplits) {
    if (s.CategoryWritten) {
      LogEntry(run.error_log(), {"Allocation being bypassed, please adjust manually", s.RecordLine},
               LogKind::kBypassedAllocation);
    } else {
      LogLine(run.error_log(), s.RecordLine, LogKind::kBypassedAllocation);
    }
  }
}

}  // namespace
}  // namespace ledgrix
