// The adjustments of category names, the registries that record them, and their report at
// the end of the error log.
#pragma once

#include <span>
#include <string_view>

#include "convert/conversion.h"
#include "diagnostics/sorted_text_set.h"

namespace ledgrix {

/// The mark of the length rule, which cuts a name instead of replacing a byte.
constexpr unsigned char kCutToReach = 0;

/// One adjustment of category names: the byte it replaces (kCutToReach for the cut), the byte
/// put in its place, the registry that records every name it changes, and the heading of that
/// registry's section of the report.
struct AdjustmentRule {
  unsigned char mark;
  unsigned char replacement;
  SortedTextSet Conversion::*registry;
  std::string_view heading;
};

/// The adjustments of one form of output, in the order they are made; the report lists their
/// sections the other way round. A mark counts only among the first `reach` bytes of a name,
/// and the length rule cuts a name to `reach` bytes. `every_mark`: every mark within reach is
/// replaced, not only the first.
struct AdjustmentRules {
  std::span<const AdjustmentRule> rows;
  int reach;
  bool every_mark;
};

/// The rules of the form chosen in `options`: names as the QIF readers of MYM's time hold them
/// (colon, slash, cut to 15), or whole names with FullCategories (every slash, nothing else).
const AdjustmentRules& CategoryRules(const ConversionOptions& options);

/// What FirstChange gives for a rule that does not change the name.
constexpr size_t kNoChange = std::string_view::npos;

/// Where `rule` first changes `name`: the index of its first mark within reach, or for the
/// length rule the reach where the name is longer than it; kNoChange when it changes nothing.
size_t FirstChange(const AdjustmentRules& rules, const AdjustmentRule& rule, const Text& name);

/// Makes the change of `rule` on `name`, whose first change FirstChange gave as `first`:
/// the mark found there is not looked for again.
void ApplyRuleFrom(const AdjustmentRules& rules, const AdjustmentRule& rule, size_t first,
                   Text& name);

/// Makes the change of `rule` on `name`; a name it does not apply to stays as it is.
void ApplyRule(const AdjustmentRules& rules, const AdjustmentRule& rule, Text& name);

/// Adds the registry's own copy of `text` unless an equal text is present; true when it was
/// added, false when the registry held it already.
bool RecordAdjustment(SortedTextSet& set, const Text& text);

/// One section for every registry of the chosen form that holds anything (too long, slash,
/// colon; with FullCategories slash alone): its heading, one line per name in ascending
/// order beside its adjusted form, two empty lines.
void ReportAllAdjustments(Conversion& run);

}  // namespace ledgrix
