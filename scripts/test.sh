#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the
# deterministic fuzz run (one summary line; its whole output only when it
# fails), then ctest. ctest counts a Qt Test program with skipped sub-tests
# as passed, so the sub-tests that were skipped, and why, are counted just
# before ctest's own closing lines, which stay the last ones printed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh test
cmake -S . -B build -G Ninja -DBUILD_TESTING=ON -DSELVARIN_BUILD_BENCH=ON
cmake --build build
bash fuzz/run.sh
export QT_QPA_PLATFORM=offscreen
closing="$(mktemp)"
trap 'rm -f "$closing"' EXIT
# ctest's output as it comes, but from its "N% tests passed" line on kept
# back, to follow the skipped summary.
set +e
ctest --test-dir build --output-on-failure -j "$(nproc)" 2>&1 |
  awk -v closing="$closing" '/^[0-9]+% tests passed/ { held = 1 }
                             held { print > closing; next } { print; fflush() }'
status=${PIPESTATUS[0]}
set -e
bash scripts/qt_skipped_summary.sh build/Testing/Temporary/LastTest.log
cat "$closing"
exit "$status"
