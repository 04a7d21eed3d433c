// The reconciliation's own readers: lines, amounts and dates, the export's transactions and the
// QIF file's records. Used only by reconcile.cc; the rules they follow are told in reconcile.h.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/text.h"
#include "channel/channel.h"
#include "reconcile/reconcile.h"

namespace ledgrix::reconcile {

/// A sum of cents that remembers whether it ever left the range of int64_t.
struct Total {
  int64_t cents = 0;
  bool in_range = true;
  void Add(int64_t amount) {
    // Added as unsigned, which wraps; the sum left the range exactly when it differs in sign
    // from both of the numbers added.
    uint64_t sum = static_cast<uint64_t>(cents) + static_cast<uint64_t>(amount);
    if (((sum ^ static_cast<uint64_t>(cents)) & (sum ^ static_cast<uint64_t>(amount))) >> 63) {
      in_range = false;
      return;
    }
    cents = static_cast<int64_t>(sum);
  }
};

/// An amount: an optional "-", digits with an optional "." and at most two decimals after it,
/// at least one digit, at most 15 before the point. Nothing else, no spaces. False when the text
/// is no such amount.
bool ReadCents(std::string_view text, int64_t& cents);

/// A calendar date read from month/day/year.
struct Date {
  int month = 0;
  int day = 0;
  int year = 0;
  int year_digits = 0;  ///< 2 or 4
};

/// Month and day of one or two characters (two: a digit or a space, then a digit), a year of
/// two or four digits, slashes between them, nothing else; month 1 to 12, day 1 to 31.
bool ReadDate(std::string_view text, Date& date);

/// True when both are the same day; a two-digit year equals the last two digits of a four-digit
/// one.
inline bool SameDay(const Date& a, const Date& b) {
  if (a.month != b.month || a.day != b.day) return false;
  if (a.year_digits == b.year_digits) return a.year == b.year;
  // One year has two digits, the other four; neither is negative.
  const Date& four = a.year_digits == 4 ? a : b;
  const Date& two = a.year_digits == 4 ? b : a;
  return static_cast<unsigned>(four.year) % 100 == static_cast<unsigned>(two.year);
}

/// Bit k set where bytes[k] is a 13 or a 10, for the 64 bytes from `bytes` on, all of which
/// must be held: one scan of a block of lines finds all their line ends at once.
uint64_t LineEndMarks(const unsigned char* bytes);

/// Which bytes end a line.
enum class LineEnds {
  /// 13 with an optional 10 after it. A bare 10 ends a line too in a file whose first line end
  /// is a bare 10; in any other file only where the line so far holds an even number of quotes
  /// (its 13 was lost), while inside an open quoted field it is an ordinary byte.
  kExport,
  kQif,  ///< 13, 10, or 13 10
};

/// One line as a LineReader gives it.
struct Line {
  std::string_view kept;  ///< its first kKeptBytes bytes, without its line end
  uint64_t length = 0;    ///< its whole length, without its line end
  int64_t number = 0;     ///< 1-based, in the file
  /// A byte 10 inside the line, which only an export's open quoted field holds, was passed by
  /// the search for its end: without it the line holds none and need not be searched for one.
  bool passed_line_feed = false;
};

/// The lines of a source, read through one buffer in a single forward pass. Only the first
/// kKeptBytes bytes of a line are kept; the rest is counted and its quotes are counted too.
class LineReader {
 public:
  LineReader(ByteSource* source, LineEnds ends);

  /// The next line, a last one without a line end included; false at the end of the data. The
  /// bytes of `line` stay valid up to the next call.
  bool Next(Line& line) {
    // Most lines lie whole in the bytes held.
    if (!after_cr_ && pos_ < size_) {
      bool quotes_odd = false;
      size_t stop = FindLineEnd(pos_, quotes_odd);
      if (stop < size_ && stop - pos_ <= kKeptBytes) {
        line.kept =
            std::string_view(reinterpret_cast<const char*>(buffer_.get() + pos_), stop - pos_);
        line.length = stop - pos_;
        line.number = ++number_;
        line.passed_line_feed = passed_line_feed_;
        passed_line_feed_ = false;
        PassLineEnd(stop);
        return true;
      }
    }
    return NextAcrossReads(line);
  }

