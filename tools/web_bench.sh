#!/usr/bin/env bash
# The engine as WebAssembly under Node and in Chromium beside the native build, in one run: ns per
# voice-frame, 10 voices, both modes, with the ratios, for the modules with and without SIMD128;
# and where the fast loop pays, natively and with SIMD128 (bench/web_bench.mjs). All builds are
# Release builds. The Chromium figures need Debian's chromium and tests/web's playwright-core
# (installed there with npm ci, as the web leg does); --no-chromium leaves them out.
#   tools/web_bench.sh [--rounds N] [--laps N] [--no-chromium] [--jobs N]
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
chromium=1
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --no-chromium) chromium=0; shift ;;
    --jobs) jobs=${2:?--jobs needs a number}; shift 2 ;;
    *) args+=("$1"); shift ;;
  esac
done
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/bench -j "$jobs" --target portable_bench >/dev/null
bash tools/web.sh --build-only --jobs "$jobs" >/dev/null
if [ "$chromium" = 1 ]; then
  if ! command -v chromium >/dev/null; then
    echo "web_bench.sh: chromium is missing (bash tools/install_deps.sh web, or --no-chromium)" >&2
    exit 2
  fi
  if [ ! -d tests/web/node_modules/playwright-core ]; then
    (cd tests/web && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund >/dev/null)
  fi
  args+=(--chromium "$(command -v chromium)")
fi
node bench/web_bench.mjs --native build/bench/bin/portable_bench \
  --wasm build/wasm/bench/portable_bench.wasm --module build/wasm/site/bounce.wasm \
  --wasm-simd build/wasm/bench/portable_bench_simd.wasm --module-simd build/wasm/site/bounce_simd.wasm \
  ${args[@]+"${args[@]}"}
