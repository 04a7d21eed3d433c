#!/usr/bin/env bash
# Converts an export with the built binary as a script would, and hands the QIF file it wrote
# to a real reader:
#
#   convert_and_read.sh LEDGRIX EXPORT [OPTION...] -- MODE [ARGUMENT...]
#
# In a scratch folder, `LEDGRIX --layout=auto --import-ready OPTION... export.txt export.qif`
# runs with its standard input closed (a run with --layout reads no key); it must end with
# status 0, or 65 when the reconciliation lists records to look at (the stream-layout example's
# Cafe has no record), and nothing on its standard error. Then `run_readers.sh MODE export.qif ARGUMENT...`
# reads the file; its status is this script's (77 when the reader is not installed).
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

[ $# -ge 4 ] || { sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
ledgrix="$(realpath "$1")" export_file="$(realpath "$2")"
shift 2
options=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  options+=("$1")
  shift
done
[ "${1:-}" = -- ] && [ $# -ge 2 ] || { echo "convert_and_read.sh: no -- MODE" >&2; exit 2; }
shift

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$export_file" "$work/export.txt"
(cd "$work" && "$ledgrix" --layout=auto --import-ready "${options[@]}" export.txt export.qif \
  <&- > console.txt 2> errors.txt)
status=$?
if { [ $status -ne 0 ] && [ $status -ne 65 ]; } || [ -s "$work/errors.txt" ]; then
  echo "convert_and_read.sh: ledgrix ended with status $status on $export_file:" >&2
  cat "$work/console.txt" "$work/errors.txt" >&2
  exit 1
fi
mode="$1"
shift
"$here/run_readers.sh" "$mode" "$work/export.qif" "$@"
