// The reconciliation's own readers: lines, amounts and dates, the export's transactions and the
// QIF file's records. Used only by reconcile.cc; the rules they follow are told in reconcile.h.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "channel/channel.h"
#include "reconcile/reconcile.h"
#include "run/text.h"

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
inline bool ReadCents(std::string_view text, int64_t& cents);

/// ReadCents() for any text; ReadCents() takes the usual amount inline.
bool ReadCentsInGeneral(std::string_view text, int64_t& cents);

inline bool ReadCents(std::string_view text, int64_t& cents) {
  // The usual amount: an optional "-", 1 to 12 digits, a point and two decimals.
  const char* at = text.data();
  size_t n = text.size();
  if (n >= 4 && n <= 15 && at[n - 3] == '.') {
    size_t k = at[0] == '-' ? 1 : 0;
    if (k < n - 3) {
      int64_t value = 0;
      unsigned d = 0;
      for (; k < n - 3 && (d = static_cast<unsigned char>(at[k]) - unsigned{'0'}) < 10; ++k) {
        value = value * 10 + d;
      }
      unsigned tens = static_cast<unsigned char>(at[n - 2]) - unsigned{'0'};
      unsigned ones = static_cast<unsigned char>(at[n - 1]) - unsigned{'0'};
      if (k == n - 3 && tens < 10 && ones < 10) {
        value = value * 100 + tens * 10 + ones;
        cents = at[0] == '-' ? -value : value;
        return true;
      }
    }
  }
  return ReadCentsInGeneral(text, cents);
}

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

// The usual amount and date, read at a pointer on the way through a line rather than from a text
// whose end was found first. Each reads only as far as its bytes go on matching, so the caller
// needs the bytes up to the first one that cannot belong to it (a quote, a comma, a line end) to
// be readable, and checks that this byte is the one that must follow.

/// The value of a decimal digit, or 10 or more for any other byte.
inline unsigned DigitAt(const unsigned char* at) { return unsigned{*at} - unsigned{'0'}; }

/// Eight bytes with the one at the lowest address in the lowest bits, whatever the machine.
inline uint64_t LoadLittleEndian(const unsigned char* at) {
  uint64_t word;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&word, at, 8);
  } else {
    word = 0;
    for (int k = 7; k >= 0; --k) word = word << 8 | at[k];
  }
  return word;
}

/// The value of the `count` decimal digits (1 to 7) in the lowest bytes of `word`, each byte
/// already a digit's value (0 to 9), the first digit in the lowest byte. The bytes above them
/// may hold anything.
inline uint64_t DigitsValue(uint64_t word, unsigned count) {
  // Moved up so that the last digit is the highest byte and zeros lead; then pairs of digits,
  // pairs of pairs and the two halves are joined, each step in every lane at once.
  uint64_t v = word << (64 - 8 * count);
  v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FFull;
  v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFFull;
  return (v * 10000 + (v >> 32)) & 0xFFFFFFFFull;
}

/// The usual amount at `at`: an optional "-", 1 to 15 digits, a point and two decimals. Moves
/// `at` past it; false when the bytes there begin otherwise, `at` then unmoved. What this reads,
/// ReadCents() reads the same when the text ends there. It reads the eight bytes after the sign
/// at once, which must be readable.
inline bool ReadUsualAmount(const unsigned char*& at, int64_t& cents) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHighs = 0x8080808080808080ull;
  const unsigned char* digits = at + (*at == '-' ? 1 : 0);
  // Each byte minus '0': a digit's value, or 10 or more. Adding 0x76 sets the high bit of each
  // such byte that is no digit; the lowest one marked is exact, as no byte below it carries.
  uint64_t values = LoadLittleEndian(digits) ^ (kOnes * '0');
  uint64_t others = (values | (values + kOnes * 0x76)) & kHighs;
  const unsigned char* p;
  uint64_t value;
  if (others != 0) {
    unsigned count = static_cast<unsigned>(std::countr_zero(others)) / 8;
    if (count == 0) return false;
    p = digits + count;
    value = DigitsValue(values, count);
  } else {
    // Eight digits or more: one at a time. Unsigned, so that a longer run of digits, refused
    // below, wraps rather than overflows.
    value = 0;
    p = digits;
    for (unsigned d; (d = DigitAt(p)) < 10; ++p) value = value * 10 + d;
    if (p - digits > 15) return false;
  }
  if (p[0] != '.') return false;
  unsigned tens = DigitAt(p + 1);
  unsigned ones = DigitAt(p + 2);
  if (tens >= 10 || ones >= 10) return false;
  int64_t magnitude = static_cast<int64_t>(value * 100 + tens * 10 + ones);
  cents = digits == at ? magnitude : -magnitude;
  at = p + 3;
  return true;
}

