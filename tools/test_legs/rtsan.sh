#!/usr/bin/env bash
# The real-time safety tests built with clang 22 and -fsanitize=realtime: the plug-in's perform
# routine runs as a real-time context, so an allocation, a lock or a blocking call in it fails.
# Without -Werror: a compiler this much newer warns where the others do not.
set -euo pipefail
cd "$(dirname "$0")/../.."
dir=build/rtsan
cmake -S . -B "$dir" -G Ninja -DCMAKE_C_COMPILER=clang-22 -DCMAKE_CXX_COMPILER=clang++-22 \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBOUNCE_WERROR=OFF -DBOUNCE_SANITIZE=realtime \
  -DBOUNCE_BENCH=OFF
cmake --build "$dir" -j "$(nproc)" --target rt_safety_tests
export RTSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
if [ -x /usr/lib/llvm-22/bin/llvm-symbolizer ]; then
  export RTSAN_OPTIONS=$RTSAN_OPTIONS:external_symbolizer_path=/usr/lib/llvm-22/bin/llvm-symbolizer
fi
ctest --test-dir "$dir" --output-on-failure -L robustness
