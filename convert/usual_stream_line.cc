// Stream mode: a usual header line and a usual category line, each read in one pass from the
// input buffer where it lies whole there, then written.
//
// The pass takes the same fixed steps as ConvertHeader, ConvertDate, ConvertAmount,
// ConvertNumber, ConvertPayee and ConvertCategory take through ReadSourceChar, over a view of
// the line instead: where a step would reach the line's 13, where a 26 comes before it, and
// where the line does not lie whole in the buffer's segment with the byte behind its 13, the
// step-by-step converters take the line. Nothing is written, nothing moves and nothing in the
// state changes before the whole line has been read.
#include <string_view>

#include "base/byte_scan.h"
#include "convert/converters.h"
#include "convert/usual_line.h"
#include "diagnostics/error_log.h"
#include "output/qif_writer.h"

namespace ledgrix {
namespace {

// The line of the byte read last: `bytes` from that byte to the line's 13, not included, and
// `pass`, how many bytes behind the first the cursor moves to pass the 13 and a 10 right after
// it, as SkipLine does.
struct StreamLine {
  std::string_view bytes;
  size_t pass = 0;
};

// True where the byte read last, the rest of its line, its 13 and the byte behind that lie in
// the cursor's segment, the line shorter than 255 bytes and without a 26.
bool LineOfLastByte(const InputCursor& in, StreamLine& line) {
  std::string_view segment = in.SegmentFromLastByte();
  size_t most = segment.size() < Text::kMax ? segment.size() : Text::kMax;
  const auto* bytes = reinterpret_cast<const unsigned char*>(segment.data());
  size_t end = FindEitherInLongRun(bytes, most, kCarriageReturn, kEndMark);
  if (end == most || bytes[end] != kCarriageReturn || end + 1 >= segment.size()) return false;
  line.bytes = segment.substr(0, end);
  line.pass = end + (bytes[end + 1] == kLineFeed ? 1 : 0);
  return true;
}

// ReadField over the buffer from the byte at `from` (the byte read last): up to a space, which
// the field keeps, or a comma; `next` becomes the index behind the stop. False where no stop
// comes before the line's end.
bool ReadFieldOfLine(std::string_view line, size_t from, std::string_view& field, size_t& next) {
  if (from >= line.size()) return false;
  size_t stop =
      from + 1 + FindEither(line.data() + from + 1, line.size() - from - 1, kSpace, kComma);
  if (stop >= line.size()) return false;
  field = line.substr(from, stop - from + (line[stop] == static_cast<char>(kSpace) ? 1 : 0));
  // An empty quoted field read from the comma before it: ,"" means nothing.
  if (field == ",\"\"") field = {};
  next = stop + 1;
  return true;
}

// What one usual header line holds, as the step-by-step converters would take it.
struct UsualHeader {
  char date[10];
  size_t date_size = 0;
  std::string_view amount;  // the T line's amount, after `minus` when that is set
  bool minus = false;
  std::string_view number;  // the N line's text; none when empty
  std::string_view rest;    // the rest of the line from the payee on: the P line and TailText
  unsigned char last = 0;   // the byte the last step read
};

// The header's fields by the fixed steps, from the opening quote at index 0 (the byte read
// last); `next` is the index of the byte the next read takes.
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

  // Two steps to the payee, whose rest of the line ConvertPayee reads; no step may reach the
  // line's end.
  next += 2;
  if (next > n) return false;
  h.last = static_cast<unsigned char>(line[next - 1]);
  h.rest = line.substr(next);
  return true;
}

// What one usual category line holds.
struct UsualCategory {
  std::string_view amount;
  std::string_view name;
  unsigned char flag = 0;  // the byte four steps behind the name's closing quote: E, an expense
};

// The category's fields by the fixed steps, from its amount's first byte at index 0 (the byte
// read last).
bool ReadUsualCategory(std::string_view line, UsualCategory& c) {
  size_t next = 0;
  if (!ReadFieldOfLine(line, 0, c.amount, next)) return false;
  size_t cur = next + 2;
  if (cur >= line.size()) return false;
  size_t quote = cur + 1 + FindEither(line.data() + cur + 1, line.size() - cur - 1, kQuote, kQuote);
  if (quote >= line.size()) return false;
  c.name = line.substr(cur, quote - cur);
  size_t flag = quote + 4;
  if (flag >= line.size()) return false;
  c.flag = static_cast<unsigned char>(line[flag]);
  return true;
}

}  // namespace

bool ConvertUsualStreamHeader(Conversion& run) {
  ConversionState& s = run.state;
  StreamLine line;
  UsualHeader h;
  if (!LineOfLastByte(run.in, line) || !ReadUsualHeader(line.bytes, s.Version10, s.ImportReady, h))
    return false;
  s.InTxn = true;
  // An empty log line closes the record of the split transaction before this one, written
  // where ConvertHeader writes it, behind the digit: the input passed so far bounds the log.
  run.in.PassInSegment(1);
  if (s.InSplits) LogLine(run.error_log(), "");
  s.InSplits = false;
  WriteQifLine(run.out, s.Form, "D", std::string_view(h.date, h.date_size));
  if (h.minus) {
    s.TxnAmount.SetChar('-');
    s.TxnAmount.Append(h.amount);
  } else {
    s.TxnAmount.Assign(h.amount);
  }
  WriteQifLine(run.out, s.Form, "T", s.TxnAmount);
  s.FieldText.Clear();
  if (!h.number.empty()) WriteQifLine(run.out, s.Form, "N", h.number);
  WriteQifLine(run.out, s.Form, "C*", "");
  // ConvertPayee: the rest of the line stays in TailText, the P line without its last two.
  s.TailText.Assign(h.rest);
  WriteQifLine(run.out, s.Form, "P", SubstringView(h.rest, 1, static_cast<int>(h.rest.size()) - 2));
  s.CurChar = h.last;
  s.CurText.SetChar(h.last);
  run.in.PassInSegment(line.pass - 1);
  return true;
}

bool ConvertUsualStreamCategory(Conversion& run) {
  ConversionState& s = run.state;
  StreamLine line;
  UsualCategory c;
  if (!LineOfLastByte(run.in, line) || !ReadUsualCategory(line.bytes, c)) return false;
  s.SplitAmount.Assign(c.amount);
  // As in ConvertCategory: every category line takes the last byte off TxnAmount.
  if (!s.TxnAmount.empty()) s.TxnAmount.Truncate(s.TxnAmount.size() - 1);
  s.FieldText.Assign(c.name);
  if (c.flag == 'E') s.SplitAmount.Prepend('-');
  s.CurChar = c.flag;
  s.CurText.SetChar(c.flag);
  run.in.PassInSegment(line.pass);
  WriteCategory(run);
  return true;
}

}  // namespace ledgrix
