#!/usr/bin/env bash
# The engine as WebAssembly under Node beside the native build, in one run: ns per voice-frame,
# 10 voices, both modes, with the ratios (bench/web_bench.mjs). Both builds are Release builds.
#   tools/web_bench.sh [--rounds N] [--laps N]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/bench -j "$(nproc)" --target portable_bench >/dev/null
bash tools/web.sh --build-only >/dev/null
node bench/web_bench.mjs --native build/bench/bin/portable_bench \
  --wasm build/wasm/bench/portable_bench.wasm --module build/wasm/site/bounce.wasm "$@"
