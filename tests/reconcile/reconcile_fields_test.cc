// How the reconciliation reads the date, the deposit, the payment and the payee of an export's
// transaction line, and the date and amounts of a QIF record: the usual forms and those next to
// them, which must read (or not read) by the same rules. Every expected amount is worked out by
// hand as deposit minus payment.
#include <string>
#include <vector>

#include "reconcile/reconcile.h"
#include "tests/support/harness.h"

namespace ledgrix::testing {
namespace {

/// The export with one transaction line after its title line, reconciled against a QIF file.
ReconcileResult ReconcileLine(const std::string& line, const std::string& qif) {
  std::string exported = Lines({"first", line});
  MemorySource export_source(exported);
  MemorySource qif_source(qif);
  return Reconcile(&export_source, &qif_source, {});
}

TEST(ReconcileFields, AmountsOfTheExport) {
  // With no record in the QIF file the transaction is listed with its payee and amount.
  struct Case {
    const char* name;
    std::string fields;  ///< what follows the date field
    const char* listed;  ///< the payee and amount as listed
  };
  const std::vector<Case> cases = {
      {"a payment", R"(,"",12.00,"","Shop",-12.00,"Food")", R"("Shop" | -12.00)"},
      {"a deposit", R"(,12.00,"","","Shop",12.00,"Food")", R"("Shop" | +12.00)"},
      {"spaces around the fields", R"(, "", 12.00 ,"", "Shop",)", R"("Shop" | -12.00)"},
      {"both empty", R"(,"","",1001,"Shop",)", R"("Shop" | 0.00)"},
      {"a quoted amount", R"(,"12.00","","","Shop",)", R"("Shop" | +12.00)"},
      {"an empty quoted field, a space, the comma", R"(,"" ,12.00,"","Shop",)",
       R"("Shop" | -12.00)"},
      {"bytes between a quoted field and its comma are left out", R"(,""x,12.00,"","Shop",)",
       R"("Shop" | -12.00)"},
      {"one decimal", R"(,"",12.5,"","Shop",)", R"("Shop" | -12.50)"},
      {"no whole digits", R"(,"",-.50,"","Shop",)", R"("Shop" | +0.50)"},
      {"one decimal and no whole digits", R"(,-.5,"","","Shop",)", R"("Shop" | -0.50)"},
      {"a point and no decimals", R"(,"",12.,"","Shop",)", R"("Shop" | -12.00)"},
      {"a point alone", R"(,"",.,"","Shop",)", R"("Shop" | (amount unreadable))"},
      {"a minus alone", R"(,-,"","","Shop",)", R"("Shop" | (amount unreadable))"},
      {"a minus and a point", R"(,"",-.,"","Shop",)", R"("Shop" | (amount unreadable))"},
      {"seven whole digits", R"(,"",1234567.89,"","Shop",)", R"("Shop" | -1234567.89)"},
      {"eight whole digits", R"(,"",12345678.90,"","Shop",)", R"("Shop" | -12345678.90)"},
      {"a colon in place of the point", R"(,"",12:00,"","Shop",)",
       R"("Shop" | (amount unreadable))"},
      {"fifteen whole digits", R"(,"",123456789012345.00,"","Shop",)",
       R"("Shop" | -123456789012345.00)"},
      {"sixteen whole digits", R"(,"",1234567890123456.00,"","Shop",)",
       R"("Shop" | (amount unreadable))"},
      {"a letter after the decimals", R"(,"",12.00x,"","Shop",)",
       R"("Shop" | (amount unreadable))"},
      {"a space inside", R"(,"",12.00 5,"","Shop",)", R"("Shop" | (amount unreadable))"},
      {"three decimals", R"(,"",12.005,"","Shop",)", R"("Shop" | (amount unreadable))"},
      {"the line ends after the deposit", ",12.00", R"( | +12.00)"},
      {"the line ends inside the payment", R"(,"",12.0)", R"( | -12.00)"},
      {"a quoted check number", R"(,"",1.00,"1001","Shop",)", R"("Shop" | -1.00)"},
      {"spaces around an unquoted check number", R"(,"",1.00, 1001 ,"Shop",)", R"("Shop" | -1.00)"},
      {"a space after the payee's closing quote", R"(,"",1.00,"","Shop" ,)", R"("Shop" | -1.00)"},
      {"bytes after the payee's closing quote", R"(,"",1.00,"","Shop"x,)", R"("Shop" | -1.00)"},
      {"the line ends at the payee's closing quote", R"(,"",1.00,"","Shop")", R"("Shop" | -1.00)"},
      {"quotes inside the payee", R"(,"",1.00,"","Smith ""Jr"" & Co",)",
       R"("Smith ""Jr"" & Co" | -1.00)"},
      {"a payee without its closing quote", R"(,"",1.00,"","Smith)", R"("Smith | -1.00)"},
      {"an unquoted payee with spaces around it", R"(,"",1.00,"",  Shop  ,)", R"(Shop | -1.00)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReconcileResult result = ReconcileLine(R"("1/5/1994")" + c.fields, "");
    ASSERT_EQ(result.missing.size(), 1u);
    std::string listed(result.missing[0].payee_field.view());
    listed += " | ";
    listed += result.missing[0].amount_reads ? FormatAmount(result.missing[0].cents)
                                             : "(amount unreadable)";
    EXPECT_EQ(listed, c.listed);
  }
}

TEST(ReconcileFields, DatesOfTheExport) {
  // The record of 5 January 1994 matches the transaction only when its date reads as that day.
  const std::string record = Lines({"D1/ 5/94", "T-12.00", "LFood", "PShop", "^"});
  struct Case {
    const char* date;
    bool matches;
  };
  const std::vector<Case> cases = {
      {R"("1/5/1994")", true},   {R"("01/05/94")", true},    {R"(" 1/ 5/1994")", true},
      {R"("1/05/1994")", true},  {R"("1/5/994")", false},    {R"("1/5/19940")", false},
      {R"("13/5/1994")", false}, {R"("1/32/1994")", false},  {R"("1/5/1994 ")", false},
      {R"("1//5/1994")", false}, {R"("  1/5/1994")", false}, {R"("1/5/94/")", false},
      {R"("1/5/19 4")", false},  {R"("1/5/9")", false},      {R"("1/5/2094")", true},
      {R"("1/5/1995")", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    ReconcileResult result = ReconcileLine(std::string(c.date) + R"(,"",12.00,"","Shop",)", record);
    // Every one of them is a quoted date, and so a transaction.
    EXPECT_EQ(result.export_transactions, 1);
    EXPECT_EQ(result.Reconciled(), c.matches);
    // A record that does not match stands in place of the transaction.
    ASSERT_EQ(result.records.size(), c.matches ? 0u : 1u);
    if (!c.matches) {
      EXPECT_EQ(result.records[0].in_place_of.line, 2);
    }
  }
}

TEST(ReconcileFields, DatesAndAmountsOfTheQifFile) {
  // The transaction of 5 January 1994 paying 12.00: the record matches it only when its D line
  // reads as that day and its T amount as -12.00; a $ line must read as well.
  const std::string line = R"("1/5/1994","",12.00,"","Shop",-12.00,"Food")";
  struct Case {
    std::vector<std::string> lines;
    bool reconciled;
  };
  const std::vector<Case> cases = {
      {{"D1/ 5/94", "T-12.00"}, true},
      {{"D01/05/1994", "T-12"}, true},
      {{"D1/5/94", "T-12.0"}, true},
      {{"D1/ 5/94 ", "T-12.00"}, false},
      {{"D1/ 5/9", "T-12.00"}, false},
      {{"D1/ 5/94", "T-12.00x"}, false},
      {{"D1/ 5/1994", "T-12.00"}, true},
      {{"D1/ 5/199", "T-12.00"}, false},
      {{"D1/ 5/94", "T-0000012.00"}, true},
      {{"D1/ 5/94", "T-00000012.00"}, true},
      {{"D1/ 5/94", "T-12:00"}, false},
      {{"D1/ 5/94", "C*", "T-12.00"}, true},
      {{"D1/ 5/94", "C", "T-12.00"}, true},
      {{"D1/ 5/94", "C*x", "T-12.00"}, true},
      {{"D1/ 5/94", "C*", "X", "T-12.00"}, false},
      {{"D1/ 5/94", "P", "T-12.00"}, true},
      {{"D1/ 5/94", "N", "M", "A", "T-12.00"}, true},
      {{"D1/ 5/94", "S", "$-12.00", "T-12.00"}, true},
      {{"D1/ 5/94", "T-12.00 "}, true},
      {{"D1/ 5/94", "T- 12.00"}, false},
      {{"D1/ 5/94", "T-12.00", "SFood", "$-12.00 "}, true},
      {{"D1/ 5/94", "T-12.00", "SFood", "$-12.00  "}, false},
      {{"D1/ 5/94", "T-12.00", "SFood", "$-1200"}, false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = c.lines;
    SCOPED_TRACE(lines[0] + " " + lines[1]);
    lines.insert(lines.end(), {"LFood", "^"});
    ReconcileResult result = ReconcileLine(line, Lines(lines));
    EXPECT_EQ(result.Reconciled(), c.reconciled);
  }
}

}  // namespace
}  // namespace ledgrix::testing
