#!/usr/bin/env bash
# Hands a QIF file to a real reader and compares what the reader made of it with a listing:
#
#   run_readers.sh finance-qif FILE.qif EXPECTED   Finance::QIF's records (finance_qif.pl), in order
#   run_readers.sh gnucash FILE.qif EXPECTED [ACCOUNT]
#                                                  GnuCash's import (gnucash_import.scm), as sorted
#                                                  lines
#   run_readers.sh gnucash-vs-finance-qif FILE.qif [ACCOUNT]
#                                                  GnuCash's transactions against what Finance::QIF
#                                                  reads in the same file (gnucash_expected.pl)
#   run_readers.sh gnucash-transactions FILE.qif EXPECTED [ACCOUNT]
#                                                  GnuCash's transaction lines alone (its txn
#                                                  lines) against a listing, as sorted lines
#   run_readers.sh gnucash-split-memos FILE.qif EXPECTED
#                                                  GnuCash's splits with their own memos
#                                                  (gnucash_import.scm --split-memos), sorted
#   run_readers.sh skrooge FILE.qif EXPECTED       Skrooge's import (skroogeconvert to CSV): per
#                                                  split its date, payee, memo, amount, category
#                                                  and transaction number, in order
#   run_readers.sh gnucash-balances FILE.qif EXPECTED
#                                                  the balance of each of the file's own
#                                                  accounts (BANK, CREDIT, CASH, ASSET, LIABILITY)
#                                                  in GnuCash's book, as sorted lines
#   run_readers.sh skrooge-accounts FILE.qif EXPECTED
#                                                  Skrooge's import by account: each row with
#                                                  its account, number and whether it is a
#                                                  transfer, and each account's balance, sorted
#
# Status 0 when they agree; 1 when they differ (a diff on the standard output, expected first)
# or the reader refuses the file; 77 when the reader is not installed, except under CI=true,
# where that is a failure (scripts/setup installs the readers there); 2 for a wrong call.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

usage() {
  sed -n '2,31p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

missing() {
  if [ "${CI:-}" = true ]; then
    echo "run_readers.sh: $1 is not installed; scripts/setup installs it under CI=true" >&2
    exit 1
  fi
  echo "run_readers.sh: skipped: $1 is not installed (LEDGRIX_NEED_READERS=1 scripts/setup)" >&2
  exit 77
}

need_finance_qif() { perl -MFinance::QIF -e 1 2>/dev/null || missing "Finance::QIF (libfinance-qif-perl)"; }
need_skrooge() { command -v skroogeconvert >/dev/null || missing "skroogeconvert (skrooge)"; }
need_gnucash() {
  command -v guile-3.0 >/dev/null || missing "guile-3.0"
  dpkg -s gnucash >/dev/null 2>&1 || missing "gnucash"
}

# GnuCash's importer, with its own libraries, a UTF-8 locale, UTC (so that a day's date is the
# same day everywhere) and a scratch folder as its home and working folder, for the settings and
# the transaction log it writes.
gnucash_listing() {
  local qif_path libraries scratch status flags=()
  if [ "$1" = --split-memos ]; then
    flags=(--split-memos)
    shift
  fi
  qif_path="$(realpath "$1")"
  shift
  libraries="$(dpkg -L gnucash | grep '\.so' | xargs -n1 dirname | sort -u | paste -sd:)"
  scratch="$work/gnucash-home"
  mkdir -p "$scratch"
  (cd "$scratch" && HOME="$scratch" LANG=C.UTF-8 LC_ALL=C.UTF-8 TZ=UTC \
    LD_LIBRARY_PATH="$libraries${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" \
    guile-3.0 --no-auto-compile "$here/gnucash_import.scm" "${flags[@]}" "$qif_path" "$@")
  status=$?
  rm -rf "$scratch"
  return $status
}

# Skrooge's import, with no display (the offscreen platform) and a scratch home for the settings
# it writes: each row of its CSV (one per split) as date, payee, comment (the split's memo),
# amount, category and the number of its transaction, separated by tabs.
# skroogeconvert's CSV of a QIF file in "$work/skrooge.csv" (";"-separated, quoted fields:
# date, bank, account, number, mode, payee, comment, quantity, unit, amount, sign, category,
# status, tracker, bookmarked, id, idtransaction, idgroup).
skrooge_csv() {
  local qif_path scratch status
  qif_path="$(realpath "$1")"
  scratch="$work/skrooge-home"
  mkdir -p "$scratch"
  (cd "$scratch" && HOME="$scratch" QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 LC_ALL=C.UTF-8 TZ=UTC \
    skroogeconvert --in "$qif_path" --out "$scratch/import.csv" > "$scratch/convert.log" 2>&1)
  status=$?
  if [ $status -ne 0 ] || [ ! -f "$scratch/import.csv" ]; then
    echo "run_readers.sh: skroogeconvert refused $qif_path:" >&2
    cat "$scratch/convert.log" >&2
    return 1
  fi
  mv "$scratch/import.csv" "$work/skrooge.csv"
  rm -rf "$scratch"
}

skrooge_listing() {
  skrooge_csv "$1" || return 1
  perl -ne 'next if $. == 1; s/\r?\n$//; s/^"|"$//g; my @f = split /";"/, $_, -1;
            print join("\t", @f[0, 5, 6, 9, 11, 16]), "\n"' "$work/skrooge.csv"
}

# Skrooge's import by account:
#   row;DATE;ACCOUNT;NUMBER;PAYEE;AMOUNT;CATEGORY;COMMENT;TRANSFER   each row (a split is a row)
#   balance;ACCOUNT;TOTAL;TRANSACTIONS                              each account
# TRANSFER is "transfer" for a row that Skrooge pairs with another account's (its idgroup).
skrooge_accounts_listing() {
  skrooge_csv "$1" || return 1
  awk -F'";"' 'NR > 1 {
      sub(/^"/, "", $1); sub(/"\r?$/, "", $18)
      printf "row;%s;%s;%s;%s;%s;%s;%s;%s\n", $1, $3, $4, $6, $10, $12, $7,
             ($18 == "0" ? "-" : "transfer")
      cents[$3] += sprintf("%.0f", $10 * 100)
      if (!(($3, $17) in seen)) { seen[$3, $17] = 1; count[$3]++ }
    }
    END {
      for (a in cents) {
        c = cents[a]; sign = c < 0 ? "-" : ""; if (c < 0) c = -c
        printf "balance;%s;%s%d.%02d;%d\n", a, sign, int(c / 100), c % 100, count[a]
      }
    }' "$work/skrooge.csv"
}

