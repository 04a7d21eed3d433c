// Amounts in exact cents and dates, as the reconciliation reads them from both files.
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "reconcile/readers.h"
#include "reconcile/reconcile.h"

namespace ledgrix {
namespace reconcile {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a month or a day of one or two characters, ended by a slash, into `value`; moves `at`
// past the slash.
bool ReadDatePart(std::string_view text, size_t& at, int& value) {
  if (at + 1 < text.size() && text[at + 1] == '/' && IsDigit(text[at])) {
    value = text[at] - '0';
    at += 2;
    return true;
  }
  if (at + 2 < text.size() && text[at + 2] == '/' && (IsDigit(text[at]) || text[at] == ' ') &&
      IsDigit(text[at + 1])) {
    value = (text[at] == ' ' ? 0 : (text[at] - '0') * 10) + (text[at + 1] - '0');
    at += 3;
    return true;
  }
  return false;
}

}  // namespace

void Total::Add(int64_t amount) {
  if ((amount > 0 && cents > std::numeric_limits<int64_t>::max() - amount) ||
      (amount < 0 && cents < std::numeric_limits<int64_t>::min() - amount)) {
    in_range = false;
    return;
  }
  cents += amount;
}

bool ReadCents(std::string_view text, int64_t& cents) {
  size_t at = 0;
  bool negative = false;
  if (at < text.size() && text[at] == '-') {
    negative = true;
    ++at;
  }
  int64_t whole = 0;
  int whole_digits = 0;
  while (at < text.size() && IsDigit(text[at])) {
    if (++whole_digits > 15) return false;
    whole = whole * 10 + (text[at++] - '0');
  }
  int64_t fraction = 0;
  int decimals = 0;
  if (at < text.size() && text[at] == '.') {
    ++at;
    while (at < text.size() && IsDigit(text[at])) {
      if (++decimals > 2) return false;
      fraction = fraction * 10 + (text[at++] - '0');
    }
  }
  if (at != text.size() || whole_digits + decimals == 0) return false;
  if (decimals == 1) fraction *= 10;
  cents = whole * 100 + fraction;
  if (negative) cents = -cents;
  return true;
}

bool ReadDate(std::string_view text, Date& date) {
  size_t at = 0;
  if (!ReadDatePart(text, at, date.month) || !ReadDatePart(text, at, date.day)) return false;
  size_t digits = text.size() - at;
  if (digits != 2 && digits != 4) return false;
  date.year = 0;
  for (; at < text.size(); ++at) {
    if (!IsDigit(text[at])) return false;
    date.year = date.year * 10 + (text[at] - '0');
  }
  date.year_digits = static_cast<int>(digits);
  return date.month >= 1 && date.month <= 12 && date.day >= 1 && date.day <= 31;
}

bool SameDay(const Date& a, const Date& b) {
  if (a.month != b.month || a.day != b.day) return false;
  if (a.year_digits == b.year_digits) return a.year == b.year;
  return a.year % 100 == b.year % 100;
}

}  // namespace reconcile

std::string FormatAmount(int64_t cents) {
  // Built from the unsigned magnitude, so that the most negative value has one too.
  uint64_t magnitude = cents < 0 ? 0 - static_cast<uint64_t>(cents) : static_cast<uint64_t>(cents);
  std::string digits = std::to_string(magnitude / 100);
  uint64_t fraction = magnitude % 100;
  digits += '.';
  digits += static_cast<char>('0' + fraction / 10);
  digits += static_cast<char>('0' + fraction % 10);
  if (cents < 0) return "-" + digits;
  if (cents > 0) return "+" + digits;
  return digits;
}

}  // namespace ledgrix
