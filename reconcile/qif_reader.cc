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

// Counts one more line of a kind a record holds once, up to 2; true for the first.
bool FirstOfItsKind(int& lines) {
  if (lines == 0) {
    lines = 1;
    return true;
  }
  lines = 2;
  return false;
}

}  // namespace

void QifRecord::Start(int64_t record_number) {
  *this = QifRecord();
  number = record_number;
}

bool QifReader::ReadAmount(std::string_view text, int64_t& cents) const {
  if (!opts_.ImportReady && !text.empty() && text.back() == ' ') text.remove_suffix(1);
  return ReadCents(text, cents);
}

void QifReader::SkipHeader() {
  if (!lines_.Next(line_)) {
    header_missing_ = true;
    return;
  }
  std::string_view type = opts_.AccountType;
  if (line_.kept == "!Account") {
    // The account block, up to and with its ^ line: the name and type of the options.
    std::string block;
    while (lines_.Next(line_) && !Begins(line_.kept, "^")) {
      block += line_.kept;
      block += '\n';
    }
    if (!opts_.AccountName.empty() &&
        block != "N" + opts_.AccountName + "\nT" + std::string(type) + "\n") {
      header_differs_ = true;
    }
    if (!lines_.Next(line_)) {
      header_missing_ = true;
      return;
    }
  } else if (!opts_.AccountName.empty()) {
    header_differs_ = true;
  }
  if (Begins(line_.kept, "!Type:")) {
    if (!type.empty() && line_.kept.substr(6) != type) header_differs_ = true;
    return;
  }
  // The line is left to be read as the first record's.
  header_missing_ = true;
  held_ = true;
}

void QifReader::TakeLine(QifRecord& record, std::string_view line) {
  if (line.empty()) {
    // An empty line is no QIF field either.
    if (!record.stray) {
      record.stray = true;
      record.stray_line.Clear();
    }
    return;
  }
  std::string_view text = line.substr(1);
  switch (line[0]) {
    case 'D':
      if (FirstOfItsKind(record.d_lines)) {
        record.date_reads = ReadDate(text, record.date);
        record.date_line.Assign(line);
      }
      return;
    case 'T':
      if (FirstOfItsKind(record.t_lines)) {
        record.amount_reads = ReadAmount(text, record.cents);
        // Shown only when it does not read.
        if (!record.amount_reads) record.amount_line.Assign(line);
      }
      return;
    case 'S':
      ++record.s_lines;
      if (record.split_open) record.pairs_broken = true;
      record.split_open = true;
      return;
    case 'E':
      // A split's memo stands between its S and its $ line.
      if (!record.split_open) record.e_outside = true;
      return;
    case '$': {
      ++record.dollar_lines;
      if (!record.split_open) record.pairs_broken = true;
      record.split_open = false;
      int64_t cents;
      if (ReadAmount(text, cents)) {
        record.dollar_sum.Add(cents);
      } else if (record.dollars_read) {
        record.dollars_read = false;
        record.bad_dollar_line.Assign(line);
      }
      return;
    }
    case 'L':
      ++record.l_lines;
      if (!text.empty()) record.category = true;
      return;
    case 'P':
      if (record.payee_line.empty()) record.payee_line.Assign(line);
      return;
    case 'C':
    case 'N':
    case 'A':
    case 'M':
      return;
  }
  if (!record.stray) {
    record.stray = true;
    record.stray_line.Assign(line);
  }
}

bool QifReader::Next(QifRecord& record) {
  if (!started_) {
    started_ = true;
    if (opts_.ImportReady) SkipHeader();
  }
  if (ended_) return false;
  record.Start(count_ + 1);
  // The lines are taken into a local: stores into it cannot change the line reader's state,
  // which then stays in registers from line to line.
  Line line;
  if (held_) {
    held_ = false;
    line = line_;
  } else if (!lines_.Next(line)) {
    ended_ = true;
    return false;
  }
  // Each line up to the ^ line that closes the record.
  auto take = [&](const Line& next) {
    if (!next.kept.empty() && next.kept[0] == '^') return false;
    TakeLine(record, next.kept);
    return true;
  };
  if (take(line) ? lines_.TakeQifLines(take) : true) {
    if (record.split_open) record.pairs_broken = true;
    ++count_;
    if (record.amount_reads) total_.Add(record.cents);
    return true;
  }
  // Lines after the last ^ line.
  ended_ = true;
  record.unclosed = true;
  return true;
}

bool HasFindings(const QifRecord& r, const ConversionOptions& opts) {
  bool splits_add_up = r.dollar_lines == 0 || !r.amount_reads || !r.dollars_read ||
                       (r.dollar_sum.in_range && r.dollar_sum.cents == r.cents);
  return r.unclosed || r.d_lines != 1 || !r.date_reads || r.t_lines != 1 || !r.amount_reads ||
         r.s_lines != r.dollar_lines || r.pairs_broken || r.e_outside || !r.dollars_read ||
         !splits_add_up || (!opts.BypassSplits && !r.category) || r.l_lines > 1 || r.stray;
}

void DescribeFindings(const QifRecord& r, const ConversionOptions& opts, std::string& what) {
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
  } else if (r.pairs_broken) {
    Add(what, "S and $ lines not in pairs");
  }
  if (r.e_outside) Add(what, "E line outside a split");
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
  if (r.l_lines > 1) {
    Add(what, std::to_string(r.l_lines) + " L lines");
  } else if (!opts.BypassSplits && !r.category) {
    Add(what, r.l_lines == 0 ? "no L line" : "empty L line");
  }
  if (r.stray) Add(what, "line that is no QIF field", r.stray_line);
}

}  // namespace ledgrix::reconcile