/// The usual date at `at`: month and day as ReadDate() takes them, a slash after each, and a year
/// of two or four digits, in range. Moves `at` past the year; false when the bytes there begin
/// otherwise or the date is out of range, and `date` may then be changed. What this reads,
/// ReadDate() reads the same when the text ends there.
inline bool ReadUsualDate(const unsigned char*& at, Date& date) {
  // A month or a day and the slash after it: a digit, or a digit or a space and then a digit.
  auto part = [](const unsigned char*& p, int& value) {
    unsigned first = DigitAt(p);
    if (first < 10 && p[1] == '/') {
      value = static_cast<int>(first);
      p += 2;
      return true;
    }
    unsigned second = DigitAt(p + 1);
    if ((first < 10 || p[0] == ' ') && second < 10 && p[2] == '/') {
      value = static_cast<int>((first < 10 ? first * 10 : 0) + second);
      p += 3;
      return true;
    }
    return false;
  };
  const unsigned char* p = at;
  if (!part(p, date.month) || !part(p, date.day)) return false;
  // The year's digits, up to four of them: two or four read.
  unsigned first = DigitAt(p);
  unsigned second = DigitAt(p + 1);
  if (first >= 10 || second >= 10) return false;
  unsigned value = first * 10 + second;
  int digits = 2;
  unsigned third = DigitAt(p + 2);
  if (third < 10) {
    unsigned fourth = DigitAt(p + 3);
    if (fourth >= 10) return false;
    value = value * 100 + third * 10 + fourth;
    digits = 4;
  }
  if (static_cast<unsigned>(date.month - 1) >= 12 || static_cast<unsigned>(date.day - 1) >= 31) {
    return false;
  }
  date.year = static_cast<int>(value);
  date.year_digits = digits;
  at = p + digits;
  return true;
}

/// Which bytes end a line.
enum class LineEnds {
  kExport,  ///< 13 with an optional 10; a bare 10 too in a file whose first line ends with one
  kQif,     ///< 13, 10, or 13 10
};

/// A source read in blocks that hold whole lines only, so that a reader walks the lines of a
/// block without testing for the block's end inside a line. A line that reaches past the data
/// read so far is carried to the front of the next block. A line longer than a carry can hold
/// keeps its first kKeptBytes + 1 bytes, which is enough to show that it is longer than
/// kKeptBytes, and loses the rest up to its line end.
class LineBlocks {
 public:
  LineBlocks(ByteSource* source, LineEnds ends);

  /// Moves to the next block; false at the end of the data. The lines of the block before are
  /// gone.
  bool Next();

  /// The first line of the block.
  const unsigned char* begin() const { return block_.get() + begin_; }
  /// Just past the last line end of the block. Every line in [begin(), end()) ends at a line end
  /// (a last line without one gets a 13 behind it); a 13 10 pair lies whole before end(). The
  /// kKeptBytes + 8 bytes behind end() can be read.
  const unsigned char* end() const { return block_.get() + end_; }
  /// Whether a bare 10 ends a line: always in the QIF file; in the export when its first line
  /// end is a bare 10. Decided before the first block is seen.
  bool lf_ends() const { return lf_ends_; }

  /// The first line end at or after `from`, a line start in the block.
  const unsigned char* FindLineEnd(const unsigned char* from) const {
    if (lf_ends_) return FindEitherLineEnd(from);
    // Export lines are long and end at one byte: the library's search.
    return static_cast<const unsigned char*>(std::memchr(from, kCr, end() - from));
  }

  /// FindLineEnd() where a bare 10 ends a line, as in the QIF file.
  static const unsigned char* FindEitherLineEnd(const unsigned char* from);

  /// Where the line whose line end is at `stop` is followed by the next one.
  static const unsigned char* PastLineEnd(const unsigned char* stop) {
    // One load and one test of both bytes, with the 13 at the lower address.
    uint16_t pair;
    std::memcpy(&pair, stop, 2);
    return stop + 1 + (pair == kCrLf ? 1 : 0);
  }

