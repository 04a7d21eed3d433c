#!/usr/bin/env bash
# A generated export of either layout, converted by the built binary as a script would and
# imported by GnuCash, checked transaction by transaction:
#
#   generated_import.sh LEDGRIX GENERATE LINE|STREAM COUNT SEED
#
# GENERATE (bench/generate.cc) writes the export and its own listing of the transactions in it
# (--transactions). `LEDGRIX --layout=auto --import-ready` converts the export with standard
# input closed; its summary must name the layout and the counts that follow from the
# generator's totals. Then GnuCash's import of the QIF file must show every transaction's
# date, payee, total and splits as generated_expected.pl works them out from the listing, and
# as gnucash_expected.pl works them out from Finance::QIF's reading of the file. Status 0 when
# all agree, 1 when not, 77 when the readers are not installed (as run_readers.sh).
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

[ $# -eq 5 ] || { sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
ledgrix="$(realpath "$1")" generate="$(realpath "$2")" layout="$3" count="$4" seed="$5"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

fail() {
  echo "generated_import.sh: $*" >&2
  exit 1
}

"$generate" "$layout" "$count" "$seed" -o export.txt --transactions listing.txt 2> totals.txt \
  || fail "the generator failed"
# "transactions T category_lines C split_transactions P bytes B"
read -r _ transactions _ category_lines _ split_transactions _ < totals.txt
[ "$transactions" = "$count" ] || fail "the generator wrote $transactions transactions"
[ "$(wc -l < listing.txt)" -eq "$count" ] || fail "the listing does not hold $count lines"

"$ledgrix" --layout=auto --import-ready export.txt export.qif <&- > console.txt 2> errors.txt
status=$?
[ $status -eq 0 ] && [ ! -s errors.txt ] \
  || fail "ledgrix ended with status $status: $(cat console.txt errors.txt)"
# Every transaction writes one L line; a split one also an S line for each of its category
# lines, a plain one none.
s_lines=$((category_lines - transactions + split_transactions))
expected_summary="Converted $transactions transactions ($transactions L lines, $s_lines S lines) \
in the $layout layout"
summary="$(sed -n 1p console.txt)"
[ "$summary" = "$expected_summary" ] \
  || fail "summary \"$summary\", expected \"$expected_summary\""

perl "$here/generated_expected.pl" listing.txt > expected.txt || fail "no expected listing"
"$here/run_readers.sh" gnucash-transactions export.qif expected.txt || exit $?
"$here/run_readers.sh" gnucash-vs-finance-qif export.qif || exit $?
