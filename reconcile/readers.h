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
  void Add(int64_t amount);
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
bool SameDay(const Date& a, const Date& b);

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

/// Which bytes end a line.
enum class LineEnds {
  kExport,  ///< 13 with an optional 10; a bare 10 too in a file whose first line ends with one
  kQif,     ///< 13, 10, or 13 10
};

/// The lines of a source in one forward pass, each kept to its first kKeptBytes bytes.
class LineReader {
 public:
  LineReader(ByteSource* source, LineEnds ends);

  /// Moves to the next line; false at the end of the data. A last line without a line end
  /// counts when it has at least one byte.
  bool Next() {
    // The usual case, inline: the line, its line end and the byte after that lie in the block,
    // and the line is seen there.
    if (ends_decided_ && !after_cr_) {
      const unsigned char* block = block_.get();
      size_t from = pos_;
      size_t stop = FindEnd(from);
      if (stop + 1 < end_) {
        length_ = stop - from;
        line_ = block + from;
        line_size_ = length_ < kKeptBytes ? length_ : kKeptBytes;
        pos_ = stop + 1 + (block[stop] == kCr && block[stop + 1] == kLf ? 1 : 0);
        ++number_;
        return true;
      }
    }
    return NextAcross();
  }
  /// The line's first kKeptBytes bytes, without its line end. Valid until the next Next().
  std::string_view kept() const {
    return std::string_view(reinterpret_cast<const char*>(line_), line_size_);
  }
  /// The line's whole length, without its line end.
  uint64_t length() const { return length_; }
  /// 1-based number of the line.
  int64_t number() const { return number_; }

 private:
  static constexpr unsigned char kCr = 13;
  static constexpr unsigned char kLf = 10;
  static constexpr uint64_t kOnes = 0x0101010101010101ull;
  static constexpr uint64_t kHighs = 0x8080808080808080ull;
  // One more than the larger of the two line-ending bytes.
  static constexpr uint64_t kBelowLineEnds = 14;

  // Next() for the first line of the export, a line that ends at the block's end or goes on
  // past it, and the end of the data.
  bool NextAcross();
  bool Fill();
  // The index of the first byte at or after `from` (at most end_) that ends a line; end_ when
  // the block holds none, found at the 13 that Fill() puts behind the data.
  size_t FindEnd(size_t from) const;
  void Keep(const unsigned char* from, size_t n);
  // Passes the line-ending byte at pos_ and a 10 after a 13; counts the line.
  void PassLineEnd();

  ByteSource* source_;
  std::unique_ptr<unsigned char[]> block_;
  size_t pos_ = 0;
  size_t end_ = 0;
  bool exhausted_ = false;
  LineEnds ends_;
  bool ends_decided_ = false;  ///< whether a bare 10 ends lines has been decided (export)
  bool lf_ends_ = true;        ///< a 10 ends a line: QIF, or an export with LF line ends
  bool after_cr_ = false;      ///< the last line ended at a 13 that was the block's last byte
  // A line that lies whole in the block is seen there; one that spans blocks is copied here.
  unsigned char kept_[kKeptBytes];
  size_t kept_size_ = 0;
  const unsigned char* line_ = nullptr;
  size_t line_size_ = 0;
  uint64_t length_ = 0;
  int64_t number_ = 0;
};

inline size_t LineReader::FindEnd(size_t from) const {
  const unsigned char* block = block_.get();
  if (!lf_ends_) {
    // Export lines are long and end at one byte: the library's search.
    return static_cast<size_t>(
        static_cast<const unsigned char*>(std::memchr(block + from, kCr, end_ + 1 - from)) - block);
  }
  // Lines that end at either byte are short (QIF lines): eight bytes at a time rather than two
  // searches. Both bytes lie below 14: the usual test for a zero byte, applied to the bytes
  // minus 14, marks every byte below 14, and perhaps bytes just above a marked one (a borrow
  // carries into them), so each mark is checked from its lowest up. The 13 behind the data ends
  // the loop.
  for (size_t at = from;; at += 8) {
    uint64_t word = LoadLittleEndian(block + at);
    uint64_t marks = (word - kOnes * kBelowLineEnds) & ~word & kHighs;
    for (; marks != 0; marks &= marks - 1) {
      size_t found = at + static_cast<size_t>(std::countr_zero(marks)) / 8;
      if (block[found] == kCr || block[found] == kLf) return found;
    }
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

/// The export's transactions in order, with their count and total.
class ExportReader {
 public:
  explicit ExportReader(ByteSource* source) : lines_(source, LineEnds::kExport) {}

  /// The next transaction; false when there is none left.
  bool Next(ExportTransaction& transaction);

  int64_t count() const { return count_; }
  const Total& total() const { return total_; }

 private:
  // Moves to the next line that begins with a quoted date and sets close_ to the index of the
  // date's closing quote; false at the end of the data.
  bool NextDatedLine();
  // Reads the transaction whose first line `lines_` stands on and makes its key the one that
  // split lines repeat.
  void ReadFirstLine(ExportTransaction& transaction);

  LineReader lines_;
  unsigned char key_[kKeptBytes];
  size_t key_size_ = 0;   ///< 0: the transaction being read has no key
  size_t key_close_ = 0;  ///< the closing quote of the key's date
  size_t close_ = 0;
  bool repeats_key_ = false;  ///< the line lines_ stands on begins with key_
  bool held_ = false;         ///< lines_ stands on the first line of a transaction not yet read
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
      : lines_(source, LineEnds::kQif), opts_(opts) {}

  /// The next record, or the unclosed rest at the end; false when there is none left.
  bool Next(QifRecord& record);

  int64_t count() const { return count_; }
  const Total& total() const { return total_; }
  bool header_missing() const { return header_missing_; }

 private:
  // In the import-ready form: passes the header lines and leaves the first line after them
  // unread in `lines_` (held_ true).
  void SkipHeader();
  // Takes a line that is not a ^ line; `code` is its first byte, or 0 for an empty line.
  void TakeLine(QifRecord& record, char code, std::string_view line);
  bool ReadAmount(std::string_view text, int64_t& cents) const;

  LineReader lines_;
  ReconcileOptions opts_;
  bool started_ = false;
  bool held_ = false;  ///< lines_ stands on a line not yet taken
  bool ended_ = false;
  int64_t count_ = 0;
  Total total_;
  bool header_missing_ = false;
};

/// True when a record needs a look by its own lines.
bool HasFindings(const QifRecord& record, const ReconcileOptions& opts);

/// Appends what a record needs a look for by its own lines to `what`, each finding after "; "
/// unless `what` is empty.
void DescribeFindings(const QifRecord& record, const ReconcileOptions& opts, std::string& what);

}  // namespace ledgrix::reconcile
