// The D line: month and day by the "/" behind a single digit, the year's last two
// characters, and where the date leaves the cursor, in both layouts: the fields after the
// date are read by fixed steps from there, so the lines written after the D line show it.
#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace ledgrix::testing {
namespace {

struct DateCase {
  const char* name;
  std::string date;              // the date field, between its quotes
  std::vector<std::string> out;  // the whole record written
  bool version10 = false;
};

// Where the date ends on its closing quote, the rest of the record reads as it stands.
std::vector<std::string> LineRecord(const std::string& d_line) {
  return {d_line, "T-10.00", "C*", "LMisc", "PShop", "^"};
}
std::vector<std::string> StreamRecord(const std::string& d_line) {
  return {d_line, "T-10.00 ", "C*", "PShop", "LMisc", "^"};
}

// Line mode: each date stands in the line "DATE","",10.00,"","Shop",-10.00,"Misc","E".
TEST(DateLineMode, DateTable) {
  // A date of 8 characters read as one of 10 leaves the cursor two bytes late, on the opening
  // quote of the empty column: the amount step takes the comma behind it, and every later
  // field starts two bytes late: the amount ",10.00", the number ,"Shop", the payee from the
  // category amount on, and the category amount and name from inside "Misc" and "E".
  const std::vector<std::string> two_late = {"D",  "T,10.00", "N,\"Shop\"", "C*", "LE",
                                             "SE", "$isc\"",  "P10.00,",    "^"};
  const std::vector<DateCase> cases = {
      {"two-digit month and day", "12/31/1993", LineRecord("D12/31/93")},
      {"one-digit month and day: the day after a space", "1/5/1993", LineRecord("D1/ 5/93")},
      {"one-digit day", "12/5/1993", LineRecord("D12/ 5/93")},
      {"one-digit month", "1/15/1993", LineRecord("D1/15/93")},
      {"the day's leading space becomes 0", "10/ 7/1993", LineRecord("D10/07/93")},
      {"one-digit month, day with a leading space", "3/ 4/1994", LineRecord("D3/04/94")},
      {"version 10: the month's space becomes 0", " 1/ 5/1993", LineRecord("D01/05/93"), true},
      {"any separator behind two digits becomes /", "12-31-1993", LineRecord("D12/31/93")},
      {"a space as the day's second character stays", "12/3 /1993", LineRecord("D12/3 /93")},
      {"a one-digit month needs a / behind it: two bytes late", "1-5-1993",
       [&] {
         std::vector<std::string> out = two_late;
         out[0] = "D1-/-1/\",";
         return out;
       }()},
      {"a two-digit year: the closing quote and the comma, two bytes late", "12/31/93",
       [&] {
         std::vector<std::string> out = two_late;
         out[0] = "D12/31/\",";
         return out;
       }()},
      // One byte early, on the fifth year character: the amount step takes the comma, and the
      // amount is that comma with the two quotes of the empty column, which is empty; the
      // number is the ".00" behind the next byte, the payee is empty, and the category amount
      // is "Shop" with its quotes.
      {"a five-character year: one byte early",
       "12/31/19934",
       {"D12/31/93", "T", "N.00", "C*", "L10.00,", "S10.00,", "$\"Shop\"", "P", "^"}},
  };
  for (const DateCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string line = "\"" + c.date + R"(","",10.00,"","Shop",-10.00,"Misc","E")";
    Converted converted =
        ConvertInMemory(Lines({"Export", line}), {.LineMode = true, .Version10 = c.version10});
    EXPECT_TRUE(SameBytes(Lines(c.out), converted.out));
    EXPECT_TRUE(SameBytes("", converted.log));
  }
}

// Line mode: a line that ends right after the date's first character. Every place beyond the
// end is empty: the D line is "1//", and the amount, the number, the payee, the category
// amount and the name are all empty, the amounts equal.
TEST(DateLineMode, LineEndsAfterTheFirstCharacter) {
  Converted converted = ConvertInMemory(Lines({"Export", "\"1"}), kLineMode);
  EXPECT_TRUE(SameBytes(Lines({"D1//", "T", "C*", "L", "P", "^"}), converted.out));
  EXPECT_TRUE(SameBytes("", converted.log));
}

