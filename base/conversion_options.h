// What the answers and the command line settle for one conversion: the one value that the
// converters, the QIF writers and the reconciliation read, and none of them changes.
#pragma once

#include <string>

namespace ledgrix {

/// How an export is read and its QIF file written, settled before the main loop from the
/// answers to the questions (or the options that answer them) and the other options. A
/// conversion holds it, const, for its whole life, and its steps read it in place (a member
/// of the conversion, not a pointer to follow at every step); the reconciliation reads the
/// same value to know how the QIF file was written.
struct ConversionOptions {
  bool LineMode = false;      ///< MYM 9.0 or later: the line layout; otherwise the stream layout
  bool Version10 = false;     ///< MYM 10.0: a space where a date begins counts as "0"
  bool BypassSplits = false;  ///< splits are left to the log instead of written as S and $ lines
  /// Category names whole for today's QIF readers: no cut to 15 characters and no colon
  /// replaced, every slash written as @ (a reader takes what follows a slash as a class);
  /// L and S lines carry the whole name, like the T line its amount.
  bool FullCategories = false;
  /// The import-ready form: the header lines below, four-digit years, amounts without
  /// trailing spaces.
  bool ImportReady = false;
  /// With ImportReady: the TYPE of the !Type: line, and the account whose block comes
  /// before it (none when empty). Written as given, before the first record.
  std::string AccountType = "Bank";
  std::string AccountName = {};

  /// Line layout, import-ready, splits written: the $ line of a split line waits for the
  /// next line, so that a memo line right after it comes first as the split's E line.
  bool HoldsSplitAmounts() const { return LineMode && ImportReady && !BypassSplits; }
};

}  // namespace ledgrix
