// What many tests expect to see or build: the fixtures, the banner and the worked example's
// export, the three questions with their echoed answers, the progress line, the two total lines,
// the leading fields of line-mode memo and address lines, the headings of the report, and small
// builders of texts and line lists.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "diagnostics/sorted_text_set.h"
#include "tests/support/harness.h"

namespace ledgrix::testing {

/// The folder of the fixtures, each a whole run of the binary.
inline const std::string kFixtures = std::string(LEDGRIX_SOURCE_DIR) + "/tests/fixtures";
/// The bytes of a file under the fixtures folder.
inline std::string Fixture(const std::string& name) { return ReadFile(kFixtures + "/" + name); }
/// The banner of the dialogue, up to and including "Press any key to continue".
inline std::string Banner() { return Fixture("banner.txt"); }
/// The two-transaction line-layout export of the worked example.
inline std::string WorkedInput() { return Fixture("line_mode_worked_example/input.txt"); }

/// The three questions of the dialogue as the console shows them, and the overwrite prompt.
inline const std::string kAsk9 = "Are you using MYM 9.0 or higher?\r\n";
inline const std::string kAsk10 = "Are you using MYM 10.0?\r\n";
inline const std::string kAskBypass = "Do you wish to bypass creation of splits within a txn?\r\n";
inline const std::string kOverwrite = "Overwrite (Y/N) ? ";

/// The three questions, each followed by the echo of its answer and a line end.
inline std::string Answered(const std::string& ask9, const std::string& ask10,
                            const std::string& bypass) {
  return kAsk9 + ask9 + "\r\n" + kAsk10 + ask10 + "\r\n" + kAskBypass + bypass + "\r\n";
}
/// The answers Y, N, N: the line layout, MYM 9.0 dates, splits kept.
inline const std::string kLineModeAnswers = Answered("Y", "N", "N");
/// The answers N, N, N: the stream layout, splits kept.
inline const std::string kStreamModeAnswers = Answered("N", "N", "N");

/// The dialogue's progress line after `count` transactions.
inline std::string ProgressLine(long count) {
  return std::to_string(count) + " records processed so far...\r\n";
}

/// The two total lines that end the console of a conversion in the dialogue.
inline std::string Totals(long txns, long records) {
  return Lines({"*** " + std::to_string(txns) + " *** txns processed in all",
                "*** " + std::to_string(records) + " *** records processed in all"});
}

/// The fields before the memo text of a line-mode memo line, and before the address text of
/// an address line: the dispatcher tells the two apart by them.
inline const std::string kMemoPrefix = R"("","","","","","","","",")";
inline const std::string kAddressPrefix = R"("","","","",")";

/// The headings of the report's three sections.
inline const std::string kLongHeading =
    "The following categories were too long & were adjusted as shown";
inline const std::string kSlashHeading =
    "The following categories contained a slash & were adjusted as shown";
inline const std::string kColonHeading =
    "The following categories contained a colon & were adjusted as shown";

/// `n` copies of `c`.
inline std::string Repeat(size_t n, char c) { return std::string(n, c); }
/// `n` spaces.
inline std::string Spaces(int n) { return std::string(n, ' '); }
/// `times` copies of `text`, one after another.
inline std::string Repeat(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

/// The lists one after another.
inline std::vector<std::string> Join(const std::vector<std::vector<std::string>>& pieces) {
  std::vector<std::string> all;
  for (const auto& piece : pieces) all.insert(all.end(), piece.begin(), piece.end());
  return all;
}

/// The lines, each followed by `end`: Joined(lines, "\r\n") is Lines(lines).
inline std::string Joined(const std::vector<std::string>& lines, const std::string& end) {
  std::string all;
  for (const std::string& line : lines) all += line + end;
  return all;
}

/// The texts a registry holds, in its order.
inline std::vector<std::string> Held(const SortedTextSet& set) {
  std::vector<std::string_view> ordered = set.InOrder();
  return std::vector<std::string>(ordered.begin(), ordered.end());
}

}  // namespace ledgrix::testing
