// The P, M and A lines: held with their code letter in line mode, written at once in stream
// mode, and the cuts at the end of their lines. Where the payee leaves the cursor shows in
// what is read behind it: in line mode the transaction key and the category fields, in
// stream mode the next line.
#include <string>
#include <vector>

#include "tests/support/harness.h"
#include "tests/support/lines.h"

namespace ledgrix::testing {
namespace {

struct RecordCase {
  const char* name;
  std::vector<std::string> records;   // the export after its title line
  std::vector<std::string> out;       // every record written
  std::vector<std::string> log = {};  // the error log's lines
};

void ExpectRecords(const std::vector<RecordCase>& cases, const ConversionOptions& options) {
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines = {"Export"};
    lines.insert(lines.end(), c.records.begin(), c.records.end());
    Converted converted = ConvertInMemory(Lines(lines), options);
    EXPECT_TRUE(SameBytes(Lines(c.out), converted.out));
    EXPECT_TRUE(SameBytes(c.log.empty() ? "" : Lines(c.log), converted.log));
  }
}

TEST(ConvertPayeeLineMode, PayeeTable) {
  ExpectRecords(
      {
          // The key ends on the comma behind the payee's closing quote: the second line
          // repeats it and is a split line of the same transaction.
          {"a payee: the key ends on the comma after its closing quote",
           {R"("01/07/1993","",100.00,1235,"Hardware Store",-60.00,"Household")",
            R"("01/07/1993","",100.00,1235,"Hardware Store",-40.00,"Tools")"},
           {"D01/07/93", "T-100.00", "N1235", "C*", "LHousehold", "SHousehold", "$-60.00", "STools",
            "$-40.00", "PHardware Store", "^"}},
          {"an empty payee: P alone",
           {R"("01/08/1993","",10.00,"","",-10.00,"Misc")"},
           {"D01/08/93", "T-10.00", "C*", "LMisc", "P", "^"}},
          // The payee's quote is looked for in the rest of the line without its last byte.
          // Without one the cursor stays on the payee's first byte, and the category amount is
          // read from its second byte to the end of the line: the name is empty, and the amount
          // differs from the total.
          {"the line ends at the closing quote: P alone",
           {R"("01/08/1993","",10.00,"","Shop")"},
           {"D01/08/93", "T-10.00", "C*", "L", "S", "$hop\"", "P", "^"}},
          {"no closing quote at all: P alone",
           {R"("01/08/1993","",10.00,"","Shop)"},
           {"D01/08/93", "T-10.00", "C*", "L", "S", "$hop", "P", "^"}},
      },
      kLineMode);
}

// Stream mode: the payee is the rest of the header line less its last two bytes, and the
// line end is passed with it, so the next line is read as the category line it is.
TEST(ConvertPayeeStreamMode, PayeeTable) {
  const std::string header = R"("01/05/1993", "", 25.00 ,"", ")";
  const std::string category = std::string(12, ' ') + R"(25.00, "Misc", "E")";
  const std::string end_line(5, ' ');
  auto record = [](const std::string& p_line) {
    return std::vector<std::string>{"D01/05/93", "T-25.00 ", "C*", p_line, "LMisc", "^"};
  };
  ExpectRecords(
      {
          {"the payee without its closing quote and comma",
           {header + "Corner Grocery\",", category, end_line},
           record("PCorner Grocery")},
          {"a rest of two characters: P alone", {header + "\",", category, end_line}, record("P")},
          {"a rest of one character: P alone", {header + ",", category, end_line}, record("P")},
          {"an empty rest: P alone", {header, category, end_line}, record("P")},
          {"a rest longer than 255: the last two of the first 255 dropped",
           {header + std::string(300, 'x') + "\",", category, end_line},
           record("P" + std::string(253, 'x'))},
      },
      kStreamMode);
}

