// Amounts in exact cents and dates, as the reconciliation reads them from both files.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "reconcile/readers.h"
#include "reconcile/reconcile.h"

namespace ledgrix {
namespace reconcile {
namespace {

// The value of a decimal digit, or 10 or more for any other byte.
unsigned DigitValue(char c) { return static_cast<unsigned char>(c) - static_cast<unsigned>('0'); }

// Reads a month or a day of one or two characters and the slash that ends it from `at` on,
// moving `at` past the slash: a digit, or a digit or a space and then a digit. False when
// there is no such part.
bool ReadDatePart(const char*& at, const char* end, int& value) {
  if (end - at >= 2 && at[1] == '/') {
    unsigned d = DigitValue(at[0]);
    if (d >= 10) return false;
    value = static_cast<int>(d);
    at += 2;
    return true;
  }
  if (end - at >= 3 && at[2] == '/') {
    unsigned ones = DigitValue(at[1]);
    unsigned tens = at[0] == ' ' ? 0 : DigitValue(at[0]);
    if (ones >= 10 || tens >= 10) return false;
    value = static_cast<int>(tens * 10 + ones);
    at += 3;
    return true;
  }
  return false;
}

}  // namespace

bool ReadCents(std::string_view text, int64_t& cents) {
  // One pass over the bytes: the whole digits, then by the bytes left after them a point with
  // none, one or two decimals. At most 15 whole digits, so the cents fit in 64 bits.
  const unsigned char* at = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* end = at + text.size();
  bool negative = at != end && *at == '-';
  at += negative;
  const unsigned char* digits = at;
  uint64_t whole = 0;  // unsigned: past 15 digits it may wrap, and the amount does not read
  for (unsigned d; at != end && (d = *at - unsigned{'0'}) < 10; ++at) whole = whole * 10 + d;
  ptrdiff_t whole_digits = at - digits;
  if (whole_digits > 15) return false;
  uint64_t fraction = 0;
  switch (end - at) {
    case 0:  // no point
      if (whole_digits == 0) return false;
      break;
    case 1:  // a point and no decimals
      if (*at != '.' || whole_digits == 0) return false;
      break;
    case 2: {  // one decimal
      unsigned tens = at[1] - unsigned{'0'};
      if (*at != '.' || tens >= 10) return false;
      fraction = tens * 10;
      break;
    }
    case 3: {  // two decimals
      unsigned tens = at[1] - unsigned{'0'};
      unsigned ones = at[2] - unsigned{'0'};
      if (*at != '.' || tens >= 10 || ones >= 10) return false;
      fraction = tens * 10 + ones;
      break;
    }
    default:  // more decimals, or other bytes
      return false;
  }
  uint64_t magnitude = whole * 100 + fraction;
  cents = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
  return true;
}

bool ReadDate(std::string_view text, Date& date) {
  const char* at = text.data();
  const char* end = at + text.size();
  if (!ReadDatePart(at, end, date.month) || !ReadDatePart(at, end, date.day)) return false;
  ptrdiff_t n = end - at;
  unsigned year;
  if (n == 2) {
    unsigned tens = DigitValue(at[0]);
    unsigned ones = DigitValue(at[1]);
    if (tens >= 10 || ones >= 10) return false;
    year = tens * 10 + ones;
  } else if (n == 4) {
    unsigned d0 = DigitValue(at[0]);
    unsigned d1 = DigitValue(at[1]);
    unsigned d2 = DigitValue(at[2]);
    unsigned d3 = DigitValue(at[3]);
    if (d0 >= 10 || d1 >= 10 || d2 >= 10 || d3 >= 10) return false;
    year = ((d0 * 10 + d1) * 10 + d2) * 10 + d3;
  } else {
    return false;
  }
  date.year = static_cast<int>(year);
  date.year_digits = static_cast<int>(n);
  return date.month >= 1 && date.month <= 12 && date.day >= 1 && date.day <= 31;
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
