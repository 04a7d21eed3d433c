// The QIF file's records: the header lines of the import-ready form passed over, each record's
// lines taken up to its ^ line, and what a record needs a look for by its own lines.
#include <string>
#include <string_view>

#include "reconcile/readers.h"

namespace ledgrix::reconcile {
namespace {

bool Begins(std::string_view line, std::string_view start) {
  return line.substr(0, start.size()) == start;
}

void Add(std::string& what, std::string_view finding) {
  if (!what.empty()) what += "; ";
  what += finding;
}

// A finding that shows the line it is about, in quotes so that its spaces show.
void Add(std::string& what, std::string_view finding, const Text& line) {
  Add(what, finding);
  what += ": \"";
  what += line.view();
  what += '"';
}

}  // namespace

void QifRecord::Start(int64_t record_number) {
  number = record_number;
  unclosed = false;
  date_line.Clear();
  payee_line.Clear();
  d_lines = 0;
  date_reads = false;
  t_lines = 0;
  amount_reads = false;
  s_lines = 0;
  dollar_lines = 0;
  dollars_read = true;
  dollar_sum = Total();
  l_lines = 0;
  category = false;
  stray = false;
}

bool QifReader::ReadAmount(std::string_view text, int64_t& cents) const {
  if (!opts_.import_ready && !text.empty() && text.back() == ' ') text.remove_suffix(1);
  return ReadCents(text, cents);
}

bool QifReader::PeekLine(std::string_view& line) {
  if (at_ == blocks_.end()) {
    if (!blocks_.Next()) return false;
    at_ = blocks_.begin();
  }
  const unsigned char* stop = LineBlocks::FindEitherLineEnd(at_);
  line = std::string_view(reinterpret_cast<const char*>(at_), static_cast<size_t>(stop - at_));
  return true;
}

void QifReader::SkipHeader() {
  std::string_view line;
  if (!PeekLine(line)) {
    header_missing_ = true;
    return;
  }
  if (line == "!Account") {
    // The account block, up to and with its ^ line.
    PassLine(line);
    while (PeekLine(line)) {
      PassLine(line);
      if (Begins(line, "^")) break;
    }
    if (!PeekLine(line)) {
      header_missing_ = true;
      return;
    }
  }
  if (Begins(line, "!Type:")) {
    PassLine(line);
    return;
  }
  // The line is left to be read as the first record's.
  header_missing_ = true;
}

namespace {

// Counts one more line of a kind a record holds once, up to 2; true for the first.
bool FirstOfItsKind(int& lines) {
  if (lines == 0) {
    lines = 1;
    return true;
  }
  lines = 2;
  return false;
}

bool IsLineEnd(unsigned char c) { return c == 13 || c == 10; }

std::string_view LineTo(const unsigned char* line, const unsigned char* stop) {
  return std::string_view(reinterpret_cast<const char*>(line), static_cast<size_t>(stop - line));
}

}  // namespace

// The dates and amounts of the records are read on the way to their line ends, in the usual form
// of each; only a line in another form is found first and then read by the general rules.

inline const unsigned char* QifReader::ReadAmountLine(const unsigned char* line, bool& reads,
                                                      int64_t& cents) const {
  const unsigned char* at = line + 1;
  if (ReadUsualAmount(at, cents)) {
    if (!opts_.import_ready && *at == ' ') ++at;
    if (IsLineEnd(*at)) {
      reads = true;
      return at;
    }
  }
  return ReadOtherAmountLine(line, reads, cents);
}

const unsigned char* QifReader::ReadOtherAmountLine(const unsigned char* line, bool& reads,
                                                    int64_t& cents) const {
  const unsigned char* stop = LineBlocks::FindEitherLineEnd(line);
  reads = ReadAmount(LineTo(line + 1, stop), cents);
  return stop;
}

inline const unsigned char* QifReader::TakeDate(QifRecord& record, const unsigned char* line) {
  if (!FirstOfItsKind(record.d_lines)) return LineBlocks::FindEitherLineEnd(line);
  const unsigned char* stop = line + 1;
  if (ReadUsualDate(stop, record.date) && IsLineEnd(*stop)) {
    record.date_reads = true;
  } else {
    stop = LineBlocks::FindEitherLineEnd(line);
    record.date_reads = ReadDate(LineTo(line + 1, stop), record.date);
  }
  CopyLine(record.date_line, LineTo(line, stop));
  return stop;
}

inline const unsigned char* QifReader::TakeAmount(QifRecord& record, const unsigned char* line) {
  if (!FirstOfItsKind(record.t_lines)) return LineBlocks::FindEitherLineEnd(line);
  const unsigned char* stop = ReadAmountLine(line, record.amount_reads, record.cents);
  // Shown only when it does not read.
  if (!record.amount_reads) record.amount_line.Assign(LineTo(line, stop));
  return stop;
}

inline const unsigned char* QifReader::TakeSplitAmount(QifRecord& record,
                                                       const unsigned char* line) {
  ++record.dollar_lines;
  bool reads;
  int64_t cents;
  const unsigned char* stop = ReadAmountLine(line, reads, cents);
  if (reads) {
    record.dollar_sum.Add(cents);
  } else if (record.dollars_read) {
    record.dollars_read = false;
    record.bad_dollar_line.Assign(LineTo(line, stop));
  }
  return stop;
}

void QifReader::TakeStrayLine(QifRecord& record, std::string_view line) {
  if (!record.stray) {
    record.stray = true;
    record.stray_line.Assign(line);
  }
}

bool QifReader::Next(QifRecord& record) {
  if (!started_) {
    started_ = true;
    if (opts_.import_ready) SkipHeader();
  }
  if (ended_) return false;
  record.Start(count_ + 1);
  bool any = false;
  for (;;) {
    const unsigned char* end = blocks_.end();
    // The lines of a record taken where they stand, by their first byte; the lines that only
    // count are taken here, the others by calls that return their line end.
    for (const unsigned char* at = at_; at < end;) {
      any = true;
      const unsigned char* stop;
      // An empty line's first byte is its line end, which is no QIF field either.
      switch (*at) {
        case '^':
          // The usual ^ line is the ^ alone.
          at_ = LineBlocks::PastLineEnd(IsLineEnd(at[1]) ? at + 1
                                                         : LineBlocks::FindEitherLineEnd(at));
          ++count_;
          if (record.amount_reads) total_.Add(record.cents);
          return true;
        case 'D':
          stop = TakeDate(record, at);
          break;
        case 'T':
          stop = TakeAmount(record, at);
          break;
        case '$':
          stop = TakeSplitAmount(record, at);
          break;
        // A line whose first byte is a field's code is searched for its line end from the byte
        // after it.
        case 'S':
          ++record.s_lines;
          stop = LineBlocks::FindEitherLineEnd(at + 1);
          break;
        case 'L':
          ++record.l_lines;
          stop = LineBlocks::FindEitherLineEnd(at + 1);
          if (stop - at > 1) record.category = true;
          break;
        case 'C':
          // The usual C line is the C and one byte.
          stop = !IsLineEnd(at[1]) && IsLineEnd(at[2]) ? at + 2 : LineBlocks::FindEitherLineEnd(at);
          break;
        case 'N':
        case 'A':
        case 'M':
          stop = LineBlocks::FindEitherLineEnd(at + 1);
          break;
        case 'P':
          stop = LineBlocks::FindEitherLineEnd(at + 1);
          if (record.payee_line.empty()) CopyLine(record.payee_line, LineTo(at, stop));
          break;
        default:
          stop = LineBlocks::FindEitherLineEnd(at);
          TakeStrayLine(record, LineTo(at, stop));
      }
      at = LineBlocks::PastLineEnd(stop);
    }
    if (!blocks_.Next()) break;
    at_ = blocks_.begin();
  }
  at_ = blocks_.end();
  ended_ = true;
  record.unclosed = any;
  return any;
}

void DescribeFindings(const QifRecord& r, const ReconcileOptions& opts, std::string& what) {
  if (r.unclosed) Add(what, "no ^ line ends it");
  if (r.d_lines == 0) {
    Add(what, "no D line");
  } else {
    if (!r.date_reads) Add(what, "D line is not a date", r.date_line);
    if (r.d_lines > 1) Add(what, "more than one D line");
  }
  if (r.t_lines == 0) {
    Add(what, "no T line");
  } else {
    if (!r.amount_reads) {
      Add(what, "T amount is not a number with at most two decimals", r.amount_line);
    }
    if (r.t_lines > 1) Add(what, "more than one T line");
  }
  if (r.s_lines != r.dollar_lines) {
    Add(what,
        std::to_string(r.s_lines) + " S lines but " + std::to_string(r.dollar_lines) + " $ lines");
  }
  if (!r.dollars_read) {
    Add(what, "$ amount is not a number", r.bad_dollar_line);
  } else if (r.dollar_lines > 0 && r.amount_reads) {
    if (!r.dollar_sum.in_range) {
      Add(what, "split amounts add up to more than can be counted");
    } else if (r.dollar_sum.cents != r.cents) {
      Add(what, "split amounts add up to " + FormatAmount(r.dollar_sum.cents) + ", not " +
                    FormatAmount(r.cents));
    }
  }
  if (!opts.splits_bypassed && !r.category)
    Add(what, r.l_lines == 0 ? "no L line" : "empty L line");
  if (r.stray) Add(what, "line that is no QIF field", r.stray_line);
}

}  // namespace ledgrix::reconcile
