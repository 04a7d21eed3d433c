// The export's transactions: lines that begin with a quoted date, split lines folded into the
// transaction they repeat, each with its date, payee and amount read from its fields.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "reconcile/readers.h"

namespace ledgrix::reconcile {
namespace {

constexpr int kFields = 7;  // date, deposit, payment, number, payee, category amount, category
constexpr int kPayee = 4;
constexpr uint64_t kConvertedLength = 255;

// What a byte can be inside a quoted date: a digit, or a space or a slash.
enum : uint8_t { kNoDateChar = 0, kDateDigit = 1, kDateSeparator = 2 };

constexpr std::array<uint8_t, 256> DateChars() {
  std::array<uint8_t, 256> kinds{};
  for (int c = '0'; c <= '9'; ++c) kinds[c] = kDateDigit;
  kinds[' '] = kDateSeparator;
  kinds['/'] = kDateSeparator;
  return kinds;
}
constexpr std::array<uint8_t, 256> kDateChars = DateChars();

// A quote, digits, spaces and slashes with at least one digit, a quote: sets `close` to the
// index of the closing quote.
bool BeginsWithQuotedDate(std::string_view s, size_t& close) {
  if (s.empty() || s[0] != '"') return false;
  uint8_t seen = kNoDateChar;
  size_t at = 1;
  for (uint8_t kind; at < s.size() && (kind = kDateChars[static_cast<unsigned char>(s[at])]);
       ++at) {
    seen |= kind;
  }
  if (at == s.size() || s[at] != '"' || !(seen & kDateDigit)) return false;
  close = at;
  return true;
}

// One field as it stands in the line: [begin, end), spaces around it left out.
struct Field {
  size_t begin = 0;
  size_t end = 0;
  bool quoted = false;
  bool complete = true;  ///< it ends within the kept bytes
};

struct TransactionLine {
  int fields = 0;
  Field field[kFields];
  size_t key_end = 0;  ///< bytes up to and including the comma after the payee; 0: no such comma
};

// The index of the first `c` at or after `at` in `s`, or s.size(). Fields are short: a loop
// costs less here than a library search or a search eight bytes at a time.
size_t Find(std::string_view s, size_t at, char c) {
  while (at < s.size() && s[at] != c) ++at;
  return at;
}

// Reads the fields of a kept line whose date field closes at `close`, all seven or only those
// up to the key; `whole` tells that the line was kept whole.
void ReadFields(std::string_view s, size_t close, bool whole, bool all, TransactionLine& t) {
  size_t n = s.size();
  t.field[0] = {0, close + 1, true, true};
  size_t at = Find(s, close + 1, ',');
  t.fields = 1;
  for (int f = 1; f < kFields && at < n; ++f) {
    if (f == kPayee + 1) {
      t.key_end = at + 1;
      if (!all) break;
    }
    ++at;  // the comma
    while (at < n && s[at] == ' ') ++at;
    Field& field = t.field[f];
    field.begin = at;
    if (at < n && s[at] == '"') {
      field.quoted = true;
      field.complete = false;
      for (at = Find(s, at + 1, '"'); at < n; at = Find(s, at + 2, '"')) {
        if (at + 1 == n || s[at + 1] != '"') {
          field.complete = true;
          ++at;
          break;
        }
      }
      field.end = at;
      at = Find(s, at, ',');
    } else {
      at = Find(s, at, ',');
      field.complete = at < n || whole;
      field.end = at;
      while (field.end > field.begin && s[field.end - 1] == ' ') --field.end;
    }
    t.fields = f + 1;
  }
}

// The text inside a field, its quotes and the spaces inside them left out.
std::string_view Content(std::string_view s, const Field& field) {
  size_t begin = field.begin;
  size_t end = field.end;
  if (field.quoted) {
    ++begin;
    if (field.complete && end > begin) --end;
  }
  while (begin < end && s[begin] == ' ') ++begin;
  while (end > begin && s[end - 1] == ' ') --end;
  return s.substr(begin, end - begin);
}

// Deposit minus payment; an empty or missing field counts 0.
bool ReadAmount(std::string_view s, const TransactionLine& t, int64_t& cents) {
  int64_t column[2] = {0, 0};
  for (int k = 0; k < 2; ++k) {
    if (t.fields <= 1 + k) continue;
    std::string_view text = Content(s, t.field[1 + k]);
    if (!text.empty() && !ReadCents(text, column[k])) return false;
  }
  cents = column[0] - column[1];
  return true;
}

// True when the conversion, which reads a line's first 255 characters, cuts this line inside
// its first seven fields, or inside the line's last field when it has fewer.
bool CutInsideFields(std::string_view s, size_t close, uint64_t length) {
  if (length <= kConvertedLength) return false;
  TransactionLine t;
  ReadFields(s, close, length == s.size(), true, t);
  if (s.size() < length) {
    // The bytes past the kept ones are not known: only a seventh field that ends within the
    // first 255 characters is known to be whole.
    if (t.fields < kFields || !t.field[kFields - 1].complete) return true;
  }
  uint64_t last;
  if (t.fields == kFields) {
    last = t.field[kFields - 1].end;
  } else {
    last = s.size();
    while (last > 0 && s[last - 1] == ' ') --last;
  }
  return last > kConvertedLength;
}

// True when a line holds anything but spaces after its key; `after_key` and `stop` are in the
// line, `length` is its length. Bytes past the kept ones are not known: they count as fields.
bool FieldsAfterKey(const unsigned char* after_key, const unsigned char* stop, uint64_t length) {
  if (length > kKeptBytes) return true;
  for (const unsigned char* at = after_key; at < stop; ++at) {
    if (*at != ' ') return true;
  }
  return false;
}

// The first kKeptBytes bytes of the line from `start` to `stop`.
std::string_view Kept(const unsigned char* start, const unsigned char* stop) {
  size_t length = static_cast<size_t>(stop - start);
  return std::string_view(reinterpret_cast<const char*>(start),
                          length < kKeptBytes ? length : kKeptBytes);
}

}  // namespace

bool ExportReader::NextDatedLine() {
  for (;;) {
    const unsigned char* end = blocks_.end();
    for (const unsigned char* at = at_; at < end;) {
      ++number_;
      // Most lines of the stream layout begin with a space or are empty.
      if (*at == '"') {
        // A line that begins with the key of the transaction being read reads the same up to
        // it, so it has its quoted date too; most lines of the line layout are such split
        // lines. The key holds no line end, so a line that matches it is as long as it.
        repeats_key_ = key_size_ > 0 && std::memcmp(key_, at, key_size_) == 0;
        if (repeats_key_) {
          at_ = at;
          close_ = key_close_;
          return true;
        }
        const unsigned char* stop = blocks_.FindLineEnd(at);
        if (BeginsWithQuotedDate(Kept(at, stop), close_)) {
          at_ = at;
          stop_ = stop;
          return true;
        }
        at = LineBlocks::PastLineEnd(stop);
      } else {
        at = LineBlocks::PastLineEnd(blocks_.FindLineEnd(at));
      }
    }
    if (!blocks_.Next()) {
      at_ = blocks_.end();
      return false;
    }
    at_ = blocks_.begin();
  }
}

void ExportReader::ReadFirstLine(ExportTransaction& transaction) {
  std::string_view s = Kept(at_, stop_);
  uint64_t length = static_cast<uint64_t>(stop_ - at_);
  TransactionLine t;
  ReadFields(s, close_, length == s.size(), false, t);
  key_size_ = t.key_end;
  key_close_ = close_;
  std::memcpy(key_, s.data(), key_size_);

  transaction.line = number_;
  CopyLine(transaction.date_field, s.substr(0, close_ + 1));
  transaction.date_reads = ReadDate(s.substr(1, close_ - 1), transaction.date);
  transaction.payee_field.Clear();
  if (t.fields > kPayee) {
    const Field& payee = t.field[kPayee];
    CopyLine(transaction.payee_field, s.substr(payee.begin, payee.end - payee.begin));
  }
  transaction.amount_reads = ReadAmount(s, t, transaction.cents);
  if (transaction.amount_reads) total_.Add(transaction.cents);
  transaction.cut_line = CutInsideFields(s, close_, length) ? transaction.line : 0;
  ++count_;
  at_ = LineBlocks::PastLineEnd(stop_);
}

void ExportReader::PassSplitLines(ExportTransaction& transaction) {
  // The lines that repeat its key and have fields after it. A line that only is the key, as a
  // stream-layout header line, is a transaction of its own.
  while (NextDatedLine()) {
    if (!repeats_key_) {
      held_ = true;
      return;
    }
    const unsigned char* after_key = at_ + key_size_;
    stop_ = blocks_.FindLineEnd(after_key);
    uint64_t length = static_cast<uint64_t>(stop_ - at_);
    if (!FieldsAfterKey(after_key, stop_, length)) {
      held_ = true;
      return;
    }
    if (transaction.cut_line == 0 && CutInsideFields(Kept(at_, stop_), close_, length)) {
      transaction.cut_line = number_;
    }
    at_ = LineBlocks::PastLineEnd(stop_);
  }
}

bool ExportReader::Next(ExportTransaction& transaction) {
  if (!held_ && !NextDatedLine()) return false;
  held_ = false;
  ReadFirstLine(transaction);
  PassSplitLines(transaction);
  return true;
}

}  // namespace ledgrix::reconcile
