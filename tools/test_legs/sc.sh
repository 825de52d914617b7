#!/usr/bin/env bash
# Bounce, the SuperCollider unit generator, in a real scsynth and sclang (tests/sc/sc_check.py):
# the scores of tests/cross and of tests/sc through the server against bounce-render, bit for
# bit; bad input through the server; the class file, its checks and the help file's examples in
# a headless sclang. Every server and language run is under a timeout.
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=$(nproc)
for tool in scsynth sclang; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (tools/install_deps.sh installs it)" >&2; exit 1; }
done
# The first leg's native build, configured the same way; only what these checks run is built.
cmake -S . -B build/native -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBOUNCE_WERROR=ON
cmake --build build/native -j "$jobs" --target bounce bounce-render bounce_sc bounce_sc_files
ext=build/native/sc/Bounce
[ -f "$ext/plugins/Bounce.so" ] || { echo "$ext/plugins/Bounce.so was not built" >&2; exit 1; }
for check in render robust lang; do
  echo "== sc: $check"
  /usr/bin/python3 tests/sc/sc_check.py "$check" --extension "$ext" \
    --renderer build/native/bin/bounce-render --work "build/native/sc_work/$check" --jobs "$jobs"
done
