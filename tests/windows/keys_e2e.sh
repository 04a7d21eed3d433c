#!/usr/bin/env bash
# The keys and the interrupt of ledgrix.exe under Wine, keys piped on standard input (every
# fixture's own keys are tests/windows/expected_e2e.sh's): the bytes 26 (Ctrl-Z), 13, 0 and 10
# as keys like any other, each echoed as it came; and Ctrl-C -- SIGINT, which Wine gives the
# program as the console's Ctrl-C event -- at a question that waits for its key and during a
# run without questions. Lists what differs and exits 1 when anything does.
#
#   tests/windows/keys_e2e.sh LEDGRIX_EXE SOURCE_DIR
set -euo pipefail
exe=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
fixtures=$2/tests/fixtures
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

fail() {
  echo "FAIL: $*" >&2
  failed=1
}

# expected actual what
same() {
  cmp -s "$1" "$2" || fail "$3: $(cmp "$1" "$2" 2>&1 | head -1)"
}

# A fresh folder for one run, its name in $run.
fresh() {
  run=$work/$1
  mkdir -p "$run"
}

# The fixture `name` converted with the piped keys `keys`: out.qif and errfile.txt the
# fixture's, the screen the banner and `console`, the status `status`.
expect_dialogue() {  # name keys console status
  local name=$1 keys=$2 console=$3 status=$4 options=()
  [ -f "$fixtures/$name/options" ] && mapfile -t options < "$fixtures/$name/options"
  cp "$fixtures/$name/input.txt" "$run/"
  local got=0
  (cd "$run" && wine "$exe" "${options[@]}" input.txt out.qif < "$keys" > stdout 2> stderr) ||
    got=$?
  [ "$got" = "$status" ] || fail "$run: status $got, not $status"
  cat "$fixtures/banner.txt" "$console" > "$run/expected-screen"
  same "$run/expected-screen" "$run/stdout" "$run: the screen"
  same "$fixtures/$name/out.qif" "$run/out.qif" "$run: out.qif"
  same "$fixtures/$name/errfile.txt" "$run/errfile.txt" "$run: errfile.txt"
}

# stream_mode_full is answered N N N. Any other key answers no as well, and a piped key is
# echoed as the byte it is: the same files, the three echo lines those bytes.
for keys in '\032\032\032\032' '\032\r\000\n'; do
  fresh "control-keys-$(printf '%s' "$keys" | od -An -tx1 | tr -d ' ')"
  printf "$keys" > "$run/keys"
  perl -e '
    local $/; open my $k, "<:raw", $ARGV[0] or die; my @echo = split //, substr(<$k>, 1);
    open my $c, "<:raw", $ARGV[1] or die; my $screen = <$c>;
    $screen =~ s/(\?\r\n)N(\r\n)/$1 . shift(@echo) . $2/ge;
    binmode STDOUT; print $screen;' "$run/keys" "$fixtures/stream_mode_full/console.txt" \
    > "$run/console"
  expect_dialogue stream_mode_full "$run/keys" "$run/console" 0
done

# Ctrl-Z at the overwrite question is no: the output stays as it was, nothing else is made.
fresh overwrite-ctrl-z
cp "$fixtures/line_mode_full/input.txt" "$run/"
printf 'kept\r\n' > "$run/out.qif"
printf 'y\032' > "$run/keys"
status=0
(cd "$run" && wine "$exe" input.txt out.qif < keys > stdout 2> stderr) || status=$?
[ "$status" = 0 ] || fail "$run: status $status, not 0"
{
  cat "$fixtures/banner.txt"
  printf 'Output file "out.qif" already exists\r\nOverwrite (Y/N) ? \032\r\n'
} > "$run/expected-screen"
same "$run/expected-screen" "$run/stdout" "$run: the screen"
printf 'kept\r\n' | same - "$run/out.qif" "$run: out.qif"
[ ! -e "$run/errfile.txt" ] || fail "$run: errfile.txt was made"

# Waits until the file `file` has more than `size` bytes, at most 60 s.
await_size() {  # file size
  for _ in $(seq 1200); do
    [ "$(stat -c %s "$1" 2> /dev/null || echo 0)" -gt "$2" ] && return 0
    sleep 0.05
  done
  fail "$1 never grew beyond $2 bytes"
  return 1
}

# Ctrl-C while the first key is awaited from a pipe: ^C and status 255, no file made. The
# program piping the keys ends by the same Ctrl-C, here well after it (10 s, room for a loaded
# machine): a Linux pipe's read under Wine waits on, where a Windows pipe's read is woken
# (tests/windows/terminal_windows_test.cc), and the keys' end must find the interrupt noted.
fresh interrupt-at-key
cp "$fixtures/line_mode_full/input.txt" "$run/"
mkfifo "$run/keys"
sleep 120 > "$run/keys" &
writer=$!
(cd "$run" && exec wine "$exe" input.txt out.qif < keys > stdout 2> stderr) &
program=$!
banner_size=$(stat -c %s "$fixtures/banner.txt")
if await_size "$run/stdout" $((banner_size - 1)); then
  kill -INT "$program"
fi
sleep 10
kill "$writer"
status=0
wait "$program" || status=$?
[ "$status" = 255 ] || fail "$run: status $status, not 255"
{
  cat "$fixtures/banner.txt"
  printf '^C\r\n'
} > "$run/expected-screen"
same "$run/expected-screen" "$run/stdout" "$run: the screen"
[ ! -e "$run/out.qif" ] && [ ! -e "$run/errfile.txt" ] || fail "$run: a file was made"

# Ctrl-C during a long run without questions: one line on standard error, status 130.
fresh interrupt-converting
perl -e '
  open my $f, "<:raw", $ARGV[0] or die; my ($title, @lines) = <$f>;
  binmode STDOUT; print $title; my $body = join "", @lines;
  print $body for 1 .. 200_000_000 / length $body;' "$fixtures/line_mode_full/input.txt" \
  > "$run/input.txt"
(cd "$run" && exec wine "$exe" --layout=line input.txt out.qif < /dev/null > stdout 2> stderr) &
program=$!
if await_size "$run/out.qif" 0; then
  kill -INT "$program"
fi
status=0
wait "$program" || status=$?
[ "$status" = 130 ] || fail "$run: status $status, not 130"
printf 'ledgrix: interrupted\n' | same - "$run/stderr" "$run: standard error"

exit "$failed"
