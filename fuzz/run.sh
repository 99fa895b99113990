#!/usr/bin/env bash
# Builds the libFuzzer target of the settings reader and the number reader
# with clang and runs it deterministically: fixed seed, fixed number of runs,
# from a copy of the committed seed corpus (the run adds inputs to the copy,
# not to the repository). Fails on any crash, hang or sanitizer report. The
# settings files it writes go to the work folder, on the memory file system
# where there is one, since every save flushes its file to disc.
set -euo pipefail
cd "$(dirname "$0")/.."
work="$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)"
trap 'rm -rf "$work"' EXIT
export TMPDIR="$work"
clang++ -std=c++20 -O1 -g -I. \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  fuzz/profile_reader_fuzzer.cpp ephemeris/numeric_text.cpp ui/profile_file.cpp \
  ui/settings_file.cpp -o "$work/profile_reader_fuzzer"
cp -r fuzz/corpus "$work/corpus"
"$work/profile_reader_fuzzer" -seed=1 -runs=1000000 -max_len=2048 -timeout=10 \
  -artifact_prefix="$work/" -print_final_stats=1 "$work/corpus" 2>&1 | tail -n 25
