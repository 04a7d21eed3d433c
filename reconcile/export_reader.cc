// The export's transactions: lines that begin with a quoted date, the split lines of the line
// layout and the category lines of the stream layout folded into the transaction they belong
// to, each with its date, payee, amount and category amounts read from its fields.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "reconcile/readers.h"

namespace ledgrix::reconcile {
namespace {

constexpr int kFields = 7;  // date, deposit, payment, number, payee, category amount, category
constexpr uint64_t kConvertedLength = 255;
// A stream-layout line indented by this many spaces is a category line; by one less, an address
// line.
constexpr size_t kCategoryIndent = 11;

// A quote, digits, spaces and slashes with at least one digit, a quote: sets `close` to the
// index of the closing quote.
// What a byte is in a quoted date: 2 a digit, 1 a space or a slash, 0 anything else.
constexpr auto kDateBytes = [] {
  std::array<unsigned char, 256> kinds{};
  for (int c = '0'; c <= '9'; ++c) kinds[c] = 2;
  kinds[' '] = 1;
  kinds['/'] = 1;
  return kinds;
}();

inline bool BeginsWithQuotedDate(std::string_view s, size_t& close) {
  if (s.empty() || s[0] != '"') return false;
  unsigned seen = 0;
  size_t at = 1;
  for (unsigned kind; at < s.size() && (kind = kDateBytes[static_cast<unsigned char>(s[at])]) != 0;
       ++at) {
    seen |= kind;
  }
  if (at == s.size() || s[at] != '"' || (seen & 2) == 0) return false;
  close = at;
  return true;
}

// True when a line feed inside the line (which only a quoted field that runs on over it can
// hold) is followed by what begins a transaction line.
bool RunsOnIntoATransactionLine(std::string_view s) {
  size_t close;
  for (size_t at = s.find('\n'); at != std::string_view::npos; at = s.find('\n', at + 1)) {
    if (BeginsWithQuotedDate(s.substr(at + 1), close)) return true;
  }
  return false;
}

// One field as it stands in the line: [begin, end), spaces around it left out.
struct Field {
  size_t begin = 0;
  size_t end = 0;
  bool quoted = false;
  bool complete = true;  ///< it ends within the kept bytes
};

// The index of the first `c` in s from `at` on, or s.size(). Eight bytes at a time while
// eight are left in s: a byte equal to c is a zero byte of the word xor c in every byte, and
// the lowest mark of the zero-byte test is exact (a wrong mark can only lie above a right one).
inline size_t Find(std::string_view s, size_t at, char c) {
  // Most often the comma after a quoted field follows its closing quote at once.
  if (at < s.size() && s[at] == c) return at;
  if constexpr (std::endian::native == std::endian::little) {
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kHighs = 0x8080808080808080ull;
    const uint64_t all = kOnes * static_cast<unsigned char>(c);
    for (uint64_t word; at + 8 <= s.size(); at += 8) {
      std::memcpy(&word, s.data() + at, 8);
      uint64_t x = word ^ all;
      uint64_t marks = (x - kOnes) & ~x & kHighs;
      if (marks != 0) return at + static_cast<size_t>(std::countr_zero(marks)) / 8;
    }
  }
  while (at < s.size() && s[at] != c) ++at;
  return at;
}

// Reads the field that begins at `at`, just after a comma (or at a line's first non-space), and
// gives the index of the comma after it, or s.size(). `whole` tells that the line was kept
// whole. Spaces around a field are no part of it; a quoted field takes "" as a quote inside it,
// and bytes between its closing quote and its comma are left out.
inline size_t ReadField(std::string_view s, size_t at, bool whole, Field& field) {
  size_t n = s.size();
  while (at < n && s[at] == ' ') ++at;
  field = Field();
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
    field.end = at < n ? at : n;
    return Find(s, field.end, ',');
  }
  at = Find(s, at, ',');
  field.complete = at < n || whole;
  field.end = at;
  while (field.end > field.begin && s[field.end - 1] == ' ') --field.end;
  return at;
}

// The text inside a field, its quotes and the spaces inside them left out.
inline std::string_view Content(std::string_view s, const Field& field) {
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

// A field's amount, an empty one counting 0; false when it does not read.
inline bool FieldCents(std::string_view s, const Field& field, int64_t& cents) {
  std::string_view text = Content(s, field);
  cents = 0;
  return text.empty() || ReadCents(text, cents);
}

// The text that the conversion's field reader takes from `at` on in the first 255 characters
// of a line: the byte there whatever it is, then every byte up to a space (taken) or a comma
// (not taken); a comma and two quotes read as the empty text. The texts that the conversion
// compares to tell a split line from a transaction that comes again.
inline std::string_view ConvertedFieldText(std::string_view s, size_t at) {
  if (s.size() > kConvertedLength) s = s.substr(0, kConvertedLength);
  if (at >= s.size()) return {};
  size_t end = at + 1;
  while (end < s.size() && s[end] != ' ' && s[end] != ',') ++end;
  if (end < s.size() && s[end] == ' ') ++end;
  std::string_view text = s.substr(at, end - at);
  return text == ",\"\"" ? std::string_view() : text;
}

// The amount as the T line gives it: the first column as it stands; when it is empty, the
// second column made negative, or without its "-" when it has one (a negative payment is a
// deposit). `comma` is the index of the comma after the first column, as ReadField gives it.
void ConvertedAmountText(std::string_view s, size_t first_column, size_t comma, Text& amount) {
  amount.Clear();
  if (first_column >= s.size() || s[first_column] != '"') {
    amount.Assign(ConvertedFieldText(s, first_column));
    return;
  }
  std::string_view second = ConvertedFieldText(s, comma + 1);
  if (!second.empty() && second[0] == '-') {
    amount.Assign(second.substr(1));
    return;
  }
  amount.Append(static_cast<unsigned char>('-'));
  amount.Append(second);
}

// True when the conversion, which reads a line's first 255 characters, cuts this line inside
// its first seven fields, or inside the line's last field when it has fewer.
bool CutInsideFields(std::string_view s, size_t close, uint64_t length) {
  if (length <= kConvertedLength) return false;
  bool whole = length == s.size();
  Field field[kFields];
  field[0] = {0, close + 1, true, true};
  int fields = 1;
  for (size_t comma = Find(s, close + 1, ','); fields < kFields && comma < s.size(); ++fields) {
    comma = ReadField(s, comma + 1, whole, field[fields]);
  }
  if (!whole) {
    // The bytes past the kept ones are not known: only a seventh field that ends within the
    // first 255 characters is known to be whole.
    if (fields < kFields || !field[kFields - 1].complete) return true;
  }
  uint64_t last;
  if (fields == kFields) {
    last = field[kFields - 1].end;
  } else {
    last = s.size();
    while (last > 0 && s[last - 1] == ' ') --last;
  }
  return last > kConvertedLength;
}

// Eight bytes at a time: a stream-layout category line is indented by a dozen spaces.
inline size_t LeadingSpaces(std::string_view s) {
  constexpr uint64_t kSpaces = 0x2020202020202020ull;
  size_t n = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (uint64_t word; n + 8 <= s.size(); n += 8) {
      std::memcpy(&word, s.data() + n, 8);
      // The lowest byte that is no space is the lowest nonzero byte of word ^ kSpaces.
      uint64_t differs = word ^ kSpaces;
      if (differs != 0) return n + static_cast<size_t>(std::countr_zero(differs)) / 8;
    }
  }
  while (n < s.size() && s[n] == ' ') ++n;
  return n;
}

void AddCategory(ExportTransaction& t, bool reads, int64_t cents) {
  ++t.category_lines;
  if (reads) {
    t.category_sum.Add(cents);
  } else {
    t.categories_read = false;
  }
}

}  // namespace

