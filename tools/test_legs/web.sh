#!/usr/bin/env bash
# The web page in a real browser: builds the WebAssembly modules and the page, runs the wavefront
# loop's test with the SIMD128 kernel and the module's own checks under Node
# (tests/web/module_test.mjs), renders the scores of tests/cross and examples/ with the native
# bounce-render, and runs tests/web/browser_test.mjs in headless Chromium (both modules), which
# also takes the screenshot docs/web.png.
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=$(nproc)

echo "== web: builds"
bash tools/web.sh --build-only
# The native renderer of the first leg (tools/test.sh), configured the same way.
cmake -S . -B build/native -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBOUNCE_WERROR=ON >/dev/null
cmake --build build/native -j "$jobs" --target bounce bounce-render

echo "== web: the SIMD128 kernel against the plain loop, under Node"
node --no-warnings tests/web/run_wasi.mjs build/wasm/tests/wavefront_loop_test_simd.wasm
echo "== web: the module under Node"
node tests/web/module_test.mjs --module build/wasm/site/bounce.wasm

echo "== web: playwright-core"
# No browser download: the test drives the system's Chromium.
export PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1
(cd tests/web && npm ci --no-audit --no-fund)

echo "== web: the browser test"
out=build/wasm/browser_test
mkdir -p "$out"
/usr/bin/python3 -c "import sys; sys.path.insert(0, 'tests/cross'); import cross_check; cross_check.write_input('$out/input.f64')"
node tests/web/browser_test.mjs --site build/wasm/site --render build/native/bin/bounce-render \
  --input "$out/input.f64" --out "$out" --screenshot docs/web.png
