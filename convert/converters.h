// The field converters: each reads from where the previous step left the cursor and writes
// its QIF lines. One body serves both layouts; the layouts differ in Advance.
#pragma once

#include <string_view>

#include "convert/conversion.h"

namespace ledgrix {

/// Accepts or drops a record that opens with a double quote; for a transaction converts its
/// date, amount, number, payee and, in line mode, its first category.
void ConvertHeader(Conversion& run);

/// The D line from month/day/four-digit year, read by fixed steps.
void ConvertDate(Conversion& run);

/// An unquoted field from CurText on, up to a space (kept) or a comma (dropped); also stops
/// where the data or the line runs out. A view of RecordLine where the field lies whole in
/// it, otherwise of FieldText; either way it lasts until the next step of the cursor.
std::string_view ReadField(Conversion& run);

/// The T line from the two amount columns; sets TxnAmount.
void ConvertAmount(Conversion& run);

/// The N line when there is a number, then C*.
void ConvertNumber(Conversion& run);

/// The P line: written at once in stream mode, held in line mode.
void ConvertPayee(Conversion& run);

/// Line mode: eight empty quoted fields and the opening quote of the ninth begin a memo line,
/// four and the opening quote of the fifth an address line; the line's text follows.
constexpr std::string_view kMemoPrefix = "\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"";
constexpr std::string_view kAddressPrefix = "\"\",\"\",\"\",\"\",\"";

/// An M line: written at once in stream mode (and the transaction ends), held in line mode.
void HandleMemoLine(Conversion& run);

/// An A line: written at once in stream mode, held in line mode.
void HandleAddressLine(Conversion& run);

/// One category line: L, or S and $ once the transaction is split; adjusts and registers
/// names; logs bypassed splits.
void ConvertCategory(Conversion& run);

/// The part of ConvertCategory after the reads, for a category line read by any path: with
/// its name in FieldText and its amount in SplitAmount, adjusts and registers the name and
/// writes L, or S and $ once the transaction is split; logs a bypassed split.
void WriteCategory(Conversion& run);

}  // namespace ledgrix