  /// For a QIF file's lines: hands each next line to `take` until it returns false (true
  /// then) or the data ends (false). The lines whose ends lie in the marks kept are taken with
  /// the reader's place held in locals, so that what `take` stores cannot make it be read
  /// again from memory line after line; the others go through Next(), which marks more bytes.
  template <typename Take>
  bool TakeQifLines(Take&& take) {
    for (;;) {
      const unsigned char* bytes = buffer_.get();
      size_t pos = pos_;
      int64_t number = number_;
      bool more = true;
      for (;;) {
        size_t offset = pos - marks_at_;  // wraps below marks_at_: beyond the marks kept
        if (offset >= 64) break;
        uint64_t ahead = marks_ >> offset;
        if (ahead == 0) break;
        size_t stop = pos + static_cast<size_t>(std::countr_zero(ahead));
        // The byte after its end is held too, so that a 10 after its 13 is passed here.
        if (stop + 1 >= size_) break;
        Line line;
        line.kept = std::string_view(reinterpret_cast<const char*>(bytes + pos), stop - pos);
        line.length = stop - pos;
        line.number = ++number;
        pos = stop + 1;
        if (bytes[stop] == 13 && bytes[pos] == 10) ++pos;
        if (!take(line)) {
          more = false;
          break;
        }
      }
      pos_ = pos;
      number_ = number;
      if (!more) return true;
      Line line;
      if (!Next(line)) return false;
      if (!take(line)) return true;
    }
  }

 private:
  // Moves the bytes from `from` on to the front of the buffer and reads more behind them;
  // false when the source has nothing more. `from` is then 0.
  bool Refill(size_t& from);
  // The index of the byte that ends the line being read, searched from `at` on, or size_ when
  // none of the bytes held does; `quotes_odd` tells of the quotes in the line before `at`, and
  // after it of those before the index given. Decides the export's rule at its first 13 or 10.
  // A bare 10 ends an export line where every quoted field is closed: its 13 was lost.
  size_t FindLineEnd(size_t at, bool& quotes_odd) {
    // QIF lines are short and end at either byte.
    if (lf_ends_) return FindCrOrLf(at);
    // Most export lines end at a 13 once the file's rule is decided.
    size_t found = FindCrOrLf(at);
    if (found < size_ && buffer_[found] == 13 && decided_) return found;
    return FindExportLineEnd(at, quotes_odd);
  }
  // The index of the first 13 or 10 in the bytes held from `at` on, or size_. The marks of
  // the 64 bytes from marks_at_ on are kept, so that the lines of a block are found by their
  // marks, one bit each, and the bytes are scanned only once.
  size_t FindCrOrLf(size_t at) {
    for (;;) {
      // Below marks_at_ the difference wraps and reads as beyond the marks kept.
      size_t offset = at - marks_at_;
      if (offset < 64) {
        uint64_t marks = marks_ >> offset;
        if (marks != 0) return at + static_cast<size_t>(std::countr_zero(marks));
        at = marks_at_ + 64;
      }
      if (at >= size_) return size_;
      MarkFrom(at);
    }
  }
  // Takes the marks of the 64 bytes from `at` on; those past the bytes held are none.
  void MarkFrom(size_t at);
  // FindLineEnd() for the export, until its rule is decided and after, when a bare 10 is no
  // line end of itself.
  size_t FindExportLineEnd(size_t at, bool& quotes_odd);
  // Moves past the line end at `stop`, and past the 10 after a 13.
  void PassLineEnd(size_t stop) {
    pos_ = stop + 1;
    if (buffer_[stop] == 13) {
      if (pos_ < size_) {
        if (buffer_[pos_] == 10) ++pos_;
      } else {
        after_cr_ = true;
      }
    }
  }
  // Next() for a line that reaches past the bytes held, or is longer than the bytes kept.
  bool NextAcrossReads(Line& line);

