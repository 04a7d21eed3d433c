// Whole category names (FullCategories) against the names QIF readers of MYM's time hold: the
// L and S lines and the adjustment report for a table of names in both layouts, the lines of
// 256 bytes, and whole exports in which nothing but the category lines and the report change.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "convert/adjustment_report.h"
#include "output/qif_writer.h"
#include "tests/support/harness.h"
#include "tests/support/lines.h"

namespace ledgrix::testing {
namespace {

// One report line: five spaces, the name, the gap stated by hand, the adjusted form.
std::string Entry(const std::string& name, int gap, const std::string& adjusted) {
  return Spaces(5) + name + Spaces(gap) + adjusted;
}

// A split transaction of two category lines, both with `name`, so that the name is written
// on an L line, an S line and a second S line.
std::string LineModeExport(const std::string& name) {
  return Lines({"Export", "\"01/05/1993\",\"\",30.00,\"\",\"Shop\",-20.00,\"" + name + "\"",
                "\"01/05/1993\",\"\",30.00,\"\",\"Shop\",-10.00,\"" + name + "\""});
}

std::string LineModeQif(const std::string& form) {
  return Lines({"D01/05/93", "T-30.00", "C*", "L" + form, "S" + form, "$-20.00", "S" + form,
                "$-10.00", "PShop", "^"});
}

std::string StreamModeExport(const std::string& name) {
  return Lines({"Export", "\"1/5/1993\", \"\", 30.00 ,\"\", \"Shop\",",
                Spaces(12) + "20.00, \"" + name + "\", \"E\"",
                Spaces(12) + "10.00, \"" + name + "\", \"E\"", ""});
}

std::string StreamModeQif(const std::string& form) {
  return Lines({"D1/ 5/93", "T-30.00 ", "C*", "PShop", "L" + form, "S" + form, "$-20.00",
                "S" + form, "$-10.00", "^"});
}

struct NameCase {
  const char* shows;
  std::string name;
  size_t length;  // stated to keep the cuts and gaps honest
  std::string short_form;
  std::vector<std::string> short_report;
  std::string whole_form;
  std::vector<std::string> whole_report;
};

TEST(FullCategories, NameTableInBothLayouts) {
  const std::vector<NameCase> cases = {
      {"a short name is left alone", "Food", 4, "Food", {}, "Food", {}},
      {"exactly 15 characters: no cut either way",
       "Interest Income",
       15,
       "Interest Income",
       {},
       "Interest Income",
       {}},
      {"16 characters: cut to 15, or whole",
       "Household Repair",
       16,
       "Household Repai",
       {kLongHeading, Entry("Household Repair", 19, "Household Repai"), "", ""},
       "Household Repair",
       {}},
      {"40 characters: cut to 15, or whole",
       "Professional Development Workshops, 2024",
       40,
       "Professional De",
       {kLongHeading, Entry("Professional Development Workshops, 2024", 1, "Professional De"), "",
        ""},
       "Professional Development Workshops, 2024",
       {}},
      {"one colon: a star, or kept as the separator of a subcategory",
       "Auto:Fuel",
       9,
       "Auto*Fuel",
       {kColonHeading, Entry("Auto:Fuel", 26, "Auto*Fuel"), "", ""},
       "Auto:Fuel",
       {}},
      {"two colons: only the first becomes a star, or both are kept",
       "A:B:C",
       5,
       "A*B:C",
       {kColonHeading, Entry("A:B:C", 30, "A*B:C"), "", ""},
       "A:B:C",
       {}},
      {"two colons in a long name: star and cut, or a whole tree of three",
       "Household:Utilities:Water",
       25,
       "Household*Utili",
       {kLongHeading, Entry("Household*Utilities:Water", 10, "Household*Utili"), "", "",
        kColonHeading, Entry("Household:Utilities:Water", 10, "Household*Utili"), "", ""},
       "Household:Utilities:Water",
       {}},
      {"one slash: @ in both forms, and the same report line",
       "Gifts/Charity",
       13,
       "Gifts@Charity",
       {kSlashHeading, Entry("Gifts/Charity", 22, "Gifts@Charity"), "", ""},
       "Gifts@Charity",
       {kSlashHeading, Entry("Gifts/Charity", 22, "Gifts@Charity"), "", ""}},
      {"a slash at 20: cut away, or turned into @ as every slash is",
       "Charitable Donation/Other",
       25,
       "Charitable Dona",
       {kLongHeading, Entry("Charitable Donation/Other", 10, "Charitable Dona"), "", ""},
       "Charitable Donation@Other",
       {kSlashHeading, Entry("Charitable Donation/Other", 10, "Charitable Donation@Other"), "",
        ""}},
      {"two slashes: only the first becomes @, or both do",
       "A/B/C",
       5,
       "A@B/C",
       {kSlashHeading, Entry("A/B/C", 30, "A@B/C"), "", ""},
       "A@B@C",
       {kSlashHeading, Entry("A/B/C", 30, "A@B@C"), "", ""}},
      {"two slashes in 16 characters: the report shows the whole adjusted form",
       "Books/Music/Film",
       16,
       "Books@Music/Fil",
       {kLongHeading, Entry("Books@Music/Film", 19, "Books@Music/Fil"), "", "", kSlashHeading,
        Entry("Books/Music/Film", 19, "Books@Music/Fil"), "", ""},
       "Books@Music@Film",
       {kSlashHeading, Entry("Books/Music/Film", 19, "Books@Music@Film"), "", ""}},
      {"colon and slash: the slash registry gets the name as read, its colon kept",
       "Auto:Fuel/Oil",
       13,
       "Auto*Fuel@Oil",
       {kSlashHeading, Entry("Auto*Fuel/Oil", 22, "Auto*Fuel@Oil"), "", "", kColonHeading,
        Entry("Auto:Fuel/Oil", 22, "Auto*Fuel/Oil"), "", ""},
       "Auto:Fuel@Oil",
       {kSlashHeading, Entry("Auto:Fuel/Oil", 22, "Auto:Fuel@Oil"), "", ""}},
      {"colon, slash and length: three sections, or the slash section alone",
       "Utilities:Gas/Electric",
       22,
       "Utilities*Gas@E",
       {kLongHeading, Entry("Utilities*Gas@Electric", 13, "Utilities*Gas@E"), "", "", kSlashHeading,
        Entry("Utilities*Gas/Electric", 13, "Utilities*Gas@E"), "", "", kColonHeading,
        Entry("Utilities:Gas/Electric", 13, "Utilities*Gas/E"), "", ""},
       "Utilities:Gas@Electric",
       {kSlashHeading, Entry("Utilities:Gas/Electric", 13, "Utilities:Gas@Electric"), "", ""}},
      {"40 characters, two colons, two slashes from 16 on: only the slashes change",
       "Business:Travel/Hotels:Europe/Asia, 2024",
       40,
       "Business*Travel",
       {kLongHeading, Entry("Business*Travel/Hotels:Europe/Asia, 2024", 1, "Business*Travel"), "",
        "", kColonHeading, Entry("Business:Travel/Hotels:Europe/Asia, 2024", 1, "Business*Travel"),
        "", ""},
       "Business:Travel@Hotels:Europe@Asia, 2024",
       {kSlashHeading,
        Entry("Business:Travel/Hotels:Europe/Asia, 2024", 1,
              "Business:Travel@Hotels:Europe@Asia, 2024"),
        "", ""}},
  };
  for (const NameCase& c : cases) {
    ASSERT_EQ(c.name.size(), c.length) << c.shows;
    for (bool full : {false, true}) {
      const std::string& form = full ? c.whole_form : c.short_form;
      const std::vector<std::string>& report = full ? c.whole_report : c.short_report;
      std::string expected_log = report.empty() ? "" : Lines(report);
      std::string shows = std::string(c.shows) + (full ? ", whole names" : ", short names");

      Converted line =
          ConvertInMemory(LineModeExport(c.name), {.LineMode = true, .FullCategories = full});
      EXPECT_TRUE(SameBytes(LineModeQif(form), line.out)) << shows << ", line mode";
      EXPECT_TRUE(SameBytes(expected_log, line.log)) << shows << ", line mode";

      Converted stream =
          ConvertInMemory(StreamModeExport(c.name), {.LineMode = false, .FullCategories = full});
      EXPECT_TRUE(SameBytes(StreamModeQif(form), stream.out)) << shows << ", stream mode";
      EXPECT_TRUE(SameBytes(expected_log, stream.log)) << shows << ", stream mode";
    }
  }
}

// A name reaches the 255 bytes of a text only in stream mode (a line-mode line holds the key
// too). Whole, it makes L and S lines of 256 bytes and a report line of 516.
TEST(FullCategories, NamesOfTheFullLengthOfAText) {
  const std::string kept = std::string(200, 'n') + "/" + std::string(54, 'm');  // 255 bytes
  const std::string adjusted = std::string(200, 'n') + "@" + std::string(54, 'm');
  struct Case {
    const char* shows;
    std::string name;  // as in the input
  };
  const std::vector<Case> cases = {
      {"a name of 255 characters", kept},
      {"a name of 300 characters is read as its first 255", kept + std::string(45, 'x')},
  };
  for (const Case& c : cases) {
    Converted whole =
        ConvertInMemory(StreamModeExport(c.name), {.LineMode = false, .FullCategories = true});
    ASSERT_EQ(("L" + adjusted).size(), 256u);
    EXPECT_TRUE(SameBytes(StreamModeQif(adjusted), whole.out)) << c.shows;
    std::string entry = Entry(kept, 1, adjusted);
    ASSERT_EQ(entry.size(), 516u);
    EXPECT_TRUE(SameBytes(Lines({kSlashHeading, entry, "", ""}), whole.log)) << c.shows;

    Converted cut = ConvertInMemory(StreamModeExport(c.name), {.LineMode = false});
    EXPECT_TRUE(SameBytes(StreamModeQif(std::string(15, 'n')), cut.out)) << c.shows;
    EXPECT_TRUE(
        SameBytes(Lines({kLongHeading, Entry(kept, 1, std::string(15, 'n')), "", ""}), cut.log))
        << c.shows;
  }
}

// Only the L and S lines lose their cut at 255; every other line keeps it.
TEST(FullCategories, LineLengthRule) {
  const std::string text = std::string(254, 'a') + "z";
  struct Case {
    const char* shows;
    std::string code, line;  // line: the expected bytes before 13 10
  };
  const std::vector<Case> cases = {
      {"L keeps the whole name", "L", "L" + text},
      {"S keeps the whole name", "S", "S" + text},
      {"T keeps the whole amount, as always", "T", "T" + text},
      {"$ is still cut", "$", "$" + text.substr(0, 254)},
      {"M is still cut", "M", "M" + text.substr(0, 254)},
      {"P is still cut", "P", "P" + text.substr(0, 254)},
  };
  for (const Case& c : cases) {
    MemoryConversion m("", {.LineMode = true, .FullCategories = true});
    WriteLineOfCode(m.run(), c.code, text);
    EXPECT_TRUE(SameBytes(c.line + "\r\n", m.FlushedOut())) << c.shows;
  }
}

// With splits bypassed, a category line of a transaction that is already split is neither
// adjusted nor recorded, whole names or not: its slash stays out of the report.
TEST(FullCategories, BypassedSplitLinesAreNotRecorded) {
  const std::string first = "\"01/05/1993\",\"\",30.00,\"\",\"Shop\",-20.00,\"Gifts/Cards\"";
  const std::string second = "\"01/05/1993\",\"\",30.00,\"\",\"Shop\",-10.00,\"Books/Music\"";
  Converted c = ConvertInMemory(Lines({"Export", first, second}),
                                {.LineMode = true, .BypassSplits = true, .FullCategories = true});
  EXPECT_TRUE(
      SameBytes(Lines({"D01/05/93", "T-30.00", "C*", "LGifts@Cards", "PShop", "^"}), c.out));
  EXPECT_TRUE(SameBytes(Lines({"Allocation being bypassed, please adjust manually", first, second,
                               kSlashHeading, Entry("Gifts/Cards", 24, "Gifts@Cards"), "", ""}),
                        c.log));
}

// The whole-name report lines of the slash registry, and no section for the registries that
// the form has no rule for, whatever they hold.
TEST(FullCategories, ReportsTheSlashRegistryAlone) {
  MemoryConversion m("", {.LineMode = true, .FullCategories = true});
  for (SortedTextSet* set : {&m.run().ColonSet, &m.run().LongSet, &m.run().SlashSet}) {
    RecordAdjustment(*set, Text("Auto:Fuel/Oil/Gas"));
    RecordAdjustment(*set, Text("/"));
  }
  ReportAllAdjustments(m.run());
  EXPECT_TRUE(SameBytes(Lines({kSlashHeading, Entry("/", 34, "@"),
                               Entry("Auto:Fuel/Oil/Gas", 18, "Auto:Fuel@Oil@Gas"), "", ""}),
                        m.FlushedLog()));
}

// Whole exports: with whole names only the L and S lines that were adjusted and the report
// change. The expected files of the fixtures (worked out in their NOTES.md) are the starting
// point; the whole forms below are worked out from the names of each input.
struct ExportCase {
  const char* fixture;
  ConversionOptions options;
  std::vector<std::pair<std::string, std::string>> lines;  // short form, whole form
  std::vector<std::string> slash_section;                  // the whole report
};

const std::vector<std::pair<std::string, std::string>> kLineModeL = {
    {"LAuto*Fuel", "LAuto:Fuel"},
    {"LAuto*Fuel@Oil", "LAuto:Fuel@Oil"},
    {"LAuto*fuel", "LAuto:fuel"},
    {"LCar Maintenance", "LCar Maintenance:Oil"},
    {"LCharitable Cont", "LCharitable Contributions to Schools"},
    {"LHousehold Expen", "LHousehold Expenses"},
    {"LHousehold expen", "LHousehold expenses"},
    {"LProfessional De", "LProfessional Development Workshops"},
    {"LTransportation*", "LTransportation:Bus"},
    {"LUtilities*Gas@E", "LUtilities:Gas@Electric"},
    {"LUtilities*Phone", "LUtilities:Phone"},
};
const std::vector<std::pair<std::string, std::string>> kLineModeS = {
    {"SAuto*Tires", "SAuto:Tires"},
    {"SProfessional De", "SProfessional Development Workshops"},
    {"SExpense Refund@", "SExpense Refund@Travel"},
};
const std::vector<std::pair<std::string, std::string>> kStreamModeL = {
    {"LAuto*Fuel", "LAuto:Fuel"},
    {"LAuto*Repairs", "LAuto:Repairs"},
    {"LCharitable Dona", "LCharitable Donation@Other"},
    {"LHousehold Expen", "LHousehold Expenses"},
    {"LUtilities*Gas@E", "LUtilities:Gas@Electric"},
    {"LUtilities*Water", "LUtilities:Water"},
};
const std::vector<std::pair<std::string, std::string>> kStreamModeS = {
    {"SAuto*Fuel", "SAuto:Fuel"},
    {"SAuto*Repairs", "SAuto:Repairs"},
    {"SAuto*Tires", "SAuto:Tires"},
};

template <typename T>
std::vector<T> Both(std::vector<T> a, const std::vector<T>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// `qif` with every line that is a short form in `lines` replaced by its whole form; fails
// the test for a short form that never occurs.
std::string WithWholeForms(const std::string& qif,
                           const std::vector<std::pair<std::string, std::string>>& lines) {
  std::string result;
  std::vector<bool> used(lines.size(), false);
  size_t start = 0;
  while (start < qif.size()) {
    size_t end = qif.find("\r\n", start);
    std::string line = qif.substr(start, end - start);
    for (size_t i = 0; i < lines.size(); ++i) {
      if (line == lines[i].first) {
        line = lines[i].second;
        used[i] = true;
      }
    }
    result += line + "\r\n";
    start = end + 2;
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_TRUE(used[i]) << lines[i].first << " does not occur";
  }
  return result;
}

TEST(FullCategories, WholeExportsChangeOnlyTheirCategoryLinesAndReport) {
  const std::vector<std::string> line_slashes = {
      Entry("Auto:Fuel/Oil", 22, "Auto:Fuel@Oil"),
      Entry("Expense Refund/Travel", 14, "Expense Refund@Travel"),
      Entry("Gifts/Cards", 24, "Gifts@Cards"),
      Entry("Gifts/Charity", 22, "Gifts@Charity"),
      Entry("Utilities:Gas/Electric", 13, "Utilities:Gas@Electric"),
  };
  // Bypassed split lines are not recorded: Gifts/Cards (line 21) and Expense Refund/Travel
  // (line 49) stood on such lines.
  const std::vector<std::string> line_bypass_slashes = {
      Entry("Auto:Fuel/Oil", 22, "Auto:Fuel@Oil"),
      Entry("Gifts/Charity", 22, "Gifts@Charity"),
      Entry("Utilities:Gas/Electric", 13, "Utilities:Gas@Electric"),
  };
  // Gifts/Charity is also met on header lines, so the bypassed line 11 loses nothing.
  const std::vector<std::string> stream_slashes = {
      Entry("Books/Magazines", 20, "Books@Magazines"),
      Entry("Charitable Donation/Other", 10, "Charitable Donation@Other"),
      Entry("Gifts/Charity", 22, "Gifts@Charity"),
      Entry("Utilities:Gas/Electric", 13, "Utilities:Gas@Electric"),
  };
  const std::vector<ExportCase> cases = {
      {"line_mode_full", {.LineMode = true}, Both(kLineModeL, kLineModeS), line_slashes},
      {"line_mode_bypass",
       {.LineMode = true, .BypassSplits = true},
       kLineModeL,
       line_bypass_slashes},
      {"stream_mode_full", {.LineMode = false}, Both(kStreamModeL, kStreamModeS), stream_slashes},
      {"stream_mode_bypass",
       {.LineMode = false, .BypassSplits = true},
       kStreamModeL,
       stream_slashes},
  };
  const std::string fixtures = std::string(LEDGRIX_SOURCE_DIR) + "/tests/fixtures/";
  for (const ExportCase& c : cases) {
    const std::string dir = fixtures + c.fixture;
    const std::string input = ReadFile(dir + "/input.txt");
    const std::string qif = ReadFile(dir + "/out.qif");
    const std::string errfile = ReadFile(dir + "/errfile.txt");

    Converted short_names = ConvertInMemory(input, c.options);
    EXPECT_TRUE(SameBytes(qif, short_names.out)) << c.fixture << ": without whole names";
    EXPECT_TRUE(SameBytes(errfile, short_names.log)) << c.fixture << ": without whole names";

    ConversionOptions full = c.options;
    full.FullCategories = true;
    Converted whole = ConvertInMemory(input, full);
    EXPECT_TRUE(SameBytes(WithWholeForms(qif, c.lines), whole.out)) << c.fixture;
    // The messages before the report stay; the report is the slash section alone.
    size_t report = errfile.find(kLongHeading);
    ASSERT_NE(report, std::string::npos) << c.fixture;
    std::vector<std::string> section = {kSlashHeading};
    section.insert(section.end(), c.slash_section.begin(), c.slash_section.end());
    section.insert(section.end(), {"", ""});
    EXPECT_TRUE(SameBytes(errfile.substr(0, report) + Lines(section), whole.log)) << c.fixture;
  }
}

}  // namespace
}  // namespace ledgrix::testing
