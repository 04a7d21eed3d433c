// The registries' report: each adjusted name beside its adjusted form, in byte order.
#include "diagnostics/adjustment_report.h"

#include <string>

#include "diagnostics/error_log.h"

namespace ledgrix {
namespace {

// The column in which the adjusted forms of names up to 34 bytes line up, less the indent.
constexpr int kNameColumnWidth = 35;

Text AdjustedForm(const Text& name, AdjustmentKind kind) {
  Text adjusted = Substring(name, 1, 15);
  if (kind == AdjustmentKind::kTooLong) return adjusted;
  Text mark = Text(kind == AdjustmentKind::kSlash ? "/" : ":");
  Text replacement = Text(kind == AdjustmentKind::kSlash ? "@" : "*");
  int p = FindText(mark, name);
  DeleteText(adjusted, p, 1);
  InsertText(replacement, adjusted, p);
  return adjusted;
}

}  // namespace

void RecordAdjustment(SortedTextSet& set, const Text& text) { set.Add(text); }

void ReportAdjustments(Conversion& run, const SortedTextSet& set, AdjustmentKind kind) {
  // The pieces are written one after another and not cut: a line may exceed 255 bytes.
  std::string line;
  for (std::string_view stored : set.InOrder()) {
    Text name(stored);
    int gap = kNameColumnWidth - name.size();
    line.assign(5, ' ');
    line += stored;
    line.append(gap < 1 ? 1 : gap, ' ');
    line += AdjustedForm(name, kind).view();
    LogLine(run, line);
  }
  LogLine(run, "");
  LogLine(run, "");
}

void ReportAllAdjustments(Conversion& run) {
  if (run.LongSet.Count() > 0) {
    LogLine(run, "The following categories were too long & were adjusted as shown");
    ReportAdjustments(run, run.LongSet, AdjustmentKind::kTooLong);
  }
  if (run.SlashSet.Count() > 0) {
    LogLine(run, "The following categories contained a slash & were adjusted as shown");
    ReportAdjustments(run, run.SlashSet, AdjustmentKind::kSlash);
  }
  if (run.ColonSet.Count() > 0) {
    LogLine(run, "The following categories contained a colon & were adjusted as shown");
    ReportAdjustments(run, run.ColonSet, AdjustmentKind::kColon);
  }
}

}  // namespace ledgrix
