#!/usr/bin/env bash
# selvarin_picture_check makes the folder it writes to when it is missing,
# refuses a folder it cannot use (status 2), finds a changed or unreadable
# stored picture (status 1) and ends with a line that says what it did.
# Usage: picture_check_folders.sh PATH_OF_THE_TOOL
set -u
program="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

# expect STATUS LAST_LINE ARGUMENT...: the exit status and the whole last line.
expect() {
  local status="$1" last="$2"
  shift 2
  local output got
  output="$(timeout 60 "$program" "$@" 2>&1)"
  got=$?
  if [ "$got" -ne "$status" ] || [ "$(tail -n 1 <<<"$output")" != "$last" ]; then
    echo "FAILED: $* gave status $got (expected $status) and:"
    echo "$output" | tail -n 5
    echo "expected the last line: $last"
    failures=$((failures + 1))
  fi
}

dir="$work/new/pictures"
expect 0 "70 pictures written to $dir" write "$dir"
count="$(find "$dir" -name '*.raw' -type f | wc -l)"
if [ "$count" -ne 70 ]; then
  echo "FAILED: $count pictures in $dir, expected 70"
  failures=$((failures + 1))
fi
expect 0 "70 pictures compared with $dir, 0 differ" compare "$dir"

# One pixel changed: the 1 x 1 picture holds five 32-bit words of drawing
# state, then its pixel.
printf '\001' | dd of="$dir/zero_half_1x1.raw" bs=1 seek=20 conv=notrunc status=none
expect 1 "7 pictures compared with $dir, 1 differ" compare "$dir" zero_half
# A FIFO where a picture should be is not read (it would block), nor written.
rm "$dir/new_2x2.raw" && mkfifo "$dir/new_2x2.raw"
expect 1 "1 picture compared with $dir, 1 differ (1 of them not stored)" compare "$dir" new_2x2
expect 1 "cannot write $dir/new_2x2.raw; 0 of 1 picture written to $dir" write "$dir" new_2x2

expect 2 "$work/missing is not a folder; nothing compared" compare "$work/missing"
if [ -e "$work/missing" ]; then
  echo "FAILED: compare made $work/missing"
  failures=$((failures + 1))
fi
: >"$work/file"
expect 2 "$work/file is not a folder; nothing written" write "$work/file"
expect 2 "$work/file is not a folder; nothing compared" compare "$work/file"
expect 2 "no picture's name contains \"nothing_like_this\"; nothing compared" \
  compare "$dir" nothing_like_this
expect 2 "usage: selvarin_picture_check write|compare DIR [CASE_FILTER]" check "$dir"
exit $((failures > 0))
