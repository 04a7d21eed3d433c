#!/usr/bin/env bash
# The household of household/ (a checking account and a Visa card in the line layout, a
# savings account in the stream layout, with a card payment and a saving between them)
# converted by the built binary into one folder, and all.qif handed to a real reader:
#
#   household.sh LEDGRIX MODE EXPECTED
#
# In a scratch folder, `LEDGRIX --layout=auto --import-ready --type=Visa=CCard --into=book
# checking.txt Visa.txt savings.txt` runs with its standard input closed; it must end with
# status 0 and nothing on its standard error. Then `run_readers.sh MODE book/all.qif EXPECTED`
# reads the file; its status is this script's (77 when the reader is not installed).
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

[ $# -eq 3 ] || { sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
ledgrix="$(realpath "$1")" mode="$2" expected="$(realpath "$3")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$here"/household/*.txt "$work/"
(cd "$work" && "$ledgrix" --layout=auto --import-ready --type=Visa=CCard --into=book \
  checking.txt Visa.txt savings.txt <&- > console.txt 2> errors.txt)
status=$?
if [ $status -ne 0 ] || [ -s "$work/errors.txt" ]; then
  echo "household.sh: ledgrix ended with status $status:" >&2
  cat "$work/console.txt" "$work/errors.txt" >&2
  exit 1
fi
"$here/run_readers.sh" "$mode" "$work/book/all.qif" "$expected"
