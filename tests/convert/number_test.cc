// The N line of the check number and the C* line that every accepted transaction gets, in
// both layouts, from where the amount converter left the cursor. The payee is read by a fixed
// step from where the number ends, so the P line (and in line mode the category lines, read
// from behind the payee) shows where that was.
#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace ledgrix::testing {
namespace {

struct NumberCase {
  const char* name;
  std::vector<std::string> records;  // the export after its title line
  std::vector<std::string> out;      // the whole record written
};

void ExpectRecords(const std::vector<NumberCase>& cases, const ConversionOptions& options) {
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines = {"Export"};
    lines.insert(lines.end(), c.records.begin(), c.records.end());
    Converted converted = ConvertInMemory(Lines(lines), options);
    EXPECT_TRUE(SameBytes(Lines(c.out), converted.out));
    EXPECT_TRUE(SameBytes("", converted.log));
  }
}

TEST(ConvertNumberLineMode, NumberTable) {
  ExpectRecords(
      {
          {"a number after the second amount column",
           {R"("01/05/1993","",25.00,1234,"Corner Grocery",-25.00,"Groceries")"},
           {"D01/05/93", "T-25.00", "N1234", "C*", "LGroceries", "PCorner Grocery", "^"}},
          {"an empty field after the second amount column: no N line",
           {R"("01/08/1993","",10.00,"","Shop",-10.00,"Misc")"},
           {"D01/08/93", "T-10.00", "C*", "LMisc", "PShop", "^"}},
          // The amount from the first column leaves the cursor on the comma before the number
          // field: comma, quote, quote is the empty field, and a number keeps that comma.
          {"from the comma after the first column: an empty field",
           {R"("01/06/1993",250.00,"","","Payroll",250.00,"Salary")"},
           {"D01/06/93", "T250.00", "C*", "LSalary", "PPayroll", "^"}},
          {"from the comma after the first column: the number keeps the comma",
           {R"("01/06/1993",250.00,"",1001,"Payroll",250.00,"Salary")"},
           {"D01/06/93", "T250.00", "N,1001", "C*", "LSalary", "PPayroll", "^"}},
      },
      kLineMode);
}

TEST(ConvertNumberStreamMode, NumberTable) {
  const std::string category = std::string(12, ' ') + R"(25.00, "Misc", "E")";
  const std::string end_line(5, ' ');
  ExpectRecords(
      {
          {"an empty field: two characters passed, no N line",
           {R"("01/05/1993", "", 25.00 ,"", "Shop",)", category, end_line},
           {"D01/05/93", "T-25.00 ", "C*", "PShop", "LMisc", "^"}},
          {"a number ended by a comma",
           {R"("01/05/1993", "", 25.00 ,1234, "Shop",)", category, end_line},
           {"D01/05/93", "T-25.00 ", "N1234", "C*", "PShop", "LMisc", "^"}},
          // The space is taken into the field, so the step to the payee takes the comma and
          // the space behind it, and the payee begins with its opening quote.
          {"a number ended by a space keeps the space",
           {R"("01/05/1993", "", 25.00 ,1234 , "Shop",)", category, end_line},
           {"D01/05/93", "T-25.00 ", "N1234 ", "C*", "P\"Shop", "LMisc", "^"}},
          {"a 300-character number: 254 of them follow the N",
           {R"("01/05/1993", "", 25.00 ,)" + std::string(300, '2') + R"(, "Shop",)", category,
            end_line},
           {"D01/05/93", "T-25.00 ", "N" + std::string(254, '2'), "C*", "PShop", "LMisc", "^"}},
          {"a deposit: the amount from the first column, the number after the empty second",
           {R"("1/4/1994", 1250.00 ,"", 1001, "Payroll",)",
            std::string(12, ' ') + R"(1250.00, "Salary", "I")", end_line},
           {"D1/ 4/94", "T1250.00 ", "N1001", "C*", "PPayroll", "LSalary", "^"}},
          {"a deposit without a number",
           {R"("1/4/1994", 1250.00 ,"", "", "Payroll",)",
            std::string(12, ' ') + R"(1250.00, "Salary", "I")", end_line},
           {"D1/ 4/94", "T1250.00 ", "C*", "PPayroll", "LSalary", "^"}},
      },
      kStreamMode);
}

}  // namespace
}  // namespace ledgrix::testing