 private:
  static constexpr unsigned char kCr = 13;
  static constexpr unsigned char kLf = 10;
  static constexpr uint16_t kCrLf =
      std::endian::native == std::endian::little ? kCr | kLf << 8 : kCr << 8 | kLf;

  // Moves the unfinished line behind end_ to the front, cutting it to kKeptBytes + 1 bytes.
  void Carry();
  // Reads more data behind what is held; false at the end of the data.
  bool Read();
  // Decides from the first line end among the bytes held whether a bare 10 ends the export's
  // lines.
  void DecideLineEnds();
  // While a cut line's rest is dropped: drops the bytes read from `from` on up to its line end;
  // false when all of them belong to it.
  bool DropRestOfCutLine(size_t from);
  // The index just past the last whole line among the bytes held, or begin_ when there is
  // none; notes a 13 at their end, whose 10 may come first in the next read.
  size_t EndOfWholeLines();
  bool IsLineEnd(unsigned char c) const { return c == kCr || (c == kLf && lf_ends_); }

  ByteSource* source_;
  std::unique_ptr<unsigned char[]> block_;
  size_t begin_ = 0;
  size_t end_ = 0;
  size_t size_ = 0;  ///< bytes held, from index 0 on
  bool exhausted_ = false;
  bool ends_decided_;
  bool lf_ends_ = true;    ///< until decided, both bytes end a line
  bool after_cr_ = false;  ///< the block ended at a 13: a 10 first in the next one is its pair
  bool dropping_ = false;  ///< the bytes read up to the next line end belong to a cut line
};

inline const unsigned char* LineBlocks::FindEitherLineEnd(const unsigned char* from) {
  // Lines that end at either byte are short (QIF lines): eight bytes at a time rather than two
  // searches. Both bytes lie below 14: the usual test for a zero byte, applied to the bytes
  // minus 14, marks every byte below 14, and perhaps bytes just above a marked one (a borrow
  // carries into them), so each mark is checked from its lowest up. The block's last line end
  // ends the loop.
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHighs = 0x8080808080808080ull;
  constexpr uint64_t kBelowLineEnds = 14;
  for (const unsigned char* at = from;; at += 8) {
    uint64_t word = LoadLittleEndian(at);
    uint64_t marks = (word - kOnes * kBelowLineEnds) & ~word & kHighs;
    for (; marks != 0; marks &= marks - 1) {
      const unsigned char* found = at + std::countr_zero(marks) / 8;
      if (*found == kCr || *found == kLf) return found;
    }
  }
}

/// Copies the first 255 bytes of a line that lies in a LineBlocks block into `text`. A line of
/// up to 32 bytes (the usual one) is copied as 32 bytes, a copy of fixed size without a call:
/// the block holds readable bytes behind every line.
inline void CopyLine(Text& text, std::string_view line) {
  constexpr size_t kAtOnce = 32;
  if (line.size() <= kAtOnce) {
    text.Assign(std::string_view(line.data(), kAtOnce));
    text.Truncate(static_cast<int>(line.size()));
  } else {
    text.Assign(line);
  }
}

/// One transaction of the export: its first line and what its split lines add.
struct ExportTransaction {
  int64_t line = 0;
  Text date_field;
  Text payee_field;
  bool date_reads = false;
  Date date;
  bool amount_reads = false;
  int64_t cents = 0;
  /// 0, or the first of its lines that is longer than 255 characters and would be cut inside
  /// its first seven fields.
  int64_t cut_line = 0;
};

/// What the quoted date at the start of an export line gives.
struct QuotedDate {
  size_t close = 0;  ///< the index of its closing quote
  bool reads = false;
  Date date;
};

/// The export's transactions in order, with their count and total.
class ExportReader {
 public:
  explicit ExportReader(ByteSource* source)
      : blocks_(source, LineEnds::kExport), at_(blocks_.end()) {}

  /// The next transaction; false when there is none left.
  bool Next(ExportTransaction& transaction);

  int64_t count() const { return count_; }
  const Total& total() const { return total_; }

