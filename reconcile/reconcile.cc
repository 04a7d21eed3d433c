// The reconciliation run: both files read side by side, transactions and records matched by
// date and amount, the stretches where they differ decided by the shortest edit script within a
// fixed look-ahead, and what needs a look collected.
#include "reconcile/reconcile.h"

#include <cstdint>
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

MissingTransaction Entry(const ExportTransaction& t) {
  MissingTransaction entry;
  entry.line = t.line;
  entry.date_field.Assign(t.DateField());
  entry.payee_field.Assign(t.PayeeField());
  entry.amount_reads = t.amount_reads;
  entry.cents = t.cents;
  return entry;
}

void Add(std::string& what, const std::string& finding) {
  if (!what.empty()) what += "; ";
  what += finding;
}

/// What the export's transaction shows by its own lines; empty when nothing.
std::string TransactionFindings(const ExportTransaction& t) {
  std::string what;
  if (CategoriesDoNotAddUp(t)) {
    std::string sum =
        t.category_sum.in_range ? FormatAmount(t.category_sum.cents) : std::string("out of range");
    what = "category amounts add up to " + sum + ", not the amount";
  }
  if (t.run_on_line != 0) {
    Add(what, "a quoted field of export line " + std::to_string(t.run_on_line) +
                  " runs on over a line feed into a transaction line, which is not converted");
  }
  return what;
}

/// True when the export's transaction needs a look by its own lines.
bool ShowsFindings(const ExportTransaction& t) {
  return CategoriesDoNotAddUp(t) || t.run_on_line != 0;
}

/// Counts and lists what needs a look, as records and transactions are done with.
class Collector {
 public:
  Collector(ReconcileResult& result, const ConversionOptions& opts)
      : result_(result), opts_(opts) {}

  /// A record done with. `pair` is the transaction it matched, if any; `unmatched` is true when
  /// the export was read and no transaction matched it; `in_place_of` the transaction without a
  /// record that it is paired with, if any.
  void Record(const QifRecord& record, const ExportTransaction* pair, bool unmatched,
              const ExportTransaction* in_place_of = nullptr) {
    int64_t cut_line = pair ? pair->cut_line : 0;
    if (record.unclosed) result_.qif_unclosed_record = true;
    // What the matched transaction's own lines show is listed with its record.
    bool pair_shows = pair && ShowsFindings(*pair);
    if (!unmatched && cut_line == 0 && !pair_shows && !HasFindings(record, opts_)) return;
    std::string pair_findings = pair_shows ? TransactionFindings(*pair) : "";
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
    if (!pair_findings.empty()) {
      Add(entry.what, "export line " + std::to_string(pair->line) + ": " + pair_findings);
    }
    if (in_place_of) {
      entry.in_place = true;
      entry.in_place_of = Entry(*in_place_of);
      entry.in_place_of.what = TransactionFindings(*in_place_of);
    }
    result_.records.push_back(std::move(entry));
  }

  /// A transaction without a record.
  void Missing(const ExportTransaction& t) {
    std::string what = TransactionFindings(t);
    Add(what, "no record in the QIF file");
    ++result_.missing_transactions;
    if (static_cast<int64_t>(result_.missing.size()) < kListedAtMost) {
      MissingTransaction entry = Entry(t);
      entry.what = std::move(what);
      result_.missing.push_back(std::move(entry));
    }
  }

 private:
  // Counts one more finding of a kind; true while its list has room for it.
  template <typename List>
  static bool CountAndRoomToList(int64_t& count, const List& list) {
    ++count;
    return static_cast<int64_t>(list.size()) < kListedAtMost;
  }

  ReconcileResult& result_;
  const ConversionOptions& opts_;
};

