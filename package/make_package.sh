#!/usr/bin/env bash
# The Max package from scratch: builds the plug-in for Windows x64 and x86 with mingw-w64 (in
# build/win64 and build/win32, configured as tools/test_legs/cross.sh configures them) and
# assembles build/win64/max-package/tovi, with tovi-VERSION.zip beside it.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
for spec in win64:mingw-w64-x86_64 win32:mingw-w64-i686; do
  IFS=: read -r dir toolchain <<<"$spec"
  cmake -S . -B "build/$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBOUNCE_WERROR=ON \
    -DBOUNCE_BENCH=OFF -DCMAKE_TOOLCHAIN_FILE="cmake/$toolchain.cmake"
  cmake --build "build/$dir" -j "$jobs" --target bounce
done
cmake --build build/win64 --target max_package
