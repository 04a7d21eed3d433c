// The report of adjusted category names at the end of the error log: five spaces, the name,
// spaces up to column 41 (at least one), the adjusted form; two empty lines after each
// section; sections in the order too long, slash, colon, and none for an empty registry.
#include "convert/adjustment_report.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/harness.h"
#include "tests/support/lines.h"

namespace ledgrix::testing {
namespace {

using namespace std::string_literals;

// Each case puts one name straight into one registry and states its report line. The name starts
// in column 6 and the adjusted form belongs in column 41, so the gap is 35 minus the length, but
// at least 1: 16 gives 19, 34 gives 1, and from 35 on the single space pushes the adjusted form
// further right.
struct LayoutCase {
  const char* shows;
  // A pointer to member lets the table choose a registry before any Conversion exists; the loop
  // binds it to the fresh conversion of each case with `.*`.
  SortedTextSet Conversion::*registry;
  std::string name;
  size_t length;         // the name's length, stated to keep the gaps honest
  int gap;               // spaces between the name and its adjusted form
  std::string adjusted;  // the adjusted form shown behind them
};

// The heading of the section that lists `registry`.
const std::string& HeadingOf(SortedTextSet Conversion::*registry) {
  // Pointers to members can be compared but not switched on. Whatever is neither LongSet nor
  // SlashSet falls through to the colon heading, so a further registry needs a branch of its own
  // here.
  if (registry == &Conversion::LongSet) return kLongHeading;
  if (registry == &Conversion::SlashSet) return kSlashHeading;
  return kColonHeading;
}

// The names do not pass through ConvertCategory, so the adjusted form must be worked out by the
// report, by the rule of the registry that holds the name. "Auto:Fuel/Oil" in ColonSet keeps its
// slash, while a long name in SlashSet is both cut to 15 and given its @.
TEST(ReportAllAdjustments, LineLayoutTable) {
  const std::vector<LayoutCase> cases = {
      {"16 characters: 19 spaces, then the first 15", &Conversion::LongSet, "ABCDEFGHIJKLMNOP", 16,
       19, "ABCDEFGHIJKLMNO"},
      {"30 characters: 5 spaces", &Conversion::LongSet, "Automobile Insurance Policy 01", 30, 5,
       "Automobile Insu"},
      {"34 characters: 1 space", &Conversion::LongSet, "Automobile Insurance Policy 012345", 34, 1,
       "Automobile Insu"},
      {"35 characters: still 1 space", &Conversion::LongSet, "Automobile Insurance Policy 0123456",
       35, 1, "Automobile Insu"},
      {"40 characters: 1 space", &Conversion::LongSet, "Automobile Insurance Policy 012345678901",
       40, 1, "Automobile Insu"},
      {"255 characters: the line of 276 bytes is not cut", &Conversion::LongSet,
       std::string(255, 'L'), 255, 1, std::string(15, 'L')},
      {"slash: its first slash becomes @", &Conversion::SlashSet, "Gifts/Charity", 13, 22,
       "Gifts@Charity"},
      {"slash in a long name: cut to 15, then the slash replaced", &Conversion::SlashSet,
       "AB/CDEFGHIJKLMNOPQRS", 20, 15, "AB@CDEFGHIJKLMN"},
      {"slash section name whose colon was replaced before", &Conversion::SlashSet, "Auto*Fuel/Oil",
       13, 22, "Auto*Fuel@Oil"},
      {"colon with a slash behind it: only the colon becomes *", &Conversion::ColonSet,
       "Auto:Fuel/Oil", 13, 22, "Auto*Fuel/Oil"},
      {"only the first colon is replaced", &Conversion::ColonSet, "A:B:C/D/E", 9, 26, "A*B:C/D/E"},
      {"colon at 15 of a 16-character name", &Conversion::ColonSet, "ABCDEFGHIJKLMN:x", 16, 19,
       "ABCDEFGHIJKLMN*"},
      {"byte 0 in a colon name is reported as it is", &Conversion::ColonSet, "Cat\0:Dog"s, 8, 27,
       "Cat\0*Dog"s},
      {"byte 0 leading a long name is reported as it is", &Conversion::LongSet,
       "\0"s + std::string(15, 'x'), 16, 19, "\0"s + std::string(14, 'x')},
  };
  for (const LayoutCase& c : cases) {
    // A wrong length ends the whole test here, because the gap beside it could not be relied on.
    // It also catches a lost `s` suffix: without it "Cat\0:Dog" would be 3 bytes long instead of
    // 8.
    ASSERT_EQ(c.name.size(), c.length) << c.shows;
    MemoryConversion m("");
    RecordAdjustment(m.run().*c.registry, Text(c.name));
    ReportAllAdjustments(m.run());
    // The gap is taken from the table and not computed, so a mistake in the report's column
    // arithmetic cannot be repeated in the expectation. For the 255-character name the sum is 5 +
    // 255 + 1 + 15 = 276 bytes.
    std::string line = std::string(5, ' ') + c.name + std::string(c.gap, ' ') + c.adjusted;
    // The whole log is compared, which also proves that the two registries left empty add no
    // heading and no blank lines.
    EXPECT_TRUE(SameBytes(Lines({HeadingOf(c.registry), line, "", ""}), m.FlushedLog())) << c.shows;
  }
}

TEST(ReportAllAdjustments, ListsEachNameOnceInAscendingOrder) {
  MemoryConversion m("");
  // Five recordings hold three distinct names. The order is by byte value, so "H" (72) comes
  // before "a" (97), and the lower-case name is a separate entry that lands last.
  for (const char* name : {"Household Expenses", "Automobile Insurance", "Household Expenses",
                           "automobile insurance", "Automobile Insurance"}) {
    RecordAdjustment(m.run().LongSet, Text(name));
  }
  ReportAllAdjustments(m.run());
  EXPECT_TRUE(SameBytes(Lines({
                            kLongHeading,
                            "     Automobile Insurance               Automobile Insu",
                            "     Household Expenses                 Household Expen",
                            "     automobile insurance               automobile insu",
                            "",
                            "",
                        }),
                        m.FlushedLog()));
}

// The 101st, 151st and 16381st names are reported at their places like all others.
TEST(ReportAllAdjustments, ReportsEveryNameOfALargeRegistry) {
  // Numbering starts at 0, so the 101st, 151st and 16381st names carry the numbers 00100, 00150
  // and 16380.
  const int total = 16381;
  // Padding to five digits makes byte order agree with numeric order; unpadded, "10" would sort
  // before "2" and the expected list below would be wrong.
  auto name = [](int n) {
    char buffer[32];
    // 19 characters; the first 15 end with the space after "category".
    std::snprintf(buffer, sizeof buffer, "%05d category name", n);
    return std::string(buffer);
  };
  // A 19-character name leaves 35 - 19 = 16 spaces. The adjusted form keeps its trailing space, so
  // a report that trimmed line ends would fail.
  auto line = [&name](int n) {
    std::string text = name(n);
    return "     " + text + std::string(16, ' ') + text.substr(0, 15);
  };
  MemoryConversion m("");
  // Recording from the highest number down means that the ascending order in the log can come from
  // the registry alone, not from the order of insertion.
  for (int i = total - 1; i >= 0; --i) RecordAdjustment(m.run().LongSet, Text(name(i)));
  ReportAllAdjustments(m.run());
  std::vector<std::string> expected = {kLongHeading};
  for (int i = 0; i < total; ++i) expected.push_back(line(i));
  expected.push_back("");
  expected.push_back("");
  std::string log = m.FlushedLog();
  EXPECT_TRUE(SameBytes(Lines(expected), log));
  // These three searches repeat what the full comparison covers, but name the place when one of
  // these entries is lost. Each pattern includes the line ends around it, so a match inside a
  // longer line does not count.
  EXPECT_NE(log.find("\r\n     00100 category name                00100 category \r\n"),
            std::string::npos);
  EXPECT_NE(log.find("\r\n     00150 category name                00150 category \r\n"),
            std::string::npos);
  // The second line end is the first of the two empty lines, which shows that this name closes the
  // section.
  EXPECT_NE(log.find("\r\n     16380 category name                16380 category \r\n\r\n"),
            std::string::npos);
}

struct SectionsCase {
  const char* shows;
  // The filling order is the reverse of the order in which the sections are reported, so a report
  // that followed the order of recording would fail the case with all three.
  std::vector<std::string> colon, slash, too_long;  // filled in this order
  std::string expected;
};

// An empty registry must leave out its two trailing empty lines along with its heading; otherwise
// the first case would not be an empty log, and the last would show a gap between its sections.
TEST(ReportAllAdjustments, SectionTable) {
  const std::vector<SectionsCase> cases = {
      {"empty registries write nothing at all, not even empty lines", {}, {}, {}, ""},
      {"a single registry: its heading, its lines, two empty lines",
       {},
       {"Gifts/Charity"},
       {},
       Lines({kSlashHeading, "     Gifts/Charity                      Gifts@Charity", "", ""})},
      {"all three: too long, slash, colon, whatever the order of filling",
       {"Auto:Fuel"},
       {"Gifts/Charity"},
       {"Household Expenses"},
       Lines({kLongHeading, "     Household Expenses                 Household Expen", "", "",
              kSlashHeading, "     Gifts/Charity                      Gifts@Charity", "", "",
              kColonHeading, "     Auto:Fuel                          Auto*Fuel", "", ""})},
      {"colon and too long only: the slash section is left out",
       {"Auto:Fuel"},
       {},
       {"Household Expenses"},
       Lines({kLongHeading, "     Household Expenses                 Household Expen", "", "",
              kColonHeading, "     Auto:Fuel                          Auto*Fuel", "", ""})},
  };
  for (const SectionsCase& c : cases) {
    MemoryConversion m("");
    // The names are recorded unadjusted, and each list goes to its own set, so no name reaches a
    // second section as it could in a real conversion.
    for (const std::string& t : c.colon) RecordAdjustment(m.run().ColonSet, Text(t));
    for (const std::string& t : c.slash) RecordAdjustment(m.run().SlashSet, Text(t));
    for (const std::string& t : c.too_long) RecordAdjustment(m.run().LongSet, Text(t));
    ReportAllAdjustments(m.run());
    EXPECT_TRUE(SameBytes(c.expected, m.FlushedLog())) << c.shows;
  }
}

// The four-category registry example, converted in line mode: the L lines carry the
// adjusted names, and the error log holds nothing but the three sections.
TEST(AdjustmentReport, RegistryWorkedExampleInLineMode) {
  // The first line is a title that yields no transaction. "Auto:Fuel/Oil" occurs twice, which
  // gives two L lines but one entry per registry.
  const std::string input = Lines({
      "Export of the registry example",
      "\"01/05/1993\",\"\",10.00,\"\",\"Gas Co\",-10.00,\"Auto:Fuel/Oil\"",
      "\"01/06/1993\",\"\",20.00,\"\",\"Power Co\",-20.00,\"Household:Utilities\"",
      "\"01/07/1993\",\"\",30.00,\"\",\"Red Cross\",-30.00,\"Gifts/Charity\"",
      "\"01/08/1993\",\"\",40.00,\"\",\"Gas Co\",-40.00,\"Auto:Fuel/Oil\"",
  });
  Converted c = ConvertInMemory(input, {.LineMode = true});
  // The L lines carry the result of every step: "Household:Utilities" becomes
  // "Household*Utilities" and is then cut to 15 characters, "Household*Utili".
  EXPECT_TRUE(SameBytes(Lines({
                            "D01/05/93", "T-10.00", "C*", "LAuto*Fuel@Oil",   "PGas Co",    "^",
                            "D01/06/93", "T-20.00", "C*", "LHousehold*Utili", "PPower Co",  "^",
                            "D01/07/93", "T-30.00", "C*", "LGifts@Charity",   "PRed Cross", "^",
                            "D01/08/93", "T-40.00", "C*", "LAuto*Fuel@Oil",   "PGas Co",    "^",
                        }),
                        c.out));
  // Each section shows the name as it stood when its registry took it. "Auto:Fuel/Oil" is listed
  // with its colon in the colon section, and as "Auto*Fuel/Oil" in the slash section, because the
  // colon is replaced first. The colon section's right-hand column still has the slash, although
  // the L line has the @.
  EXPECT_TRUE(SameBytes(Lines({
                            "The following categories were too long & were adjusted as shown",
                            "     Household*Utilities                Household*Utili",
                            "",
                            "",
                            "The following categories contained a slash & were adjusted as shown",
                            "     Auto*Fuel/Oil                      Auto*Fuel@Oil",
                            "     Gifts/Charity                      Gifts@Charity",
                            "",
                            "",
                            "The following categories contained a colon & were adjusted as shown",
                            "     Auto:Fuel/Oil                      Auto*Fuel/Oil",
                            "     Household:Utilities                Household*Utili",
                            "",
                            "",
                        }),
                        c.log));
  EXPECT_TRUE(SameBytes(Totals(4, 4), c.console));
}

// The sample log of a stream-mode run: a header refused after 12 transactions, and two names
// too long (one of them met twice).
TEST(AdjustmentReport, ErrorLogSampleInStreamMode) {
  // A stream-mode record takes three input lines: the header, an indented category line, and a
  // line of five spaces that ends it.
  std::string input = "Checking account export\r\n";
  std::vector<std::string> out;
  for (int i = 1; i <= 12; ++i) {
    // Records 3 and 9 share one long name and record 6 has the other; "Auto" needs no adjustment
    // and so reaches no registry.
    std::string category = i == 3 || i == 9 ? "Automobile Insurance"
                           : i == 6         ? "Household Expenses"
                                            : "Auto";
    input += "\"1/5/1994\", \"\", 20.00 ,\"\", \"Shop\",\r\n";
    input += std::string(12, ' ') + "20.00, \"" + category + "\", \"E\"\r\n";
    input += std::string(5, ' ') + "\r\n";
    // The T line keeps the space that stands before the comma in the input. The category amount
    // still counts as equal to the total, so no S or $ lines follow.
    out.insert(out.end(), {"D1/ 5/94", "T-20.00 ", "C*", "PShop"});
    out.push_back(i == 3 || i == 9 ? "LAutomobile Insu" : i == 6 ? "LHousehold Expen" : "LAuto");
    out.push_back("^");
  }
  // This line cannot be read as a header. It adds nothing to the output, and the log repeats it
  // without its opening quote.
  input += "\"Refused line\"\r\n";
  Converted c = ConvertInMemory(input, {.LineMode = false});
  EXPECT_TRUE(SameBytes(Lines(out), c.out));
  // The messages about the refused line come first, closed by an empty line, and the category
  // report follows. The repeated name is listed once.
  EXPECT_TRUE(SameBytes(Lines({
                            "EOT test loop",
                            "unexpected data on header record",
                            "record ==> Refused line\" bypassed",
                            "last good record count = 12",
                            "",
                            "The following categories were too long & were adjusted as shown",
                            "     Automobile Insurance               Automobile Insu",
                            "     Household Expenses                 Household Expen",
                            "",
                            "",
                        }),
                        c.log));
  EXPECT_TRUE(SameBytes(Totals(12, 0), c.console));
}

}  // namespace
}  // namespace ledgrix::testing
