#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh run
cmake -S . -B build -G Ninja -DBUILD_TESTING=OFF -DSELVARIN_BUILD_BENCH=OFF
cmake --build build --target selvarin
exec ./build/app/selvarin
