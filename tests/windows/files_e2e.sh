#!/usr/bin/env bash
# The file rules of ledgrix.exe under Wine, run by run on real files in a temporary folder:
# the refusals (an output that exists, one file by another name or case, NUL, a log of two
# names, the standard output onto a file of the run, a second run while the first holds the
# folder) and the failure codes that Windows gives there (a folder in a file's place, a
# missing folder). Each run's standard output, standard error, status and folder are compared
# whole with what the rules say; the expected lines are Linux's, byte for byte.
#
#   tests/windows/files_e2e.sh LEDGRIX_EXE SOURCE_DIR
#
# WINEPREFIX comes from the caller (the build folder's prefix, set up once).
set -u
exe=$1
src=$2
source "$src/tests/windows/wine_runs.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
export_txt=$src/examples/line-mode/export.txt
export_qif=$src/examples/line-mode/export.qif

fail() {
  echo "FAIL: $*" >&2
  failed=1
}

# A fresh folder with the example export as in.txt.
new_folder() {
  dir=$(mktemp -d "$work/run.XXXXXX")
  cp "$export_txt" "$dir/in.txt"
}

# Runs ledgrix.exe in $dir without questions (standard input empty), with ARGS.
run() {
  (cd "$dir" && wine "$exe" "$@" </dev/null >"$work/stdout" 2>"$work/stderr")
  status=$?
}

# expect SHOWS STATUS STDOUT STDERR: the last run against what it should have done.
expect() {
  [ "$status" = "$2" ] || fail "$1: status $status, expected $2"
  printf '%s' "$3" | cmp -s - "$work/stdout" ||
    fail "$1: standard output $(od -c "$work/stdout" | head -5), expected $(printf '%s' "$3" | od -c | head -5)"
  printf '%s' "$4" | cmp -s - "$work/stderr" ||
    fail "$1: standard error [$(cat "$work/stderr")], expected [$4]"
}

# A refusal: status 1, the line on standard error, nothing on standard output, the folder
# as it was.
expect_refusal() {
  local shows=$1 line=$2
  shift 2
  local before
  before=$(folder_listing "$dir")
  run "$@"
  expect "$shows" 1 "" "ledgrix: $line"$'\n'
  [ "$(folder_listing "$dir")" = "$before" ] || fail "$shows: the folder was changed"
}

# --- Refusals -------------------------------------------------------------------------------

new_folder
echo "old" >"$dir/out.qif"
expect_refusal "an output that exists" \
  'output file "out.qif" already exists: give --overwrite to replace it' \
  --layout=line in.txt out.qif
expect_refusal "an output that exists, named in capitals" \
  'output file "OUT.QIF" already exists: give --overwrite to replace it' \
  --layout=line in.txt OUT.QIF

three='input file, output file and errfile.txt must be three different files'
new_folder
mkdir "$dir/sub"
expect_refusal "the input as the output, in capitals" "$three" --layout=line --overwrite in.txt IN.TXT
expect_refusal "the input as the output, by way of another folder" "$three" \
  --layout=line --overwrite in.txt 'sub\..\in.txt'
echo "log" >"$dir/errfile.txt"
expect_refusal "the input as errfile.txt, in capitals" "$three" --layout=line ERRFILE.TXT out.qif
rm "$dir/errfile.txt"
expect_refusal "the output as errfile.txt, both still to be made" "$three" \
  --layout=line in.txt 'sub\..\ErrFile.Txt'
expect_refusal "the log as the output, by case" \
  'input file, output file and the log "OUT.qif" must be three different files' \
  --layout=line --log=OUT.qif in.txt out.qif
expect_refusal "NUL as the output and the input" "$three" --layout=line --overwrite NUL nul

new_folder
expect_refusal "NUL as the log" \
  'the log "NUL" is a link, a special file or a file with more than one name; it is left as it is: remove it or name another log' \
  --layout=line --log=NUL in.txt out.qif
echo "log" >"$dir/errfile.txt"
ln "$dir/errfile.txt" "$dir/second.txt"
expect_refusal "errfile.txt with a second name" \
  'errfile.txt is a link, a special file or a file with more than one name; it is left as it is: remove it or convert in another folder' \
  --layout=line in.txt out.qif

new_folder
expect_refusal "a missing input" 'input file "none.txt" does not exist' --layout=line none.txt out.qif

