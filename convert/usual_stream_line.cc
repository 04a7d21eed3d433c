// Stream mode: a usual header line and a usual category line, each read in one pass from the
// input buffer where it lies whole there, then written.
//
// The pass takes the same fixed steps as ConvertHeader, ConvertDate, ConvertAmount,
// ConvertNumber, ConvertPayee and ConvertCategory take through ReadSourceChar, over a view of
// the bytes the input buffer holds instead, where a 13 or a 26 is a byte like any other, as it
// is to ReadSourceChar; only the payee's rest of the line and the category's skip to the next
// line stop at them. Where a step or a field would run past the bytes held, where a field or
// a name is too long to be taken in one piece, or where a 26 or the end of the bytes held
// comes before the line's 13 and the byte behind it, the step-by-step converters take the
// line. Nothing is written, nothing moves and nothing in the state changes before the whole
// line has been read.
#include <algorithm>
#include <string_view>

#include "base/byte_scan.h"
#include "convert/converters.h"
#include "convert/usual_line.h"
#include "diagnostics/error_log.h"
#include "output/qif_writer.h"

namespace ledgrix {
namespace {

// The most bytes a field or a name takes from the buffer in one piece behind the byte read
// last, as InputCursor::ReadRun takes them; a longer one goes step by step.
constexpr size_t kMostInPiece = Text::kMax - 1;

// ReadField over the buffer from the byte at `from` (the byte read last): up to a space, which
// the field keeps, or a comma, wherever the line ends; `next` becomes the index behind the
// stop. False where no stop comes within the piece. Fields are a few bytes long: a plain loop
// over them.
[[gnu::always_inline]] inline bool ReadFieldOfLine(std::string_view bytes, size_t from,
                                                   std::string_view& field, size_t& next) {
  if (from + 1 >= bytes.size()) return false;
  size_t end = from + 1 + std::min(bytes.size() - from - 1, kMostInPiece);
  size_t stop = from + 1;
  while (stop < end && bytes[stop] != static_cast<char>(kSpace) &&
         bytes[stop] != static_cast<char>(kComma))
    ++stop;
  if (stop == end) return false;
  field = std::string_view(bytes.data() + from,
                           stop - from + (bytes[stop] == static_cast<char>(kSpace) ? 1 : 0));
  if (IsEmptyQuotedFieldWithComma(field)) field = {};
  next = stop + 1;
  return true;
}

// Where the line that holds the byte at `from` ends: true, with `end` the index of its 13 and
// `pass` the index behind the line end (a 10 right after the 13 included, as SkipLine passes
// it), where the 13 comes within `most` bytes, before any 26, and a byte lies behind it.
bool LineEnd(std::string_view bytes, size_t from, size_t most, size_t& end, size_t& pass) {
  if (from >= bytes.size()) return false;
  most = std::min(bytes.size() - from, most);
  const auto* at = reinterpret_cast<const unsigned char*>(bytes.data()) + from;
  size_t length = FindEitherInLongRun(at, most, kCarriageReturn, kEndMark);
  if (length == most || at[length] != kCarriageReturn || from + length + 1 >= bytes.size())
    return false;
  end = from + length;
  pass = end + 1 + (at[length + 1] == kLineFeed ? 1 : 0);
  return true;
}

// What one usual header line holds, as the step-by-step converters would take it.
struct UsualHeader {
  char date[10];
  size_t date_size = 0;
  std::string_view amount;  // the T line's amount, after `minus` when that is set
  bool minus = false;
  std::string_view number;  // the N line's text; none when empty
  std::string_view rest;    // the rest of the line from the payee on: the P line
  unsigned char last = 0;   // the byte the last step read
  size_t pass = 0;          // the index behind the line end
};

// The header's fields by the fixed steps over `line`, the buffer from the opening quote (the
// byte read last) on; `next` is the index of the byte the next read takes.
bool ReadUsualHeader(std::string_view line, bool version10, bool import_ready, UsualHeader& h) {
  size_t n = line.size();
  if (n < 12) return false;
  char c = line[1];
  if (version10 && c == ' ') c = '0';
  if (c < '0' || c > '9') return false;

  // Date: month, day and year by their look-aheads, as ConvertDate reads them; the first
  // twelve bytes hold every step of the date.
  size_t k = 0;
  h.date[k++] = c;
  size_t next = 3;
  if (line[2] == '/') {
    h.date[k++] = '/';
  } else {
    h.date[k++] = line[2];
    h.date[k++] = '/';
    next = 4;
  }
  char day = line[next];
  if (line[next + 1] == '/') {
    h.date[k++] = ' ';
    h.date[k++] = day;
    next += 2;
  } else {
    h.date[k++] = day;
    h.date[k++] = line[next + 1];
    next += 3;
  }
  h.date[k++] = '/';
  if (import_ready) {
    h.date[k++] = line[next];
    h.date[k++] = line[next + 1];
  }
  h.date[k++] = line[next + 2];
  h.date[k++] = line[next + 3];
  h.date_size = k;
  next += 4;

  // Amount: the first column, or the second made negative when the first is a quote.
  size_t cur = next + 3;
  next += 4;
  if (cur >= n) return false;
  std::string_view field;
  if (line[cur] == static_cast<char>(kQuote)) {
    cur = next + 3;
    if (!ReadFieldOfLine(line, cur, field, next)) return false;
    h.minus = field.empty() || field[0] != '-';
    h.amount = h.minus ? field : field.substr(1);
  } else {
    if (!ReadFieldOfLine(line, cur, field, next)) return false;
    h.amount = field;
    h.minus = false;
    next += 4;
  }

  // Check number: a quote, or an unquoted field.
  cur = next + 1;
  next += 2;
  if (cur >= n) return false;
  if (line[cur] == static_cast<char>(kQuote)) {
    h.number = {};
    next += 2;
  } else if (!ReadFieldOfLine(line, cur, h.number, next)) {
    return false;
  }

  // Two steps to the payee, whose rest of the line ConvertPayee reads whole, shorter than 255
  // bytes.
  next += 2;
  size_t end = 0;
  if (next > n || !LineEnd(line, next, Text::kMax, end, h.pass)) return false;
  h.last = static_cast<unsigned char>(line[next - 1]);
  h.rest = std::string_view(line.data() + next, end - next);
  return true;
}

// What one usual category line holds.
struct UsualCategory {
  std::string_view amount;
  std::string_view name;
  unsigned char flag = 0;  // the byte four steps behind the name's closing quote: E, an expense
  size_t pass = 0;         // the index behind the line end
};

// The category's fields by the fixed steps over `line`, the buffer from the amount's first
// byte (the byte read last) on; then SkipLine's way to the line end, which a short run of
// bytes behind the flag must reach.
bool ReadUsualCategory(std::string_view line, UsualCategory& c) {
  size_t next = 0;
  if (!ReadFieldOfLine(line, 0, c.amount, next)) return false;
  size_t cur = next + 2;
  if (cur + 1 >= line.size()) return false;
  size_t most = std::min(line.size() - cur - 1, kMostInPiece);
  size_t run = FindEither(line.data() + cur + 1, most, kQuote, kQuote);
  if (run == most) return false;
  size_t quote = cur + 1 + run;
  c.name = std::string_view(line.data() + cur, quote - cur);
  size_t flag = quote + 4;
  size_t end = 0;
  constexpr size_t kMostBehindFlag = 16;
  if (flag >= line.size() || !LineEnd(line, flag + 1, kMostBehindFlag, end, c.pass)) return false;
  c.flag = static_cast<unsigned char>(line[flag]);
  return true;
}

}  // namespace

bool ConvertUsualStreamHeader(Conversion& run) {
  ConversionState& s = run.state;
  UsualHeader h;
  if (!ReadUsualHeader(run.in.BufferFromLastByte(), run.options.Version10, run.options.ImportReady,
                       h))
    return false;
  s.InTxn = true;
  // An empty log line closes the record of the split transaction before this one, written
  // where ConvertHeader writes it, behind the digit: the input passed so far bounds the log.
  run.in.PassInBuffer(1);
  if (s.InSplits) LogLine(run.error_log(), "");
  s.InSplits = false;
  WriteTextLine(run.out, "D", std::string_view(h.date, h.date_size));
  if (h.minus) {
    s.TxnAmount.SetChar('-');
    s.TxnAmount.Append(h.amount);
  } else {
    s.TxnAmount.Assign(h.amount);
  }
  WriteAmountLine<'T'>(run.out, run.options, s.TxnAmount.view());
  s.FieldText.Clear();
  if (!h.number.empty()) WriteTextLine(run.out, "N", h.number);
  WriteTextLine(run.out, "C*", "");
  // ConvertPayee: the P line is the rest of the line without its last two bytes. (The rest
  // also stays in TailText, which nothing reads before the transaction's end sets it anew.)
  WriteTextLine(run.out, "P", SubstringView(h.rest, 1, static_cast<int>(h.rest.size()) - 2));
  s.CurChar = h.last;
  s.CurText.SetChar(h.last);
  run.in.PassInBuffer(h.pass - 2);
  return true;
}

bool ConvertUsualStreamCategory(Conversion& run) {
  ConversionState& s = run.state;
  UsualCategory c;
  if (!ReadUsualCategory(run.in.BufferFromLastByte(), c)) return false;
  s.SplitAmount.Assign(c.amount);
  // As in ConvertCategory: every category line takes the last byte off TxnAmount.
  if (!s.TxnAmount.empty()) s.TxnAmount.Truncate(s.TxnAmount.size() - 1);
  s.FieldText.Assign(c.name);
  if (c.flag == 'E') s.SplitAmount.Prepend('-');
  s.CurChar = c.flag;
  s.CurText.SetChar(c.flag);
  run.in.PassInBuffer(c.pass - 1);
  WriteCategory(run);
  return true;
}

}  // namespace ledgrix
