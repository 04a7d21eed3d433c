// The reconciliation: reads the written QIF file and the export once more, with readers of its
// own, and tells whether the QIF file holds every transaction of the export, to the cent.
//
// It shares no code with the converters (input/, convert/, output/), so that a fault in a
// converter cannot hide itself behind the same fault here. Each file is read in one forward pass
// with no heap allocation per line; memory does not grow with the input except for the two lists
// of what needs a look, each capped at kListedAtMost entries.
//
// The export. Its lines end at a byte 13, a 10 directly after it belonging to the same line end.
// When the file's first line ends with a bare 10 (its first 10 comes before any 13) the file has
// LF line ends, and a bare 10 ends a line too. In any other file a bare 10 ends a line when the
// line so far holds an even number of quotes, every quoted field closed: its 13 was lost; inside
// an open quoted field it is an ordinary byte. A byte 26 is an ordinary byte here: whatever
// stands behind it is counted, so that a conversion that stopped at it shows as missing records.
// Every line, the first included, is looked at: a transaction is a line that begins with a
// quoted date (a quote, digits, spaces and slashes with at least one digit among them, a quote).
// A line that repeats the transaction before it up to and including the comma after its payee
// field (its key), and has fields of its own after that comma, is a split line of that
// transaction (the line layout's further categories), unless the transaction's only category
// line so far had the whole amount as its category amount and this line's is the whole amount
// too: two category lines that each hold the whole amount are no parts of one split, so the line
// is another transaction (the texts are compared as the conversion takes them, from the first
// 255 characters: the T line's amount, and the category amount up to its comma or first space).
// A line that is only such a key, as a stream-layout header line, is always a transaction of its
// own. In the stream layout the lines indented by 11 or more spaces that follow a transaction's
// line, with only address lines (10 spaces) among them, are its category lines. Fields are
// comma-separated, spaces around them ignored, a quoted field taking "" as a quote inside it:
// the date, the deposit, the payment, the check number, the payee, the category amount and the
// category (the stream layout's category lines: the amount, the category and "E" for an expense,
// whose amount counts negative). A transaction's amount is its deposit minus its payment (an
// empty field counts 0), so a negative payment is a deposit. When a transaction has more than
// one category line, their amounts must add up to its amount. A line of a transaction in
// which a quoted field holds a line feed followed by a quoted date has taken a transaction line
// into that field (its line end was lost while a quote stood open): the transaction needs a
// look, since the conversion, reading the line so too, has left that transaction out. Of a line
// only its first kKeptBytes bytes are kept for this reading; the rest is counted, not looked at (a
// key longer than that is compared on those bytes).
//
// The QIF file. Every 13, every 10 and every 13 10 pair ends a line, since QIF readers end lines
// at any of them: a line end that a converter let into a field shows as the lines a reader would
// see. In the import-ready form the header lines at its start are those the options give: the
// account block (`!Account`, the name, the type, `^`) when an account was named, and the
// `!Type:` line of the account type. A record is what ends at a line that begins with `^`. Each
// record must have one D line that reads as a date (month/day/year, the day or month possibly
// space-led, a year of two or four digits), one T line whose amount reads as a number with at
// most two decimals (in the default form one space may follow it; the same holds for $
// amounts), at most one L line, and a non-empty one unless splits were bypassed, S and $ lines
// in pairs (an E line, a split's memo, between them and nowhere else) with amounts that read and
// add up to T, and no line other than the QIF fields D T N C P A M L S E $.
//
// Matching. Transactions and records are matched by date and amount (a two-digit year matches
// the last two digits of a four-digit one). Where the two fall out of step, the shortest edit
// script (Myers' algorithm, as diff uses) of the next kMatchWindow transactions and records
// decides which of them have no partner; among equal scripts a record is matched to the earliest
// transaction. Within the stretch where they differ, records and transactions without a partner
// are paired in order: such a record is listed with the transaction it stands in place of. A
// record that matches no transaction needs a look, and so does a matched record whose export
// line is longer than 255 characters and cut by the conversion inside its first seven fields
// (its category was then cut or lost).
//
// Amounts in the texts: two decimals, a "-" for a negative amount, a "+" for a positive one and
// no sign for zero, no thousands separator: -1234.50, +60.00, 0.00. A total beyond the range of
// 64-bit cents reads "out of range" and does not reconcile.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/conversion_options.h"
#include "base/text.h"
#include "channel/channel.h"
#include "platform/charset.h"

