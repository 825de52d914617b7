#!/usr/bin/env bash
# The libFuzzer target for SECONDS (default 60) from the checked-in seeds in fuzz/corpus/; what it
# learns goes to build/fuzz/corpus, never into fuzz/corpus. Usage: fuzz.sh [SECONDS [WORKERS]]
# A longer run on several cores, e.g. an hour on 8: tools/test_legs/fuzz.sh 3600 8
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-60}
workers=${2:-1}
dir=build/fuzz
cmake -S . -B "$dir" -G Ninja -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBOUNCE_WERROR=ON -DBOUNCE_FUZZ=ON -DBOUNCE_TESTS=OFF \
  -DBOUNCE_BENCH=OFF
cmake --build "$dir" -j "$(nproc)" --target bounce_fuzz
mkdir -p "$dir/corpus" "$dir/artifacts"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
parallel=()
if [ "$workers" -gt 1 ]; then parallel=(-jobs="$workers" -workers="$workers"); fi
status=0
"$dir/bin/bounce_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$dir/artifacts/" "${parallel[@]}" \
  "$dir/corpus" fuzz/corpus || status=$?
if [ "$status" -ne 0 ]; then
  echo "fuzz: failed; the input is in $dir/artifacts/. Keep it as a regression case:" >&2
  echo "  cp $dir/artifacts/crash-<hash> fuzz/corpus/regress-<what-it-shows>" >&2
fi
exit "$status"
