// The export's transactions: lines that begin with a quoted date, split lines folded into the
// transaction they repeat, each with its date, payee and amount read from its fields.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "reconcile/readers.h"

namespace ledgrix::reconcile {
namespace {

constexpr int kFields = 7;  // date, deposit, payment, number, payee, category amount, category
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

// Tests that a kept line, whose first byte is a quote, begins with a quoted date, and reads the
// date. The usual date with its closing quote straight after it is read in the same pass as the
// test; any other line is tested, and then read, by the general rules.
inline bool ReadQuotedDate(std::string_view s, QuotedDate& dated) {
  const unsigned char* start = reinterpret_cast<const unsigned char*>(s.data());
  const unsigned char* at = start + 1;
  if (ReadUsualDate(at, dated.date) && *at == '"' && static_cast<size_t>(at - start) < s.size()) {
    dated.close = static_cast<size_t>(at - start);
    dated.reads = true;
    return true;
  }
  if (!BeginsWithQuotedDate(s, dated.close)) return false;
  dated.reads = ReadDate(s.substr(1, dated.close - 1), dated.date);
  return true;
}

// One field as it stands in the line: [begin, end), spaces around it left out.
struct Field {
  size_t begin = 0;
  size_t end = 0;
  bool quoted = false;
  bool complete = true;  ///< it ends within the kept bytes
};

// The index of the first `c` at or after `at` in `s`, or s.size(). A comma mostly stands right
// after its field: a loop costs less here than a library search or a search eight bytes at a time.
size_t Find(std::string_view s, size_t at, char c) {
  while (at < s.size() && s[at] != c) ++at;
  return at;
}

// The index of the first quote at or after `at` in `s`, or s.size(), eight bytes at a time: the
// closing quote of a payee, the longest field before the key, lies some twenty bytes on. `s` lies
// in a LineBlocks block, which can be read eight bytes past any of its bytes.
size_t FindQuote(std::string_view s, size_t at) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHighs = 0x8080808080808080ull;
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(s.data());
  for (; at < s.size(); at += 8) {
    // The usual test for a zero byte, on the bytes that equal a quote; its lowest mark is exact.
    uint64_t word = LoadLittleEndian(bytes + at) ^ (kOnes * '"');
    uint64_t marks = (word - kOnes) & ~word & kHighs;
    if (marks != 0) {
      size_t found = at + static_cast<size_t>(std::countr_zero(marks) / 8);
      return found < s.size() ? found : s.size();
    }
  }
  return s.size();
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

// Steps through the fields of a kept line after its date field, one comma at a time, each field
// read where it stands: no table of fields is built. The line lies in a LineBlocks block, so its
// bytes can be read past the kept ones up to its line end.
class FieldCursor {
 public:
  // `close` is the date's closing quote; `whole` tells that the line was kept whole.
  FieldCursor(std::string_view s, size_t close, bool whole)
      : s_(s), at_(Find(s, close + 1, ',')), whole_(whole) {}

  // Passes the comma before the next field; false when the line has no more commas.
  bool Next() {
    if (at_ >= s_.size()) return false;
    ++at_;
    return true;
  }
  // Reads the field after the comma passed and stops on the comma after it, or at the end.
  Field Read();
  // Read() for the payee: the usual one is taken inline.
  Field ReadPayee() {
    Field field;
    if (ReadUsualQuotedField(field)) return field;
    return Read();
  }
  // Passes that field and stops on the comma after it, or at the end.
  void Pass();
  // Reads that field as an amount, an empty one counting 0; false when it does not read.
  bool ReadAmount(int64_t& cents);
  // The field as it stands.
  std::string_view AsItStands(const Field& field) const {
    return s_.substr(field.begin, field.end - field.begin);
  }
  // Where the cursor stands: just past the comma that Next() passed.
  size_t at() const { return at_; }

 private:
  // The usual deposit or payment, "" or an amount with two decimals, with only spaces around it
  // up to its comma: read in one pass. False, the cursor unmoved, for any other field.
  bool ReadUsualAmountField(int64_t& cents);
  // The usual payee: a quoted field with no quote inside it and its comma straight after its
  // closing quote, read in one pass. False, the cursor unmoved, for any other field.
  bool ReadUsualQuotedField(Field& field);

