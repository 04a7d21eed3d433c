#!/usr/bin/env bash
# ledgrix.exe under Wine and the Linux program of the same sources, each run in turn in the
# same fresh folder with the same files, keys and arguments: the same status, console,
# standard error (the summary's absolute paths in the Linux form) and files left behind, byte
# for byte. The Linux tests hold the Linux program to the rules; these hold the Windows one to
# the Linux one: the option runs, --check, --into, the refusals, the usage errors, the failure
# codes that Wine lets a run meet, and names with accents.
#
#   tests/windows/same_as_linux.sh LEDGRIX_EXE LINUX_LEDGRIX SOURCE_DIR
set -uo pipefail
exe=$1
linux=$2
src=$3
source "$src/tests/windows/wine_runs.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
line=$src/examples/line-mode
stream=$src/examples/stream-mode

# The files a case starts with, laid in the current folder.
lay_line() { cp "$line/export.txt" export.txt; }
lay_stream() { cp "$stream/export.txt" export.txt; }
# Payees and categories in code page 850: é (0x82), ö (0x94), Ú (0xE9).
lay_cp850() {
  sed -e 's/Grocer Inc/Gr\x82cer \x94l/' -e 's/"Food"/"\xE9ber"/' "$line/export.txt" >export.txt
}
lay_both() {
  cp "$line/export.txt" Checking.txt
  cp "$stream/export.txt" Savings.txt
}
lay_converted() {
  lay_line
  cp "$line/export.import-ready.qif" export.qif
}
# One amount of the QIF file changed: the check finds a record to look at.
lay_damaged() {
  lay_line
  sed 's/^T-30.00/T-31.00/' "$line/export.import-ready.qif" >export.qif
}
lay_existing() {
  lay_line
  printf 'old output\r\n' >export.qif
  printf 'old log\r\n' >errfile.txt
}
lay_output_folder() {
  lay_line
  mkdir export.qif
}
lay_log_folder() {
  lay_line
  mkdir errfile.txt
}
lay_input_folder() { mkdir export.txt; }
lay_nothing() { :; }
lay_accented() {
  cp "$line/export.txt" "Café.txt"
  cp "$stream/export.txt" "Épargne.txt"
}
lay_subfolder() {
  mkdir -p data/out
  cp "$line/export.txt" data/export.txt
}

cases=0
failed=0
# Runs one case on both programs; the folder's path is the same for both.
same() {  # what lay keys args...
  local what=$1 lay=$2 keys=$3
  shift 3
  local dir=$work/run side
  for side in windows linux; do
    rm -rf "$dir"
    mkdir "$dir"
    (cd "$dir" && "$lay")
    if [ "$side" = windows ]; then
      run_in "$exe" "$dir" "$keys" "$@"
    else
      run_in "$linux" "$dir" "$keys" "$@"
    fi
    linux_paths "$dir.console" "$dir.errors"
    {
      echo "status $(cat "$dir.status")"
      echo "== standard output"
      cat "$dir.console"
      echo "== standard error"
      cat "$dir.errors"
      echo "== files"
      folder_listing "$dir"
    } >"$work/$side"
  done
  cases=$((cases + 1))
  if ! cmp -s "$work/linux" "$work/windows"; then
    echo "DIFFERENT: $what (keys '$keys', $*)"
    diff "$work/linux" "$work/windows" | head -20
    failed=$((failed + 1))
  fi
}

same "the README's command" lay_line "" --layout=auto --import-ready export.txt export.qif
same "the stream layout without questions" lay_stream "" --layout=stream export.txt export.qif
same "an export in code page 850" lay_cp850 "" --layout=auto --import-ready --charset=CP850 \
  export.txt export.qif
same "the name of a code page in small letters" lay_cp850 "" --layout=line --charset=cp1252 \
  export.txt export.qif
same "an account, whole category names, a type" lay_line "" --layout=line \
  "--account=Household Checking" --full-categories --import-ready=CCard export.txt export.qif
