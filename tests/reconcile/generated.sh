#!/usr/bin/env bash
# A generated export of either layout, converted without questions, must reconcile: every
# transaction of the generator's own listing has its record, and the total is the listing's.
#
#   generated.sh LEDGRIX GENERATE LINE|STREAM COUNT SEED
#
# Status 0 when the summary says "Reconciled: COUNT of COUNT transactions, total T" with T
# the sum of the listing's totals and the program ended with status 0; 1 otherwise.
set -uo pipefail
[ $# -eq 5 ] || { sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
ledgrix="$(realpath "$1")" generate="$(realpath "$2")" layout="$3" count="$4" seed="$5"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

fail() {
  echo "generated.sh: $*" >&2
  exit 1
}

"$generate" "$layout" "$count" "$seed" -o export.txt --transactions listing.txt 2> /dev/null \
  || fail "the generator failed"
# The listing: date, payee, total, splits, separated by tabs. Totals are summed in cents, as
# integers, so the sum is exact.
expected_total="$(awk -F'\t' '
  { cents = $3; sub(/\./, "", cents); sum += cents }
  END {
    sign = sum < 0 ? "-" : "+"; if (sum < 0) sum = -sum
    printf "%s%d.%02d", (sum == 0 ? "" : sign), int(sum / 100), sum % 100
  }' listing.txt)"
"$ledgrix" --layout=auto export.txt export.qif <&- > console.txt 2> errors.txt
status=$?
[ $status -eq 0 ] && [ ! -s errors.txt ] \
  || fail "ledgrix ended with status $status: $(cat console.txt errors.txt)"
expected="Reconciled: $count of $count transactions, total $expected_total"
last="$(tail -n 1 console.txt)"
[ "$last" = "$expected" ] || fail "\"$last\", expected \"$expected\""
grep -q "in the $layout layout\$" console.txt || fail "the layout is not $layout: $(cat console.txt)"
