// The code pages that --charset takes on both systems, under each of their names, and the
// tables of tests/platform/charset_tables.txt that both systems' builds are held to.
#pragma once

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/harness.h"
#include "tests/support/lines.h"

namespace ledgrix::testing {

/// A set of the committed tables with every name it is taken under, the case changed too.
struct NamedCodePage {
  std::string set;
  std::vector<std::string> names;
};
inline const std::vector<NamedCodePage> kNamedCodePages = {
    {"CP437", {"CP437", "IBM437", "cp437", "Ibm437"}},
    {"CP850", {"CP850", "IBM850", "cp850", "ibm850"}},
    {"CP1252", {"CP1252", "WINDOWS-1252", "cp1252", "Windows-1252"}},
    {"ISO-8859-1", {"ISO-8859-1", "LATIN1", "iso-8859-1", "Latin1"}},
    {"ISO-8859-15", {"ISO-8859-15", "LATIN-9", "iso-8859-15", "latin-9"}},
    {"KOI8-R", {"KOI8-R", "koi8-r"}},
};

/// One byte's form in the committed tables: its UTF-8 bytes in hex, or "-" when unmapped.
using CodePageTable = std::vector<std::string>;

/// Every set of tests/platform/charset_tables.txt with its 256 entries.
inline std::map<std::string, CodePageTable> CommittedCodePages() {
  std::map<std::string, CodePageTable> tables;
  std::istringstream lines(
      ReadFile(std::string(LEDGRIX_SOURCE_DIR) + "/tests/platform/charset_tables.txt"));
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string set, byte, utf8;
    fields >> set >> byte >> utf8;
    CodePageTable& table = tables[set];
    EXPECT_EQ(std::stoi(byte, nullptr, 16), static_cast<int>(table.size())) << line;
    table.push_back(utf8);
  }
  return tables;
}

/// A table built by the program in the form of the committed ones.
inline CodePageTable InCommittedForm(const CharsetTable& table) {
  CodePageTable form;
  for (const CharsetEntry& entry : table.entries) {
    if (entry.unmapped) {
      form.push_back("-");
      continue;
    }
    std::string hex;
    for (unsigned char byte : entry.view()) {
      static constexpr char kDigits[] = "0123456789ABCDEF";
      hex += kDigits[byte >> 4];
      hex += kDigits[byte & 15];
    }
    form.push_back(hex);
  }
  return form;
}

/// Each name of each set builds a table of the committed set's 256 entries, entry for entry.
inline void ExpectTheCommittedCodePages() {
  std::map<std::string, CodePageTable> committed = CommittedCodePages();
  ASSERT_EQ(committed.size(), kNamedCodePages.size());
  for (const NamedCodePage& page : kNamedCodePages) {
    const CodePageTable& expected = committed[page.set];
    ASSERT_EQ(expected.size(), 256u) << page.set;
    for (const std::string& name : page.names) {
      SCOPED_TRACE(name);
      CharsetResult result = BuildCharsetTable(name);
      ASSERT_EQ(result.status, CharsetStatus::kReady);
      CodePageTable built = InCommittedForm(result.table);
      for (int b = 0; b < 256; ++b) EXPECT_EQ(built[b], expected[b]) << "byte " << b;
    }
  }
}

}  // namespace ledgrix::testing
