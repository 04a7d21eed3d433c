# What the runs of ledgrix.exe under Wine share, sourced by the scripts of tests/windows/ and
# by scripts/compare-windows: one run in a folder of its own, what it leaves in files beside
# the folder, and the Windows form of the paths turned back into the Linux form.
#
# The caller sets WINEPREFIX (the build folder's, set up by the ctest fixture); WINEDEBUG and
# the locale are set here, since Wine reads the command line's UTF-8 only in a UTF-8 locale.
export WINEDEBUG=-all LC_ALL=C.UTF-8

# Runs PROGRAM (ledgrix.exe under Wine, or a Linux binary) in DIR with KEYS piped on standard
# input (no keys: standard input is /dev/null); leaves DIR.status, DIR.console (standard
# output) and DIR.errors (standard error) beside DIR.
run_in() {  # program dir keys args...
  local program=$1 dir=$2 keys=$3 status=0
  shift 3
  local launch=("$program")
  [[ $program == *.exe ]] && launch=(wine "$program")
  local attempt
  for attempt in 1 2; do
    status=0
    if [ -n "$keys" ]; then
      (cd "$dir" && printf '%s' "$keys" | "${launch[@]}" "$@" >"$dir.console" 2>"$dir.errors") ||
        status=$?
    else
      (cd "$dir" && "${launch[@]}" "$@" </dev/null >"$dir.console" 2>"$dir.errors") || status=$?
    fi
    # Status 1 with nothing written anywhere and nothing created is Wine failing to start the
    # program, which it does about once in a thousand starts on a loaded machine: the program
    # itself never ends so (a refusal writes its line on standard error). Such a start is
    # tried once more, and said.
    if [ "${launch[0]}" = wine ] && [ "$status" = 1 ] && [ ! -s "$dir.console" ] &&
      [ ! -s "$dir.errors" ] && [ ! -e "$dir/errfile.txt" ] && [ "$attempt" = 1 ]; then
      echo "wine_runs: Wine did not start ledgrix.exe in $dir; started once more" >&2
      continue
    fi
    break
  done
  echo "$status" >"$dir.status"
}

# The absolute paths of the summary as Wine shows them (Z:\tmp\x\out.qif) in the Linux form
# (/tmp/x/out.qif), in place.
linux_paths() {  # file...
  perl -pi -e 's{Z:((?:\\[^\\\s"]+)+)}{$1 =~ tr|\\|/|r}ge' "$@"
}

# Every file under DIR, by its name, with its bytes in hex: two folders left alike list alike.
folder_listing() {  # dir
  (cd "$1" && find . -mindepth 1 | LC_ALL=C sort | while read -r f; do
    if [ -d "$f" ]; then echo "$f/"; else echo "$f $(od -An -tx1 -v "$f" | tr -d ' \n')"; fi
  done)
}
