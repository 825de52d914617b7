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

# The SuperCollider unit under the same sanitizers, in a real scsynth with the sanitizer's
# runtime preloaded: the scores through the server and bad input through it.
if [ -f "$dir/sc/Bounce/plugins/Bounce.so" ] && command -v scsynth >/dev/null; then
  runtime=$(clang++-14 -print-file-name=libclang_rt.asan-x86_64.so)
  for check in render robust; do
    /usr/bin/python3 tests/sc/sc_check.py "$check" --extension "$dir/sc/Bounce" \
      --renderer "$dir/bin/bounce-render" --work "$dir/sc_work/$check" --jobs "$jobs" \
      --preload "$runtime"
  done
fi
