// Category lines: the amount and the name, the colon, slash and length adjustments with their
// registries, the plain L line against the S and $ lines of a split, and bypassed splits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/converters.h"
#include "diagnostics/sorted_text_set.h"
#include "tests/support/harness.h"
#include "tests/support/lines.h"

namespace ledgrix::testing {
namespace {

// A line-mode split line repeats this key; its category fields start right behind it.
const std::string kKey = "\"01/05/1993\",\"\",10.00,\"\",\"Shop\",";

// One category line whose amount equals the transaction's total, so an L line is all that is
// written. The three lists state what each registry must hold afterwards, in the form the name had
// when it was recorded.
struct LineCase {
  const char* shows;
  std::string fields;  // the category line behind the key: amount, comma, quoted name
  std::string l_line;
  std::vector<std::string> colon, slash, too_long;
};

// The steps run in a fixed order: colon, slash, length. "Utilities:Gas/Electric" is recorded as it
// is, becomes "Utilities*Gas/Electric" for the slash registry and "Utilities*Gas@Electric" for the
// long one, and is then cut to "Utilities*Gas@E". A colon or slash counts only within the first 15
// characters; one further back is neither recorded nor replaced.
TEST(ConvertCategory, SingleCategoryTableInLineMode) {
  const std::vector<LineCase> cases = {
      {"a plain name", "-10.00,\"Groceries\"", "LGroceries", {}, {}, {}},
      {"a colon at 5", "-10.00,\"Auto:Fuel\"", "LAuto*Fuel", {"Auto:Fuel"}, {}, {}},
      {"a slash at 20 is cut away, the long name recorded",
       "-10.00,\"Charitable Donation/Other\"",
       "LCharitable Dona",
       {},
       {},
       {"Charitable Donation/Other"}},
      {"colon, slash and length: each registry gets the name as it stands at its step",
       "-10.00,\"Utilities:Gas/Electric\"",
       "LUtilities*Gas@E",
       {"Utilities:Gas/Electric"},
       {"Utilities*Gas/Electric"},
       {"Utilities*Gas@Electric"}},
      {"only the first colon and the first slash are replaced",
       "-10.00,\"A:B:C/D/E\"",
       "LA*B:C@D/E",
       {"A:B:C/D/E"},
       {"A*B:C/D/E"},
       {}},
      {"a colon at 15 is recorded and replaced",
       "-10.00,\"ABCDEFGHIJKLMN:\"",
       "LABCDEFGHIJKLMN*",
       {"ABCDEFGHIJKLMN:"},
       {},
       {}},
      {"a colon at 16 is not: the long name keeps it and the cut removes it",
       "-10.00,\"ABCDEFGHIJKLMNO:x\"",
       "LABCDEFGHIJKLMNO",
       {},
       {},
       {"ABCDEFGHIJKLMNO:x"}},
      {"a slash at 15 is recorded and replaced",
       "-10.00,\"ABCDEFGHIJKLMN/\"",
       "LABCDEFGHIJKLMN@",
       {},
       {"ABCDEFGHIJKLMN/"},
       {}},
      {"a slash at 16 is not",
       "-10.00,\"ABCDEFGHIJKLMNO/\"",
       "LABCDEFGHIJKLMNO",
       {},
       {},
       {"ABCDEFGHIJKLMNO/"}},
      {"15 characters: neither recorded nor cut",
       "-10.00,\"ABCDEFGHIJKLMNO\"",
       "LABCDEFGHIJKLMNO",
       {},
       {},
       {}},
      {"16 characters: recorded and cut to 15",
       "-10.00,\"ABCDEFGHIJKLMNOP\"",
       "LABCDEFGHIJKLMNO",
       {},
       {},
       {"ABCDEFGHIJKLMNOP"}},
      {"colon at 15 of 16: colon registry unchanged, long registry with the star",
       "-10.00,\"ABCDEFGHIJKLMN:x\"",
       "LABCDEFGHIJKLMN*",
       {"ABCDEFGHIJKLMN:x"},
       {},
       {"ABCDEFGHIJKLMN*x"}},
      {"an empty name at the end of the line is its closing quote",
       "-10.00,\"\"",
       "L\"",
       {},
       {},
       {}},
      {"an empty name runs on from its closing quote to the next quote",
       "-10.00,\"\",\"Food\"",
       "L\",",
       {},
       {},
       {}},
      {"no closing quote: the name is the rest of the line",
       "-10.00,\"Groceries",
       "LGroceries",
       {},
       {},
       {}},
      {"no closing quote: the rest of the line is adjusted too",
       "-10.00,\"Auto:Gas",
       "LAuto*Gas",
       {"Auto:Gas"},
       {},
       {}},
  };
  for (const LineCase& c : cases) {
    MemoryConversion m("", {.LineMode = true});
    // The cursor is a 1-based place. The key is 32 bytes long, so the cursor starts at 33, on the
    // first byte of the category amount, where the earlier fields would have left it.
    m.SetLine(kKey + c.fields, static_cast<int>(kKey.size()) + 1);
    // ConvertCategory compares the category amount with this total, which an earlier step normally
    // sets. Any other value here would start a split and add S and $ lines.
    m.state().TxnAmount = Text("-10.00");
    ConvertCategory(m.run());
    EXPECT_TRUE(SameBytes(Lines({c.l_line}), m.FlushedOut())) << c.shows;
    // The registries keep whole names, even where the L line is cut, so these checks see
    // differences that the output cannot show.
    EXPECT_EQ(Held(m.run().ColonSet), c.colon) << c.shows;
    EXPECT_EQ(Held(m.run().SlashSet), c.slash) << c.shows;
    EXPECT_EQ(Held(m.run().LongSet), c.too_long) << c.shows;
    // Recording an adjustment writes nothing to the log by itself; the names appear there once
    // ReportAllAdjustments is called.
    EXPECT_EQ(m.FlushedLog(), "") << c.shows;
    EXPECT_TRUE(m.state().CategoryWritten) << c.shows;
    EXPECT_FALSE(m.state().InSplits) << c.shows;
  }
}

// The three lines share their first five fields and so belong to one transaction. Their amounts
// add up to its total: 60.00 + 25.00 + 15.00 = 100.00.
const std::string kHardware1 =
    "\"01/07/1993\",\"\",100.00,1235,\"Hardware Store\",-60.00,\"Household\"";
const std::string kHardware2 =
    "\"01/07/1993\",\"\",100.00,1235,\"Hardware Store\",-25.00,\"Auto:Parts\"";
const std::string kHardware3 =
    "\"01/07/1993\",\"\",100.00,1235,\"Hardware Store\",-15.00,\"Gifts\"";
// A plain transaction after the split: accepting it closes the split's log record.
const std::string kShopLine = "\"01/08/1993\",\"\",10.00,\"\",\"Shop\",-10.00,\"Misc\"";

// The first amount, -60.00, already differs from the total, so the split starts on the first line.
// That line gives the L line and its own S and $ lines; the later two give S and $ only. The P
// line waits until the last line of the split has been read.
TEST(ConvertCategory, ThreeWaySplitInLineMode) {
  const std::string input = Lines({"Export", kHardware1, kHardware2, kHardware3, kShopLine});
  Converted c = ConvertInMemory(input, {.LineMode = true});
  EXPECT_TRUE(
      SameBytes(Lines({"D01/07/93", "T-100.00", "N1235", "C*", "LHousehold", "SHousehold",
                       "$-60.00", "SAuto*Parts", "$-25.00", "SGifts", "$-15.00", "PHardware Store",
                       "^", "D01/08/93", "T-10.00", "C*", "LMisc", "PShop", "^"}),
                c.out));
  EXPECT_TRUE(
      SameBytes(Lines({"",  // the split is closed when the next transaction is accepted
                       "The following categories contained a colon & were adjusted as shown",
                       "     Auto:Parts                         Auto*Parts", "", ""}),
                c.log));
  // Two transactions were made from four data lines; the title line is in neither count.
  EXPECT_TRUE(SameBytes(Totals(2, 4), c.console));
}

// With bypass the L line still takes the first category, but the S and $ lines are replaced by a
// notice and the input lines themselves in the log, so that the split can be entered by hand. The
// empty line that closes a split is written here too.
TEST(ConvertCategory, ThreeWaySplitBypassedInLineMode) {
  const std::string input = Lines({"Export", kHardware1, kHardware2, kHardware3, kShopLine});
  Converted c = ConvertInMemory(input, {.LineMode = true, .BypassSplits = true});
  EXPECT_TRUE(
      SameBytes(Lines({"D01/07/93", "T-100.00", "N1235", "C*", "LHousehold", "PHardware Store", "^",
                       "D01/08/93", "T-10.00", "C*", "LMisc", "PShop", "^"}),
                c.out));
  // The bypassed split lines are neither adjusted nor recorded: no colon section.
  EXPECT_TRUE(SameBytes(Lines({"Allocation being bypassed, please adjust manually", kHardware1,
                               kHardware2, kHardware3, ""}),
                        c.log));
}

// The first amount equals the total, so "Food" is taken as the single category. The second line
// has the same key but a different amount, which starts the split only then: a second L line is
// written, and "Food" never gets S and $ lines.
TEST(ConvertCategory, FirstAmountEqualToTheTotalThenASecondThatDiffers) {
  const std::string input = Lines({
      "Export",
      "\"01/05/1994\",\"\",20.00,\"\",\"Market\",-20.00,\"Food\"",
      "\"01/05/1994\",\"\",20.00,\"\",\"Market\",-5.00,\"Drinks\"",
  });
  Converted c = ConvertInMemory(input, {.LineMode = true});
  EXPECT_TRUE(SameBytes(Lines({"D01/05/94", "T-20.00", "C*", "LFood", "LDrinks", "SDrinks",
                               "$-5.00", "PMarket", "^"}),
                        c.out));
  // No further transaction is accepted after this split, so the empty line that would close it is
  // not logged.
  EXPECT_EQ(c.log, "");
}

// One stream-mode category line, with the state the record loop hands over: the first character of
// the amount is already read, and the rest is still in the input. '6' followed by "0.00" reads as
// 60.00.
struct StreamCase {
  const char* shows;
  std::string txn_amount;  // as the T line left it, with its trailing space
  bool bypass;
  unsigned char first;  // the amount's first character, read by the record loop
  std::string rest;     // the input from the amount's second character on
  std::vector<std::string> out, log;
  std::string txn_amount_after;
  // An X placed behind the line end shows that the call stops exactly there: reading too little
  // would return a byte of the line, reading too much would lose the X.
  unsigned char next;  // the next character read after the call (26: the end of the data)
};

// The flag behind the name decides the sign, and only a capital E makes the amount negative. With
// a total of -60.00, an amount of 60.00 flagged "E" is equal and gives one L line, while the same
// amount flagged "e" stays positive, differs, and starts a split.
TEST(ConvertCategory, StreamModeTable) {
  const std::vector<StreamCase> cases = {
      {"flag E signs the amount; the first differing amount splits",
       "-100.00 ",
       false,
       '6',
       "0.00, \"Household\", \"E\"\r\nX",
       {"LHousehold", "SHousehold", "$-60.00"},
       {},
       "-100.00",
       'X'},
      {"no flag: the amount stays unsigned and equals the total",
       "250.00 ",
       false,
       '2',
       "50.00, \"Salary\", \"\"\r\nX",
       {"LSalary"},
       {},
       "250.00",
       'X'},
      {"lower-case e does not sign the amount",
       "-60.00 ",
       false,
       '6',
       "0.00, \"Food\", \"e\"\r\nX",
       {"LFood", "SFood", "$60.00"},
       {},
       "-60.00",
       'X'},
      {"bypassed: the L line, the notice and the empty RecordLine",
       "-100.00 ",
       true,
       '6',
       "0.00, \"Household\", \"E\"\r\nX",
       {"LHousehold"},
       {"Allocation being bypassed, please adjust manually", ""},
       "-100.00",
       'X'},
      {"bypassed, but the only amount is the total: nothing logged",
       "-60.00 ",
       true,
       '6',
       "0.00, \"Food\", \"E\"\r\nX",
       {"LFood"},
       {},
       "-60.00",
       'X'},
      {"line-end bytes inside the quotes belong to the name, written as spaces",
       "-50.00 ",
       false,
       '5',
       "0.00, \"Fo\r\nod\", \"E\"\r\nX",
       {"LFo  od"},
       {},
       "-50.00",
       'X'},
      {"no closing quote before the end of the data: the name stops there",
       "50.00 ",
       false,
       '5',
       "0.00, \"Food",
       {"LFood"},
       {},
       "50.00",
       26},
  };
  for (const StreamCase& c : cases) {
    MemoryConversion m(c.rest, {.LineMode = false, .BypassSplits = c.bypass});
    m.state().TxnAmount = Text(c.txn_amount);
    m.state().CurChar = c.first;
    // The current character is held both as a byte and as text, and the two must agree before the
    // call.
    m.state().CurText = CharText(c.first);
    ConvertCategory(m.run());
    EXPECT_TRUE(SameBytes(Lines(c.out), m.FlushedOut())) << c.shows;
    // An empty list means that nothing was logged, while a list holding "" stands for one empty
    // line, as in the bypassed split.
    EXPECT_TRUE(SameBytes(c.log.empty() ? "" : Lines(c.log), m.FlushedLog())) << c.shows;
    // The total loses its trailing space during the call. Without that, "-60.00 " would never
    // equal "-60.00", and every single category would turn into a split.
    EXPECT_EQ(m.state().TxnAmount.view(), c.txn_amount_after) << c.shows;
    EXPECT_TRUE(m.state().CategoryWritten) << c.shows;
    // This read takes a byte from the input, so it has to come after the checks on the state.
    EXPECT_EQ(m.run().in.ReadSourceChar(), c.next) << c.shows << ": the line is consumed";
  }
}

// Once the transaction is split, a further stream-mode category line writes no L line; with
// bypass it is neither adjusted nor recorded and logs only its (empty) RecordLine.
TEST(ConvertCategory, StreamModeLaterLinesOfASplit) {
  for (bool bypass : {false, true}) {
    MemoryConversion m("0.00, \"Auto:Parts\", \"E\"\r\n",
                       {.LineMode = false, .BypassSplits = bypass});
    m.state().TxnAmount = Text("-100.0");
    // With the split already open, the line is treated as a later part of it, whatever its amount.
    m.state().InSplits = true;
    m.state().CurChar = '5';
    m.state().CurText = CharText('5');
    ConvertCategory(m.run());
    // The flag stays false because it stands for the L line, and a later line of a split writes
    // none.
    EXPECT_FALSE(m.state().CategoryWritten);
    EXPECT_TRUE(m.state().InSplits);
    if (bypass) {
      EXPECT_EQ(m.FlushedOut(), "");
      // In stream mode RecordLine is empty here, so the bypassed line leaves an empty log line and
      // not its text. The notice is missing because it belongs to the start of the split.
      EXPECT_TRUE(SameBytes(Lines({""}), m.FlushedLog()));
      EXPECT_TRUE(Held(m.run().ColonSet).empty());
    } else {
      // The name is adjusted as on an L line, and the flag E turns the amount 50.00 into -50.00.
      EXPECT_TRUE(SameBytes(Lines({"SAuto*Parts", "$-50.00"}), m.FlushedOut()));
      EXPECT_EQ(m.FlushedLog(), "");
      EXPECT_EQ(Held(m.run().ColonSet), std::vector<std::string>{"Auto:Parts"});
    }
  }
}

}  // namespace
}  // namespace ledgrix::testing