same "the dialogue with the reconciliation" lay_line " YNN" --reconcile export.txt export.qif
same "the dialogue, MYM 10.0, splits bypassed" lay_stream " NYY" export.txt export.qif
same "--check of the QIF file that was written" lay_converted "" --check --layout=auto \
  --import-ready export.txt export.qif
same "--check of a QIF file with a changed amount" lay_damaged "" --check --layout=auto \
  --import-ready export.txt export.qif
same "--check of a QIF file that is not there" lay_line "" --check --layout=auto export.txt \
  missing.qif
same "--into with two accounts" lay_both "" --layout=auto --import-ready --into=books \
  Checking.txt Savings.txt
same "--into with a type" lay_both "" --layout=auto --import-ready --into=books \
  --type=Savings=Cash Checking.txt Savings.txt
same "names in a folder, with / between" lay_subfolder "" --layout=line data/export.txt \
  data/out/export.qif
same "names with accents" lay_accented "" --layout=line Café.txt Résumé.qif
same "names with accents in the dialogue" lay_accented " YNN" Café.txt Résumé.qif
same "names with accents --into" lay_accented "" --layout=auto --import-ready --into=Bücher \
  Café.txt Épargne.txt

# Refusals.
same "the output is the input" lay_line "" --layout=line export.txt export.txt
same "the output is errfile.txt" lay_line "" --layout=line export.txt errfile.txt
same "an existing output with --no-overwrite" lay_existing "" --layout=line --no-overwrite \
  export.txt export.qif
same "an existing output replaced with --overwrite" lay_existing "" --layout=line --overwrite \
  export.txt export.qif
same "an existing output kept in the dialogue" lay_existing " N" export.txt export.qif
same "an existing output replaced in the dialogue" lay_existing " YYNN" export.txt export.qif
same "the keys end before the last question" lay_line " Y" export.txt export.qif

# Usage errors and the answers given at once.
same "no names" lay_nothing "" --layout=line
same "an unknown option" lay_line "" --frobnicate export.txt export.qif
same "an unknown layout" lay_line "" --layout=sideways export.txt export.qif
same "a set of several bytes" lay_line "" --layout=line --charset=UTF-8 export.txt export.qif
same "an unknown set" lay_line "" --layout=line --charset=EBCDIC-XY export.txt export.qif
same "a third name" lay_line "" --layout=line export.txt export.qif extra.txt
same "--version" lay_nothing "" --version

# Failures with their codes.
same "a missing input (2)" lay_nothing "" --layout=line missing.txt export.qif
same "a missing input in the dialogue (2)" lay_nothing " YNN" missing.txt export.qif
same "the output in a missing folder (3)" lay_line "" --layout=line export.txt nodir/export.qif
same "the output in a missing folder in the dialogue (3)" lay_line " YNN" export.txt \
  nodir/export.qif
same "a folder in the output's place (5)" lay_output_folder "" --layout=line export.txt \
  export.qif
same "a folder in errfile.txt's place (5)" lay_log_folder "" --layout=line export.txt export.qif
same "a folder as the input (5)" lay_input_folder "" --layout=line export.txt export.qif

# --help: the same text but for where the documentation is.
dir=$work/help
mkdir "$dir"
run_in "$exe" "$dir" "" --help
mv "$dir.console" "$work/help.windows"
run_in "$linux" "$dir" "" --help
cases=$((cases + 1))
if ! cmp -s <(head -n -1 "$dir.console") <(head -n -1 "$work/help.windows") ||
  [ "$(tail -n 1 "$work/help.windows")" != \
    "Documentation: README.md and the examples folder beside ledgrix.exe." ]; then
  echo "DIFFERENT: --help"
  diff "$dir.console" "$work/help.windows"
  failed=$((failed + 1))
fi

echo "same_as_linux: $cases cases, $failed different"
[ "$failed" = 0 ]