void ExportTransaction::Start(int64_t first_line) {
  line = first_line;
  date_end = 0;
  payee_begin = 0;
  payee_end = 0;
  date_reads = false;
  date = Date();
  amount_reads = false;
  cents = 0;
  cut_line = 0;
  run_on_line = 0;
  category_lines = 0;
  categories_read = true;
  category_sum = Total();
}

bool CategoriesDoNotAddUp(const ExportTransaction& t) {
  if (t.category_lines < 2 || !t.categories_read || !t.amount_reads) return false;
  return !t.category_sum.in_range || t.category_sum.cents != t.cents;
}

bool ExportReader::ReadLine() {
  if (held_) {
    held_ = false;
    return true;
  }
  return lines_.Next(line_);
}

bool ExportReader::RepeatsKey(const ExportTransaction& t) const {
  // A key begins with a quoted date: a line that begins otherwise (an indented line, a memo
  // line) needs no compare.
  std::string_view s = line_.kept;
  size_t n = key_end_;
  if (n == 0 || s.size() < n || s[0] != t.first_line[0]) return false;
  // A memo line or the next transaction's line most often differs from the key in its last
  // eight bytes, the end of the payee field: they are compared first, by one word each.
  if (n >= 8) {
    uint64_t line_word;
    uint64_t key_word;
    std::memcpy(&line_word, s.data() + n - 8, 8);
    std::memcpy(&key_word, t.first_line.data() + n - 8, 8);
    if (line_word != key_word) return false;
  }
  return std::memcmp(s.data(), t.first_line.data(), n) == 0;
}