# The balance of each of the book's own accounts, from GnuCash's listing: the sum of the
# values of its splits.
gnucash_balances() {
  awk -F'\t' '
    $1 == "account" && $3 ~ /^(BANK|CREDIT|CASH|ASSET|LIABILITY)$/ { own[$2] = 1; cents[$2] += 0 }
    $1 == "txn" {
      n = split($5, splits, ";")
      for (i = 1; i <= n; i++) {
        at = index(splits[i], "=")
        name = substr(splits[i], 1, at - 1)
        cents[name] += sprintf("%.0f", substr(splits[i], at + 1) * 100)
      }
    }
    END {
      for (a in own) {
        c = cents[a]; sign = c < 0 ? "-" : ""; if (c < 0) c = -c
        printf "balance\t%s\t%s%d.%02d\n", a, sign, int(c / 100), c % 100
      }
    }' "$1"
}

# Compares two listings given as files; `sorted` compares them as sets of lines.
compare() {
  local expected="$1" actual="$2" order="$3" label="$4"
  if [ "$order" = sorted ]; then
    LC_ALL=C sort "$expected" > "$work/expected" && LC_ALL=C sort "$actual" > "$work/actual"
    expected="$work/expected" actual="$work/actual"
  fi
  if diff -u --label "expected" --label "$label" "$expected" "$actual"; then
    return 0
  fi
  return 1
}

[ $# -ge 2 ] || usage
reader="$1" qif="$2"
[ -f "$qif" ] || { echo "run_readers.sh: no file $qif" >&2; exit 2; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

case "$reader" in
  finance-qif)
    [ $# -eq 3 ] || usage
    need_finance_qif
    perl "$here/finance_qif.pl" "$qif" > "$work/listing" || exit 1
    compare "$3" "$work/listing" ordered "Finance::QIF's reading of $qif" || exit 1
    ;;
  gnucash)
    [ $# -eq 3 ] || [ $# -eq 4 ] || usage
    need_gnucash
    gnucash_listing "$qif" ${4:+"$4"} > "$work/listing" || exit 1
    compare "$3" "$work/listing" sorted "GnuCash's import of $qif" || exit 1
    ;;
  gnucash-vs-finance-qif)
    [ $# -eq 2 ] || [ $# -eq 3 ] || usage
    need_finance_qif
    need_gnucash
    perl "$here/gnucash_expected.pl" "$qif" ${3:+"$3"} > "$work/expected-import" || exit 1
    gnucash_listing "$qif" ${3:+"$3"} > "$work/listing" || exit 1
    grep '^txn' "$work/listing" > "$work/transactions"
    compare "$work/expected-import" "$work/transactions" sorted "GnuCash's import of $qif" \
      || exit 1
    ;;
  gnucash-transactions)
    [ $# -eq 3 ] || [ $# -eq 4 ] || usage
    need_gnucash
    gnucash_listing "$qif" ${4:+"$4"} > "$work/listing" || exit 1
    grep '^txn' "$work/listing" > "$work/transactions"
    compare "$3" "$work/transactions" sorted "GnuCash's transactions in $qif" || exit 1
    ;;
  gnucash-split-memos)
    [ $# -eq 3 ] || usage
    need_gnucash
    gnucash_listing --split-memos "$qif" > "$work/listing" || exit 1
    compare "$3" "$work/listing" sorted "GnuCash's splits in $qif" || exit 1
    ;;
  skrooge)
    [ $# -eq 3 ] || usage
    need_skrooge
    skrooge_listing "$qif" > "$work/listing" || exit 1
    compare "$3" "$work/listing" ordered "Skrooge's import of $qif" || exit 1
    ;;
  gnucash-balances)
    [ $# -eq 3 ] || usage
    need_gnucash
    gnucash_listing "$qif" > "$work/book" || exit 1
    gnucash_balances "$work/book" > "$work/listing"
    compare "$3" "$work/listing" sorted "the balances of GnuCash's import of $qif" || exit 1
    ;;
  skrooge-accounts)
    [ $# -eq 3 ] || usage
    need_skrooge
    skrooge_accounts_listing "$qif" > "$work/listing" || exit 1
    compare "$3" "$work/listing" sorted "Skrooge's import of $qif by account" || exit 1
    ;;
  *) usage ;;
esac
echo "run_readers.sh: $reader: $qif as expected ($(grep -c . "$work/listing") lines)"
