// The texts of the reconciliation's report: the console lines and the section of errfile.txt.
#include <string>
#include <vector>

#include "reconcile/reconcile.h"

namespace ledgrix {
namespace {

constexpr const char* kIndent = "     ";
constexpr const char* kSeparator = " | ";

// `cents` is ignored once the sum has left the 64-bit range, so no number is printed that could be
// taken for a real total.
std::string Total(int64_t cents, bool in_range) {
  return in_range ? FormatAmount(cents) : std::string("out of range");
}

std::string Count(int64_t n) { return std::to_string(n); }

std::string QifSide(const ReconcileResult& r) {
  return "QIF file: " + Count(r.qif_records) + " records, total " +
         Total(r.qif_total, r.qif_total_in_range);
}

// An empty line means that the record has none, so `none` fills its column and an entry keeps the
// same number of columns.
std::string Shown(const Text& line, const char* none) {
  return line.empty() ? std::string(none) : std::string(line.view());
}

// An export's text in UTF-8 when the export has a set of its own, as the rest of errfile.txt.
std::string FromExport(const Text& text, const CharsetTable* charset) {
  if (!charset) return std::string(text.view());
  std::string converted;
  // The byte is taken as unsigned because it indexes the table: a signed char would turn bytes
  // from 128 up into negative indexes. One byte may add several to the result, as UTF-8 needs.
  for (unsigned char c : text.view()) converted += (*charset)[c].view();
  return converted;
}

// The export line, date, payee and amount of a transaction.
std::string Transaction(const MissingTransaction& e, const CharsetTable* charset) {
  // Only the payee goes through the charset table; a date field holds just quotes, digits, spaces
  // and slashes, which need no conversion.
  return "export line " + Count(e.line) + kSeparator + std::string(e.date_field.view()) +
         kSeparator + FromExport(e.payee_field, charset) + kSeparator +
         (e.amount_reads ? FormatAmount(e.cents) : "(amount unreadable)");
}

}  // namespace

std::vector<std::string> ConsoleLines(const ReconcileResult& r, bool listed_below) {
  if (r.Reconciled()) {
    // Without an export its counts are still 0, so this text names the QIF side alone instead of
    // claiming "N of 0 transactions".
    if (!r.export_read) {
      return {"Reconciled on the QIF side only: " + Count(r.qif_records) + " records, total " +
              Total(r.qif_total, r.qif_total_in_range) + " (the export cannot be read twice)"};
    }
    // One total is enough here, since reconciling requires both sides to have the same one.
    return {"Reconciled: " + Count(r.qif_records) + " of " + Count(r.export_transactions) +
            " transactions, total " + Total(r.qif_total, r.qif_total_in_range)};
  }
  // With 100 closed records, 3 of them to check, and 2 missing transactions, this reads "5 of
  // 102": the missing ones count on both sides.
  std::string check = "Check: " + Count(r.NeedingALook()) + " of " + Count(r.LookedAt()) +
                      " records need a look (listed " +
                      (listed_below ? "below)" : "in errfile.txt)");
  std::string sides = r.export_read
                          ? "Export: " + Count(r.export_transactions) + " transactions, total " +
                                Total(r.export_total, r.export_total_in_range)
                          : std::string("Export: not read again (it cannot be read twice)");
  return {check, sides + "   " + QifSide(r)};
}

std::string ErrfileSection(const ReconcileResult& r, const CharsetTable* charset) {
  if (r.Reconciled()) return "";
  std::string section;
  auto line = [&section](const std::string& text) {
    section += text;
    section += "\r\n";
  };
  line("The following records need a look");
  if (r.qif_header_missing) {
    line(std::string(kIndent) + "QIF file" + kSeparator + "no !Type: line at its start");
  } else if (r.qif_header_differs) {
    line(std::string(kIndent) + "QIF file" + kSeparator +
         "its header lines are not those of the account type and name given");
  }
  if (!r.qif_total_in_range) {
    line(std::string(kIndent) + "QIF file" + kSeparator + "its total is out of range");
  }
  if (r.export_read && !r.export_total_in_range) {
    line(std::string(kIndent) + "export" + kSeparator + "its total is out of range");
  }
  for (const RecordToCheck& e : r.records) {
    // The parentheses make a std::string first; `kIndent` and the literal are both character
    // pointers, which cannot be added.
    std::string text = kIndent + ("QIF record " + Count(e.number)) + kSeparator +
                       Shown(e.date_line, "(no D line)") + kSeparator +
                       Shown(e.payee_line, "(no P line)") + kSeparator + e.what;
    // This transaction is not in `r.missing`, so its details appear only here, on the record's own
    // line.
    if (e.in_place) {
      text += kSeparator + ("in place of " + Transaction(e.in_place_of, charset));
      if (!e.in_place_of.what.empty()) text += kSeparator + e.in_place_of.what;
    }
    line(text);
  }
  // The counter covers all entries while the list stops at kListedAtMost: 1200 records to check
  // with 1000 listed leave 200. The cast keeps the subtraction signed.
  int64_t unlisted = r.records_to_check - static_cast<int64_t>(r.records.size());
  if (unlisted > 0) {
    line(kIndent + ("... and " + Count(unlisted)) +
         " more records of the QIF file that need a look, not listed");
  }
  for (const MissingTransaction& e : r.missing) {
    line(kIndent + Transaction(e, charset) + kSeparator + e.what);
  }
  unlisted = r.missing_transactions - static_cast<int64_t>(r.missing.size());
  if (unlisted > 0) {
    line(kIndent + ("... and " + Count(unlisted)) +
         " more transactions of the export without a record, not listed");
  }
  line("");
  line("");
  return section;
}

}  // namespace ledgrix
