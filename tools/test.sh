#!/usr/bin/env bash
# Every test of the project, from scratch: installs what it needs, builds, runs each leg.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install_deps.sh test
jobs=$(nproc)

echo "== formatting (clang-format)"
bash tools/test_legs/format.sh

echo "== native build and unit tests (plug-in, stand-in host, renderer, Pd external, SuperCollider unit)"
cmake -S . -B build/native -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBOUNCE_WERROR=ON
cmake --build build/native -j "$jobs"
ctest --test-dir build/native --output-on-failure -j "$jobs"

echo "== SuperCollider: the unit generator in a real scsynth, the class file in sclang"
bash tools/test_legs/sc.sh

echo "== every test under ASan, LSan and UBSan (unoptimised, clang)"
bash tools/test_legs/sanitize.sh

echo "== robustness tests and the message storm under ThreadSanitizer"
bash tools/test_legs/tsan.sh

echo "== fuzzing for 60 s from fuzz/corpus"
bash tools/test_legs/fuzz.sh 60

echo "== perform under RealtimeSanitizer"
if command -v clang++-22 >/dev/null; then
  bash tools/test_legs/rtsan.sh
else
  echo "clang-22 is not installed: RealtimeSanitizer leg skipped"
fi

echo "== the web page: WebAssembly build, headless Chromium, the scores bit for bit"
bash tools/test_legs/web.sh

echo "== cross builds: Windows x64/x86 under wine, Linux i686, bit-for-bit comparison, Max package"
bash tools/test_legs/cross.sh
