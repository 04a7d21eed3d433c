// The kinds of entries the error log holds, counted for the summary of a run without questions.
#pragma once

#include <cstdint>
#include <string>

namespace ledgrix {

/// One kind of log entry, in the order the summary names them (the order of the table in the
/// README's "errfile.txt" section). kNone: lines that count for nothing, such as the empty
/// line after a split transaction and the lines that head or end a section.
enum class LogKind : int {
  kLongName,            ///< the category report: a name too long, shortened
  kSlashName,           ///< the category report: a name with a slash
  kColonName,           ///< the category report: a name with a colon
  kBypassedAllocation,  ///< a split line left out with --bypass-splits
  kMemoLine,            ///< a memo line not converted
  kAddressLine,         ///< an address line not converted
  kHeldLinesCut,        ///< a transaction with more address and memo lines than are held
  kUnexpectedEnd,       ///< the stream layout: a transaction ended by an unexpected line
  kBypassedRecord,      ///< the stream layout: a record bypassed between transactions
  kLeftOutLines,        ///< the log bound: lines left out at the log's limit
  kEndMark,             ///< data after an end-of-file mark, not read
  kRecordToLook,        ///< the reconciliation: a record or transaction that needs a look
  kNone,
};

constexpr int kLogKinds = static_cast<int>(LogKind::kNone);

/// How many entries of each kind a log holds.
struct LogCounts {
  int64_t of[kLogKinds] = {};
  void Add(LogKind kind, int64_t n = 1) {
    if (kind != LogKind::kNone) of[static_cast<int>(kind)] += n;
  }
};

/// The singular and plural text of a kind, as they follow the count ("1 memo line not
/// converted", "2 memo lines not converted").
struct LogKindText {
  const char* one;
  const char* many;
};
LogKindText TextOf(LogKind kind);

/// What the summary says a log holds: each kind with a count above 0, in the order of
/// LogKind, joined by ", "; "nothing to look at" when no kind has one.
std::string DescribeLogCounts(const LogCounts& counts);

}  // namespace ledgrix
