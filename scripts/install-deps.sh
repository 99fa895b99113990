#!/usr/bin/env bash
# Installs the Debian 12 packages that are missing, and nothing else.
# Usage: install-deps.sh run|test
#   run   what building and starting the program needs: the compiler, CMake,
#         Ninja and Qt 6 (Widgets; its Test module comes in the same package)
#   test  that and the test tool chain: GoogleTest and GoogleMock, Google
#         Benchmark, libpng for the render tool, and clang with its sanitizer
#         runtime for the fuzz run
set -euo pipefail
run_packages=(g++ cmake ninja-build qt6-base-dev)
test_packages=(libgtest-dev libgmock-dev libbenchmark-dev libpng-dev clang libclang-rt-14-dev)
case "${1:-}" in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: $0 run|test" >&2; exit 2 ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi
