// The adjustment rules of category names and the report of the names they changed: each
// name beside its adjusted form, in byte order.
#include "convert/adjustment_report.h"

#include <string>

#include "diagnostics/error_log.h"

namespace ledgrix {
namespace {

// The column in which the adjusted forms of names up to 34 bytes line up, less the indent.
constexpr int kNameColumnWidth = 35;

// QIF readers of MYM's time hold 15 characters of a category name.
constexpr int kShortNameLength = 15;

constexpr AdjustmentRule kColonRule = {
    ':', '*', &Conversion::ColonSet,
    "The following categories contained a colon & were adjusted as shown"};
constexpr AdjustmentRule kSlashRule = {
    '/', '@', &Conversion::SlashSet,
    "The following categories contained a slash & were adjusted as shown"};
constexpr AdjustmentRule kLengthRule = {
    kCutToReach, kCutToReach, &Conversion::LongSet,
    "The following categories were too long & were adjusted as shown"};

// The first colon and the first slash among the first 15 bytes are replaced, each registry
// recording the name as the rules before it left it; then the name is cut to 15.
constexpr AdjustmentRule kShortNameRows[] = {kColonRule, kSlashRule, kLengthRule};
const AdjustmentRules kShortNameRules = {kShortNameRows, kShortNameLength, false};

// Today's readers take a colon as the separator of a subcategory and hold any length; only a
// slash, read as the start of a class, is replaced, wherever it stands.
constexpr AdjustmentRule kFullNameRows[] = {kSlashRule};
const AdjustmentRules kFullNameRules = {kFullNameRows, Text::kMax, true};

std::string_view WithinReach(const AdjustmentRules& rules, const Text& name) {
  return name.view().substr(0, rules.reach);
}

// The adjusted form the report shows: the name as far as the reach, with the rule's change.
Text AdjustedForm(const AdjustmentRules& rules, const AdjustmentRule& rule, const Text& name) {
  Text adjusted = Substring(name, 1, rules.reach);
  ApplyRule(rules, rule, adjusted);
  return adjusted;
}

// The kind of the names a rule's section lists.
LogKind KindOf(const AdjustmentRule& rule) {
  if (rule.registry == &Conversion::LongSet) return LogKind::kLongName;
  if (rule.registry == &Conversion::SlashSet) return LogKind::kSlashName;
  return LogKind::kColonName;
}

void WriteSection(Conversion& run, const SortedTextSet& set, const AdjustmentRules& rules,
                  const AdjustmentRule& rule) {
  // The pieces are written one after another and not cut: a line may exceed 255 bytes.
  std::string line;
  for (std::string_view stored : set.InOrder()) {
    Text name(stored);
    int gap = kNameColumnWidth - name.size();
    line.assign(5, ' ');
    line += stored;
    line.append(gap < 1 ? 1 : gap, ' ');
    line += AdjustedForm(rules, rule, name).view();
    LogLine(run.error_log(), line, KindOf(rule));
  }
  LogLine(run.error_log(), "");
  LogLine(run.error_log(), "");
}

}  // namespace

const AdjustmentRules& CategoryRules(const ConversionOptions& options) {
  return options.FullCategories ? kFullNameRules : kShortNameRules;
}

size_t FirstChange(const AdjustmentRules& rules, const AdjustmentRule& rule, const Text& name) {
  if (rule.mark == kCutToReach)
    return name.size() > rules.reach ? static_cast<size_t>(rules.reach) : kNoChange;
  return WithinReach(rules, name).find(static_cast<char>(rule.mark));
}

void ApplyRuleFrom(const AdjustmentRules& rules, const AdjustmentRule& rule, size_t first,
                   Text& name) {
  if (first == kNoChange) return;
  if (rule.mark == kCutToReach) {
    name.Truncate(rules.reach);
    return;
  }
  std::string_view within = WithinReach(rules, name);
  for (size_t at = first; at != std::string_view::npos;
       at = within.find(static_cast<char>(rule.mark), at + 1)) {
    name.Replace(static_cast<int>(at), rule.replacement);
    if (!rules.every_mark) break;
  }
}

void ApplyRule(const AdjustmentRules& rules, const AdjustmentRule& rule, Text& name) {
  ApplyRuleFrom(rules, rule, FirstChange(rules, rule, name), name);
}

bool RecordAdjustment(SortedTextSet& set, const Text& text) { return set.Add(text); }

void ReportAllAdjustments(Conversion& run) {
  const AdjustmentRules& rules = CategoryRules(run.options);
  // The last adjustment made is the first section reported.
  for (auto rule = rules.rows.rbegin(); rule != rules.rows.rend(); ++rule) {
    const SortedTextSet& set = run.*rule->registry;
    if (set.Count() == 0) continue;
    LogLine(run.error_log(), rule->heading);
    WriteSection(run, set, rules, *rule);
  }
}

}  // namespace ledgrix
