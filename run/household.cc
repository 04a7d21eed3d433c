// Several exports into one folder: every check first, then each account's QIF file and log,
// then all.qif with each transfer between the accounts once, and the summary table.
#include "run/household.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/conversion_options.h"
#include "convert/adjustment_report.h"
#include "platform/files.h"
#include "platform/terminal.h"
#include "reconcile/reconcile.h"
#include "run/file_policy.h"
#include "run/screen_text.h"

namespace ledgrix {
namespace {

constexpr const char* kAllName = "all.qif";

// The folder's part of the name of a file in it.
std::string InFolder(const std::string& folder, const std::string& name) {
  return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

// The TYPE of `account`: the last --type that names it, else that of --import-ready.
std::string TypeOf(const RunOptions& options, const std::string& account) {
  std::string type = options.account_type;
  for (const auto& [name, given] : options.types) {
    if (name == account) type = given;
  }
  return type;
}

// What the checks of DIR itself find: empty when it is a folder, or can be made as one.
std::string CheckFolder(const std::string& folder) {
  if (IsFolder(folder)) return "";
  if (OutputExists(folder)) return "The folder " + ShownName(folder) + " of --into is not a folder";
  std::string parent =
      FolderOf(folder.ends_with('/') ? folder.substr(0, folder.size() - 1) : folder);
  if (!IsFolder(parent))
    return "The folder " + ShownName(folder) +
           " of --into cannot be created: " + ShownName(parent) + " is not a folder";
  return "";
}

// ---------------------------------------------------------------------------------------------
// The transfers. A record of account A whose L line is [B], B another account of the run, and
// the first record of B not yet paired whose L line is [A], with the same D line and the
// opposite T amount, are one transfer: all.qif keeps it in the account given first.

// The L line that names `account` in brackets, as the converter writes it: the category rules
// of the chosen form apply to the bracketed name as to any category.
std::string TransferLine(const std::string& account, bool full_categories) {
  ConversionOptions options;
  options.FullCategories = full_categories;
  const AdjustmentRules& rules = CategoryRules(options);
  Text name("[" + account + "]");
  for (const AdjustmentRule& rule : rules.rows) ApplyRule(rules, rule, name);
  return "L" + std::string(name.view());
}

// Cents of a T line's amount ("-1,234.50", "25.5"); false when it is no amount.
bool CentsOf(std::string_view amount, int64_t& cents) {
  while (!amount.empty() && amount.back() == ' ') amount.remove_suffix(1);
  bool negative = !amount.empty() && amount.front() == '-';
  if (negative || (!amount.empty() && amount.front() == '+')) amount.remove_prefix(1);
  int64_t value = 0;
  int decimals = -1;
  for (char c : amount) {
    if (c == ',') continue;
    if (c == '.' && decimals < 0) {
      decimals = 0;
      continue;
    }
    if (c < '0' || c > '9' || decimals >= 2 || value > INT64_MAX / 100) return false;
    value = value * 10 + (c - '0');
    if (decimals >= 0) ++decimals;
  }
  if (amount.empty()) return false;
  for (int d = decimals < 0 ? 0 : decimals; d < 2; ++d) value *= 10;
  cents = negative ? -value : value;
  return true;
}

// One record of an account's QIF file that names another account of the run in its L line.
struct TransferSide {
  int64_t record;    // its number among the account's records, from 0
  int other;         // the account its L line names
  std::string date;  // its D line
  int64_t cents;
};

// Reads a QIF file that the conversion wrote, line by line, each line with its line end.
class QifLines {
 public:
  explicit QifLines(const std::string& name) : source_(OpenInputFile(name).source) {}
  ~QifLines() {
    try {
      source_->Close();
    } catch (const RunFailure&) {
      // Read only: nothing of it is lost.
    }
  }
  template <typename Each>
  void ForEach(Each each) {
    std::string line;
    unsigned char buffer[1 << 16];
    for (size_t n; (n = source_->Read(buffer, sizeof buffer)) > 0;) {
      for (size_t i = 0; i < n; ++i) {
        line += static_cast<char>(buffer[i]);
        if (buffer[i] == '\n') {
          each(line);
          line.clear();
        }
      }
    }
    if (!line.empty()) each(line);
  }

 private:
  std::unique_ptr<ByteSource> source_;
};

std::string_view WithoutEnd(std::string_view line) {
  if (line.ends_with('\n')) line.remove_suffix(1);
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

// The records of a QIF file follow its !Type: line; the account block before it ends with a
// ^ line of its own.
struct RecordCounter {
  bool in_records = false;
  int64_t record = 0;
  // The number of the record `line` belongs to; -1 for a header line.
  int64_t Take(std::string_view line) {
    if (!in_records) {
      in_records = line.starts_with("!Type:");
      return -1;
    }
    int64_t at = record;
    if (WithoutEnd(line) == "^") ++record;
    return at;
  }
};

// The transfer sides of every account's QIF file: the records whose L line is one of `lines`
// (that of another account) and whose T amount reads.
std::vector<std::vector<TransferSide>> FindTransferSides(const std::vector<ExportJob>& jobs,
                                                         const std::vector<std::string>& lines) {
  std::vector<std::vector<TransferSide>> sides(jobs.size());
  for (size_t a = 0; a < jobs.size(); ++a) {
    QifLines qif(jobs[a].output);
    RecordCounter counter;
    std::string date, amount;
    int other = -1;
    qif.ForEach([&](const std::string& raw) {
      int64_t record = counter.Take(raw);
      if (record < 0) return;
      std::string_view line = WithoutEnd(raw);
      if (line.starts_with("D")) {
        date = line;
      } else if (line.starts_with("T")) {
        amount = line.substr(1);
      } else if (line.starts_with("L")) {
        for (size_t b = 0; b < lines.size(); ++b) {
          if (b != a && line == lines[b]) other = static_cast<int>(b);
        }
      } else if (line == "^") {
        int64_t cents = 0;
        if (other >= 0 && CentsOf(amount, cents)) sides[a].push_back({record, other, date, cents});
        date.clear();
        amount.clear();
        other = -1;
      }
    });
  }
  return sides;
}

// Pairs the sides and gives, for each account, the records that all.qif leaves out, in file
// order; counts the pairs. A side whose L line names an account given later is kept and
// takes the first side not yet taken of that account that names it back, on its date with
// the opposite amount; a side that names an account given earlier waits to be taken.
std::vector<std::vector<int64_t>> PairTransfers(const std::vector<std::vector<TransferSide>>& sides,
                                                int64_t& pairs) {
  using Key = std::tuple<int, std::string, int64_t>;  // the account named, date, cents
  std::vector<std::map<Key, std::deque<int64_t>>> waiting(sides.size());
  for (size_t b = 0; b < sides.size(); ++b) {
    for (const TransferSide& side : sides[b]) {
      if (static_cast<size_t>(side.other) < b)
        waiting[b][Key{side.other, side.date, side.cents}].push_back(side.record);
    }
  }
  std::vector<std::vector<int64_t>> left_out(sides.size());
  pairs = 0;
  for (size_t a = 0; a < sides.size(); ++a) {
    for (const TransferSide& kept : sides[a]) {
      if (static_cast<size_t>(kept.other) < a) continue;
      auto found = waiting[kept.other].find(Key{static_cast<int>(a), kept.date, -kept.cents});
      if (found == waiting[kept.other].end() || found->second.empty()) continue;
      left_out[kept.other].push_back(found->second.front());
      found->second.pop_front();
      ++pairs;
    }
  }
  for (std::vector<int64_t>& records : left_out) std::sort(records.begin(), records.end());
  return left_out;
}

// Buffered writes into all.qif.
class AllQif {
 public:
  explicit AllQif(const std::string& name) : sink_(CreateFileForWriting(name)) {}
  void Put(std::string_view bytes) {
    buffer_ += bytes;
    if (buffer_.size() >= kChunk) Flush();
  }
  void Close() {
    Flush();
    sink_->Close();
  }

 private:
  static constexpr size_t kChunk = 1 << 16;
  void Flush() {
    sink_->Write(reinterpret_cast<const unsigned char*>(buffer_.data()), buffer_.size());
    buffer_.clear();
  }
  std::unique_ptr<ByteSink> sink_;
  std::string buffer_;
};

// every account's file in the order given, less the records that `left_out` names.
void WriteAll(const std::vector<ExportJob>& jobs, const std::string& name,
              const std::vector<std::vector<int64_t>>& left_out) {
  AllQif all(name);
  for (size_t a = 0; a < jobs.size(); ++a) {
    QifLines qif(jobs[a].output);
    RecordCounter counter;
    size_t next = 0;
    const std::vector<int64_t>& skip = left_out[a];
    qif.ForEach([&](const std::string& line) {
      int64_t record = counter.Take(line);
      while (next < skip.size() && skip[next] < record) ++next;
      if (record >= 0 && next < skip.size() && skip[next] == record) return;
      all.Put(line);
    });
  }
  all.Close();
}

// ---------------------------------------------------------------------------------------------
// The summary: one row per export, then all.qif and its transfers.

std::string Padded(const std::string& text, size_t width, bool right) {
  std::string gap(width > text.size() ? width - text.size() : 0, ' ');
  return right ? gap + text : text + gap;
}

std::string SummaryTable(const std::vector<ExportJob>& jobs, const std::string& all,
                         int64_t pairs) {
  std::vector<std::vector<std::string>> rows = {
      {"Export", "Layout", "Transactions", "Total", "Reconciled"}};
  for (const ExportJob& job : jobs) {
    const Conversion& run = *job.files.run;
    rows.push_back({ShownName(job.input, false), run.options.LineMode ? "line" : "stream",
                    std::to_string(job.totals.transactions),
                    job.qif_total_known ? FormatAmount(job.qif_total) : "unknown",
                    job.reconciled_whole ? "yes" : "no, see " + ShownName(job.log, false)});
  }
  size_t widths[5] = {};
  for (const auto& row : rows) {
    for (size_t c = 0; c < 5; ++c) widths[c] = std::max(widths[c], row[c].size());
  }
  std::string text;
  for (const auto& row : rows) {
    std::string line;
    for (size_t c = 0; c < 5; ++c) {
      bool number = c == 2 || c == 3;
      std::string cell = c == 4 ? row[c] : Padded(row[c], widths[c], number);
      line += (c == 0 ? "" : "  ") + cell;
    }
    text += line + "\n";
  }
  text += "All accounts: " + ShownName(AbsolutePath(all), false) + ", " + std::to_string(pairs) +
          (pairs == 1 ? " transfer" : " transfers") + " between them written once\n";
  return text;
}

}  // namespace

int RunIntoFolder(const ParsedArguments& args, const CharsetTable* charset,
                  std::vector<ExportJob>& jobs) {
  QuietenControlEcho();
  const RunOptions& options = args.options;
  const std::string& folder = options.into;
  const std::string all = InFolder(folder, kAllName);

  // Every check of every export before any file is created or emptied.
  std::vector<std::string> refusals;
  std::string unusable = CheckFolder(folder);
  if (!unusable.empty()) refusals.push_back(unusable);
  for (const std::string& input : args.exports) {
    ExportJob& job = jobs.emplace_back();
    std::string account = AccountOfExport(input);
    job.input = input;
    job.output = InFolder(folder, account + ".qif");
    job.log = InFolder(folder, account + ".log");
    job.options = options;
    job.options.account_name = account;
    job.options.account_type = TypeOf(options, account);
    job.answers = AnswersOf(options);
    for (const std::string& line : CheckJobFiles(job, "remove it")) refusals.push_back(line);
    // Every file the run writes into DIR is its own: a log there is not replaced unasked.
    if (OutputExists(job.log) && !options.overwrite.value_or(false) && !IsUnsafeLogFile(job.log))
      refusals.push_back("Log file " + ShownName(job.log) +
                         " already exists: give --overwrite to replace it");
  }
  if (OutputExists(all) && !options.overwrite.value_or(false))
    refusals.push_back("Output file " + ShownName(all) +
                       " already exists: give --overwrite to replace it");
  // An export must not be one of the files written for another account, or all.qif.
  for (const ExportJob& job : jobs) {
    std::vector<std::string> written = {all};
    for (const ExportJob& other : jobs) {
      if (&other == &job) continue;
      written.push_back(other.output);
      written.push_back(other.log);
    }
    for (const std::string& name : written) {
      if (CompareFiles(job.input, name) != Sameness::kDifferent)
        refusals.push_back("The export " + ShownName(job.input) + " is " + ShownName(name) +
                           ", which the run writes");
    }
  }
  if (!refusals.empty()) return Refuse(refusals);
  for (ExportJob& job : jobs) {
    std::string refused = OpenJobInput(job);
    if (!refused.empty()) refusals.push_back(refused);
  }
  if (!refusals.empty()) return Refuse(refusals);

  if (!IsFolder(folder) && !MakeFolder(folder))
    return Refuse({"The folder " + ShownName(folder) + " of --into cannot be created"});
  // The logs are one per folder: a second run into DIR would mix its logs into these.
  if (!LockFolder(folder))
    return Refuse({"Another conversion is running in the folder " + ShownName(folder) +
                   "; try again when it has ended"});

  std::unique_ptr<ByteSink> screen = StandardOutput();
  int status = kExitNormal;
  for (ExportJob& job : jobs) {
    std::string refused = CreateJobFiles(job, screen.get(), charset, FormOf(options));
    if (!refused.empty()) return Refuse({refused});
    ConvertJob(job, true);
    std::string warning = JobWarning(job);
    if (!warning.empty()) Tell("warning: " + warning);
    if (job.status != kExitNormal) status = job.status;
  }

  std::vector<std::string> lines;
  for (const ExportJob& job : jobs)
    lines.push_back(TransferLine(job.options.account_name, options.full_categories));
  std::vector<std::vector<TransferSide>> sides = FindTransferSides(jobs, lines);
  int64_t pairs = 0;
  std::vector<std::vector<int64_t>> left_out = PairTransfers(sides, pairs);
  WriteAll(jobs, all, left_out);
  if (!options.quiet) jobs.front().files.run->console.Write(SummaryTable(jobs, all, pairs));
  RestoreTerminal();
  return status;
}

}  // namespace ledgrix
