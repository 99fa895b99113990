#!/usr/bin/env bash
# The developer tools refuse a malformed command line: exit status 2 and a
# message that says what is wrong; a well-formed one still runs (status 0).
# The render tool also refuses an output it cannot write (status 1) without
# waiting on a FIFO; with render-angles, it draws any finite --geometry angle
# as that angle reduced to one turn.
# Usage: refused_arguments.sh geometry|render|render-angles PATH_OF_THE_TOOL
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
elif [ "$tool" = render ]; then
  out="$work/out.png"
  expect 0 "" "${request[@]}" --south-up --size 10x102 "$out"
  mapfile -t args < <(with 11 abc); expect 2 'ALTITUDE must be a decimal number' "${args[@]}" --south-up "$out"
  for size in -4294967000x10 4294967297x4294967297 10x10junk 0x10 8001x10 10x; do
    expect 2 "size must be WIDTHxHEIGHT, 1 to 8000 each, not \"$size\"" "${request[@]}" --south-up --size "$size" "$out"
  done
  # The disc's radius is height / 2 - 50, rounded half to even: 0 at 101.
  for size in 10x10 329x100 329x101 8000x1; do
    expect 2 "a picture 101 pixels high or less has no disc (its radius is height / 2 - 50 pixels): the height must be 102 to 8000, not \"$size\"" \
      "${request[@]}" --south-up --size "$size" "$out"
  done
  for name in out.jpg out out.png.jpg png "$work/png"; do
    expect 2 "OUTPUT must end in .png, not \"$name\"" "${request[@]}" --south-up "$name"
  done
  expect 0 "" "${request[@]}" --north-up --size 102x102 "$work/OUT.PNG"
  mkdir "$work/folder.png"
  expect 1 "cannot write $work/folder.png: not a regular file" "${request[@]}" --south-up "$work/folder.png"
  mkfifo "$work/fifo.png"
  # A FIFO is refused at once, not opened to wait for a reader.
  output="$(timeout 20 "$program" "${request[@]}" --south-up "$work/fifo.png" 2>&1)"
  got=$?
  if [ "$got" -ne 1 ] || ! grep -qF "cannot write $work/fifo.png: not a regular file" <<<"$output"; then
    echo "FAILED: $tool writing to a FIFO gave status $got (expected 1) and: $output"
    failures=$((failures + 1))
  fi
  expect 1 "cannot write $work/missing/out.png" "${request[@]}" --south-up "$work/missing/out.png"
else
  out="$work/out.png"
  # --geometry: any finite angle draws as that angle reduced to one turn, the
  # libration to (-180, 180] and the position angles to [0, 360). The picture
  # for a huge angle must be byte for byte the picture for its remainder.
  # Rows: which of the five values, the huge angle, its remainder, and why.
  # 360 * 2^40 = 395824185999360, so a + 360 * 2^40 holds a to a 16th.
  # 10^k leaves 280 for every k >= 3, and 10^22 is a double.
  two_1023=89884656743115795386465259539451236680898848947115328636715040578866337902750481566354238661203768010560056939935696678829394884407208311246423715319737062188883946712432742638151109800623047059726541476042502884419075341171231440736956555270413618581675255342293149119973622969239858152417678164812112068608
  # 2^1023 leaves 8: 2^1023 is a multiple of 8, and 2^12 leaves 1 modulo 45,
  # so 2^1023 = 2^3 * (2^12)^85 leaves 8 there too.
  ten_22=1$(printf '%022d' 0)
  base=(5.5 -3.25 20.5 0.4 250.5)
  rows=(
    "0 395824185999365.5 5.5 libration in longitude + 360 * 2^40"
    "1 -395824185999363.25 -3.25 libration in latitude - 360 * 2^40"
    "2 395824185999380.5 20.5 axis angle + 360 * 2^40"
    "4 395824185999610.5 250.5 bright limb + 360 * 2^40"
    "0 $ten_22 -80 libration in longitude 10^22"
    "1 -$ten_22 80 libration in latitude -10^22"
    "2 $ten_22 280 axis angle 10^22"
    "4 -$ten_22 80 bright limb -10^22"
    "0 $two_1023 8 libration in longitude 2^1023"
    "1 -$two_1023 -8 libration in latitude -2^1023"
    "2 -$two_1023 352 axis angle -2^1023"
    "4 $two_1023 8 bright limb 2^1023"
    "0 190 -170 libration in longitude past half a turn"
    "2 -10 350 axis angle below 0"
  )
  draw() {  # draw OUTPUT GEOMETRY...
    local png="$1"
    shift
    "$program" "${request[@]}" --south-up --size 150x150 --geometry "$@" "$png" >/dev/null 2>&1
  }
  draw "$work/base.png" "${base[@]}" || { echo "FAILED: the base --geometry picture"; failures=$((failures + 1)); }
  for row in "${rows[@]}"; do
    read -r index huge remainder why <<<"$row"
    huge_args=("${base[@]}")
    huge_args[index]="$huge"
    remainder_args=("${base[@]}")
    remainder_args[index]="$remainder"
    if ! draw "$work/huge.png" "${huge_args[@]}" || ! draw "$work/remainder.png" "${remainder_args[@]}"; then
      echo "FAILED: --geometry with the $why did not draw"
      failures=$((failures + 1))
    elif ! cmp -s "$work/huge.png" "$work/remainder.png"; then
      echo "FAILED: --geometry with the $why differs from the picture for $remainder"
      failures=$((failures + 1))
    elif [ "$remainder" != "${base[index]}" ] && cmp -s "$work/remainder.png" "$work/base.png"; then
      # The angle must show at all, or the comparison above proves nothing.
      echo "FAILED: --geometry with the $why draws the base picture"
      failures=$((failures + 1))
    fi
  done
  # 10^400 reads as infinity: the message quotes its first 40 characters.
  args=("${base[@]}"); args[2]=1$(printf '%0400d' 0)
  expect 2 "--geometry value \"1$(printf '%039d' 0)...\" is beyond the range of a double" \
    "${request[@]}" --south-up --geometry "${args[@]}" "$out"
fi
exit $((failures > 0))