# The standard output into the run's output: what the run shows would land in the QIF file.
new_folder
echo "old" >"$dir/out.qif"
before=$(folder_listing "$dir")
(cd "$dir" && wine "$exe" --layout=line --overwrite in.txt out.qif </dev/null >>out.qif 2>"$work/stderr")
status=$?
[ "$status" = 1 ] || fail "standard output into the output: status $status, expected 1"
printf 'ledgrix: standard output or standard error is one of the files: redirect it elsewhere\n' |
  cmp -s - "$work/stderr" || fail "standard output into the output: [$(cat "$work/stderr")]"
[ "$(folder_listing "$dir")" = "$before" ] || fail "standard output into the output: the folder was changed"

# --- Failure codes --------------------------------------------------------------------------

new_folder
mkdir "$dir/out.qif"
before=$(folder_listing "$dir")
run --layout=line in.txt out.qif
expect "a folder in the output's place" 5 "" $'ledgrix: cannot create "out.qif": Is a directory\n'
[ "$(folder_listing "$dir")" = "$before" ] || fail "a folder in the output's place: the folder was changed"

new_folder
mkdir "$dir/errfile.txt"
before=$(folder_listing "$dir")
run --layout=line in.txt out.qif
expect "a folder in errfile.txt's place" 5 "" \
  $'ledgrix: cannot create "errfile.txt": Is a directory\n'
[ "$(folder_listing "$dir")" = "$before" ] || fail "a folder in errfile.txt's place: out.qif left behind"

for name in 'nodir/out.qif' 'nodir\out.qif'; do
  new_folder
  before=$(folder_listing "$dir")
  run --layout=line in.txt "$name"
  expect "an output in a missing folder ($name)" 3 "" \
    "ledgrix: cannot create \"$name\": No such file or directory"$'\n'
  [ "$(folder_listing "$dir")" = "$before" ] || fail "an output in a missing folder: the folder was changed"
done

# --- What converts --------------------------------------------------------------------------

# NUL as the output is a device: nothing to empty, nothing to read again.
new_folder
run --layout=line --overwrite --quiet in.txt NUL
expect "NUL as the output" 0 "" ""
cmp -s "$dir/errfile.txt" "$src/examples/line-mode/errfile.txt" ||
  fail "NUL as the output: errfile.txt differs from the example's"

# An output named in capitals where none exists is made under that name, and the example's
# QIF file comes out byte for byte.
new_folder
run --layout=line --quiet in.txt OUT.QIF
expect "an output named in capitals" 0 "" ""
cmp -s "$dir/OUT.QIF" "$export_qif" || fail "an output named in capitals: OUT.QIF differs"

# --- The folder's lock ----------------------------------------------------------------------

# The first run, in the dialogue, converts 100000 transactions and writes a progress line for
# every 25 of them to a pipe that nobody reads yet: it waits with the folder locked once the
# pipe is full, long before its end. A second run in the folder is refused and changes
# nothing; once the pipe is read, the first ends as if alone.
new_folder
awk 'BEGIN {
  printf "first line\r\n"
  for (i = 1; i <= 100000; i++) printf "\"1/5/1994\",\"\",1.00,%d,\"P\",-1.00,\"Food\"\r\n", i
}' >"$dir/big.txt"
mkfifo "$work/screen"
(cd "$dir" && printf ' YNN' | wine "$exe" big.txt big.qif >"$work/screen" 2>/dev/null) &
first=$!
exec 3<"$work/screen"
for _ in $(seq 600); do
  [ -e "$dir/big.qif" ] && break
  sleep 0.1
done
[ -e "$dir/big.qif" ] || fail "the first run did not begin to convert"
run --layout=line in.txt out.qif
expect "a second run while the first holds the folder" 1 "" \
  $'ledgrix: another conversion is running in this folder; try again when it has ended\n'
[ -e "$dir/out.qif" ] && fail "a second run while the first holds the folder: out.qif made"
cat <&3 >"$work/screen.txt"
exec 3<&-
wait "$first"
first_status=$?
[ "$first_status" = 0 ] || fail "the first run ended with status $first_status"
tail -c 80 "$work/screen.txt" | grep -q 'records processed in all' ||
  fail "the first run's screen ends with [$(tail -c 80 "$work/screen.txt")]"
awk 'BEGIN {
  for (i = 1; i <= 100000; i++) printf "D1/ 5/94\r\nT-1.00\r\nN%d\r\nC*\r\nLFood\r\nPP\r\n^\r\n", i
}' | cmp -s - "$dir/big.qif" || fail "the first run's QIF file is not whole"
# Once it has ended, the folder is free.
run --layout=line --quiet in.txt out.qif
expect "a run after the first has ended" 0 "" ""

exit "$failed"
