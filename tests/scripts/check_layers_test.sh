#!/usr/bin/env bash
# scripts/check-layers over small trees of its own: each case plants a few sources in a scratch
# copy (no git, so the script lists them with find) and checks the exit status and that every
# include it must name is named with its file and line.
#
#   check_layers_test.sh SCRIPT
set -euo pipefail
script=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

# case NAME EXPECTED-STATUS EXPECTED-LINES -- FILE=CONTENT...
# EXPECTED-LINES: lines (separated by |) that the standard error must hold.
case_() {
  local name=$1 want_status=$2 want_lines=$3
  shift 4
  local tree="$scratch/$name"
  mkdir -p "$tree/scripts"
  cp "$script" "$tree/scripts/check-layers"
  local entry
  for entry in "$@"; do
    mkdir -p "$tree/$(dirname "${entry%%=*}")"
    printf '%b' "${entry#*=}" >"$tree/${entry%%=*}"
  done
  local status=0
  "$tree/scripts/check-layers" >"$tree.out" 2>"$tree.err" || status=$?
  if [ "$status" != "$want_status" ]; then
    echo "FAIL $name: status $status, expected $want_status" >&2
    cat "$tree.err" >&2
    failures=$((failures + 1))
    return
  fi
  local line
  IFS='|' read -r -a lines <<<"$want_lines"
  for line in "${lines[@]}"; do
    [ -z "$line" ] && continue
    if ! grep -qF -- "$line" "$tree.err"; then
      echo "FAIL $name: the report lacks: $line" >&2
      cat "$tree.err" >&2
      failures=$((failures + 1))
    fi
  done
}

# Includes down and sideways, system headers, and tests/, bench/ and fuzz/ including the top:
# nothing to report; build folders are not sources.
case_ looks-down 0 "" -- \
  'base/text.h=#include <cstdint>\n' \
  'input/cursor.h=#include "base/text.h"\n#include "input/other.h"\n' \
  'run/main.cc=#include "convert/conversion.h"\n#include "base/text.h"\n' \
  'tests/a_test.cc=#include "run/main.h"\n' \
  'bench/gen.cc=#include "run/main.h"\n#include "local.h"\n' \
  'fuzz/f.cc=#include "run/main.h"\n' \
  'build/gen/x.cc=#include "run/main.h"\n' \
  'convert/c.cc=// #include "run/main.h" in a comment\n'

# An include one layer up and one far up, the second indented: both named, with their lines.
case_ looks-up 1 \
  'output/qif.h:2: #include "convert/conversion.h": output/ must not include convert/|platform/files.h:1: #include "channel/channel.h": platform/ must not include channel/' -- \
  'output/qif.h=#include "base/text.h"\n#include "convert/conversion.h"\n' \
  'platform/files.h=  #  include "channel/channel.h"\n'

# An include without a folder, and one of a folder outside the order.
case_ no-folder 1 \
  'convert/date.cc:1: #include "converters.h" names no folder|convert/date.cc:2: #include "tests/support/harness.h" names no folder' -- \
  'convert/date.cc=#include "converters.h"\n#include "tests/support/harness.h"\n'

# A source folder, or a source at the top, that has no place in the order.
case_ unknown-folder 1 "misc/m.cc:1: the folder 'misc' has no place|top.cc:1: the folder 'top.cc'" -- \
  'misc/m.cc=int m;\n' \
  'top.cc=int t;\n'

if [ "$failures" -gt 0 ]; then
  echo "$failures failed" >&2
  exit 1
fi
echo "check-layers: every case as expected"
