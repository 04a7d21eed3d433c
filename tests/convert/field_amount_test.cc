// The reader of unquoted fields and the T line: where a field ends, what of its terminator it
// keeps, the empty ,"" field, and the two amount columns, in both layouts.
#include <string>
#include <vector>

#include "convert/converters.h"
#include "tests/support/harness.h"

namespace ledgrix::testing {
namespace {

// CurText on entry, then `follows`: in line mode RecordLine is the entry and `follows`, with
// LinePos right behind the entry (the entry as the byte the last step took, the field a view
// of the line); in stream mode the input is `follows`. Each `follows` ends in the character Z,
// which no terminated field reaches.
struct FieldCase {
  const char* name;
  std::string entry;
  std::string follows;
  std::string field;     // the field read
  std::string cur_text;  // CurText afterwards: the terminator
};

const std::vector<FieldCase>& FieldTable() {
  static const std::vector<FieldCase> cases = {
      {"ended by a comma, which is dropped", "1", "2.50,Z", "12.50", ","},
      {"ended by a space, which is kept", "1", "2.50 Z", "12.50 ", " "},
      {"comma, quote, quote means empty", ",", "\"\",Z", "", ","},
      {"comma, quote, quote, space is kept whole", ",", "\"\" Z", ",\"\" ", " "},
      {"the leading comma stays", ",", "1001,Z", ",1001", ","},
      {"a comma alone", ",", ",Z", ",", ","},
      {"an empty entry: the field is read from the cursor on", "", "-25.00,Z", "-25.00", ","},
      {"a leading space is taken and reading goes on", " ", "12,Z", " 12", ","},
  };
  return cases;
}

TEST(ReadFieldLineMode, FieldTable) {
  for (const FieldCase& c : FieldTable()) {
    SCOPED_TRACE(c.name);
    MemoryConversion conv("", {.LineMode = true});
    std::string line = c.entry + c.follows;
    conv.SetLine(line, 1 + static_cast<int>(c.entry.size()));
    conv.state().CurText = CharText(c.entry);
    std::string_view field = ReadField(conv.run());
    EXPECT_EQ(std::string(field), c.field);
    EXPECT_EQ(std::string(conv.state().CurText.view()), c.cur_text);
    // LinePos is right behind the terminator, which is the character before Z.
    EXPECT_EQ(conv.state().LinePos, static_cast<int>(line.size()));
  }
}

// With the entry read from the input itself, as the steps leave it, the field is a view of
// the input buffer: the same field all the same.
TEST(ReadFieldStreamMode, FieldTable) {
  for (const FieldCase& c : FieldTable()) {
    for (bool entry_read : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (entry_read ? ", entry read from the input" : ""));
      MemoryConversion conv(entry_read ? c.entry + c.follows : c.follows, {.LineMode = false});
      if (entry_read && !c.entry.empty()) conv.run().in.ReadSourceChar();
      conv.state().CurText = CharText(c.entry);
      std::string_view field = ReadField(conv.run());
      EXPECT_EQ(std::string(field), c.field);
      EXPECT_EQ(std::string(conv.state().CurText.view()), c.cur_text);
      EXPECT_EQ(conv.state().CurChar, static_cast<unsigned char>(c.cur_text[0]));
      EXPECT_EQ(conv.run().in.ReadSourceChar(), 'Z');
    }
  }
}

// Whether the field lies whole in the input buffer or reaches beyond it (the buffer as small
// as one byte), and whether it is shorter or longer than a text holds, the field is the same.
TEST(ReadFieldStreamMode, SameFieldWhereverTheBufferEnds) {
  struct Case {
    std::string input, field;
  };
  const std::vector<Case> cases = {
      {"12.50 Z", "12.50 "},
      {"12.50,Z", "12.50"},
      {"1" + std::string(253, '2') + " Z", "1" + std::string(253, '2') + " "},
      {"1" + std::string(254, '2') + " Z", "1" + std::string(254, '2')},
      {"1" + std::string(300, '2') + ",Z", "1" + std::string(254, '2')},
  };
  for (const Case& c : cases) {
    for (size_t buffer : {size_t{1}, size_t{3}, size_t{8}, size_t{1} << 16}) {
      SCOPED_TRACE(Escape(c.field.substr(0, 8)) + ", buffer " + std::to_string(buffer));
      MemorySource source(c.input);
      MemorySink out, log, screen;
      Conversion run(kStreamMode, &source, &out, &log, &screen, buffer);
      SetUpConversion(run, nullptr);
      run.state.CurChar = run.in.ReadSourceChar();
      run.state.CurText.SetChar(run.state.CurChar);
      EXPECT_EQ(Escape(ReadField(run)), Escape(c.field));
      EXPECT_EQ(run.in.ReadSourceChar(), 'Z');
    }
  }
}

// A line is at most 255 bytes: a field from its first byte to its end takes all of them.
TEST(ReadFieldLineMode, FillsAll255Characters) {
  MemoryConversion conv("", {.LineMode = true});
  conv.SetLine("1" + std::string(254, '2'), 2);
  conv.state().CurText = CharText("1");
  std::string_view field = ReadField(conv.run());
  EXPECT_EQ(std::string(field), "1" + std::string(254, '2'));
  EXPECT_TRUE(conv.state().CurText.empty());
  EXPECT_EQ(conv.state().LinePos, 257);
}

TEST(ReadFieldStreamMode, KeepsTheFirst255AndReadsToTheTerminator) {
  MemoryConversion conv(std::string(300, '2') + ",Z", {.LineMode = false});
  conv.state().CurText = CharText("1");
  std::string_view field = ReadField(conv.run());
  EXPECT_EQ(std::string(field), "1" + std::string(254, '2'));
  EXPECT_EQ(std::string(conv.state().CurText.view()), ",");
  EXPECT_EQ(conv.run().in.ReadSourceChar(), 'Z');
}

TEST(ReadFieldStreamMode, LineEndBytesAreOrdinary) {
  MemoryConversion conv("2\r\n3,Z", {.LineMode = false});
  conv.state().CurText = CharText("1");
  std::string_view field = ReadField(conv.run());
  EXPECT_EQ(std::string(field), "12\r\n3");
  EXPECT_EQ(conv.run().in.ReadSourceChar(), 'Z');
}

// A field that meets no space or comma: the reader stops where the line or the data runs out
// and keeps what it collected. A byte 26 in the stream data is an ordinary character; only
// the end mark that a read past the data yields is left out.
struct UnendedCase {
  const char* name;
  bool line_mode;
  std::string entry;
  std::string follows;
  std::string field;
};

TEST(ReadField, StopsWhereTheLineOrTheDataEnds) {
  const std::vector<UnendedCase> cases = {
      {"line mode: the end of RecordLine", true, "1", "2.50", "12.50"},
      {"line mode: an empty line after the entry", true, "7", "", "7"},
      {"stream mode: the end of the data", false, "1", "2.50", "12.50"},
      {"stream mode: no data at all after the entry", false, "7", "", "7"},
      {"stream mode: a byte 26 inside the data is read on", false, "1",
       "2\x1a"
       "5,",
       "12\x1a"
       "5"},
      {"stream mode: a byte 26 as the last byte of the data", false, "1", "2\x1a", "12\x1a"},
  };
  for (const UnendedCase& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryConversion conv(c.line_mode ? "" : c.follows, {.LineMode = c.line_mode});
    if (c.line_mode) conv.SetLine(c.entry + c.follows, 1 + static_cast<int>(c.entry.size()));
    conv.state().CurText = CharText(c.entry);
    std::string_view field = ReadField(conv.run());
    EXPECT_EQ(Escape(field), Escape(c.field));
  }
}

// ConvertAmount, seen in the whole record: the T line, and the number, payee and category
// that the fixed steps read from where the amount ended.
struct AmountCase {
  const char* name;
  bool line_mode;
  std::vector<std::string> records;  // the export after its title line
  std::vector<std::string> out;      // the whole record written
};

TEST(ConvertAmount, AmountExamples) {
  const std::string end_line(5, ' ');
  const std::vector<AmountCase> cases = {
      {"line mode: first column empty, the second made negative",
       true,
       {R"("01/05/1993","",25.00,1234,"Corner Grocery",-25.00,"Groceries")"},
       {"D01/05/93", "T-25.00", "N1234", "C*", "LGroceries", "PCorner Grocery", "^"}},
      {"line mode: the first column as it stands",
       true,
       {R"("01/06/1993",250.00,"","","Payroll",250.00,"Salary")"},
       {"D01/06/93", "T250.00", "C*", "LSalary", "PPayroll", "^"}},
      {"line mode: a negative payment is a deposit, its minus dropped",
       true,
       {R"("01/05/1993","",-5.00,"","X",5.00,"Y")"},
       {"D01/05/93", "T5.00", "C*", "LY", "PX", "^"}},
      // The amount is empty, and the category amount differs from it: a split.
      {"line mode: a payment of a minus alone leaves nothing",
       true,
       {R"("01/05/1993","",-,"","X",5.00,"Y")"},
       {"D01/05/93", "T", "C*", "LY", "SY", "$5.00", "PX", "^"}},
      {"stream mode: a negative payment, the space kept",
       false,
       {R"("01/05/1993", "", -19.99 ,101, "X",)", std::string(12, ' ') + R"(19.99, "Y", "I")",
        end_line},
       {"D01/05/93", "T19.99 ", "N101", "C*", "PX", "LY", "^"}},
      // The T line carries the whole amount: 256 characters for a 255-character one; the
      // field is read on to its space, so the number and the payee read as they stand.
      {"stream mode: a 255-character amount from the first column",
       false,
       {R"("01/05/1993", 1)" + std::string(300, '2') + R"( ,"", 101, "X",)",
        std::string(12, ' ') + R"(5.00, "Y", "I")", end_line},
       {"D01/05/93", "T1" + std::string(254, '2'), "N101", "C*", "PX", "LY", "SY", "$5.00", "^"}},
  };
  for (const AmountCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines = {"Export"};
    lines.insert(lines.end(), c.records.begin(), c.records.end());
    Converted converted = ConvertInMemory(Lines(lines), {.LineMode = c.line_mode});
    EXPECT_TRUE(SameBytes(Lines(c.out), converted.out));
    EXPECT_TRUE(SameBytes("", converted.log));
  }
}

}  // namespace
}  // namespace ledgrix::testing