std::string_view ExportReader::AmountText(const ExportTransaction& t) {
  if (!amount_text_known_) {
    amount_text_known_ = true;
    amount_text_.Clear();
    if (first_column_ <= t.first_line.size()) {
      ConvertedAmountText(t.first_line, first_column_, after_first_column_, amount_text_);
    }
  }
  return amount_text_.view();
}

void ExportReader::ReadFirstLine(ExportTransaction& t, size_t close, const Date& date,
                                 bool date_reads) {
  std::string_view s = line_.kept;
  bool whole = line_.length == s.size();
  t.Start(line_.number);
  t.first_line.assign(s);
  t.date_end = close + 1;
  t.date_reads = date_reads;
  t.date = date;

  // The deposit, the payment, the check number and the payee, each after its comma.
  size_t comma = Find(s, close + 1, ',');
  size_t first_column = comma + 1;
  int64_t column[2] = {0, 0};
  t.amount_reads = true;
  size_t key_end = 0;
  size_t after_first_column = s.size();
  Field field;
  for (int k = 0; k < 4 && comma < s.size(); ++k) {
    comma = ReadField(s, comma + 1, whole, field);
    if (k == 0) after_first_column = comma;
    if (k < 2 && !FieldCents(s, field, column[k])) t.amount_reads = false;
    if (k == 3) {
      t.payee_begin = field.begin;
      t.payee_end = field.end;
      if (comma < s.size()) key_end = comma + 1;
    }
  }
  t.cents = column[0] - column[1];
  // The texts the conversion compares are worked out from the line kept only when a line
  // repeats the key.
  key_end_ = key_end;
  first_column_ = first_column;
  after_first_column_ = after_first_column;
  amount_text_known_ = false;
  in_stream_transaction_ = layout_ != ExportLayout::kLine;

  // The line layout's first category stands on the transaction line itself.
  first_line_category_ = key_end > 0 && (line_.length > s.size() ||
                                         LeadingSpaces(s.substr(key_end)) < s.size() - key_end);
  if (first_line_category_) {
    Field amount;
    ReadField(s, key_end, whole, amount);
    int64_t cents;
    bool reads = FieldCents(s, amount, cents);
    AddCategory(t, reads, cents);
  }
  if (line_.length > kConvertedLength && CutInsideFields(s, close, line_.length))
    t.cut_line = t.line;
  if (t.amount_reads) total_.Add(t.cents);
  ++count_;
}