// Stream mode: each date stands in the record
//   "DATE", "", 10.00 ,"", "Shop",
//               10.00, "Misc", "E"
// and the line of five spaces that ends it. The day keeps its leading space.
TEST(DateStreamMode, DateTable) {
  // Two bytes late: the amount is the comma behind the empty column and the space behind it;
  // the number is the space behind 10.00; the payee takes the rest of the line from the comma
  // behind the empty number field. The category line then reads as it stands, but its amount
  // differs from the shortened one of the T line: a split.
  const std::vector<std::string> two_late = {"D",     "T, ",   "N ",      "C*", "P, \"Shop",
                                             "LMisc", "SMisc", "$-10.00", "^"};
  const std::vector<DateCase> cases = {
      {"two-digit month and day", "12/31/1993", StreamRecord("D12/31/93")},
      {"one-digit month and day: the day after a space", "1/5/1993", StreamRecord("D1/ 5/93")},
      {"one-digit day", "12/5/1993", StreamRecord("D12/ 5/93")},
      {"one-digit month", "1/15/1993", StreamRecord("D1/15/93")},
      {"the day's leading space is kept", "10/ 7/1993", StreamRecord("D10/ 7/93")},
      {"one-digit month, day with a leading space", "3/ 4/1994", StreamRecord("D3/ 4/94")},
      {"version 10: the month's space made 0, the day's kept", " 1/ 5/1993",
       StreamRecord("D01/ 5/93"), true},
      {"any separator behind two digits becomes /", "12-31-1993", StreamRecord("D12/31/93")},
      {"a one-digit month needs a / behind it: two bytes late", "1-5-1993",
       [&] {
         std::vector<std::string> out = two_late;
         out[0] = "D1-/-1/\",";
         return out;
       }()},
      {"a two-digit year: the closing quote and the comma, two bytes late", "12/31/93",
       [&] {
         std::vector<std::string> out = two_late;
         out[0] = "D12/31/\",";
         return out;
       }()},
      // One byte early: the amount is the space and the two quotes of the empty column, the
      // number "0 ", and the payee begins with the closing quote of the empty number field.
      {"a five-character year: one byte early",
       "12/31/19934",
       {"D12/31/93", "T \"\"", "N0 ", "C*", "P\", \"Shop", "LMisc", "SMisc", "$-10.00", "^"}},
  };
  for (const DateCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string header = "\"" + c.date + R"(", "", 10.00 ,"", "Shop",)";
    std::string category = std::string(12, ' ') + R"(10.00, "Misc", "E")";
    Converted converted = ConvertInMemory(Lines({"Export", header, category, std::string(5, ' ')}),
                                          {.LineMode = false, .Version10 = c.version10});
    EXPECT_TRUE(SameBytes(Lines(c.out), converted.out));
    EXPECT_TRUE(SameBytes("", converted.log));
  }
}

// Stream mode: the reads do not stop at a line end. A date cut short by its line end takes the
// 13 and the 10 as its year's third character and the look-ahead, both written as spaces. The
// cursor is then two bytes early, before the 9 and the 3 of the next line: the amount is the
// comma behind the date's closing quote with the space behind it, the number the 0.00 and the
// space of the amount column, and the payee begins with the closing quote of the number field.
TEST(DateStreamMode, ReadsGoOnThroughALineEnd) {
  Converted converted = ConvertInMemory(
      "Export\r\n\"1/5/19\r\n93\", \"\", 10.00 ,\"\", \"Shop\",\r\n" + std::string(12, ' ') +
          "10.00, \"Misc\", \"E\"\r\n" + std::string(5, ' ') + "\r\n",
      kStreamMode);
  EXPECT_TRUE(SameBytes(
      Lines({"D1/ 5/  ", "T, ", "N0.00 ", "C*", "P\", \"Shop", "LMisc", "SMisc", "$-10.00", "^"}),
      converted.out));
  EXPECT_TRUE(SameBytes("", converted.log));
}

}  // namespace
}  // namespace ledgrix::testing
