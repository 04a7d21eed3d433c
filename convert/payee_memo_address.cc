// The free-text lines of a transaction: payee, memo and address.
#include "convert/converters.h"
#include "convert/flush.h"
#include "diagnostics/error_log.h"
#include "output/qif_writer.h"

namespace ledgrix {
namespace {

// Line mode: where the text of a memo and of an address line begins (1-based), right after
// its prefix.
constexpr int kMemoTextStart = static_cast<int>(kMemoPrefix.size()) + 1;
constexpr int kAddressTextStart = static_cast<int>(kAddressPrefix.size()) + 1;
// Line mode: the most address and memo lines, together, that one transaction holds. A
// transaction of millions of them would otherwise hold them all until its flush.
constexpr int64_t kMostHeldLines = 10000;

// Stream mode: the rest of the line (its first 255 bytes), past its line end, in one scan: a
// view of the input buffer, which lasts until the next read.
std::string_view TakeRestOfLine(Conversion& run) { return run.in.ReadLine(); }

// Stream mode: writes `code` and `rest` less its last `drop` characters.
void WriteRestOfLine(Conversion& run, std::string_view code, std::string_view rest, int drop) {
  WriteTextLine(run.out, code, SubstringView(rest, 1, static_cast<int>(rest.size()) - drop));
}

// Stream mode: the payee line's rest stays in TailText, as the rest of a refused header's
// line does; a memo or an address line goes to the QIF file alone.
void KeepInTailText(ConversionState& s, std::string_view rest) { s.TailText.Assign(rest); }

// Line mode: holds `code` and RecordLine from `start` on, less its last character, as the
// next line of a held list; past the bound the line is left out, and the first one left out
// says so in the log. A line that comes where no record can take it (before any transaction,
// after a split line, after a line that ended the transaction) goes to the log with
// `not_converted`, so that nothing is dropped without a word.
void HoldLine(Conversion& run, HeldLines& held, const char* code, int start,
              std::string_view not_converted, LogKind kind) {
  ConversionState& s = run.state;
  if (!s.CategoryWritten) {
    LogEntry(run.error_log(), {not_converted, s.RecordLine}, kind);
    return;
  }
  if (s.HeldAddress.Count() + s.HeldMemo.Count() >= kMostHeldLines) {
    if (!s.HeldLinesFull) {
      LogLine(run.error_log(),
              JoinText(Text("More than 10000 address and memo lines in one transaction, the "
                            "rest left out: "),
                       s.TxnKey),
              LogKind::kHeldLinesCut);
    }
    s.HeldLinesFull = true;
    return;
  }
  int length = static_cast<int>(s.RecordLine.size());
  held.Add(code, SubstringView(s.RecordLine, start, length - start));
}

}  // namespace

void ConvertPayee(Conversion& run) {
  ConversionState& s = run.state;
  if (!run.options.LineMode) {
    std::string_view rest = TakeRestOfLine(run);
    KeepInTailText(s, rest);
    WriteRestOfLine(run, "P", rest, 2);
    return;
  }
  s.LinePos -= 1;
  int length = static_cast<int>(s.RecordLine.size());
  std::string_view tail = SubstringView(s.RecordLine, s.LinePos, length - s.LinePos);
  s.TailText.Assign(tail);
  size_t quote = tail.find(static_cast<char>(kQuote));
  int q = quote == std::string_view::npos ? 0 : static_cast<int>(quote) + 1;
  s.HeldPayee.Assign("P");
  s.HeldPayee.Append(SubstringView(s.RecordLine, s.LinePos, q - 1));
  s.LinePos += q;
  s.CurText.Clear();
}

void HandleMemoLine(Conversion& run) {
  ConversionState& s = run.state;
  if (!run.options.LineMode) {
    WriteRestOfLine(run, "M", TakeRestOfLine(run), 1);
    // The character after the memo line is consumed here; a memo ends the transaction.
    s.CurChar = run.in.ReadSourceChar();
    s.TxnDone = true;
    return;
  }
  if (s.SplitAmountHeld) {
    // Right after a split line: the memo is that split's own, its E line before its $ line.
    int length = static_cast<int>(s.RecordLine.size());
    WriteTextLine(run.out, "E",
                  SubstringView(s.RecordLine, kMemoTextStart, length - kMemoTextStart));
    WriteHeldSplitAmount(run);
    return;
  }
  HoldLine(run, s.HeldMemo, "M", kMemoTextStart, "Memo line not converted, please add it manually",
           LogKind::kMemoLine);
}

void HandleAddressLine(Conversion& run) {
  ConversionState& s = run.state;
  if (!run.options.LineMode) {
    WriteRestOfLine(run, "A", TakeRestOfLine(run), 1);
    return;
  }
  HoldLine(run, s.HeldAddress, "A", kAddressTextStart,
           "Address line not converted, please add it manually", LogKind::kAddressLine);
}

}  // namespace ledgrix