  std::string_view s_;
  size_t at_;
  bool whole_;
};

Field FieldCursor::Read() {
  size_t n = s_.size();
  while (at_ < n && s_[at_] == ' ') ++at_;
  Field field;
  field.begin = at_;
  if (at_ < n && s_[at_] == '"') {
    field.quoted = true;
    field.complete = false;
    // A quote that another follows is a quote inside the field.
    for (at_ = FindQuote(s_, at_ + 1); at_ < n; at_ = FindQuote(s_, at_ + 2)) {
      if (at_ + 1 == n || s_[at_ + 1] != '"') {
        field.complete = true;
        ++at_;
        break;
      }
    }
    field.end = at_;
    at_ = Find(s_, at_, ',');
  } else {
    at_ = Find(s_, at_, ',');
    field.complete = at_ < n || whole_;
    field.end = at_;
    while (field.end > field.begin && s_[field.end - 1] == ' ') --field.end;
  }
  return field;
}

void FieldCursor::Pass() {
  // The usual check number: "" with its comma straight after it; an unquoted one is only a
  // search for its comma, as in Read().
  size_t n = s_.size();
  if (at_ + 2 < n && s_[at_] == '"' && s_[at_ + 1] == '"' && s_[at_ + 2] == ',') {
    at_ += 2;
    return;
  }
  size_t begin = at_;
  while (begin < n && s_[begin] == ' ') ++begin;
  if (begin < n && s_[begin] == '"') {
    Read();
    return;
  }
  at_ = Find(s_, begin, ',');
}

bool FieldCursor::ReadAmount(int64_t& cents) {
  if (ReadUsualAmountField(cents)) return true;
  std::string_view text = Content(s_, Read());
  cents = 0;
  return text.empty() || ReadCents(text, cents);
}

bool FieldCursor::ReadUsualAmountField(int64_t& cents) {
  const unsigned char* start = reinterpret_cast<const unsigned char*>(s_.data());
  const unsigned char* at = start + at_;
  while (*at == ' ') ++at;
  if (at[0] == '"' && at[1] == '"') {
    at += 2;
    cents = 0;
  } else if (!ReadUsualAmount(at, cents)) {
    return false;
  }
  while (*at == ' ') ++at;
  // The comma must lie among the kept bytes, as Read() would find it.
  size_t comma = static_cast<size_t>(at - start);
  if (*at != ',' || comma >= s_.size()) return false;
  at_ = comma;
  return true;
}

bool FieldCursor::ReadUsualQuotedField(Field& field) {
  size_t n = s_.size();
  size_t begin = at_;
  while (begin < n && s_[begin] == ' ') ++begin;
  if (begin >= n || s_[begin] != '"') return false;
  size_t close = FindQuote(s_, begin + 1);
  if (close + 1 >= n || s_[close + 1] != ',') return false;
  field.begin = begin;
  field.end = close + 1;
  field.quoted = true;
  field.complete = true;
  at_ = close + 1;
  return true;
}

// What the first line of a transaction holds up to and with the comma after its payee.
struct FirstLineFields {
  bool amount_reads = true;
  int64_t cents = 0;  ///< deposit minus payment, when both read
  bool has_payee = false;
  Field payee;
  size_t key_end = 0;  ///< bytes up to and with the comma after the payee; 0: no such comma
};

// Reads the deposit, the payment, the check number and the payee in one pass over the line.
FirstLineFields ReadUpToKey(FieldCursor& fields) {
  FirstLineFields line;
  int64_t column[2] = {0, 0};
  for (int k = 0; k < 2 && fields.Next(); ++k) {
    if (!fields.ReadAmount(column[k])) line.amount_reads = false;
  }
  line.cents = column[0] - column[1];
  if (!fields.Next()) return line;
  fields.Pass();  // the check number
  if (!fields.Next()) return line;
  line.has_payee = true;
  line.payee = fields.ReadPayee();
  if (fields.Next()) line.key_end = fields.at();
  return line;
}

// The first seven fields of a kept line, for the rare line that the conversion may cut.
struct TransactionLine {
  int fields = 0;
  Field field[kFields];
};

void ReadFields(std::string_view s, size_t close, bool whole, TransactionLine& t) {
  t.field[0] = {0, close + 1, true, true};
  t.fields = 1;
  FieldCursor cursor(s, close, whole);
  for (; t.fields < kFields && cursor.Next(); ++t.fields) t.field[t.fields] = cursor.Read();
}

// True when the conversion, which reads a line's first 255 characters, cuts this line inside
// its first seven fields, or inside the line's last field when it has fewer.
bool CutInsideFields(std::string_view s, size_t close, uint64_t length) {
  if (length <= kConvertedLength) return false;
  TransactionLine t;
  ReadFields(s, close, length == s.size(), t);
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

bool ExportReader::BeginsWithKey(const unsigned char* line) const {
  // A key holds the date, a comma and four fields with their commas, so at least eight bytes.
  // Its last eight, the end of the payee, tell most other lines apart without a call, those of
  // the next transaction on the same day too. The bytes compared lie within the block's bytes
  // that can be read; where the line is shorter, it differs from the key at its line end anyway.
  size_t tail = key_size_ - 8;
  return LoadLittleEndian(key_ + tail) == LoadLittleEndian(line + tail) &&
         std::memcmp(key_, line, tail) == 0;
}

bool ExportReader::NextDatedLine() {
  for (;;) {
    const unsigned char* end = blocks_.end();
    // The lines are counted in a local, which stays in a register across the library's
    // searches; number_ is brought up to date where the loop leaves it.
    int64_t number = number_;
    for (const unsigned char* at = at_; at < end;) {
      ++number;
      // Most lines of the stream layout begin with a space or are empty.
      if (*at == '"') {
        number_ = number;
        // A line that begins with the key of the transaction being read reads the same up to
        // it, so it has its quoted date too; most lines of the line layout are such split
        // lines. The key holds no line end, so a line that matches it is as long as it.
        repeats_key_ = key_size_ > 0 && BeginsWithKey(at);
        if (repeats_key_) {
          at_ = at;
          // Its date is the key's.
          dated_ = key_date_;
          return true;
        }
        const unsigned char* stop = blocks_.FindLineEnd(at);
        if (ReadQuotedDate(Kept(at, stop), dated_)) {
          at_ = at;
          stop_ = stop;
          return true;
        }
        at = LineBlocks::PastLineEnd(stop);
      } else {
        at = LineBlocks::PastLineEnd(blocks_.FindLineEnd(at));
      }
    }
    number_ = number;
    if (!blocks_.Next()) {
      at_ = blocks_.end();
      return false;
    }
    at_ = blocks_.begin();
  }
}

inline void ExportReader::ReadFirstLine(ExportTransaction& transaction) {
  std::string_view s = Kept(at_, stop_);
  uint64_t length = static_cast<uint64_t>(stop_ - at_);
  FieldCursor fields(s, dated_.close, length == s.size());
  FirstLineFields line = ReadUpToKey(fields);
  key_size_ = line.key_end;
  key_date_ = dated_;
  // The usual key is copied at a fixed size, without a call: the block holds readable bytes
  // behind every line.
  constexpr size_t kAtOnce = 64;
  if (key_size_ <= kAtOnce) {
    std::memcpy(key_, s.data(), kAtOnce);
  } else {
    std::memcpy(key_, s.data(), key_size_);
  }

  transaction.line = number_;
  CopyLine(transaction.date_field, s.substr(0, dated_.close + 1));
  transaction.date_reads = dated_.reads;
  transaction.date = dated_.date;
  transaction.payee_field.Clear();
  if (line.has_payee) CopyLine(transaction.payee_field, fields.AsItStands(line.payee));
  transaction.amount_reads = line.amount_reads;
  transaction.cents = line.cents;
  if (transaction.amount_reads) total_.Add(transaction.cents);
  transaction.cut_line =
      length > kConvertedLength && CutInsideFields(s, dated_.close, length) ? transaction.line : 0;
  ++count_;
  at_ = LineBlocks::PastLineEnd(stop_);
}

inline bool ExportReader::NextDatedLineFromQuote() {
  // The quoted lines that follow in the block are taken the same way; the loop of
  // NextDatedLine() goes on from any other line.
  do {
    ++number_;
    repeats_key_ = BeginsWithKey(at_);
    if (repeats_key_) {
      dated_ = key_date_;
      return true;
    }
    stop_ = blocks_.FindLineEnd(at_);
    if (ReadQuotedDate(Kept(at_, stop_), dated_)) return true;
    at_ = LineBlocks::PastLineEnd(stop_);
  } while (*at_ == '"' && at_ < blocks_.end());
  return NextDatedLine();
}

inline void ExportReader::PassSplitLines(ExportTransaction& transaction) {
  // The lines that repeat its key and have fields after it. A line that only is the key, as a
  // stream-layout header line, is a transaction of its own.
  for (;;) {
    // Most lines of the line layout are quoted lines straight behind the line before, in the
    // same block. The byte at at_ can be read even at the block's end.
    bool quoted_here = *at_ == '"' && at_ < blocks_.end() && key_size_ > 0;
    if (!(quoted_here ? NextDatedLineFromQuote() : NextDatedLine())) return;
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
    if (transaction.cut_line == 0 && CutInsideFields(Kept(at_, stop_), dated_.close, length)) {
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
