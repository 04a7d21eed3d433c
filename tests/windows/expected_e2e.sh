#!/usr/bin/env bash
# ledgrix.exe under Wine over the examples and the fixtures, with their keys piped: each run's
# files byte for byte as shipped in examples/ and tests/fixtures/ (the same the Linux tests
# hold the Linux program to), its status, its console, and nothing on standard error.
#
#   tests/windows/expected_e2e.sh LEDGRIX_EXE SOURCE_DIR
set -uo pipefail
exe=$1
src=$2
source "$src/tests/windows/wine_runs.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failed=0
check() {  # what expected-file actual-file
  if ! cmp -s "$2" "$3"; then
    echo "FAILED $1: $3 differs from $2"
    cmp "$2" "$3" | head -3
    failed=1
  fi
}
expect_status() {  # what expected dir
  local status
  status=$(cat "$3.status")
  if [ "$status" != "$2" ]; then
    echo "FAILED $1: status $status, expected $2"
    head -c 2000 "$3.errors"
    failed=1
  fi
}
fresh() {  # name
  rm -rf "$work/$1"
  mkdir -p "$work/$1"
  echo "$work/$1"
}

# The examples in the dialogue with the README's keys, and in the README's one command, whose
# reconciliation finds the stream example's lost transaction (status 65).
for example in "line-mode 0  YNN" "stream-mode 65  NNN"; do
  read -r folder reconciled _ <<<"$example"
  keys=${example#* * }
  shipped=$src/examples/$folder
  dir=$(fresh "$folder")
  cp "$shipped/export.txt" "$dir/"
  run_in "$exe" "$dir" "$keys" export.txt export.qif
  expect_status "$folder" 0 "$dir"
  check "$folder" "$shipped/export.qif" "$dir/export.qif"
  check "$folder" "$shipped/errfile.txt" "$dir/errfile.txt"
  check "$folder: standard error" /dev/null "$dir.errors"

  dir=$(fresh "$folder-import-ready")
  cp "$shipped/export.txt" "$dir/"
  run_in "$exe" "$dir" "" --layout=auto --import-ready export.txt export.qif
  expect_status "$folder --import-ready" "$reconciled" "$dir"
  check "$folder --import-ready" "$shipped/export.import-ready.qif" "$dir/export.qif"
done

# Every fixture: its options, its keys, its status, the banner and its console transcript.
for fixture in "$src"/tests/fixtures/*/; do
  fixture=${fixture%/}
  name=$(basename "$fixture")
  dir=$(fresh "$name")
  cp "$fixture/input.txt" "$dir/"
  args=()
  if [ -f "$fixture/options" ]; then mapfile -t args <"$fixture/options"; fi
  run_in "$exe" "$dir" "$(cat "$fixture/keys")" "${args[@]}" input.txt out.qif
  expect_status "$name" "$(cat "$fixture/status" 2>/dev/null || echo 0)" "$dir"
  cat "$src/tests/fixtures/banner.txt" "$fixture/console.txt" >"$dir.expected-console"
  check "$name: console" "$dir.expected-console" "$dir.console"
  check "$name" "$fixture/out.qif" "$dir/out.qif"
  check "$name" "$fixture/errfile.txt" "$dir/errfile.txt"
done

# The transcript of the README's section "On Windows": the one command in C:\MYM of the Wine
# prefix (its drive C:) shows the lines the README shows after it.
mym=$WINEPREFIX/drive_c/MYM
rm -rf "$mym"
mkdir -p "$mym"
cp "$src/examples/line-mode/export.txt" "$mym/"
run_in "$exe" "$mym" "" --layout=auto --import-ready export.txt export.qif
expect_status "the README's transcript" 0 "$mym"
command='    C:\MYM>C:\ledgrix\ledgrix.exe --layout=auto --import-ready export.txt export.qif'
awk -v command="$command" 'found && !/^    / { exit } found { print substr($0, 5) }
                           $0 == command { found = 1 }' "$src/README.md" >"$mym.expected"
[ -s "$mym.expected" ] || { echo "FAILED: README.md no longer shows [$command]"; failed=1; }
check "the README's transcript" "$mym.expected" "$mym.console"
rm -rf "$mym" "$mym".*

[ "$failed" = 0 ] && echo "ledgrix.exe converted the examples and the fixtures as shipped"
exit "$failed"