namespace ledgrix {

/// The export's layout, as the reconciliation reads it.
enum class ExportLayout { kLine, kStream };

/// A transaction of the export that has no record in the QIF file.
struct MissingTransaction {
  int64_t line = 0;  ///< 1-based line number of its first line in the export
  Text date_field;   ///< the date field as it stands, quotes included
  Text payee_field;  ///< the payee field as it stands, quotes included
  bool amount_reads = false;
  int64_t cents = 0;  ///< deposit minus payment, when both read
  std::string what;   ///< what its own lines show, and that it has no record
};

/// A record of the QIF file that needs a look.
struct RecordToCheck {
  int64_t number = 0;  ///< 1-based, in the QIF file
  Text date_line;      ///< its first D line as written ("D1/ 5/94"), empty when it has none
  Text payee_line;     ///< its first P line as written, empty when it has none
  std::string what;    ///< what failed, the findings joined with "; "
  /// The transaction without a record that it stands in place of: where the two sequences
  /// differ, a record without a partner is paired with such a transaction in order.
  bool in_place = false;
  MissingTransaction in_place_of;
};

/// The counts, the totals and what needs a look.
struct ReconcileResult {
  /// False when there was no export to read again (an input that cannot be read twice): the QIF
  /// file alone was checked, and the export's counts and lists stay empty.
  bool export_read = false;
  int64_t export_transactions = 0;
  int64_t export_total = 0;  ///< cents
  bool export_total_in_range = true;

  int64_t qif_records = 0;  ///< lines beginning with ^ after the header lines
  int64_t qif_total = 0;    ///< cents: the sum of the T amounts that read
  bool qif_total_in_range = true;
  /// The import-ready form without its !Type: line at the start.
  bool qif_header_missing = false;
  /// The import-ready form whose header lines are not those the options give.
  bool qif_header_differs = false;
  /// Lines after the last ^ line: a record that nothing closes. It is listed among the records
  /// (with the number qif_records + 1) but neither counted nor matched.
  bool qif_unclosed_record = false;

  /// The first kListedAtMost records that need a look, in file order; records_to_check counts
  /// them all.
  std::vector<RecordToCheck> records;
  int64_t records_to_check = 0;
  /// The first kListedAtMost transactions without a record, in export order;
  /// missing_transactions counts them all. A transaction that a record is listed in place of
  /// is listed and counted with that record.
  std::vector<MissingTransaction> missing;
  int64_t missing_transactions = 0;

  /// True when everything holds: the same count and total on both sides (or, with the export
  /// not read, the QIF file alone), nothing to look at.
  bool Reconciled() const;
  /// K of "K of N records need a look": every record and transaction listed or counted above.
  int64_t NeedingALook() const { return records_to_check + missing_transactions; }
  /// N: the records of the QIF file (an unclosed one included) and the transactions of the
  /// export that have no record.
  int64_t LookedAt() const {
    return qif_records + (qif_unclosed_record ? 1 : 0) + missing_transactions;
  }
};

/// How many entries of each list are kept; the rest are counted.
constexpr int64_t kListedAtMost = 1000;
/// How many transactions and records ahead the matching looks for a pair.
constexpr int kMatchWindow = 64;
/// How many bytes of a line are kept for reading its fields.
constexpr int kKeptBytes = 1024;

/// Reads both files to their end and reconciles them. `export_bytes` may be null: the export
/// cannot be read twice, and the QIF file is checked on its own. Neither source is closed. A
/// read failure of either source propagates as the RunFailure it throws.
///
/// `written` says how the QIF file was written: the export's layout (LineMode); splits
/// bypassed (records carry no S and $ lines and need no L line); the import-ready form
/// (header lines first, no space after a T or $ amount; otherwise no header lines and one
/// space allowed after a T or $ amount) with its account type and name (an empty type takes
/// any !Type: line; an empty name expects no account block).
ReconcileResult Reconcile(ByteSource* export_bytes, ByteSource* qif_bytes,
                          const ConversionOptions& written);

/// Cents as the report writes them: "-1234.50", "+60.00", "0.00".
std::string FormatAmount(int64_t cents);

/// The console lines of the report, without line ends: one "Reconciled: ..." line when
/// everything holds; otherwise "Check: K of N records need a look (listed in errfile.txt)" and
/// the line with both counts and totals side by side.
/// With `listed_below` the entries follow on the same output (--check), and the first line
/// says "(listed below)".
std::vector<std::string> ConsoleLines(const ReconcileResult& result, bool listed_below = false);

/// The section for the end of errfile.txt, every line ending with 13 10: the heading "The
/// following records need a look", one line per entry and two empty lines. Empty when everything
/// holds. `charset`, when given, turns the export's payee fields into UTF-8.
std::string ErrfileSection(const ReconcileResult& result, const CharsetTable* charset = nullptr);

}  // namespace ledgrix
