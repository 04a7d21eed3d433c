// The reader of unquoted fields and the T line: where a field ends, what of its terminator it
// keeps, the empty ,"" field, and the two amount columns, in both layouts.
#include <string>
#include <vector>

#include "convert/converters.h"
#include "tests/support/harness.h"

namespace ledgrix::testing {
namespace {

// CurText on entry, then `follows`: in line mode RecordLine is `follows` with LinePos 1, or
// the entry and `follows` with LinePos 2 (the entry as the byte the last step took, the field
// a view of the line); in stream mode the input is `follows`. Each `follows` ends in the character
// Z, which no terminated field reaches.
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
    for (bool entry_in_line : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (entry_in_line ? ", entry in the line" : ""));
      MemoryConversion conv("", {.LineMode = true});
      std::string line = entry_in_line ? c.entry + c.follows : c.follows;
      int start = entry_in_line ? 1 + static_cast<int>(c.entry.size()) : 1;
      conv.SetLine(line, start);
      conv.state().CurText = CharText(c.entry);
      std::string_view field = ReadField(conv.run());
      EXPECT_EQ(std::string(field), c.field);
      EXPECT_EQ(std::string(conv.state().CurText.view()), c.cur_text);
      // LinePos is right behind the terminator, which is the character before Z.
      EXPECT_EQ(conv.state().LinePos, static_cast<int>(line.size()));
    }
  }
}

// A CurText that is not the line's byte before LinePos (a space the header step read as "0")
// is the field's first character all the same.
TEST(ReadFieldLineMode, CurTextOtherThanTheLinesByte) {
  MemoryConversion conv("", {.LineMode = true});
  conv.SetLine(" 12,Z", 2);
  conv.state().CurText = CharText("0");
  EXPECT_EQ(std::string(ReadField(conv.run())), "012");
  EXPECT_EQ(conv.state().LinePos, 5);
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

TEST(ReadFieldLineMode, FillsAll255Characters) {
  MemoryConversion conv("", {.LineMode = true});
  conv.SetLine(std::string(254, '2') + ",", 1);
  conv.state().CurText = CharText("1");
  std::string_view field = ReadField(conv.run());
  EXPECT_EQ(std::string(field), "1" + std::string(254, '2'));
  EXPECT_EQ(std::string(conv.state().CurText.view()), ",");
  EXPECT_EQ(conv.state().LinePos, 256);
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
    if (c.line_mode) conv.SetLine(c.follows, 1);
    conv.state().CurText = CharText(c.entry);
    std::string_view field = ReadField(conv.run());
    EXPECT_EQ(Escape(field), Escape(c.field));
  }
}

// ConvertAmount from the first amount column's first character. Line mode: RecordLine is
// `record` and LinePos `line_pos`; stream mode: the input is `record`.
struct AmountCase {
  const char* name;
  bool line_mode;
  std::string record;
  int line_pos;
  std::string entry;
  std::string amount;    // TxnAmount, also the text of the T line
  std::string cur_text;  // CurText afterwards
  int line_pos_after;    // line mode
  unsigned char next;    // stream mode: the next unread character
};

TEST(ConvertAmount, AmountExamples) {
  const std::string long_amount = "1" + std::string(254, '2');
  const std::vector<AmountCase> cases = {
      {"line mode: first column empty, the second made negative", true,
       R"("01/05/1993","",25.00,1234,"Corner Grocery",-25.00,"Groceries")", 15, "\"", "-25.00", ",",
       23, 0},
      {"line mode: the first column as it stands", true,
       R"("01/06/1993",250.00,"","","Payroll",250.00,"Salary")", 15, "2", "250.00", "\"", 23, 0},
      {"line mode: a negative payment is a deposit, its minus dropped", true,
       R"("01/05/1993","",-5.00,"","X",5.00,"Y")", 15, "\"", "5.00", ",", 23, 0},
      {"line mode: a payment of a minus alone leaves nothing", true,
       R"("01/05/1993","",-,"","X",5.00,"Y")", 15, "\"", "", ",", 19, 0},
      {"stream mode: a negative payment, the space kept", false, "\", -19.99 ,101", 0, "\"",
       "19.99 ", " ", 0, ','},
      {"stream mode: first column empty, the space kept", false, "\", 25.00 ,101", 0, "\"",
       "-25.00 ", " ", 0, ','},
      {"stream mode: the first column, then four characters", false, "50.00 ,\"\",101,", 0, "2",
       "250.00 ", ",", 0, '1'},
      {"stream mode: a 255-character amount", false, std::string(300, '2') + " ,\"\",101,", 0, "1",
       long_amount, ",", 0, '1'},
  };
  for (const AmountCase& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryConversion conv(c.line_mode ? "" : c.record, {.LineMode = c.line_mode});
    ConversionState& s = conv.state();
    if (c.line_mode) conv.SetLine(c.record, c.line_pos);
    s.CurText = CharText(c.entry);
    ConvertAmount(conv.run());
    // The T line carries the whole amount: 256 characters for a 255-character one.
    EXPECT_TRUE(SameBytes("T" + c.amount + "\r\n", conv.FlushedOut()));
    EXPECT_EQ(std::string(s.TxnAmount.view()), c.amount);
    EXPECT_TRUE(s.FieldText.empty());
    EXPECT_EQ(std::string(s.CurText.view()), c.cur_text);
    if (c.line_mode) {
      EXPECT_EQ(s.LinePos, c.line_pos_after);
    } else {
      EXPECT_EQ(conv.run().in.ReadSourceChar(), c.next);
    }
  }
}

}  // namespace
}  // namespace ledgrix::testing
