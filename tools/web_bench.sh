#!/usr/bin/env bash
# The engine as WebAssembly under Node beside the native build, in one run: ns per voice-frame,
# 10 voices, both modes, with the ratios, for the modules with and without SIMD128; and where the
# fast loop pays, natively and with SIMD128 (bench/web_bench.mjs). All builds are Release builds.
#   tools/web_bench.sh [--rounds N] [--laps N]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/bench -j "$(nproc)" --target portable_bench >/dev/null
bash tools/web.sh --build-only >/dev/null
node bench/web_bench.mjs --native build/bench/bin/portable_bench \
  --wasm build/wasm/bench/portable_bench.wasm --module build/wasm/site/bounce.wasm \
  --wasm-simd build/wasm/bench/portable_bench_simd.wasm --module-simd build/wasm/site/bounce_simd.wasm "$@"
