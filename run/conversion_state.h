// The one record through which the recognisers, converters and writers pass values.
#pragma once

#include <cstdint>
#include <vector>

#include "run/text.h"

namespace ledgrix {

/// Every field that more than one step of the conversion reads or writes. All start zero,
/// empty or false. Counters that are shown or compared are 64-bit so that no total wraps.
struct ConversionState {
  // Current input position and character.
  unsigned char CurChar = 0;  ///< last byte read in stream mode; also the last answer key
  Text CurText;               ///< the character most recently taken, as a text of 0 or 1
  Text RecordLine;            ///< line mode: the current input line
  int LinePos = 0;            ///< line mode: 1-based position of the next character to take
  Text TailText;              ///< rest-of-line buffer

  // Transaction fields.
  Text FieldText;    ///< the field a converter is assembling
  Text TxnAmount;    ///< the text of the transaction's T line
  Text SplitAmount;  ///< the amount of the current category line
  Text TxnKey;       ///< line mode: the leading characters shared by a transaction's lines
  int KeyLength = 0;

  // Held lines (line mode), code letter included. The lists hold at least AddressCount and
  // MemoCount entries; they keep their room from one transaction to the next.
  Text HeldPayee;
  std::vector<Text> HeldAddress;
  std::vector<Text> HeldMemo;
  int64_t AddressCount = 0;
  int64_t MemoCount = 0;

  // Flags.
  bool InTxn = false;
  bool TxnDone = false;
  bool InSplits = false;
  bool CategoryWritten = false;
  bool FirstLine = false;

  // Options, fixed before the main loop.
  bool LineMode = false;
  bool Version10 = false;
  bool BypassSplits = false;
  /// Category names whole for today's QIF readers: no cut to 15 characters and no colon
  /// replaced, every slash written as @ (a reader takes what follows a slash as a class);
  /// L and S lines carry the whole name, like the T line its amount.
  bool FullCategories = false;
  bool ImportReady = false;  ///< four-digit years, amounts without trailing spaces

  // Counters of the run.
  int64_t ProgressMark = 0;  ///< the count the next progress line shows; at the end the total
  int64_t BatchCount = 0;    ///< transactions counted since the last progress line
  int64_t RecordCount = 0;   ///< category lines converted in line mode
  int64_t CategoryLines = 0;  ///< L lines written, for the summary of a run without questions
  int64_t SplitLines = 0;     ///< S lines written, for the same summary
};

}  // namespace ledgrix
