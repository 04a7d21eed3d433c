// The stream-mode record loop: a header line and the indented lines that follow it, told
// apart by their count of leading spaces; what ends a transaction and where the next record
// starts; the log blocks for records that do not fit; progress every 25 transactions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/harness.h"
#include "tests/support/lines.h"

namespace ledgrix::testing {
namespace {

// The title line is passed before any record is read: it reaches neither the output nor the log,
// even where it is the whole input.
const std::string kFirst = "Checking account export\r\n";

// A transaction header and what it writes: no check number, payee Shop, total -20.00 with
// the space that ended the amount field.
const std::string kShopText = "\"1/5/1994\", \"\", 20.00 ,\"\", \"Shop\",";
const std::string kShop = kShopText + "\r\n";
// Stops short of the category lines and the closing ^. Each case joins those on itself, because
// how a transaction ends is what the cases vary.
const std::vector<std::string> kShopOut = {"D1/ 5/94", "T-20.00 ", "C*", "PShop"};
// Its one category line, amount equal to the total: LAuto.
const std::string kAuto = std::string(12, ' ') + "20.00, \"Auto\", \"E\"\r\n";
// Two category lines that make it a split: LAuto SAuto $-15.00, then SFood $-5.00.
const std::string kSplitA = std::string(12, ' ') + "15.00, \"Auto\", \"E\"\r\n";
// 15.00 and 5.00 add up to the header's 20.00. The split is recognised at the first line already,
// where 15.00 differs from the total.
const std::string kSplitB = std::string(12, ' ') + "5.00, \"Food\", \"E\"\r\n";
// The first category appears twice, as L and then as S with its amount; the second gives only S
// and $. These amounts end at a comma, so they lack the trailing space of the T line.
const std::vector<std::string> kSplitOut = {"LAuto", "SAuto", "$-15.00", "SFood", "$-5.00"};

// A second transaction: payee Cafe, total -5.00, one category line LFood.
const std::string kCafeText = "\"1/6/1994\", \"\", 5.00 ,\"\", \"Cafe\",";
// The text is kept apart from its line end because a log record quotes a lost header without its
// own CR LF.
const std::string kCafe = kCafeText + "\r\n";
const std::vector<std::string> kCafeOut = {"D1/ 6/94", "T-5.00 ", "C*", "PCafe"};
const std::string kFood = std::string(12, ' ') + "5.00, \"Food\", \"E\"\r\n";
// What is left of the Cafe header once its opening quote and its date are gone.
const std::string kCafeTail = " \"\", 5.00 ,\"\", \"Cafe\",";

// The memo also takes the first byte of the next line. A header placed directly behind it loses
// its opening quote, so a case that needs that header read puts an empty line between them.
const std::string kNote = "     \"Note\"\r\n";  // memo line: MNote, ends the transaction
// An end line takes two bytes after its spaces. Here they are the CR and LF, so the next header
// keeps its quote.
const std::string kEndLine = "     \r\n";       // exactly 5 spaces: ends it cleanly

// The five lines for a record that is not a transaction.
std::vector<std::string> RefusedRecord(const std::string& record, int count) {
  // `record` is given without the opening quote, which is already consumed when the rest is read.
  // A record line is cut at 255 characters, so cases with a long rest spell out their lines
  // instead of calling this.
  return {"EOT test loop", "unexpected data on header record", "record ==> " + record + " bypassed",
          "last good record count = " + std::to_string(count), ""};
}

// The three lines for a transaction that ends at a line without indentation.
std::vector<std::string> UnexpectedEnd(const std::string& record) {
  // `record` starts with the byte that ended the transaction, which may itself be a CR or LF;
  // "\r\n" plus a header therefore puts a line break inside the logged record.
  return {"unexpected end of transaction", "record => " + record, ""};
}

// Keeps two expectations apart: an empty list means no bytes at all, while a list holding one
// empty string means a lone line end, as several split cases log.
std::string Bytes(const std::vector<std::string>& lines) {
  return lines.empty() ? "" : Lines(lines);
}

// One run through the record kinds: a refused line, a transaction with address, category and memo,
// an empty line, a second transaction, and a header that arrives where the second one's end is
// due. The empty line matters: its CR is the extra byte the memo takes, so the Gas Station header
// is read whole.
TEST(HandleStreamRecord, TenLineWorkedExample) {
  const std::string input = Lines({
      "Checking account export",
      "\"Opening balance\"",
      "\"12/31/1993\", \"\", 50.00 ,101, \"Grocery Store\",",
      std::string(10, ' ') + "\"12 Main Street\"",
      std::string(12, ' ') + "50.00, \"Food\", \"E\"",
      std::string(5, ' ') + "\"Weekly shopping\"",
      "",
      "\"1/5/1994\", \"\", 20.00 ,\"\", \"Gas Station\",",
      std::string(12, ' ') + "20.00, \"Auto\", \"E\"",
      "\"1/6/1994\", \"\", 5.00 ,\"\", \"Cafe\",",
  });
  Converted c = ConvertInMemory(input, {.LineMode = false});
  EXPECT_TRUE(SameBytes(
      Lines({"D12/31/93", "T-50.00 ", "N101", "C*", "PGrocery Store", "A12 Main Street", "LFood",
             "MWeekly shopping", "^", "D1/ 5/94", "T-20.00 ", "C*", "PGas Station", "LAuto", "^"}),
      c.out));
  // The count is 0 because the refused line precedes both transactions. The Cafe header is used up
  // as the log record of the Gas Station transaction and is not converted.
  EXPECT_TRUE(SameBytes(Lines({"EOT test loop", "unexpected data on header record",
                               "record ==> Opening balance\" bypassed",
                               "last good record count = 0", "", "unexpected end of transaction",
                               "record => \"1/6/1994\", \"\", 5.00 ,\"\", \"Cafe\",", ""}),
                        c.log));
  // Two transactions from three headers, since the Cafe header never became one.
  EXPECT_TRUE(SameBytes(Totals(2, 0), c.console));
}

struct LoopCase {
  const char* shows;
  std::string input;  // the whole input, first line included
  // Expected output first, then expected log. Both have the same type, so swapping them in a case
  // still compiles.
  std::vector<std::string> out, log;
  bool bypass = false;
};

// Each case is a conversion of its own, so the counts in its log start from 0. Output and log are
// checked separately, and a mismatch does not stop the later cases.
void ExpectConverts(const std::vector<LoopCase>& cases) {
  for (const LoopCase& c : cases) {
    Converted got = ConvertInMemory(c.input, {.LineMode = false, .BypassSplits = c.bypass});
    EXPECT_TRUE(SameBytes(Bytes(c.out), got.out)) << c.shows << ": out";
    EXPECT_TRUE(SameBytes(Bytes(c.log), got.log)) << c.shows << ": log";
  }
}

// A byte that is not a quote is refused alone, so the CR and LF of an empty line give two blocks
// and the header behind them is still read. The cuts at 255: "record ==> " is 11 characters, so
// with A and 240 b's 252 are used and only " by" fits; with 300 b's, 11 + 1 + 243 fill the line.
TEST(HandleStreamRecord, BeforeTheFirstTransaction) {
  ExpectConverts({
      {"the first line only: one call reads the end mark, logged with the count 0",
       kFirst,
       {},
       RefusedRecord("\x1a", 0)},
      {"an empty input gets the same one call", "", {}, RefusedRecord("\x1a", 0)},
      {"a first line without its line end, likewise",
       "Checking account export",
       {},
       RefusedRecord("\x1a", 0)},
      {"an empty line: one block for its carriage return, one for its line feed",
       kFirst + "\r\n" + kShop + kAuto + kNote, Join({kShopOut, {"LAuto", "MNote", "^"}}),
       Join({RefusedRecord("\r", 0), RefusedRecord("\n", 0)})},
      {"a refused rest of 240: the join with \" bypassed\" is cut at 255",
       kFirst + "\"A" + std::string(240, 'b') + "\r\n",
       {},
       {"EOT test loop", "unexpected data on header record",
        "record ==> A" + std::string(240, 'b') + " by", "last good record count = 0", ""}},
      {"a refused rest of 300: only 255 are read, and \" bypassed\" is wholly missing",
       kFirst + "\"A" + std::string(300, 'b') + "\r\n",
       {},
       {"EOT test loop", "unexpected data on header record", "record ==> A" + std::string(243, 'b'),
        "last good record count = 0", ""}},
  });
}

// Whether kCafeOut appears shows if the second header kept its opening quote. A line without
// indentation ends both kinds of transaction, but differently: a split takes just its first byte,
// while an unsplit one takes the whole line into the log record. In the long line case "record =>
// " is 10 characters, leaving 245 for Z and 244 z's.
TEST(HandleStreamRecord, WhereATransactionEnds) {
  ExpectConverts({
      {"a memo line, then an empty line: its carriage return goes with the memo, its line "
       "feed is silent",
       kFirst + kShop + kAuto + kNote + "\r\n" + kCafe + kFood + "     \"Lunch\"\r\n",
       Join({kShopOut, {"LAuto", "MNote", "^"}, kCafeOut, {"LFood", "MLunch", "^"}}),
       {}},
      {"a header right after a memo line loses its quote; the date's closing quote starts a "
       "refused header at the comma, and every later character repeats its rest",
       kFirst + kShop + kAuto + kNote + kCafe + "Z", Join({kShopOut, {"LAuto", "MNote", "^"}}),
       Join({RefusedRecord("," + kCafeTail, 1), RefusedRecord("Z" + kCafeTail, 1)})},
      {"a line of exactly 5 spaces ends it cleanly at the next line",
       kFirst + kShop + kAuto + kEndLine + kCafe + kFood + kEndLine,
       Join({kShopOut, {"LAuto", "^"}, kCafeOut, {"LFood", "^"}}),
       {}},
      {"an end line takes the character after the spaces and one more, here the first of two "
       "quotes; the rest of its line is read as records: the second quote opens a refused "
       "header",
       kFirst + kShop + kAuto + "     -\"\"Refused\"\r\n" + kCafe + kFood + kEndLine,
       Join({kShopOut, {"LAuto", "^"}, kCafeOut, {"LFood", "^"}}), RefusedRecord("Refused\"", 1)},
      {"a split ended by the next header takes only its quote; the header is lost",
       kFirst + kShop + kSplitA + kSplitB + kCafe, Join({kShopOut, kSplitOut, {"^"}}),
       RefusedRecord("," + kCafeTail, 1)},
      {"a split ended by an empty line ends cleanly; the next header closes its log record",
       kFirst + kShop + kSplitA + kSplitB + "\r\n" + kCafe + kFood + kEndLine,
       Join({kShopOut, kSplitOut, {"^"}, kCafeOut, {"LFood", "^"}}),
       {""}},
      {"not a split, an empty line, a header: the header is lost into the log record",
       kFirst + kShop + kAuto + "\r\n" + kCafe, Join({kShopOut, {"LAuto", "^"}}),
       UnexpectedEnd("\r\n" + kCafeText)},
      {"the input ends after a category line: the record is the end mark alone",
       kFirst + kShop + kAuto, Join({kShopOut, {"LAuto", "^"}}), UnexpectedEnd("\x1a")},
      {"the input ends after a category line of a split: nothing logged",
       kFirst + kShop + kSplitA + kSplitB,
       Join({kShopOut, kSplitOut, {"^"}}),
       {}},
      {"the input ends after a memo line",
       kFirst + kShop + kAuto + kNote,
       Join({kShopOut, {"LAuto", "MNote", "^"}}),
       {}},
      {"the input ends after an end line",
       kFirst + kShop + kAuto + "     x\r\n",
       Join({kShopOut, {"LAuto", "^"}}),
       {}},
      {"a long unindented line is cut at 255 in its log record",
       kFirst + kShop + kAuto + "Z" + std::string(299, 'z') + "\r\n",
       Join({kShopOut, {"LAuto", "^"}}), UnexpectedEnd("Z" + std::string(244, 'z'))},
  });
}

// The count includes the byte that stops the run of spaces, so a tab at the line's start counts 1,
// and six spaces with a quote count 7, which fits no kind of line. With 11 spaces the amount's
// first digit is not lost: LAuto without S lines shows that it still equals the total. In the
// unclosed category the amount comes out as $20.00 against a total of -20.00, so it is written as
// a split.
TEST(HandleStreamRecord, IndentCounts) {
  std::vector<LoopCase> cases = {
      {"10 spaces: an address line; its eleventh character is dropped whatever it is",
       kFirst + kShop + std::string(10, ' ') + "X12 Main St\"\r\n" + kAuto + kEndLine,
       Join({kShopOut, {"A12 Main St", "LAuto", "^"}}),
       {}},
      {"10 spaces and a quote: the usual address line",
       kFirst + kShop + std::string(10, ' ') + "\"12 Main St\"\r\n" + kAuto + kEndLine,
       Join({kShopOut, {"A12 Main St", "LAuto", "^"}}),
       {}},
      {"11 spaces: a category line",
       kFirst + kShop + std::string(11, ' ') + "20.00, \"Auto\", \"E\"\r\n" + kEndLine,
       Join({kShopOut, {"LAuto", "^"}}),
       {}},
      {"a memo with 6 spaces counts 7, then its first letter counts 1",
       kFirst + kShop + kAuto + "      \"Note\"\r\n", Join({kShopOut, {"LAuto", "^"}}),
       UnexpectedEnd("Note\"")},
      {"a tab stops the count at 1", kFirst + kShop + "\t\"12 Main Street\"\r\n",
       Join({kShopOut, {"^"}}), UnexpectedEnd("\t\"12 Main Street\"")},
      {"a line of 3 spaces in a split: its line feed ends it, the next header is read",
       kFirst + kShop + kSplitA + kSplitB + "   \r\n" + kCafe + kFood + kEndLine,
       Join({kShopOut, kSplitOut, {"^"}, kCafeOut, {"LFood", "^"}}),
       {""}},
      {"a category without a closing quote at the end of the data: the loop ends",
       kFirst + kShop + std::string(12, ' ') + "20.00, \"Auto",
       Join({kShopOut, {"LAuto", "SAuto", "$20.00", "^"}}),
       {}},
  };
  // A line of only 1 to 4 or 6 to 9 spaces counts nothing at its carriage return; its line
  // feed then counts 1, and the whole following line goes into the log record.
  for (int spaces : {1, 2, 3, 4, 6, 7, 8, 9}) {
    // 5 is left out of the list because five spaces form an end line. The logged record starts
    // with the LF, since the CR was already used up by the count that matched nothing.
    cases.push_back({"a line of only spaces, not a split",
                     kFirst + kShop + kAuto + std::string(spaces, ' ') + "\r\n" + kCafe,
                     Join({kShopOut, {"LAuto", "^"}}), UnexpectedEnd("\n" + kCafeText)});
  }
  ExpectConverts(cases);
}

// The amounts 15.00, 3.00 and 2.00 make up the 20.00, yet only the first category is written, as L
// without S or $ lines. The log's four empty lines are three for the category lines and one for
// the Cafe header, which survives because the empty line before it ends the split.
TEST(HandleStreamRecord, BypassedSplitLogsAnEmptyLinePerCategoryLine) {
  ExpectConverts({
      {"the notice, one empty line per bypassed category line, one more at the next header",
       kFirst + kShop + kSplitA + std::string(12, ' ') + "3.00, \"Auto:Parts\", \"E\"\r\n" +
           std::string(12, ' ') + "2.00, \"Gifts\", \"E\"\r\n" + "\r\n" + kCafe + kFood + kEndLine,
       Join({kShopOut, {"LAuto", "^"}, kCafeOut, {"LFood", "^"}}),
       {"Allocation being bypassed, please adjust manually", "", "", "", ""},
       true},
  });
}

}  // namespace
}  // namespace ledgrix::testing
