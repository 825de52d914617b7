#!/usr/bin/env bash
# The robustness tests under ThreadSanitizer, the plug-in and the stand-in instrumented too; the
# message storm runs for BOUNCE_STORM_SECONDS (5 here). Any report fails the test.
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=$(nproc)
dir=build/tsan
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBOUNCE_WERROR=ON \
  -DBOUNCE_SANITIZE=thread -DBOUNCE_BENCH=OFF
cmake --build "$dir" -j "$jobs" --target robustness_tests
export TSAN_OPTIONS=halt_on_error=1:abort_on_error=1:second_deadlock_stack=1
export BOUNCE_STORM_SECONDS=${BOUNCE_STORM_SECONDS:-5}
ctest --test-dir "$dir" --output-on-failure -j "$jobs" -L robustness
