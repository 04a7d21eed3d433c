// Character sets: the tables iconv fills, checked byte by byte against the iconv program; the
// sets and names refused; the output channel's translation; and a whole conversion of an export
// written in a DOS and in a Windows code page, with its report aligned by characters.
#include "platform/charset.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "channel/channel.h"
#include "tests/support/charset_tables.h"
#include "tests/support/harness.h"
#include "tests/support/lines.h"

namespace ledgrix::testing {
namespace {

const std::string kReplacement = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

/// Text with `{hh}` standing for the byte of hex value hh, so that the export's single-byte
/// characters can be read in a test's source.
std::string Bytes(std::string_view text) {
  std::string bytes;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '{' && i + 3 < text.size() && text[i + 3] == '}') {
      bytes += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      i += 3;
    } else {
      bytes += text[i];
    }
  }
  return bytes;
}

CharsetTable ReadyTable(const std::string& name) {
  CharsetResult result = BuildCharsetTable(name);
  EXPECT_EQ(result.status, CharsetStatus::kReady) << name;
  return result.table;
}

/// What the iconv program makes of the one byte, or nothing when it refuses the byte.
std::optional<std::string> IconvProgram(const TempDir& dir, const std::string& set,
                                        unsigned char byte) {
  dir.Write("byte", std::string(1, static_cast<char>(byte)));
  std::string command = "iconv -f " + set + " -t UTF-8 " + dir.File("byte") + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    ADD_FAILURE() << "cannot run " << command;
    return std::nullopt;
  }
  std::string out;
  char buffer[64];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  int status = pclose(pipe);
  if (status != 0) return std::nullopt;
  return out;
}

TEST(BuildCharsetTable, EveryByteAsTheIconvProgramConvertsIt) {
  TempDir dir;
  // The program must be there: a missing one would look like 256 refused bytes.
  ASSERT_EQ(IconvProgram(dir, "CP850", 'A'), std::optional<std::string>("A"));
  for (const std::string set : {"CP850", "CP1252"}) {
    SCOPED_TRACE(set);
    CharsetTable table = ReadyTable(set);
    int unmapped = 0;
    for (int b = 0; b < 256; ++b) {
      SCOPED_TRACE("byte " + std::to_string(b));
      const CharsetEntry& entry = table[static_cast<unsigned char>(b)];
      std::optional<std::string> expected = IconvProgram(dir, set, static_cast<unsigned char>(b));
      if (expected) {
        EXPECT_FALSE(entry.unmapped);
        EXPECT_EQ(Escape(entry.view()), Escape(*expected));
      } else {
        ++unmapped;
        EXPECT_TRUE(entry.unmapped);
        EXPECT_EQ(Escape(entry.view()), Escape(kReplacement));
      }
    }
    // CP850 maps all 256 bytes; CP1252 leaves 0x81, 0x8D, 0x8F, 0x90 and 0x9D unmapped.
    EXPECT_EQ(unmapped, set == "CP850" ? 0 : 5);
  }
}

struct ByteCase {
  const char* set;
  unsigned char byte;
  std::string utf8;  // from the code page's chart
  bool unmapped;
};

TEST(BuildCharsetTable, BytesOfTheDosAndWindowsCodePages) {
  const std::vector<ByteCase> cases = {
      {"CP850", 0x81, "ü", false},          {"CP850", 0x82, "é", false},
      {"CP850", 0x94, "ö", false},          {"CP850", 0xE9, "Ú", false},
      {"CP850", 'A', "A", false},           {"cp850", 0x82, "é", false},
      {"CP1252", 0x81, kReplacement, true}, {"CP1252", 0x82, "\u201A", false},  // ‚
      {"CP1252", 0x94, "\u201D", false},                                        // ”
      {"CP1252", 0xE9, "é", false},         {"CP1252", 0x0D, "\r", false},
      {"ISO-8859-1", 0xE9, "é", false},     {"CP437", 0x81, "ü", false},
  };
  for (const ByteCase& c : cases) {
    SCOPED_TRACE(std::string(c.set) + " byte " + std::to_string(c.byte));
    CharsetTable table = ReadyTable(c.set);
    EXPECT_EQ(Escape(table[c.byte].view()), Escape(c.utf8));
    EXPECT_EQ(table[c.byte].unmapped, c.unmapped);
  }
}

// The tables that ledgrix.exe is held to under Wine are the Linux build's own.
TEST(BuildCharsetTable, TheCommittedCodePagesOfBothSystemsUnderEveryName) {
  ExpectTheCommittedCodePages();
}

struct RefusedCase {
  const char* shows;
  const char* name;
  CharsetStatus status;
  unsigned char byte;  // kNotSingleByte: the first byte that is not a whole character
};

