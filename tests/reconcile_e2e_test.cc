// The reconciliation through the real binary: damaged exports converted without questions,
// each with the console's Check lines and the section at the end of errfile.txt, status 65;
// and the dialogue, which reconciles only when --reconcile asks for it. Every count, total
// and entry is worked out by hand from the export and the QIF lines, as the comments show.
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace ledgrix::testing {
namespace {

constexpr const char* kHeading = "The following records need a look";

/// The errfile.txt section: the heading, the entries with their five-space indent, two empty
/// lines.
std::string Section(const std::vector<std::string>& entries) {
  std::vector<std::string> lines = {kHeading};
  for (const std::string& entry : entries) lines.push_back("     " + entry);
  lines.push_back("");
  lines.push_back("");
  return Lines(lines);
}

/// The bytes of `text` from the line that begins with `start` to the end; empty when no line
/// begins with it.
std::string FromLine(const std::string& text, const std::string& start) {
  size_t at = text.find(start);
  while (at != std::string::npos && at > 0 && text[at - 1] != '\n') at = text.find(start, at + 1);
  return at == std::string::npos ? "" : text.substr(at);
}

TEST(ReconcileEndToEnd, DamagedExports) {
  struct Case {
    const char* name;
    std::string input;
    std::string layout;  ///< the --layout option
    std::string check;   ///< the console from the Check line on
    std::vector<std::string> entries;
  };
  const std::string title = "Savings export";
  const std::string refund = R"("3/9/1996",75.00,"","","Refund",75.00,"Gifts")";
  const std::string long_payee(225, 'Q');
  const std::vector<Case> cases = {
      // The payee ends at its first inner quote: P is "Bob ". The category amount is read from
      // behind the next quote up to a space, `Ace"" ` (its space kept), and the category from
      // the character after the space up to a quote, "ee". That amount differs from -40.00, so
      // the record has L, S and $ lines; `Ace""` is no number even with one space allowed.
      // T -40.00 is right: both sides count 2 and total -40.00 + 75.00 = +35.00.
      {"quotes inside a payee",
       Lines({title, R"("3/2/1996","",40.00,"","Bob ""Ace"" Lee",-40.00,"Auto")", refund}),
       "--layout=line",
       "Check: 1 of 2 records need a look (listed in errfile.txt)\n"
       "Export: 2 transactions, total +35.00   QIF file: 2 records, total +35.00\n",
       {R"(QIF record 1 | D3/ 2/96 | PBob  | $ amount is not a number: "$Ace"" ")"}},
      // 23 characters up to the payee's opening quote, 225 Q, then `",-7.25,"Dining"`: the
      // closing quote of the payee is character 249 and the category amount ends at 255, so
      // the conversion's 255 characters hold no category: an empty L line. The category field
      // ends at 264, beyond 255: cut inside the fields. The totals agree: -7.25 + 75.00.
      {"a transaction line cut at 255 characters",
       Lines({title, R"("3/2/1996","",7.25,"",")" + long_payee + R"(",-7.25,"Dining")", refund}),
       "--layout=line",
       "Check: 1 of 2 records need a look (listed in errfile.txt)\n"
       "Export: 2 transactions, total +67.75   QIF file: 2 records, total +67.75\n",
       {"QIF record 1 | D3/ 2/96 | P" + long_payee +
        " | empty L line; export line 2 is longer than 255 characters and is cut inside its "
        "fields"}},
      // A line-layout export read with the stream layout's fixed steps: one record, T-25 (the
      // amount taken out of place), a payee from the middle of the line, no L line; the
      // Refund line was only logged. -25.00 on 3/2/96 matches neither transaction of the
      // export (-7.25 and +75.00, +67.75): the record stands in place of the first, and the
      // second has no record: 2 of 2 need a look.
      {"a line-layout export converted as the stream layout",
       Lines({title, R"("3/2/1996","",7.25,"","Cafe",-7.25,"Dining")", refund}),
       "--layout=stream",
       "Check: 2 of 2 records need a look (listed in errfile.txt)\n"
       "Export: 2 transactions, total +67.75   QIF file: 1 records, total -25.00\n",
       {R"(QIF record 1 | D3/ 2/96 | Pfe",-7.25,"Dinin | no L line; matches no transaction )"
        R"(of the export by date and amount | in place of export line 2 | "3/2/1996" | "Cafe" )"
        "| -7.25",
        R"(export line 3 | "3/9/1996" | "Refund" | +75.00 | no record in the QIF file)"}},
      // One transaction of +75.00 whose two category lines give 50.00 and 20.00: the converter
      // writes them as they are, S and $ lines that add up to +70.00.
      {"a split whose amounts do not add up in the export",
       Lines({title, refund.substr(0, 32) + R"(50.00,"Gifts")",
              refund.substr(0, 32) + R"(20.00,"Travel")"}),
       "--layout=line",
       "Check: 1 of 1 records need a look (listed in errfile.txt)\n"
       "Export: 1 transactions, total +75.00   QIF file: 1 records, total +75.00\n",
       {"QIF record 1 | D3/ 9/96 | PRefund | split amounts add up to +70.00, not +75.00; "
        "export line 2: category amounts add up to +70.00, not the amount"}},
      // The byte 26 after line 2's category: the conversion stops there, the reconciliation
      // reads on and finds line 3. Export: 2 transactions, +67.75; QIF file: 1 record, -7.25.
      {"a byte 26 in the middle",
       Lines({title, "\"3/2/1996\",\"\",7.25,\"\",\"Cafe\",-7.25,\"Dining\"\x1a", refund}),
       "--layout=line",
       "Check: 1 of 2 records need a look (listed in errfile.txt)\n"
       "Export: 2 transactions, total +67.75   QIF file: 1 records, total -7.25\n",
       {R"(export line 3 | "3/9/1996" | "Refund" | +75.00 | no record in the QIF file)"}},
      // The header line ends after the payment 7.25 with no comma: the amount is read on to
      // the next space, across the line end, whose 13 10 the QIF line carries as two spaces;
      // with the space that ended it, "T-7.25   " has three and does not read (one is
      // allowed), so the QIF total is the second record's +75.00 alone, and the category line
      // became the payee. The export's first transaction (no payee field) has no record.
      {"a stream-layout header with no comma before its line end",
       Lines({title, R"("3/2/1996", "", 7.25)", R"(            7.25, "Dining", "E")", "     X",
              R"("3/9/1996", 75.00, "" ,"", "Refund",)", R"(            75.00, "Gifts", "I")",
              "     X"}),
       "--layout=stream",
       "Check: 1 of 2 records need a look (listed in errfile.txt)\n"
       "Export: 2 transactions, total +67.75   QIF file: 2 records, total +75.00\n",
       {R"(QIF record 1 | D3/ 2/96 | P      7.25, "Dining", " | T amount is not a number with )"
        R"(at most two decimals: "T-7.25   "; no L line; matches no transaction of the export )"
        R"(by date and amount | in place of export line 2 | "3/2/1996" |  | -7.25)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.Write("in.txt", c.input);
    BinaryRun run = RunBinaryWith(dir.path(), {c.layout, "--no-mym10", "in.txt", "out.qif"}, "",
                                  CloseStandardInput);
    EXPECT_EQ(run.status, 65);
    EXPECT_TRUE(SameBytes(c.check, FromLine(run.stdout_, "Check: "))) << Escape(run.stdout_);
    const std::string errfile = dir.Read("errfile.txt");
    EXPECT_TRUE(SameBytes(Section(c.entries), FromLine(errfile, kHeading))) << Escape(errfile);
    EXPECT_TRUE(SameBytes("", run.stderr_));
  }
}

TEST(ReconcileEndToEnd, DialogueReconcilesOnlyWhenAsked) {
  // The quotes inside a payee, converted through the dialogue (line layout, not MYM 10.0,
  // splits kept). The default form writes no reconciliation at all; --reconcile converts the
  // same and adds only its two console lines and its section.
  const std::string input =
      Lines({"Savings export", R"("3/2/1996","",40.00,"","Bob ""Ace"" Lee",-40.00,"Auto")",
             R"("3/9/1996",75.00,"","","Refund",75.00,"Gifts")"});
  TempDir plain;
  plain.Write("in.txt", input);
  BinaryRun run = RunBinary(plain.path(), {"in.txt", "out.qif"}, " YNN");
  EXPECT_EQ(run.status, 0);
  const std::string errfile = plain.Read("errfile.txt");
  for (const char* word : {"Reconciled", "Check:", "Export:"}) {
    EXPECT_EQ(run.stdout_.find(word), std::string::npos) << word << " in " << Escape(run.stdout_);
  }
  EXPECT_EQ(errfile.find(kHeading), std::string::npos) << Escape(errfile);

  TempDir asked;
  asked.Write("in.txt", input);
  BinaryRun reconciled = RunBinary(asked.path(), {"--reconcile", "in.txt", "out.qif"}, " YNN");
  EXPECT_EQ(reconciled.status, 65);
  // The dialogue's console ends its lines with 13 10.
  EXPECT_TRUE(SameBytes(run.stdout_ + Lines({"Check: 1 of 2 records need a look (listed in "
                                             "errfile.txt)",
                                             "Export: 2 transactions, total +35.00   QIF file: "
                                             "2 records, total +35.00"}),
                        reconciled.stdout_));
  EXPECT_TRUE(SameBytes(
      errfile +
          Section({R"(QIF record 1 | D3/ 2/96 | PBob  | $ amount is not a number: "$Ace"" ")"}),
      asked.Read("errfile.txt")));
  EXPECT_TRUE(SameBytes(plain.Read("out.qif"), asked.Read("out.qif")));
}

TEST(ReconcileEndToEnd, ExportsWhoseTransactionsTheConverterKeeps) {
  // Converted without questions, each reconciles to the count and total worked out from the
  // export by hand, with status 0.
  const std::string coffee = R"("3/1/2001","",3.50,"","Cafe",-3.50,"Dining")";
  const std::string gas = R"("3/2/2001","",20.00,"","Gas",-20.00,"Auto")";
  const std::string bonus = R"("3/3/2001",100.00,"","","Pay",60.00,"Salary")";
  const std::string bonus_split = R"("3/3/2001",100.00,"","","Pay",40.00,"Bonus")";
  const std::string pay = R"("3/3/2001",100.00,"","","Pay",100.00,"Salary")";
  struct Case {
    const char* name;
    std::string input;
    std::vector<std::string> options;
    const char* reconciled;
  };
  const std::vector<Case> cases = {
      {"two equal transactions",
       Lines({"title", coffee, coffee}),
       {"--layout=line"},
       "Reconciled: 2 of 2 transactions, total -7.00"},
      {"three equal transactions",
       Lines({"title", coffee, coffee, coffee}),
       {"--layout=line"},
       "Reconciled: 3 of 3 transactions, total -10.50"},
      {"one lost CR in the middle",
       "title\r\n" + coffee + "\n" + gas + "\r\n" + pay + "\r\n",
       {"--layout=line"},
       "Reconciled: 3 of 3 transactions, total +76.50"},
      {"a CR LF title line over LF lines",
       "title\r\n" + coffee + "\n" + gas + "\n",
       {"--layout=line"},
       "Reconciled: 2 of 2 transactions, total -23.50"},
      {"a CR LF title line over LF lines, stream layout",
       "title\r\n\"3/1/2001\", \"\", 3.50 ,\"\", \"Cafe\",\n            3.50, \"Dining\", "
       "\"E\"\n     \"latte\"\n\n\"3/2/2001\", \"\", 20.00 ,\"\", \"Gas\",\n            "
       "20.00, \"Auto\", \"E\"\n     \n",
       {"--layout=stream"},
       "Reconciled: 2 of 2 transactions, total -23.50"},
      {"a negative payment",
       Lines({"title", R"("3/1/2001","",-19.99,"","Refund",19.99,"Gifts")"}),
       {"--layout=line", "--import-ready"},
       "Reconciled: 1 of 1 transactions, total +19.99"},
      {"split memos in the import-ready form",
       Lines({"title", bonus, R"("","","","","","","","","monthly")", bonus_split,
              R"("","","","","","","","","one-off")"}),
       {"--layout=line", "--import-ready"},
       "Reconciled: 1 of 1 transactions, total +100.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.Write("in.txt", c.input);
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"in.txt", "out.qif"});
    BinaryRun run = RunBinary(dir.path(), args, "");
    EXPECT_EQ(run.status, 0) << run.stdout_ << Escape(dir.Read("errfile.txt"));
    EXPECT_NE(run.stdout_.find(std::string(c.reconciled) + "\n"), std::string::npos) << run.stdout_;
  }
}

}  // namespace
}  // namespace ledgrix::testing