  ByteSource* source_;
  LineEnds ends_;
  std::unique_ptr<unsigned char[]> buffer_;
  size_t pos_ = 0;   ///< the next byte not yet read into a line
  size_t size_ = 0;  ///< the bytes held
  bool exhausted_ = false;
  bool decided_ = false;           ///< the export's first 13 or 10 has been met
  bool lf_ends_ = false;           ///< every bare 10 ends a line (once decided)
  bool after_cr_ = false;          ///< the last line ended with a 13 at the end of the bytes held
  bool passed_line_feed_ = false;  ///< a 10 inside the line being read was passed
  int64_t number_ = 0;
  size_t marks_at_ = kNoMarks;  ///< where the marks kept begin
  uint64_t marks_ = 0;          ///< bit k: the byte at marks_at_ + k is a 13 or a 10
  // No marks are kept (before the first scan and after each read moved the bytes).
  static constexpr size_t kNoMarks = ~size_t{0} / 2;
};

/// One transaction of the export: its first line and what its further category lines add.
struct ExportTransaction {
  /// Back to the state before its first line, for the transaction whose first line is
  /// `first_line`: every member set anew (a new member must be set here too), without
  /// clearing the bytes of the texts.
  void Start(int64_t first_line);

  int64_t line = 0;
  /// Its first line as kept: its date and payee fields are listed from it, and the lines
  /// after it are compared with its key.
  std::string first_line;
  size_t date_end = 0;     ///< the date field, quotes included, is first_line up to here
  size_t payee_begin = 0;  ///< the payee field as it stands lies from here
  size_t payee_end = 0;    ///< up to here
  std::string_view DateField() const { return std::string_view(first_line).substr(0, date_end); }
  std::string_view PayeeField() const {
    return std::string_view(first_line).substr(payee_begin, payee_end - payee_begin);
  }
  bool date_reads = false;
  Date date;
  bool amount_reads = false;
  int64_t cents = 0;
  /// 0, or the first of its lines that is longer than 255 characters and would be cut inside
  /// its first seven fields.
  int64_t cut_line = 0;
  /// 0, or the first of its lines in which a quoted field holds a line feed that a line
  /// beginning with a quoted date follows: a transaction line whose line end was lost while a
  /// quote stood open, read (as the conversion reads it) as part of this transaction.
  int64_t run_on_line = 0;
  /// Its category lines: the transaction line's own and the split lines (line layout), or the
  /// indented category lines (stream layout).
  int64_t category_lines = 0;
  bool categories_read = true;  ///< every category amount reads
  Total category_sum;
};

/// True when the export's transaction needs a look by its own lines: its category amounts do
/// not add up to its amount.
bool CategoriesDoNotAddUp(const ExportTransaction& t);

/// The export's transactions in order, with their count and total.
class ExportReader {
 public:
  ExportReader(ByteSource* source, ExportLayout layout)
      : lines_(source, LineEnds::kExport), layout_(layout) {}

  /// The next transaction; false when there is none left.
  bool Next(ExportTransaction& transaction);

  int64_t count() const { return count_; }
  const Total& total() const { return total_; }

 private:
  // Reads the next line into line_; false at the end of the data.
  bool ReadLine();
  // Starts a transaction at the dated line in line_ (its date's closing quote at `close`).
  void ReadFirstLine(ExportTransaction& transaction, size_t close, const Date& date,
                     bool date_reads);
  // Takes line_, which begins with the key and has fields after it, as a split line.
  void TakeSplitLine(ExportTransaction& transaction);
  // Notes in `transaction` a line of it that runs on into a transaction line.
  void NoteRunOn(ExportTransaction& transaction);
  // Takes line_, indented by `spaces` (11 or more), as a stream-layout category line.
  void TakeStreamCategory(ExportTransaction& transaction, size_t spaces);
  // True when line_ begins with the key of the transaction being read.
  bool RepeatsKey(const ExportTransaction& transaction) const;
  // The transaction's amount as the conversion writes it on the T line, worked out from its
  // first line once it is asked for: only a line that repeats the key asks.
  std::string_view AmountText(const ExportTransaction& transaction);