TEST(BuildCharsetTable, RefusesSetsWithoutOneCharacterPerByteAndUnknownNames) {
  const std::vector<RefusedCase> cases = {
      {"UTF-8: 0xC2 begins a two-byte character", "UTF-8", CharsetStatus::kNotSingleByte, 0xC2},
      {"Shift JIS: 0x81 begins a two-byte character", "SHIFT_JIS", CharsetStatus::kNotSingleByte,
       0x81},
      {"a stateful EBCDIC set: 0x0E shifts and gives no character", "CP930",
       CharsetStatus::kNotSingleByte, 0x0E},
      {"UTF-16: no single byte is a character", "UTF-16", CharsetStatus::kNotSingleByte, 0x00},
      {"a name iconv does not know", "CP-NO-SUCH-SET", CharsetStatus::kUnknownName, 0},
      {"the empty name, which iconv would take as the locale's set", "",
       CharsetStatus::kUnknownName, 0},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.shows);
    CharsetResult result = BuildCharsetTable(c.name);
    EXPECT_EQ(result.status, c.status);
    if (c.status == CharsetStatus::kNotSingleByte) {
      EXPECT_EQ(result.byte, c.byte);
    }
  }
}

// Only a set whose bytes 0 to 127 are ASCII keeps the export's quotes, commas, digits and
// the @ written for a slash what they are. The code points are those of the sets' charts.
TEST(BuildCharsetTable, TakesOnlySetsThatExtendAscii) {
  struct AsciiCase {
    const char* name;
    CharsetStatus status;
    unsigned char byte;  // the first byte that is not ASCII, or that is no whole character
    char32_t code_point;
  };
  const std::vector<AsciiCase> cases = {
      {"CP437", CharsetStatus::kReady, 0, 0},
      {"CP850", CharsetStatus::kReady, 0, 0},
      {"CP1252", CharsetStatus::kReady, 0, 0},
      {"ISO-8859-1", CharsetStatus::kReady, 0, 0},
      {"ISO-8859-15", CharsetStatus::kReady, 0, 0},
      {"KOI8-R", CharsetStatus::kReady, 0, 0},
      {"ISO646-CA", CharsetStatus::kNotAscii, 0x40, 0xE0},   // @ is a grave
      {"ISO646-DE", CharsetStatus::kNotAscii, 0x40, 0xA7},   // @ is the section sign
      {"ISO646-FR1", CharsetStatus::kNotAscii, 0x23, 0xA3},  // # is the pound sign
      {"IBM037", CharsetStatus::kNotAscii, 0x04, 0x9C},      // EBCDIC from its fifth byte on
      {"UTF-8", CharsetStatus::kNotSingleByte, 0xC2, 0},
  };
  for (const AsciiCase& c : cases) {
    SCOPED_TRACE(c.name);
    CharsetResult result = BuildCharsetTable(c.name);
    EXPECT_EQ(result.status, c.status);
    if (c.status == CharsetStatus::kReady) continue;
    EXPECT_EQ(result.byte, c.byte);
    if (c.status == CharsetStatus::kNotAscii) {
      EXPECT_EQ(result.code_point, c.code_point);
    }
  }
}

TEST(OutputChannelCharset, TranslatesTextButNotLineEndsOrRawLinesAtEveryBufferSize) {
  CharsetTable cp1252 = ReadyTable("CP1252");
  const std::string expected = "Caf\xC3\xA9 " + kReplacement + "\r\n" +  // Put, EndLine
                               "Pcaf\xC3\xA9" + kReplacement + "\r\n" +  // PutLine
                               "\xE9\x81" + "!Type:\xE9\x81\r\n";        // PutRaw, PutRawLine
  // A buffer of 1 or 2 bytes cannot hold a 3-byte character at once.
  for (size_t buffer_size : {1, 2, 3, 4, 7, 64}) {
    SCOPED_TRACE("buffer of " + std::to_string(buffer_size));
    MemorySink sink;
    OutputChannel channel(&sink, buffer_size);
    channel.SetCharset(&cp1252);
    channel.Put("Caf\xE9 \x81");
    channel.EndLine();
    channel.PutLine("P", "caf\xE9\x81");
    channel.PutRaw("\xE9\x81");
    channel.PutRawLine("!Type:", "\xE9\x81");
    channel.Close();
    EXPECT_TRUE(SameBytes(expected, sink.bytes()));
    EXPECT_EQ(channel.UnmappedCount(), 2u);
  }
}

TEST(OutputChannelCharset, CopiesBytesWithoutATable) {
  MemorySink sink;
  OutputChannel channel(&sink);
  channel.Put("Caf\xE9 \x81");
  channel.PutLine("P", "\x82\x94");
  channel.Close();
  EXPECT_TRUE(SameBytes("Caf\xE9 \x81P\x82\x94\r\n", sink.bytes()));
  EXPECT_EQ(channel.UnmappedCount(), 0u);
}

