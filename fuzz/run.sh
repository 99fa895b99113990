#!/usr/bin/env bash
# Builds the libFuzzer target of the settings reader and the number reader
# with clang and runs it deterministically: fixed seed, fixed number of runs,
# from a copy of the committed seed corpus (the run adds inputs to the copy,
# not to the repository). Fails on any crash, hang or sanitizer report. The
# settings files it writes go to the work folder, on the memory file system
# where there is one, since every save flushes its file to disc. Prints one
# line (runs, time, result) when the run passes; the fuzzer's whole output
# when it fails, with the input that made it fail kept in build/fuzz-artifacts/.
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
runs=1000000
status=0
"$work/profile_reader_fuzzer" -seed=1 -runs=$runs -max_len=2048 -timeout=10 \
  -artifact_prefix="$work/" -print_final_stats=1 "$work/corpus" >"$work/output" 2>&1 ||
  status=$?
# libFuzzer's closing line: "Done 1000000 runs in 52 second(s)".
done_line="$(grep -E '^Done [0-9]+ runs in [0-9]+ second' "$work/output" || true)"
if [ "$status" -ne 0 ] || [ -z "$done_line" ]; then
  cat "$work/output"
  kept=""
  shopt -s nullglob
  failing=("$work"/crash-* "$work"/timeout-* "$work"/leak-* "$work"/oom-*)
  if [ ${#failing[@]} -gt 0 ]; then
    mkdir -p build/fuzz-artifacts
    cp "${failing[@]}" build/fuzz-artifacts/
    kept="; the failing input is kept in build/fuzz-artifacts/"
  fi
  echo "fuzz: settings reader FAILED (exit status $status)$kept"
  [ "$status" -ne 0 ] || status=1
  exit "$status"
fi
read -r _ done_runs _ _ seconds _ <<<"$done_line"
echo "fuzz: settings reader, $done_runs runs in $seconds s, no crash, hang or sanitizer report"
