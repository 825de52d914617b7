#!/usr/bin/env bash
# Builds the page's WebAssembly module (build/wasm, with Debian's emscripten) and serves the page
# on 127.0.0.1 until stopped with Ctrl-C.
#   tools/web.sh [--port N]    serve on port N (default 8470)
#   tools/web.sh --build-only  build the module and the page into build/wasm/site, and stop
#   tools/web.sh --jobs N      build with N jobs (default: every processor)
set -euo pipefail
cd "$(dirname "$0")/.."
port=8470
serve=1
jobs=$(nproc)
while [ $# -gt 0 ]; do
  case "$1" in
    --port)
      port=${2:-}
      shift 2 || { echo "web.sh: --port needs a number" >&2; exit 2; }
      ;;
    --build-only) serve=0; shift ;;
    --jobs)
      jobs=${2:-}
      shift 2 || { echo "web.sh: --jobs needs a number" >&2; exit 2; }
      ;;
    -h|--help) sed -n '2,6p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "web.sh: unknown argument $1 (see --help)" >&2; exit 2 ;;
  esac
done
if ! [[ $port =~ ^[0-9]+$ ]] || [ "$port" -lt 1 ] || [ "$port" -gt 65535 ]; then
  echo "web.sh: the port must be a number from 1 to 65535, not '$port'" >&2
  exit 2
fi
if ! command -v emcmake >/dev/null; then
  echo "web.sh: emscripten is missing; install it with: bash tools/install_deps.sh web" >&2
  exit 2
fi

if ! log=$(emcmake cmake -S . -B build/wasm -G Ninja -DCMAKE_BUILD_TYPE=Release -DBOUNCE_WERROR=ON 2>&1); then
  echo "$log" >&2
  exit 1
fi
cmake --build build/wasm -j "$jobs"
[ "$serve" = 1 ] || exit 0
echo "open http://127.0.0.1:$port/ in a browser (Ctrl-C stops the server)"
exec python3 -m http.server --bind 127.0.0.1 --directory build/wasm/site "$port"