// A line-layout export written in a DOS code page: payees, an address, a memo and categories
// with bytes above 127, one of them the 15th byte of a long category, which the cut keeps whole.
const std::string kExport = Bytes(
    "first line\r\n"
    "\"12/31/1993\",\"\",25.50,1001,\"Caf{82} M{81}ller\",-25.50,\"Buchhandlung M{81}ller\"\r\n"
    "\"\",\"\",\"\",\"\",\"Hauptstra{e1}e 5\"\r\n"
    "\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"Fr{81}hst{81}ck f{81}r {e9}mile\"\r\n"
    "\r\n"
    "\"1/7/1994\",\"\",30.00,1002,\"Tankstelle {94}lwechsel\",-30.00,\"Auto:Wartung/{94}l\"\r\n"
    "\"1/12/1994\",\"\",20.00,\"\",\"Versicherung\",-20.00,\"Lebensversicherung\"\r\n");

/// The QIF file and log of kExport, with the UTF-8 forms of the export's bytes 0x81, 0x82,
/// 0x94, 0xE1 and 0xE9 in the set.
struct CodePageCase {
  const char* set;
  std::string u81, u82, u94, ue1, ue9;
  size_t out_unmapped, log_unmapped;
};

std::string ExpectedQif(const CodePageCase& c) {
  return Lines({
      "D12/31/93",
      "T-25.50",
      "N1001",
      "C*",
      "LBuchhandlung M" + c.u81,  // the first 15 bytes of the export's name
      "PCaf" + c.u82 + " M" + c.u81 + "ller",
      "AHauptstra" + c.ue1 + "e 5",
      "MFr" + c.u81 + "hst" + c.u81 + "ck f" + c.u81 + "r " + c.ue9 + "mile",
      "^",
      "D1/ 7/94",
      "T-30.00",
      "N1002",
      "C*",
      "LAuto*Wartung@" + c.u94 + "l",
      "PTankstelle " + c.u94 + "lwechsel",
      "^",
      "D1/12/94",
      "T-20.00",
      "C*",
      "LLebensversicher",
      "PVersicherung",
      "^",
  });
}

// Five spaces, the name, spaces up to character column 41, the adjusted form: the gaps are
// those of the export's single-byte names, one character per byte.
std::string ExpectedLog(const CodePageCase& c) {
  return Lines({
      "The following categories were too long & were adjusted as shown",
      "     Buchhandlung M" + c.u81 + "ller" + Spaces(16) + "Buchhandlung M" + c.u81,
      "     Lebensversicherung" + Spaces(17) + "Lebensversicher",
      "",
      "",
      "The following categories contained a slash & were adjusted as shown",
      "     Auto*Wartung/" + c.u94 + "l" + Spaces(20) + "Auto*Wartung@" + c.u94 + "l",
      "",
      "",
      "The following categories contained a colon & were adjusted as shown",
      "     Auto:Wartung/" + c.u94 + "l" + Spaces(20) + "Auto*Wartung/" + c.u94 + "l",
      "",
      "",
  });
}

/// The characters (not bytes) before the adjusted form of a report line: where the gap after
/// the name, the first run of two or more spaces behind the indent, ends.
size_t AdjustedColumn(std::string_view line) {
  size_t at = line.find_first_not_of(' ', line.find("  ", 5));
  size_t characters = 0;
  for (size_t i = 0; i < at; ++i) characters += (line[i] & 0xC0) != 0x80;
  return characters;
}

TEST(ConvertWithCharset, AnExportInADosAndAWindowsCodePage) {
  const std::vector<CodePageCase> cases = {
      {"CP850", "ü", "é", "ö", "ß", "Ú", 0, 0},
      // 0x81 is unmapped: three times in the memo, once in the payee and the cut category in
      // the QIF file; twice in the report's line of that category.
      {"CP1252", kReplacement, "‚", "”", "á", "é", 5, 2},
  };
  for (const CodePageCase& c : cases) {
    SCOPED_TRACE(c.set);
    CharsetTable table = ReadyTable(c.set);
    Converted converted = ConvertInMemory(kExport, kLineMode, 1 << 16, &table);
    EXPECT_TRUE(SameBytes(ExpectedQif(c), converted.out)) << "QIF file";
    EXPECT_TRUE(SameBytes(ExpectedLog(c), converted.log)) << "errfile.txt";
    EXPECT_EQ(converted.out_unmapped, c.out_unmapped);
    EXPECT_EQ(converted.log_unmapped, c.log_unmapped);
    for (size_t start = 0; start < converted.log.size();) {
      size_t end = converted.log.find("\r\n", start);
      std::string_view line(converted.log.data() + start, end - start);
      if (line.substr(0, 5) == Spaces(5)) {
        EXPECT_EQ(AdjustedColumn(line), 40u) << Escape(line);
      }
      start = end + 2;
    }
  }
}

TEST(ConvertWithCharset, WithoutATableTheExportsBytesAreCopied) {
  Converted converted = ConvertInMemory(kExport, {.LineMode = true});
  CodePageCase bytes = {"none", "\x81", "\x82", "\x94", "\xE1", "\xE9", 0, 0};
  EXPECT_TRUE(SameBytes(ExpectedQif(bytes), converted.out));
  EXPECT_TRUE(SameBytes(ExpectedLog(bytes), converted.log));
}

}  // namespace
}  // namespace ledgrix::testing