/// The first stretch where the windows' fronts differ, as the shortest edit script of the two
/// windows gives it: how many transactions and how many records at their fronts have no
/// partner. The script's values are kept for every step d (diagonals -d to d), about 50 kB,
/// held once per reconciliation.
class EditScript {
 public:
  /// Called when the fronts do not match; both windows hold at least one item.
  void FirstStretch(Transactions& transactions, Records& records, int& lost, int& extra) {
    const int n = transactions.size();
    const int m = records.size();
    auto same = [&](int x, int y) { return Match(transactions[x], records[y]); };
    // Myers' forward search: x counts transactions, y records, k = x - y. From diagonal k + 1
    // a step down passes a record without a partner; from k - 1 a step right a transaction
    // without one. Only points within the two windows count; of two steps that reach as far,
    // the one down is taken, so that a record is matched to the earliest transaction.
    int done = -1;
    for (int d = 0; d <= n + m && done < 0; ++d) {
      for (int k = -d; k <= d; k += 2) {
        int x = -1;
        bool down = false;
        if (d == 0) {
          x = 0;
        } else {
          int from_down = At(d - 1, k + 1);
          int from_right = At(d - 1, k - 1);
          if (from_down >= 0 && from_down - k > m) from_down = -1;
          if (from_right >= 0 && from_right + 1 > n) from_right = -1;
          if (from_down >= 0 && (from_right < 0 || from_down >= from_right + 1)) {
            x = from_down;
            down = true;
          } else if (from_right >= 0) {
            x = from_right + 1;
          }
        }
        if (x >= 0) {
          while (x < n && x - k < m && same(x, x - k)) ++x;
        }
        Set(d, k, x, down);
        if (x == n && x - k == m) {
          done = d;
          break;
        }
      }
    }
    // Back from the end: the step and the run of matches that ends each d.
    int x = n;
    int y = m;
    for (int d = done; d > 0; --d) {
      int k = x - y;
      bool down = Down(d, k);
      int from_k = down ? k + 1 : k - 1;
      int from_x = At(d - 1, from_k);
      int step_x = down ? from_x : from_x + 1;
      down_[d] = down;
      run_[d] = x - step_x;
      x = from_x;
      y = from_x - from_k;
    }
    // The fronts differ, so the script begins with a step; the stretch ends at the first step
    // that a run of matches follows.
    lost = 0;
    extra = 0;
    for (int d = 1; d <= done; ++d) {
      (down_[d] ? extra : lost) += 1;
      if (run_[d] > 0) break;
    }
  }

 private:
  static constexpr int kMostSteps = 2 * kMatchWindow;
  // Step d keeps diagonals -d to d at d * d + d + k: how far each reaches (-1: not within the
  // windows) and whether it was reached by a step down.
  int At(int d, int k) const {
    if (k < -d || k > d) return -1;
    return values_[d * d + d + k];
  }
  bool Down(int d, int k) const { return downs_[d * d + d + k]; }
  void Set(int d, int k, int x, bool down) {
    values_[d * d + d + k] = static_cast<int16_t>(x);
    downs_[d * d + d + k] = down;
  }

  int16_t values_[(kMostSteps + 1) * (kMostSteps + 1)];
  bool downs_[(kMostSteps + 1) * (kMostSteps + 1)];
  bool down_[kMostSteps + 1];
  int run_[kMostSteps + 1];
};

void MatchInOrder(Transactions& transactions, Records& records, EditScript& script,
                  Collector& collector) {
  for (;;) {
    transactions.Fill();
    records.Fill();
    if (transactions.size() == 0 && records.size() == 0) return;
    if (transactions.size() > 0 && records.size() > 0 && Match(transactions[0], records[0])) {
      collector.Record(records[0], &transactions[0], false);
      records.Drop();
      transactions.Drop();
      continue;
    }
    int lost = transactions.size();
    int extra = records.size();
    if (lost > 0 && extra > 0) script.FirstStretch(transactions, records, lost, extra);
    // Within the stretch, records and transactions without a partner are paired in order.
    int paired = lost < extra ? lost : extra;
    for (int k = 0; k < paired; ++k) {
      // The rest after the last ^ line is no record, and stands in place of nothing.
      if (records[0].unclosed) {
        collector.Record(records[0], nullptr, true);
        collector.Missing(transactions[0]);
      } else {
        collector.Record(records[0], nullptr, true, &transactions[0]);
      }
      records.Drop();
      transactions.Drop();
    }
    for (int k = paired; k < extra; ++k) {
      collector.Record(records[0], nullptr, true);
      records.Drop();
    }
    for (int k = paired; k < lost; ++k) {
      collector.Missing(transactions[0]);
      transactions.Drop();
    }
  }
}

}  // namespace
}  // namespace reconcile

bool ReconcileResult::Reconciled() const {
  bool qif_holds = qif_total_in_range && !qif_header_missing && !qif_header_differs &&
                   !qif_unclosed_record && records_to_check == 0;
  if (!export_read) return qif_holds;
  return qif_holds && export_total_in_range && missing_transactions == 0 &&
         export_transactions == qif_records && export_total == qif_total;
}

ReconcileResult Reconcile(ByteSource* export_bytes, ByteSource* qif_bytes,
                          const ConversionOptions& opts) {
  ReconcileResult result;
  reconcile::Collector collector(result, opts);
  reconcile::QifReader qif(qif_bytes, opts);
  if (export_bytes) {
    reconcile::ExportReader exported(export_bytes,
                                     opts.LineMode ? ExportLayout::kLine : ExportLayout::kStream);
    // The two windows and the edit script hold about 200 kilobytes: on the heap, once per
    // reconciliation.
    auto transactions = std::make_unique<reconcile::Transactions>(&exported);
    auto records = std::make_unique<reconcile::Records>(&qif);
    auto script = std::make_unique<reconcile::EditScript>();
    reconcile::MatchInOrder(*transactions, *records, *script, collector);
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
  result.qif_header_differs = qif.header_differs();
  return result;
}

}  // namespace ledgrix
