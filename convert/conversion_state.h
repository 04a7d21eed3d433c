// The one record through which the recognisers, converters and writers pass values.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/char_text.h"
#include "base/text.h"
#include "diagnostics/error_log.h"

namespace ledgrix {

/// Held output lines of one kind (line mode), packed: only their bytes, one after another,
/// and where each ends. Emptying keeps the room for the next transaction.
class HeldLines {
 public:
  /// Holds `code` followed by `text`, cut to 255 bytes as a joined text is.
  void Add(std::string_view code, std::string_view text) {
    size_t room = Text::kMax - (code.size() < Text::kMax ? code.size() : Text::kMax);
    bytes_.append(code.substr(0, Text::kMax));
    bytes_.append(text.substr(0, room));
    ends_.push_back(static_cast<uint32_t>(bytes_.size()));
  }
  /// The number of lines held.
  int64_t Count() const { return static_cast<int64_t>(ends_.size()); }
  /// The held line `k`, counted from 0.
  std::string_view operator[](int64_t k) const {
    uint32_t start = k == 0 ? 0 : ends_[k - 1];
    return std::string_view(bytes_).substr(start, ends_[k] - start);
  }
  void Clear() {
    bytes_.clear();
    ends_.clear();
  }

 private:
  std::string bytes_;
  std::vector<uint32_t> ends_;
};

/// Every field that more than one step of the conversion reads or writes, and that changes
/// while the export is read (the options are the conversion's ConversionOptions). All start
/// zero, empty or false. Counters that are shown or compared are 64-bit so that no total wraps.
struct ConversionState {
  // Current input position and character.
  unsigned char CurChar = 0;  ///< stream mode: the byte a step read last
  CharText CurText;           ///< the character most recently taken, or none off the line
  /// Line mode: the current input line, at most 255 bytes, a view into the input buffer; it
  /// stays valid while the line is converted (no line-mode converter reads the input) and
  /// dies at the next read.
  std::string_view RecordLine;
  int LinePos = 0;  ///< line mode: 1-based position of the next character to take
  /// Rest-of-line buffer. In stream mode, between two records, it is in one of three states
  /// (see MarkTransactionCompleted in convert/stream_record.cc): empty, nothing completed or
  /// refused yet; a single space, a transaction completed and no header refused since; or the
  /// rest of the line of the header refused last.
  Text TailText;

  // Transaction fields.
  Text FieldText;    ///< the field a converter is assembling
  Text TxnAmount;    ///< the text of the transaction's T line
  Text SplitAmount;  ///< the amount of the current category line
  Text TxnKey;       ///< line mode: the leading characters shared by a transaction's lines
  int KeyLength = 0;

  // Held lines (line mode), code letter included; their counts are the address and memo
  // counts. At most 10,000 address and memo lines are held per transaction.
  Text HeldPayee;
  HeldLines HeldAddress;
  HeldLines HeldMemo;
  bool HeldLinesFull = false;  ///< a line of this transaction was left out for want of room
  /// Import-ready form, line layout, splits written: the $ line of a split line waits for the
  /// next non-empty line, so that a memo line right after it comes first as the split's E
  /// line (QIF's order within a split is S, E, $).
  Text HeldSplitAmount;
  bool SplitAmountHeld = false;
  bool OnSplitLine = false;  ///< line mode: the category being converted is a split line's

  // Flags.
  bool InTxn = false;
  bool TxnDone = false;
  bool InSplits = false;
  bool CategoryWritten = false;
  bool FirstLine = false;

  // Counters of the run.
  int64_t ProgressMark = 0;   ///< the count the next progress line shows; at the end the total
  int64_t BatchCount = 0;     ///< transactions counted since the last progress line
  int64_t RecordCount = 0;    ///< category lines converted in line mode
  int64_t CategoryLines = 0;  ///< L lines written, for the summary of a run without questions
  int64_t SplitLines = 0;     ///< S lines written, for the same summary

  LogBound Log;  ///< the bound of the error log during the main loop
};

}  // namespace ledgrix
