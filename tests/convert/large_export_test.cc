// Exports of 100,000 transactions in both layouts, converted in memory: the output, the error
// log and the console must come out whole, with every progress line and the right totals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace ledgrix {
namespace {

using testing::Converted;
using testing::ConvertInMemory;
using testing::SameBytes;

constexpr int kTransactions = 100000;

const char* const kPayees[] = {"Grocer Inc", "Acme Payroll", "Hardware Store", "Gas Station",
                               "Cafe"};
const char* const kCategories[] = {"Food", "Auto", "Rent", "Salary", "Gifts"};

struct Split {
  std::string category;
  std::string amount;  ///< as written in the export, unsigned
};

/// One transaction of the generated export, every field a plain function of its index: the
/// dates move on by one month per transaction, so no two neighbours share their leading
/// fields.
struct Transaction {
  int month, day, year;
  std::string amount;
  std::string number;  ///< empty: none
  bool deposit;        ///< line layout: the amount stands in the first column
  std::string payee;
  std::vector<Split> splits;
  std::string memo, address;  ///< empty: none
};

std::string Cents(long cents) {
  std::string whole = std::to_string(cents / 100);
  std::string frac = std::to_string(cents % 100);
  return whole + "." + (frac.size() == 1 ? "0" + frac : frac);
}

Transaction Make(int i) {
  Transaction t;
  t.month = 1 + i % 12;
  t.day = 1 + (i / 12) % 28;
  t.year = 1990 + (i / 336) % 40;
  long total = 100 + (i * 37L) % 90000;
  t.amount = Cents(total);
  t.deposit = i % 7 == 0;
  if (!t.deposit) t.number = std::to_string(1000 + i);
  t.payee = kPayees[i % 5];
  if (i % 4 == 3) {
    long a = total / 2, b = total / 3;
    for (long part : {a, b, total - a - b}) {
      t.splits.push_back({kCategories[(i + t.splits.size()) % 5], Cents(part)});
    }
  } else {
    t.splits.push_back({kCategories[i % 5], t.amount});
  }
  if (i % 10 == 0) t.memo = "Memo " + std::to_string(i);
  if (i % 10 == 5) t.address = std::to_string(i) + " Main St";
  return t;
}

std::string Date(const Transaction& t) {
  return std::to_string(t.month) + "/" + std::to_string(t.day) + "/" + std::to_string(t.year);
}

/// The D line: month and day as written, a one-digit day after a space, the year's last two.
std::string DateLine(const Transaction& t) {
  std::string year = std::to_string(t.year).substr(2);
  std::string day = t.day < 10 ? " " + std::to_string(t.day) : std::to_string(t.day);
  return "D" + std::to_string(t.month) + "/" + day + "/" + year + "\r\n";
}

/// The category lines: the first line gives L, a split transaction's lines each S and $.
std::string CategoryLines(const Transaction& t, const std::string& sign) {
  std::string lines = "L" + t.splits[0].category + "\r\n";
  if (t.splits.size() > 1) {
    for (const Split& split : t.splits) {
      lines += "S" + split.category + "\r\n$" + sign + split.amount + "\r\n";
    }
  }
  return lines;
}

/// What every run of this file expects besides the output: the error log holds one empty
/// line for each split transaction that another transaction follows, and the console one
/// progress line per 25 transactions, then the two totals.
struct Expected {
  std::string input, out, log, console;
};

void AddProgressAndTotals(Expected& e, long records) {
  for (int n = 25; n <= kTransactions; n += 25) {
    e.console += std::to_string(n) + " records processed so far...\r\n";
  }
  e.console += "*** " + std::to_string(kTransactions) + " *** txns processed in all\r\n";
  e.console += "*** " + std::to_string(records) + " *** records processed in all\r\n";
}

// Line layout: the transaction line, its address and memo lines, then its split lines, each
// repeating the leading fields up to the comma after the payee.
Expected LineModeExport() {
  Expected e;
  e.input = "\"Checking\",\"Account export\"\r\n";
  long category_lines = 0;
  for (int i = 0; i < kTransactions; ++i) {
    Transaction t = Make(i);
    std::string key = "\"" + Date(t) + "\",";
    key += t.deposit ? t.amount + ",\"\",\"\"," : "\"\"," + t.amount + "," + t.number + ",";
    key += "\"" + t.payee + "\",";
    std::string sign = t.deposit ? "" : "-";
    e.input += key + sign + t.splits[0].amount + ",\"" + t.splits[0].category + "\"\r\n";
    if (!t.address.empty()) e.input += "\"\",\"\",\"\",\"\",\"" + t.address + "\"\r\n";
    if (!t.memo.empty())
      e.input += "\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"" + t.memo + "\"\r\n";
    for (size_t k = 1; k < t.splits.size(); ++k) {
      e.input += key + sign + t.splits[k].amount + ",\"" + t.splits[k].category + "\"\r\n";
    }
    category_lines += t.splits.size();

    e.out += DateLine(t) + "T" + sign + t.amount + "\r\n";
    if (!t.number.empty()) e.out += "N" + t.number + "\r\n";
    e.out += "C*\r\n" + CategoryLines(t, sign) + "P" + t.payee + "\r\n";
    if (!t.address.empty()) e.out += "A" + t.address + "\r\n";
    if (!t.memo.empty()) e.out += "M" + t.memo + "\r\n";
    e.out += "^\r\n";
    if (t.splits.size() > 1 && i + 1 < kTransactions) e.log += "\r\n";
  }
  AddProgressAndTotals(e, category_lines);
  return e;
}

// Stream layout: the header line, an address line of 10 spaces, category lines of 12 spaces
// with the flag E, then a memo line of 5 spaces and an empty line, or an end line.
Expected StreamModeExport() {
  Expected e;
  e.input = "Checking account export\r\n";
  for (int i = 0; i < kTransactions; ++i) {
    Transaction t = Make(i);
    e.input += "\"" + Date(t) + "\", \"\", " + t.amount + " ," +
               (t.number.empty() ? "\"\"" : t.number) + ", \"" + t.payee + "\",\r\n";
    if (!t.address.empty()) e.input += "          \"" + t.address + "\"\r\n";
    for (const Split& split : t.splits) {
      e.input += "            " + split.amount + ", \"" + split.category + "\", \"E\"\r\n";
    }
    e.input += t.memo.empty() ? "     X\r\n" : "     \"" + t.memo + "\"\r\n\r\n";

    // The amount comes from the second column and keeps the space that ended it.
    e.out += DateLine(t) + "T-" + t.amount + " \r\n";
    if (!t.number.empty()) e.out += "N" + t.number + "\r\n";
    e.out += "C*\r\nP" + t.payee + "\r\n";
    if (!t.address.empty()) e.out += "A" + t.address + "\r\n";
    e.out += CategoryLines(t, "-");
    if (!t.memo.empty()) e.out += "M" + t.memo + "\r\n";
    e.out += "^\r\n";
    if (t.splits.size() > 1 && i + 1 < kTransactions) e.log += "\r\n";
  }
  AddProgressAndTotals(e, 0);
  return e;
}

long CountLines(const std::string& bytes, const std::string& line) {
  long count = 0;
  std::string whole = "\n" + line + "\r\n";
  for (size_t at = bytes.find(whole); at != std::string::npos; at = bytes.find(whole, at + 1)) {
    ++count;
  }
  if (bytes.compare(0, line.size() + 2, line + "\r\n") == 0) ++count;
  return count;
}

struct LargeCase {
  const char* name;
  Expected (*make)();
  ConversionOptions options;
  long records;  ///< the second total
};

TEST(LargeExport, HundredThousandTransactionsComeOutWhole) {
  const std::vector<LargeCase> cases = {
      // 75,000 single-line transactions and 25,000 splits of three lines.
      {"line mode", LineModeExport, {.LineMode = true}, 150000},
      // Stream mode counts no category lines.
      {"stream mode", StreamModeExport, {.LineMode = false}, 0},
  };
  for (const LargeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Expected e = c.make();
    Converted got = ConvertInMemory(e.input, c.options);
    EXPECT_EQ(CountLines(got.out, "^"), kTransactions);
    EXPECT_EQ(CountLines(got.console, "100000 records processed so far..."), 1);
    EXPECT_NE(got.console.find("*** 100000 *** txns processed in all\r\n"), std::string::npos);
    EXPECT_NE(
        got.console.find("*** " + std::to_string(c.records) + " *** records processed in all\r\n"),
        std::string::npos);
    EXPECT_TRUE(SameBytes(e.console, got.console));
    EXPECT_TRUE(SameBytes(e.out, got.out));
    EXPECT_TRUE(SameBytes(e.log, got.log));
  }
}

}  // namespace
}  // namespace ledgrix