 private:
  // Moves at_ to the next line that begins with a quoted date, passing and counting the lines
  // before it, and sets dated_ to that date; false at the end of the data. A line that begins
  // with the key is taken at its key alone (repeats_key_), and its line end is left to the caller
  // to find; otherwise stop_ is its line end.
  bool NextDatedLine();
  // NextDatedLine() where the line at at_ lies in the block and begins with a quote, and key_
  // is not empty: that line is taken without the loop.
  bool NextDatedLineFromQuote();
  // True when the line at `line` begins with key_, which is not empty.
  bool BeginsWithKey(const unsigned char* line) const;
  // Reads the transaction whose first line stands at at_ and ends at stop_, makes its key the
  // one that split lines repeat and moves at_ past it.
  void ReadFirstLine(ExportTransaction& transaction);
  // Passes the split lines that follow a transaction's first line, noting the first one that
  // the conversion cuts, and leaves at_ on the next dated line (held_) or at the end.
  void PassSplitLines(ExportTransaction& transaction);

  LineBlocks blocks_;
  const unsigned char* at_;          ///< the line being looked at, in blocks_
  const unsigned char* stop_ = at_;  ///< its line end, once found
  int64_t number_ = 0;               ///< the line number of at_
  unsigned char key_[kKeptBytes];
  size_t key_size_ = 0;       ///< 0: the transaction being read has no key
  QuotedDate key_date_;       ///< the date the key begins with
  QuotedDate dated_;          ///< the date of the line at at_
  bool repeats_key_ = false;  ///< the line at at_ begins with key_
  bool held_ = false;         ///< at_ stands on the first line of a transaction not yet read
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
  QifReader(ByteSource* source, const ReconcileOptions& opts)
      : blocks_(source, LineEnds::kQif), at_(blocks_.end()), opts_(opts) {}

  /// The next record, or the unclosed rest at the end; false when there is none left.
  bool Next(QifRecord& record);

  int64_t count() const { return count_; }
  const Total& total() const { return total_; }
  bool header_missing() const { return header_missing_; }

 private:
  // In the import-ready form: passes the header lines and leaves at_ on the first line after
  // them.
  void SkipHeader();
  // The line at at_, without its line end, reading the next block when this one is done; false
  // at the end of the data. Only for the few header lines: records are read in place.
  bool PeekLine(std::string_view& line);
  // Passes the line that PeekLine() gave.
  void PassLine(std::string_view line) {
    at_ =
        LineBlocks::PastLineEnd(reinterpret_cast<const unsigned char*>(line.data()) + line.size());
  }
  // Each takes the line that begins at `line` into the record and returns its line end.
  const unsigned char* TakeDate(QifRecord& record, const unsigned char* line);
  const unsigned char* TakeAmount(QifRecord& record, const unsigned char* line);
  const unsigned char* TakeSplitAmount(QifRecord& record, const unsigned char* line);
  // Takes a line that is no field of a record into the record.
  void TakeStrayLine(QifRecord& record, std::string_view line);
  // Reads the amount of the T or $ line at `line` and returns its line end.
  const unsigned char* ReadAmountLine(const unsigned char* line, bool& reads, int64_t& cents) const;
  // ReadAmountLine() for a line whose amount is in no usual form.
  const unsigned char* ReadOtherAmountLine(const unsigned char* line, bool& reads,
                                           int64_t& cents) const;
  bool ReadAmount(std::string_view text, int64_t& cents) const;

  LineBlocks blocks_;
  const unsigned char* at_;  ///< the next line not yet taken, in blocks_
  ReconcileOptions opts_;
  bool started_ = false;
  bool ended_ = false;
  int64_t count_ = 0;
  Total total_;
  bool header_missing_ = false;
};

/// True when a record needs a look by its own lines.
inline bool HasFindings(const QifRecord& r, const ReconcileOptions& opts) {
  bool splits_add_up = r.dollar_lines == 0 || !r.amount_reads || !r.dollars_read ||
                       (r.dollar_sum.in_range && r.dollar_sum.cents == r.cents);
  return r.unclosed || r.d_lines != 1 || !r.date_reads || r.t_lines != 1 || !r.amount_reads ||
         r.s_lines != r.dollar_lines || !r.dollars_read || !splits_add_up ||
         (!opts.splits_bypassed && !r.category) || r.stray;
}

/// Appends what a record needs a look for by its own lines to `what`, each finding after "; "
/// unless `what` is empty.
void DescribeFindings(const QifRecord& record, const ReconcileOptions& opts, std::string& what);

}  // namespace ledgrix::reconcile
