#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh run
cmake -S . -B build -G Ninja -DBUILD_TESTING=OFF -DSELVARIN_BUILD_BENCH=OFF
cmake --build build --target selvarin
# Without a display Qt stops the program with a core dump and a hint about
# reinstalling; say what is missing instead.
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ]; then
  echo "run.sh: built build/app/selvarin, but there is no display for its window" \
       "(DISPLAY and WAYLAND_DISPLAY are unset): run this in a desktop session." >&2
  exit 1
fi
exec ./build/app/selvarin
