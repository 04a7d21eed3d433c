// Stream mode: a transaction is a header line and indented lines whose leading spaces tell
// address, category, memo and end lines apart.
#include <string>

#include "convert/converters.h"
#include "convert/progress.h"
#include "convert/recognisers.h"
#include "convert/usual_line.h"
#include "diagnostics/error_log.h"
#include "output/qif_writer.h"

namespace ledgrix {
namespace {

// Indent counts: the leading spaces and the first character that is not a space.
constexpr int64_t kUnindented = 1;
constexpr int64_t kMemoOrEnd = 6;
constexpr int64_t kAddress = 11;

// TailText between two records is in one of three states, which decide whether a character
// outside a transaction is logged:
// - empty: no transaction completed and no header refused yet, the start of the run; logged;
// - a single space: a transaction completed and no header refused since; not logged;
// - the rest of the line of the header refused last (ConvertHeader); logged with that rest.
// A refused header whose rest is a single space reads as the second state.
void MarkTransactionCompleted(ConversionState& s) { s.TailText.SetChar(kSpace); }
bool TransactionCompletedLast(const ConversionState& s) { return s.TailText.Is(kSpace); }

void ReadIntoCurrent(Conversion& run) {
  run.state.CurChar = run.in.ReadSourceChar();
  run.state.CurText.SetChar(run.state.CurChar);
}

// Reads the leading spaces of a line and the character that stops them.
int64_t CountIndent(Conversion& run) {
  ConversionState& s = run.state;
  int64_t count = run.in.ReadWhile(kSpace, s.CurChar);
  s.CurText.SetChar(s.CurChar);
  return count;
}

// A line without indentation ends the transaction; unless it is a split, the line is lost
// into the log.
void EndAtUnindentedLine(Conversion& run) {
  ConversionState& s = run.state;
  s.TxnDone = true;
  if (s.InSplits) return;
  s.TailText.Assign(run.in.ReadLine());
  Text record = JoinText(JoinText(Text("record => "), Text::Char(s.CurChar)), s.TailText);
  LogEntry(run.error_log(), {"unexpected end of transaction", record.view(), ""},
           LogKind::kUnexpectedEnd);
}

void HandleTransactionLines(Conversion& run) {
  ConversionState& s = run.state;
  do {
    int64_t count = CountIndent(run);
    if (count == kUnindented) {
      EndAtUnindentedLine(run);
    } else if (count == kMemoOrEnd) {
      if (s.CurText.Is(kQuote)) {
        HandleMemoLine(run);
      } else {
        s.CurChar = run.in.ReadSourceChar();
        s.TxnDone = true;
      }
    } else if (count == kAddress) {
      HandleAddressLine(run);
    } else if (count > kAddress) {
      if (!run.usual_lines || !ConvertUsualStreamCategory(run)) ConvertCategory(run);
    }
  } while (!s.TxnDone);
  MarkTransactionCompleted(s);
  WriteTextLine(run.out, "^", "");
  ++s.BatchCount;
  ReportProgress(run);
}

void LogBypassedRecord(Conversion& run) {
  ConversionState& s = run.state;
  // Every character after a refused line repeats this entry: once the log is full, it is
  // not even composed.
  constexpr int64_t kLines = 5;
  if (LeaveOutEntry(run.state.Log, kLines)) return;
  Text record = JoinText(JoinText(Text("record ==> "), Text::Char(s.CurChar)), s.TailText);
  record = JoinText(record, Text(" bypassed"));
  std::string count = "last good record count = " + std::to_string(TransactionsCounted(s));
  LogEntry(run.error_log(),
           {"EOT test loop", "unexpected data on header record", record.view(), count, ""},
           LogKind::kBypassedRecord);
}

}  // namespace

void HandleStreamRecord(Conversion& run) {
  ConversionState& s = run.state;
  ReadIntoCurrent(run);
  s.InTxn = false;
  s.TxnDone = false;
  if (s.CurText.Is(kQuote) && (!run.usual_lines || !ConvertUsualStreamHeader(run)))
    ConvertHeader(run);
  if (s.InTxn) {
    HandleTransactionLines(run);
  } else if (!TransactionCompletedLast(s)) {
    LogBypassedRecord(run);
  }
}

}  // namespace ledgrix
