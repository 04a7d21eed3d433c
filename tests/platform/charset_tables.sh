#!/usr/bin/env bash
# Writes tests/platform/charset_tables.txt from the iconv program of the GNU C library.
#
#   tests/platform/charset_tables.sh > tests/platform/charset_tables.txt
set -euo pipefail
cat <<'NOTE'
# The UTF-8 form of every byte of the code pages that --charset takes on Windows, as the
# iconv of the GNU C library on Linux converts the byte alone: SET BYTE UTF-8, in hex; - for a
# byte the set does not map. Made by tests/platform/charset_tables.sh; the Linux tests check it
# against the Linux build's tables, the Windows tests against ledgrix.exe's.
NOTE
for set in CP437 CP850 CP1252 ISO-8859-1 ISO-8859-15 KOI8-R; do
  for byte in $(seq 0 255); do
    hex=$(printf '%02X' "$byte")
    if utf8=$(printf "\\x$hex" | iconv -f "$set" -t UTF-8 2>/dev/null | od -An -tx1 | tr -d ' \n'); then
      echo "$set $hex ${utf8^^}"
    else
      echo "$set $hex -"
    fi
  done
done
