// Line mode: a usual transaction or split line read into locals in one pass, then written.
//
// The pass takes the same fixed steps as ConvertHeader, ConvertDate, ConvertAmount,
// ConvertNumber, ConvertPayee and ConvertCategory, over the line itself instead of through
// LinePos and CurText; a step that would leave the line, a field that a space ends, a missing
// quote or a line that may have been cut at 255 bytes sends the line back to those converters.
// Nothing is written and nothing in the state changes before the whole line has been read.
#include "convert/usual_line.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "convert/converters.h"
#include "convert/flush.h"
#include "convert/progress.h"
#include "diagnostics/error_log.h"
#include "output/qif_writer.h"

namespace ledgrix {
namespace {

// What one usual line holds, as the step-by-step converters would take it.
struct UsualLine {
  char date[10];  // the D line's text
  size_t date_size = 0;
  std::string_view amount;  // the T line's amount, after `minus` when that is set
  bool minus = false;
  std::string_view number;        // the N line's text; none when empty
  std::string_view payee;         // the held P line's text
  size_t key_length = 0;          // the key: up to the byte right behind the payee's closing quote
  std::string_view split_amount;  // the category line's amount
  std::string_view name;          // the category name before its adjustments
  size_t name_end = 0;            // the index of the quote that closes the name
};

// An unquoted field that begins with the byte at `from` (CurText) and runs to the next space
// or comma behind it, as ReadField takes it: true, with `stop` the index of a comma that ends
// it, when there is one before any space and before the line's end. Fields are a few bytes
// long: a plain loop over them.
[[gnu::always_inline]] inline bool FieldEndsAtComma(std::string_view line, size_t from,
                                                    size_t& stop) {
  size_t at = from + 1;
  while (at < line.size() && line[at] != static_cast<char>(kComma) &&
         line[at] != static_cast<char>(kSpace))
    ++at;
  stop = at;
  return at < line.size() && line[at] == static_cast<char>(kComma);
}

// ReadField's field from `from` to `stop`: an empty quoted field read from the comma before it
// means nothing.
[[gnu::always_inline]] inline std::string_view FieldOf(std::string_view line, size_t from,
                                                       size_t stop) {
  std::string_view field(line.data() + from, stop - from);
  return IsEmptyQuotedFieldWithComma(field) ? std::string_view() : field;
}

// The index of the first quote from `from` on, below `end`; `end` when there is none.
size_t FindQuote(std::string_view line, size_t from, size_t end) {
  if (from >= end) return end;
  const void* quote = std::memchr(line.data() + from, kQuote, end - from);
  return quote ? static_cast<size_t>(static_cast<const char*>(quote) - line.data()) : end;
}

// The header and category fields of `line` by the fixed steps; false where the line leaves
// the usual form. Indices are 0-based; `cur` is where CurText would stand.
bool ReadUsualLine(std::string_view line, bool version10, bool import_ready, UsualLine& u) {
  size_t n = line.size();
  // A line of 255 bytes may be the cut first part of a longer one.
  if (n >= static_cast<size_t>(Text::kMax) || n < 3 || line[0] != static_cast<char>(kQuote))
    return false;

  // Date: the digit test on the month's first character, then month, day and year by their
  // look-aheads, as ConvertDate reads them.
  char c = line[1];
  if (version10 && c == ' ') c = '0';
  if (c < '0' || c > '9') return false;
  size_t k = 0;
  u.date[k++] = c;
  size_t i = 3;
  if (line[2] == '/') {
    u.date[k++] = '/';
  } else {
    u.date[k++] = line[2];
    u.date[k++] = '/';
    i = 4;
  }
  if (i + 1 >= n) return false;
  char day = line[i] == ' ' ? '0' : line[i];
  if (line[i + 1] == '/') {
    u.date[k++] = ' ';
    u.date[k++] = day;
    i += 2;
  } else {
    u.date[k++] = day;
    u.date[k++] = line[i + 1];
    i += 3;
  }
  u.date[k++] = '/';
  if (i + 3 >= n) return false;
  if (import_ready) {
    u.date[k++] = line[i];
    u.date[k++] = line[i + 1];
  }
  u.date[k++] = line[i + 2];
  u.date[k++] = line[i + 3];
  u.date_size = k;

  // Amount: the first column, or the second made negative when the first is "".
  size_t cur = i + 6;
  if (cur >= n) return false;
  size_t stop = 0;
  if (line[cur] == static_cast<char>(kQuote)) {
    cur += 3;
    if (cur >= n || !FieldEndsAtComma(line, cur, stop)) return false;
    std::string_view payment = FieldOf(line, cur, stop);
    u.minus = payment.empty() || payment[0] != '-';
    u.amount = u.minus ? payment : payment.substr(1);
    cur = stop;
  } else {
    if (!FieldEndsAtComma(line, cur, stop)) return false;
    u.amount = FieldOf(line, cur, stop);
    u.minus = false;
    cur = stop + 2;
  }

  // Check number: "" or an unquoted field.
  cur += 1;
  if (cur >= n) return false;
  if (line[cur] == static_cast<char>(kQuote)) {
    u.number = {};
    cur += 2;
  } else {
    if (!FieldEndsAtComma(line, cur, stop)) return false;
    u.number = FieldOf(line, cur, stop);
    cur = stop;
  }

  // Payee: from two places on up to the first quote before the line's last byte.
  size_t payee = cur + 2;
  if (payee + 1 >= n) return false;
  size_t quote = FindQuote(line, payee, n - 1);
  if (quote == n - 1) return false;
  u.payee = std::string_view(line.data() + payee, quote - payee);
  u.key_length = quote + 2;

  // The category: its amount right behind the key, up to a comma; the name from two places
  // behind that comma to the next quote.
  size_t amount = quote + 2;
  if (amount >= n || !FieldEndsAtComma(line, amount - 1, stop)) return false;
  u.split_amount = std::string_view(line.data() + amount, stop - amount);
  size_t name = stop + 2;
  if (name >= n) return false;
  size_t name_end = FindQuote(line, name + 1, n);
  if (name_end == n) return false;
  u.name = std::string_view(line.data() + name, name_end - name);
  u.name_end = name_end;
  return true;
}

// As HandleLine's test: the line's first KeyLength bytes (all of it when shorter) are TxnKey.
bool HasTxnKey(const ConversionState& s) {
  size_t length = std::min(static_cast<size_t>(s.KeyLength), s.RecordLine.size());
  return static_cast<size_t>(s.TxnKey.size()) == length &&
         std::memcmp(s.TxnKey.data(), s.RecordLine.data(), length) == 0;
}

// ConvertCategory on the fields read: the state as its reads leave it, then its writes.
void TakeCategory(Conversion& run, const UsualLine& u) {
  ConversionState& s = run.state;
  s.SplitAmount.Assign(u.split_amount);
  s.FieldText.Assign(u.name);
  // Where the step after the name's closing quote leaves LinePos.
  s.LinePos = static_cast<int>(u.name_end) + 5;
  WriteCategory(run);
}

// ConvertHeader on the fields read. TailText, which only the stream layout reads, is not kept.
void TakeHeader(Conversion& run, const UsualLine& u) {
  ConversionState& s = run.state;
  s.InTxn = true;
  if (s.InSplits) LogLine(run.error_log(), "");
  s.InSplits = false;
  WriteTextLine(run.out, "D", std::string_view(u.date, u.date_size));
  if (u.minus) {
    s.TxnAmount.SetChar('-');
    s.TxnAmount.Append(u.amount);
  } else {
    s.TxnAmount.Assign(u.amount);
  }
  WriteAmountLine<'T'>(run.out, run.options, s.TxnAmount.view());
  if (!u.number.empty()) WriteTextLine(run.out, "N", u.number);
  WriteTextLine(run.out, "C*", "");
  ++s.BatchCount;
  s.HeldPayee.SetChar('P');
  s.HeldPayee.Append(u.payee);
  s.KeyLength = static_cast<int>(u.key_length);
  s.TxnKey.Assign(s.RecordLine.substr(0, u.key_length));
  ++s.RecordCount;
  TakeCategory(run, u);
}

}  // namespace

bool ConvertUsualLine(Conversion& run) {
  ConversionState& s = run.state;
  UsualLine u;
  if (!ReadUsualLine(s.RecordLine, run.options.Version10, run.options.ImportReady, u)) return false;
  bool has_key = HasTxnKey(s);
  // A split line's category begins right behind the open transaction's key: the same place
  // as in this line, unless the key came from elsewhere.
  if (has_key && s.InTxn && static_cast<size_t>(s.KeyLength) != u.key_length) return false;

  if (!has_key || (s.InTxn && !s.InSplits && u.split_amount == s.TxnAmount.view()))
    FlushTransaction(run);
  if (s.InTxn) {
    ++s.RecordCount;
    s.OnSplitLine = true;
    TakeCategory(run, u);
    s.OnSplitLine = false;
  } else {
    TakeHeader(run, u);
  }
  s.CurText.Clear();
  if (s.BatchCount == kProgressBatch) ReportProgress(run);
  return true;
}

}  // namespace ledgrix
