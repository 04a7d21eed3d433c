// The reconciliation run: both files read side by side, transactions and records matched in
// order by date and amount within a fixed look-ahead, and what needs a look collected.
#include "reconcile/reconcile.h"

#include <memory>
#include <string>

#include "reconcile/readers.h"

namespace ledgrix {
namespace reconcile {
namespace {

/// A fixed number of items read ahead from one side, oldest first.
template <typename Item, typename Reader>
class Window {
 public:
  explicit Window(Reader* reader) : reader_(reader) {}

  /// Reads ahead until the window is full or the reader has nothing left.
  void Fill() {
    while (!ended_ && size_ < kMatchWindow) {
      if (reader_->Next(items_[Place(size_)])) {
        ++size_;
      } else {
        ended_ = true;
      }
    }
  }
  int size() const { return size_; }
  Item& operator[](int k) { return items_[Place(k)]; }
  void Drop() {
    first_ = Place(1);
    --size_;
  }

 private:
  // The place of the k-th item; unsigned, so that the remainder is a mask.
  unsigned Place(int k) const {
    return (first_ + static_cast<unsigned>(k)) % static_cast<unsigned>(kMatchWindow);
  }

  Reader* reader_;
  Item items_[kMatchWindow];
  unsigned first_ = 0;
  int size_ = 0;
  bool ended_ = false;
};

using Transactions = Window<ExportTransaction, ExportReader>;
using Records = Window<QifRecord, QifReader>;

bool Match(const ExportTransaction& t, const QifRecord& r) {
  return t.date_reads && t.amount_reads && !r.unclosed && r.date_reads && r.amount_reads &&
         t.cents == r.cents && SameDay(t.date, r.date);
}

/// Counts and lists what needs a look, as records and transactions are done with.
class Collector {
 public:
  Collector(ReconcileResult& result, const ReconcileOptions& opts) : result_(result), opts_(opts) {}

  /// A record done with. `pair` is the transaction it matched, if any; `unmatched` is true
  /// when the export was read and no transaction matched it.
  void Record(const QifRecord& record, const ExportTransaction* pair, bool unmatched) {
    int64_t cut_line = pair ? pair->cut_line : 0;
    if (record.unclosed) result_.qif_unclosed_record = true;
    if (!unmatched && cut_line == 0 && !HasFindings(record, opts_)) return;
    ListRecord(record, cut_line, unmatched);
  }

  void Missing(const ExportTransaction& t) {
    if (!CountAndRoomToList(result_.missing_transactions, result_.missing)) return;
    MissingTransaction entry;
    entry.line = t.line;
    entry.date_field = t.date_field;
    entry.payee_field = t.payee_field;
    entry.amount_reads = t.amount_reads;
    entry.cents = t.cents;
    result_.missing.push_back(entry);
  }

 private:
  // Counts a record that needs a look and lists it while the list has room.
  void ListRecord(const QifRecord& record, int64_t cut_line, bool unmatched) {
    if (!CountAndRoomToList(result_.records_to_check, result_.records)) return;
    RecordToCheck entry;
    entry.number = record.number;
    entry.date_line = record.date_line;
    entry.payee_line = record.payee_line;
    DescribeFindings(record, opts_, entry.what);
    // The rest after the last ^ line is no record, so it is not said to match nothing.
    if (unmatched && !record.unclosed) {
      Add(entry.what, "matches no transaction of the export by date and amount");
    }
    if (cut_line != 0) {
      Add(entry.what, "export line " + std::to_string(cut_line) +
                          " is longer than 255 characters and is cut inside its fields");
    }
    result_.records.push_back(std::move(entry));
  }

  // Counts one more finding of a kind; true while its list has room for it.
  template <typename List>
  static bool CountAndRoomToList(int64_t& count, const List& list) {
    ++count;
    return static_cast<int64_t>(list.size()) < kListedAtMost;
  }

  static void Add(std::string& what, const std::string& finding) {
    if (!what.empty()) what += "; ";
    what += finding;
  }

  ReconcileResult& result_;
  const ReconcileOptions& opts_;
};

// The first k from 1 on at which `found(k)` holds, or 0.
template <typename Found>
int FirstFrom1(int size, Found found) {
  for (int k = 1; k < size; ++k) {
    if (found(k)) return k;
  }
  return 0;
}

void MatchInOrder(Transactions& transactions, Records& records, Collector& collector) {
  for (;;) {
    transactions.Fill();
    records.Fill();
    if (transactions.size() == 0 && records.size() == 0) return;
    if (transactions.size() == 0) {
      collector.Record(records[0], nullptr, true);
      records.Drop();
      continue;
    }
    if (records.size() == 0) {
      collector.Missing(transactions[0]);
      transactions.Drop();
      continue;
    }
    if (Match(transactions[0], records[0])) {
      collector.Record(records[0], &transactions[0], false);
      records.Drop();
      transactions.Drop();
      continue;
    }
    // Out of step: the nearer of an extra record ahead of the transaction's own and a lost
    // transaction ahead of the record's own decides; with neither in sight both are unmatched.
    int extra =
        FirstFrom1(records.size(), [&](int k) { return Match(transactions[0], records[k]); });
    int lost =
        FirstFrom1(transactions.size(), [&](int k) { return Match(transactions[k], records[0]); });
    if (extra != 0 && (lost == 0 || extra <= lost)) {
      for (int k = 0; k < extra; ++k) {
        collector.Record(records[0], nullptr, true);
        records.Drop();
      }
    } else if (lost != 0) {
      for (int k = 0; k < lost; ++k) {
        collector.Missing(transactions[0]);
        transactions.Drop();
      }
    } else {
      collector.Record(records[0], nullptr, true);
      records.Drop();
      collector.Missing(transactions[0]);
      transactions.Drop();
    }
  }
}

}  // namespace
}  // namespace reconcile

bool ReconcileResult::Reconciled() const {
  bool qif_holds =
      qif_total_in_range && !qif_header_missing && !qif_unclosed_record && records_to_check == 0;
  if (!export_read) return qif_holds;
  return qif_holds && export_total_in_range && missing_transactions == 0 &&
         export_transactions == qif_records && export_total == qif_total;
}

ReconcileResult Reconcile(ByteSource* export_bytes, ByteSource* qif_bytes,
                          const ReconcileOptions& opts) {
  ReconcileResult result;
  reconcile::Collector collector(result, opts);
  reconcile::QifReader qif(qif_bytes, opts);
  if (export_bytes) {
    reconcile::ExportReader exported(export_bytes);
    // The two windows hold about a hundred kilobytes: on the heap, once per reconciliation.
    auto transactions = std::make_unique<reconcile::Transactions>(&exported);
    auto records = std::make_unique<reconcile::Records>(&qif);
    reconcile::MatchInOrder(*transactions, *records, collector);
    result.export_read = true;
    result.export_transactions = exported.count();
    result.export_total = exported.total().cents;
    result.export_total_in_range = exported.total().in_range;
  } else {
    reconcile::QifRecord record;
    while (qif.Next(record)) collector.Record(record, nullptr, false);
  }
  result.qif_records = qif.count();
  result.qif_total = qif.total().cents;
  result.qif_total_in_range = qif.total().in_range;
  result.qif_header_missing = qif.header_missing();
  return result;
}

int ReconcileExitStatus(const ReconcileResult& result) {
  return result.Reconciled() ? 0 : kExitDataError;
}

}  // namespace ledgrix
