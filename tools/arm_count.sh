#!/usr/bin/env bash
# Instructions per voice-frame of the aarch64 build (bench/instruction_count.cpp, built as the
# cross leg builds it: RelWithDebInfo with Debian's aarch64 cross compiler) under qemu-user,
# counted from qemu's own log by tools/qemu_count.py; with --check, first the same count of the
# native x86-64 build under qemu-x86_64 beside cachegrind's, which shows that the method counts
# right.
#   tools/arm_count.sh [--check] [--jobs N]
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
check=0
while [ $# -gt 0 ]; do
  case "$1" in
    --check) check=1; shift ;;
    --jobs) jobs=${2:?--jobs needs a number}; shift 2 ;;
    *) echo "arm_count.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
if [ "$check" = 1 ]; then
  cmake -S . -B build/native -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBOUNCE_WERROR=ON >/dev/null
  cmake --build build/native -j "$jobs" --target instruction_count >/dev/null
  echo "x86-64 (build/native): the log's count against cachegrind's"
  echo
  /usr/bin/python3 tools/qemu_count.py --check build/native/bin/instruction_count
  echo
fi
cmake --no-warn-unused-cli -S . -B build/aarch64-count -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBOUNCE_WERROR=ON \
  -DBOUNCE_TESTS=OFF -DBOUNCE_BENCH=ON -DCMAKE_TOOLCHAIN_FILE=cmake/linux-aarch64.cmake >/dev/null
cmake --build build/aarch64-count -j "$jobs" --target instruction_count >/dev/null
echo "aarch64 (build/aarch64-count, qemu-aarch64): instructions per voice-frame"
echo
echo "| patch | block render (NEON kernel from 3 voices, 4 in mode 1 of stored parameters) | plain loop |"
echo "|---|---|---|"
count() { /usr/bin/python3 tools/qemu_count.py build/aarch64-count/bin/instruction_count "$@"; }
for voices in 3 5 10; do
  for mode in 0 1; do
    echo "| $voices voices, mode $mode | $(count $voices $mode 0 0) | $(count $voices $mode 0 0 plain) |"
  done
done
echo "| 10 voices, frequency signals, mode 1 | $(count 10 1 0 1) | $(count 10 1 0 1 plain) |"
echo "| triangle floor, 10 voices | $(count 10 floor 0 0) | |"
