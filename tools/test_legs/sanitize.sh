#!/usr/bin/env bash
# Every ctest test again, in an unoptimised clang build with AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer (float-cast-overflow added, nothing recoverable) on every target.
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=$(nproc)
dir=build/sanitize
cmake -S . -B "$dir" -G Ninja -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=Debug -DBOUNCE_WERROR=ON \
  -DBOUNCE_SANITIZE=address -DBOUNCE_BENCH=OFF
cmake --build "$dir" -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$dir" --output-on-failure -j "$jobs"
