#!/usr/bin/env bash
# The developer tools refuse a malformed command line: exit status 2 and a
# message that says what is wrong; a well-formed one still runs (status 0).
# Usage: refused_arguments.sh geometry|render PATH_OF_THE_TOOL
set -u
tool="$1"
program="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
request=(1992 4 12 0 0 5 12 E 52 4 N 10 90)
failures=0

# expect STATUS MESSAGE_PART ARGUMENT...
expect() {
  local status="$1" part="$2"
  shift 2
  local output
  output="$("$program" "$@" 2>&1)"
  local got=$?
  if [ "$got" -ne "$status" ] || ! grep -qF -- "$part" <<<"$output"; then
    echo "FAILED: $tool $* gave status $got (expected $status) and: $output"
    failures=$((failures + 1))
  fi
}

with() {  # the request with argument $1 (0-based) replaced by $2
  local args=("${request[@]}")
  args[$1]="$2"
  printf '%s\n' "${args[@]}"
}

if [ "$tool" = geometry ]; then
  expect 0 "lib_lon" "${request[@]}"
  mapfile -t args < <(with 5 abc); expect 2 'LON_DEG must be a decimal number' "${args[@]}"
  mapfile -t args < <(with 0 1992x); expect 2 'YEAR must be a decimal number' "${args[@]}"
  mapfile -t args < <(with 12 ''); expect 2 'POS_ANGLE must be a decimal number' "${args[@]}"
  mapfile -t args < <(with 7 X); expect 2 'E|W must be E or W' "${args[@]}"
else
  out="$work/out.png"
  expect 0 "" "${request[@]}" --south-up --size 10x10 "$out"
  mapfile -t args < <(with 11 abc); expect 2 'ALTITUDE must be a decimal number' "${args[@]}" --south-up "$out"
  for size in -4294967000x10 4294967297x4294967297 10x10junk 0x10 8001x10 10x; do
    expect 2 "size must be WIDTHxHEIGHT, 1 to 8000 each, not \"$size\"" "${request[@]}" --south-up --size "$size" "$out"
  done
fi
exit $((failures > 0))
