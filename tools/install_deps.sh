#!/usr/bin/env bash
# Installs the Debian 12 packages a build needs. Usage: install_deps.sh [demo|web|test]
# "demo" brings what the demo needs; "web" adds emscripten for the page (tools/web.sh); "test"
# adds what every test leg needs.
set -euo pipefail
what=${1:-test}
export DEBIAN_FRONTEND=noninteractive
packages=(build-essential cmake ninja-build pkg-config libgtest-dev libgmock-dev
          libbenchmark-dev libsndfile1-dev python3-matplotlib python3-numpy)
if [ "$what" = web ] || [ "$what" = test ]; then
  packages+=(emscripten)
fi
if [ "$what" = test ]; then
  # The browser test: Chromium, and Node with npm for playwright-core. A Node from elsewhere
  # brings its own npm, which Debian's npm package conflicts with.
  packages+=(chromium nodejs)
  command -v npm >/dev/null || packages+=(npm)
  # g++-12-multilib, not g++-multilib: that one conflicts with the ARM cross compiler (both claim
  # /usr/include/asm; cmake/linux-i686.cmake finds those headers itself).
  packages+=(clang clang-format libclang-rt-14-dev g++-12-multilib puredata-core puredata-dev valgrind
             supercollider-server supercollider-language supercollider-dev
             g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine wine64 wine32:i386
             g++-aarch64-linux-gnu qemu-user)
  # wine32 is an i386 package, and must be in place before wine first runs: a prefix made
  # without it stays broken for 32-bit programs.
  dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
  # arm64's Pd is unpacked below (it cannot be installed beside the native one).
  if ! dpkg --print-foreign-architectures | grep -qx arm64; then
    dpkg --add-architecture arm64
    apt-get update
  fi
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi
# RealtimeSanitizer comes with clang 22, which Debian 12 has in its security suite only; the
# test command skips that leg where it cannot be had.
if [ "$what" = test ] && ! dpkg-query -W -f='${Status}' libclang-rt-22-dev 2>/dev/null | grep -q "install ok installed"; then
  apt-get update
  apt-get install -y --no-install-recommends clang-22 libclang-rt-22-dev ||
    echo "clang-22 could not be installed; the RealtimeSanitizer leg will be skipped"
fi
# The 64-bit ARM build's Pd tests run arm64's Pd under qemu-user. Debian's puredata-core is not
# co-installable across architectures (installing the arm64 one removes the native one), so it
# and the libraries it loads are unpacked into build/pd-arm64 instead, once.
pd_arm64=$(cd "$(dirname "$0")/.." && pwd)/build/pd-arm64
if [ "$what" = test ] && [ ! -x "$pd_arm64/usr/lib/puredata/bin/pd" ]; then
  debs=$(mktemp -d)
  chmod 777 "$debs" # apt-get download fetches as the unprivileged _apt user
  (cd "$debs" && apt-get download puredata-core:arm64 libasound2:arm64 libjack-jackd2-0:arm64 \
     libportaudio2:arm64 libsamplerate0:arm64 libopus0:arm64 libdb5.3:arm64)
  mkdir -p "$pd_arm64.partial"
  for d in "$debs"/*.deb; do dpkg-deb -x "$d" "$pd_arm64.partial"; done
  rm -rf "$debs" "$pd_arm64"
  mv "$pd_arm64.partial" "$pd_arm64"
fi