void ExportReader::TakeSplitLine(ExportTransaction& t) {
  std::string_view s = line_.kept;
  Field amount;
  ReadField(s, key_end_, line_.length == s.size(), amount);
  int64_t cents;
  bool reads = FieldCents(s, amount, cents);
  AddCategory(t, reads, cents);
  size_t close = 0;
  // Only a line longer than 255 characters can be cut.
  if (t.cut_line == 0 && line_.length > kConvertedLength && BeginsWithQuotedDate(s, close) &&
      CutInsideFields(s, close, line_.length)) {
    t.cut_line = line_.number;
  }
}

void ExportReader::NoteRunOn(ExportTransaction& t) {
  if (t.run_on_line == 0 && line_.passed_line_feed && RunsOnIntoATransactionLine(line_.kept)) {
    t.run_on_line = line_.number;
  }
}

void ExportReader::TakeStreamCategory(ExportTransaction& t, size_t spaces) {
  // The amount, the category and the flag "E" of an expense, which makes the amount negative.
  std::string_view s = line_.kept;
  bool whole = line_.length == s.size();
  Field amount, name, flag;
  size_t comma = ReadField(s, spaces, whole, amount);
  bool expense = false;
  if (comma < s.size()) {
    comma = ReadField(s, comma + 1, whole, name);
    if (comma < s.size()) {
      ReadField(s, comma + 1, whole, flag);
      expense = Content(s, flag) == "E";
    }
  }
  int64_t cents;
  bool reads = FieldCents(s, amount, cents);
  AddCategory(t, reads, expense ? -cents : cents);
}

bool ExportReader::Next(ExportTransaction& t) {
  // The line held from the last call was found to begin with a quoted date there, or it
  // begins with the key: its date's closing quote is known then.
  size_t close = held_close_;
  held_close_ = 0;
  for (;;) {
    if (!ReadLine()) return false;
    if (close != 0 || BeginsWithQuotedDate(line_.kept, close)) break;
  }
  date_close_ = close;
  Date date;
  bool date_reads = ReadDate(line_.kept.substr(1, close - 1), date);
  ReadFirstLine(t, close, date, date_reads);
  NoteRunOn(t);

  while (lines_.Next(line_)) {
    std::string_view s = line_.kept;
    if (RepeatsKey(t)) {
      // A line that only is the key, as a stream-layout header line, is a transaction of its
      // own; so is a line whose category amount is the whole amount again while the only
      // category line so far had the whole amount too: two category lines that each hold the
      // whole amount are no parts of one split.
      bool fields_after_key =
          line_.length > s.size() || LeadingSpaces(s.substr(key_end_)) < s.size() - key_end_;
      bool again = t.category_lines == 1 && first_line_category_ &&
                   ConvertedFieldText(s, key_end_) == AmountText(t) &&
                   ConvertedFieldText(t.first_line, key_end_) == AmountText(t);
      if (!fields_after_key || again) {
        held_ = true;
        held_close_ = date_close_;
        return true;
      }
      TakeSplitLine(t);
      NoteRunOn(t);
      continue;
    }
    if (in_stream_transaction_ && !s.empty() && s[0] == ' ') {
      // Indented lines: category lines and address lines go on with the transaction; a memo
      // line, a line of five spaces and any other indent end it.
      size_t spaces = LeadingSpaces(s);
      if (spaces >= kCategoryIndent && spaces < s.size()) {
        TakeStreamCategory(t, spaces);
      } else if (spaces != kCategoryIndent - 1) {
        in_stream_transaction_ = false;
      }
      NoteRunOn(t);
      continue;
    }
    in_stream_transaction_ = false;
    if (BeginsWithQuotedDate(s, held_close_)) {
      held_ = true;
      return true;
    }
    NoteRunOn(t);
  }
  held_ = false;
  return true;
}

}  // namespace ledgrix::reconcile
