#!/usr/bin/env bash
# The demo, from scratch: installs what it needs, builds everything, renders the example scores
# through the plug-in with bounce-render, mixes the chains to a stereo file and draws the picture.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install_deps.sh demo
cmake -S . -B build/demo -G Ninja -DCMAKE_BUILD_TYPE=Release -DBOUNCE_TESTS=OFF -DBOUNCE_BENCH=OFF
cmake --build build/demo -j "$(nproc)"
mkdir -p out
build/demo/bin/bounce-render examples/demo.score -o out/demo_shaper.wav
build/demo/bin/bounce-render examples/demo_ptr.score -o out/demo_ptr.wav
/usr/bin/python3 tools/mix_demo.py out/demo_shaper.wav out/demo_ptr.wav out/demo_mix.wav
/usr/bin/python3 tools/plot_demo.py --render build/demo/bin/bounce-render \
  out/demo_shaper.wav out/demo_ptr.wav out/demo.png
echo "rendered out/demo_shaper.wav and out/demo_ptr.wav (every voice, 64-bit float), the stereo"
echo "mix out/demo_mix.wav (24-bit, peak -12 dBFS); picture in out/demo.png"
