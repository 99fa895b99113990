#!/usr/bin/env bash
# Prints how many Qt Test sub-tests a ctest run skipped, and why, from the
# run's log (build/Testing/Temporary/LastTest.log): the sum of the skipped
# counts of Qt's "Totals:" lines, then one line per test function and reason
# that Qt's "SKIP" lines give, with how many of its data rows it stopped.
# Prints nothing when none was skipped or there is no log.
# Usage: qt_skipped_summary.sh LOG
set -euo pipefail
log="$1"
[ -f "$log" ] || exit 0
awk '
  /^Totals: [0-9]+ passed, [0-9]+ failed, [0-9]+ skipped/ { skipped += $6 }
  /^SKIP +: / {
    # SKIP   : Class::function(data row) reason
    reason = $0
    sub(/^SKIP +: /, "", reason)
    function_name = reason
    sub(/\(.*/, "", function_name)
    sub(/^[^(]*\([^)]*\) ?/, "", reason)
    reason = function_name ": " reason
    if (!(reason in count)) order[++reasons] = reason
    count[reason]++
  }
  END {
    if (skipped == 0) exit
    print skipped " Qt sub-tests skipped (ctest counts their programs as passed):"
    for (i = 1; i <= reasons; ++i) print "  " count[order[i]] " x " order[i]
    print ""
  }' "$log"