// Stream mode memo and address lines: the memo line is the rest of the line after five
// spaces and a quote, the address line the rest after ten spaces and one more byte, each
// less its last byte. A memo line ends the transaction and reads one byte more, the next
// line's first: here a quote before the next header, which would otherwise be refused. An
// address line reads nothing past its line end: the category line behind it is read whole.
TEST(MemoAndAddressStreamMode, MemoAndAddressTable) {
  const std::string header = R"("01/05/1993", "", 25.00 ,"", "Shop",)";
  const std::string category = std::string(12, ' ') + R"(25.00, "Misc", "E")";
  const std::string end_line(5, ' ');
  auto memo = [&](const std::string& rest, const std::string& m_line) {
    return RecordCase{
        "",
        {header, category, "     \"" + rest, "\"\"01/06/1993\", \"\", 5.00 ,\"\", \"Cafe\",",
         std::string(12, ' ') + R"(5.00, "Food", "E")", end_line},
        {"D01/05/93", "T-25.00 ", "C*", "PShop", "LMisc", m_line, "^", "D01/06/93", "T-5.00 ", "C*",
         "PCafe", "LFood", "^"}};
  };
  auto address = [&](const std::string& rest, const std::string& a_line) {
    return RecordCase{"",
                      {header, std::string(10, ' ') + "\"" + rest, category, end_line},
                      {"D01/05/93", "T-25.00 ", "C*", "PShop", a_line, "LMisc", "^"}};
  };
  struct Named {
    const char* name;
    RecordCase c;
  };
  const std::vector<Named> cases = {
      {"a memo without its closing quote", memo("Paid in full\"", "MPaid in full")},
      {"a memo rest of one character: M alone", memo("\"", "M")},
      {"a memo rest longer than 255: the last of the first 255 dropped",
       memo(std::string(300, 'm') + "\"", "M" + std::string(254, 'm'))},
      {"an address without its closing quote", address("12 Main Street\"", "A12 Main Street")},
      {"an address rest of one character: A alone", address("\"", "A")},
      {"an address rest longer than 255: the last of the first 255 dropped",
       address(std::string(300, 'a') + "\"", "A" + std::string(254, 'a'))},
  };
  for (Named n : cases) {
    n.c.name = n.name;
    ExpectRecords({n.c}, kStreamMode);
  }
}

// Line mode memo and address lines: held while the latest category line wrote an L line and
// written by the flush after the P line, the A lines before the M lines, each in the order
// they came; the text is the rest of the line behind its prefix less its last byte.
TEST(HeldLinesLineMode, MemoAndAddressTable) {
  const std::string header = R"("01/05/1993","",25.00,"","Shop",-25.00,"Misc")";
  const std::string split = R"("01/05/1993","",25.00,"","Shop",-10.00,"Misc")";
  const std::string first_address = kAddressPrefix + "first\"";
  const std::string first_memo = kMemoPrefix + "first\"";
  const std::vector<std::string> record = {"D01/05/93", "T-25.00", "C*", "LMisc", "PShop"};
  // The transaction with one line of each kind held, the case's line, and the record written.
  auto held = [&](const std::string& line, bool memo, const std::string& expected) {
    std::vector<std::string> out = record;
    out.push_back("Afirst");
    if (!memo) out.push_back(expected);
    out.push_back("Mfirst");
    if (memo) out.push_back(expected);
    out.push_back("^");
    return RecordCase{"", {header, first_address, first_memo, line}, out};
  };
  // A split line of an already split transaction writes no L line: what follows it is
  // not held, and the log shows it as it stands for the user to add by hand.
  auto not_held = [&](const std::string& line, const std::string& kind) {
    return RecordCase{"",
                      {R"("01/05/1993","",25.00,"","Shop",-15.00,"Misc")", split, line},
                      {"D01/05/93", "T-25.00", "C*", "LMisc", "SMisc", "$-15.00", "SMisc",
                       "$-10.00", "PShop", "^"},
                      {kind + " line not converted, please add it manually", line}};
  };
  struct Named {
    const char* name;
    RecordCase c;
  };
  const std::vector<Named> cases = {
      {"a memo line", held(kMemoPrefix + "Paid in full\"", true, "MPaid in full")},
      {"a memo line of 25 characters: M alone", held(kMemoPrefix, true, "M")},
      {"a memo line of 26 characters: M alone", held(kMemoPrefix + "\"", true, "M")},
      {"a memo line without a category written: logged",
       not_held(kMemoPrefix + "Paid in full\"", "Memo")},
      {"an address line", held(kAddressPrefix + "12 Main Street\"", false, "A12 Main Street")},
      {"an address line of 13 characters: A alone", held(kAddressPrefix, false, "A")},
      {"an address line of 14 characters: A alone", held(kAddressPrefix + "\"", false, "A")},
      {"an address line without a category written: logged",
       not_held(kAddressPrefix + "12 Main Street\"", "Address")},
  };
  for (Named n : cases) {
    n.c.name = n.name;
    ExpectRecords({n.c}, kLineMode);
  }
}

}  // namespace
}  // namespace ledgrix::testing
