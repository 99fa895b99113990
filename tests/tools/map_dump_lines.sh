#!/usr/bin/env bash
# selvarin_mapdump prints one line a map stream position, 27084 of them, the
# first the type code of the first record (99), and refuses any argument with
# status 2. Usage: map_dump_lines.sh PATH_OF_THE_TOOL
set -u
program="$1"
failures=0
lines="$("$program" | wc -l)"
status="${PIPESTATUS[0]}"
if [ "$status" -ne 0 ] || [ "$lines" -ne 27084 ]; then
  echo "FAILED: status $status and $lines lines (expected 0 and 27084)"
  failures=$((failures + 1))
fi
first="$("$program" | head -n 1)"
if [ "$first" != 99 ]; then
  echo "FAILED: the first line is \"$first\", expected \"99\""
  failures=$((failures + 1))
fi
"$program" extra >/dev/null 2>&1
status=$?
if [ "$status" -ne 2 ]; then
  echo "FAILED: an argument gave status $status, expected 2"
  failures=$((failures + 1))
fi
exit $((failures > 0))