  LineReader lines_;
  ExportLayout layout_;
  Line line_;
  bool held_ = false;  ///< line_ is a line not yet looked at
  /// The index of the closing quote of the held line's date when it is known, else 0 (a
  /// quoted date's closing quote stands at index 2 or later).
  size_t held_close_ = 0;
  size_t date_close_ = 0;  ///< the same for the transaction's first line
  /// The length of the key of the transaction being read, the line up to and with the comma after
  /// the payee; 0: it has none.
  size_t key_end_ = 0;
  size_t first_column_ = 0;           ///< where the first line's first column begins
  size_t after_first_column_ = 0;     ///< the comma after it, as the field reader gives it
  bool first_line_category_ = false;  ///< the first line holds a category line's fields
  Text amount_text_;                  ///< AmountText(), once worked out
  bool amount_text_known_ = false;
  bool in_stream_transaction_ = false;  ///< only indented lines since the transaction's first
  int64_t count_ = 0;
  Total total_;
};

/// One record of the QIF file with what its lines showed.
struct QifRecord {
  /// Back to the state before the record's first line, for the record with `number`.
  void Start(int64_t number);

  int64_t number = 0;
  bool unclosed = false;  ///< lines after the last ^ line
  Text date_line;
  Text payee_line;
  int d_lines = 0;  ///< counted up to 2
  bool date_reads = false;
  Date date;
  int t_lines = 0;   ///< counted up to 2
  Text amount_line;  ///< the first T line, kept only when its amount does not read
  bool amount_reads = false;
  int64_t cents = 0;
  int64_t s_lines = 0;
  int64_t dollar_lines = 0;
  bool split_open = false;    ///< an S line waits for its $ line
  bool pairs_broken = false;  ///< a $ line without its S line, or an S line without its $
  bool e_outside = false;     ///< an E line that no S line opened
  bool dollars_read = true;
  Text bad_dollar_line;  ///< the first $ line that does not read
  Total dollar_sum;
  int64_t l_lines = 0;
  bool category = false;  ///< a non-empty L line
  bool stray = false;
  Text stray_line;  ///< the first line that is no field of a record
};

/// The QIF file's records in order, with their count and the total of their T amounts.
class QifReader {
 public:
  QifReader(ByteSource* source, const ConversionOptions& opts)
      : lines_(source, LineEnds::kQif), opts_(opts) {}

  /// The next record, or the unclosed rest at the end; false when there is none left.
  bool Next(QifRecord& record);

  int64_t count() const { return count_; }
  const Total& total() const { return total_; }
  bool header_missing() const { return header_missing_; }
  bool header_differs() const { return header_differs_; }

 private:
  // In the import-ready form: passes the header lines the options call for and leaves the
  // first line after them in line_ (held_).
  void SkipHeader();
  // Takes one line of a record into the record. Inline in the loop over a block's lines: a
  // call per line costs more than the line's own test.
  [[gnu::always_inline]] inline void TakeLine(QifRecord& record, std::string_view line);
  bool ReadAmount(std::string_view text, int64_t& cents) const;

  LineReader lines_;
  Line line_;
  bool held_ = false;
  const ConversionOptions& opts_;
  bool started_ = false;
  bool ended_ = false;
  int64_t count_ = 0;
  Total total_;
  bool header_missing_ = false;
  bool header_differs_ = false;
};

/// True when a record needs a look by its own lines.
bool HasFindings(const QifRecord& r, const ConversionOptions& opts);

/// Appends what a record needs a look for by its own lines to `what`, each finding after "; "
/// unless `what` is empty.
void DescribeFindings(const QifRecord& record, const ConversionOptions& opts, std::string& what);

}  // namespace ledgrix::reconcile
