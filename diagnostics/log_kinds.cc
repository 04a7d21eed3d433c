// The texts of the log's kinds of entries in the summary.
#include "diagnostics/log_kinds.h"

namespace ledgrix {
namespace {

// In the order of LogKind; the README's "errfile.txt" section lists them so.
constexpr LogKindText kTexts[kLogKinds] = {
    {"category name cut to length", "category names cut to length"},
    {"category name with its slash replaced", "category names with their slash replaced"},
    {"category name with its colon replaced", "category names with their colon replaced"},
    {"allocation bypassed", "allocations bypassed"},
    {"memo line not converted", "memo lines not converted"},
    {"address line not converted", "address lines not converted"},
    {"transaction with its address and memo lines cut",
     "transactions with their address and memo lines cut"},
    {"transaction ended by an unexpected line", "transactions ended by an unexpected line"},
    {"header record bypassed", "header records bypassed"},
    {"log line left out at the log's limit", "log lines left out at the log's limit"},
    {"end-of-file mark with data after it not read",
     "end-of-file marks with data after them not read"},
    {"record to look at", "records to look at"},
};

}  // namespace

// The kind's number is the row in kTexts, so the table must keep the order of LogKind. kNone
// equals kLogKinds, one past the last row, and must not be passed here.
LogKindText TextOf(LogKind kind) { return kTexts[static_cast<int>(kind)]; }

// With 2 under kMemoLine and 1 under kEndMark the result is "2 memo lines not converted, 1
// end-of-file mark with data after it not read".
std::string DescribeLogCounts(const LogCounts& counts) {
  std::string text;
  for (int k = 0; k < kLogKinds; ++k) {
    int64_t n = counts.of[k];
    if (n == 0) continue;
    // Testing the text instead of k keeps a comma from leading when the first kinds have no
    // entries.
    if (!text.empty()) text += ", ";
    // The parentheses are needed: without them the whole sum would become the condition of the ?:
    // operator.
    text += std::to_string(n) + " " + (n == 1 ? kTexts[k].one : kTexts[k].many);
  }
  return text.empty() ? "nothing to look at" : text;
}

}  // namespace ledgrix
