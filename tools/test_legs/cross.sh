#!/usr/bin/env bash
# The same behaviour on every build. Builds Windows x64 and x86 (mingw-w64), Linux i686 and Linux
# aarch64 in build/, runs their unit tests (the Windows ones under wine, the ARM ones and its Pd
# external in arm64's Pd under qemu-user), renders the scores of tests/cross on those four and
# the native Linux x86-64 build and compares the outputs bit for bit, then assembles the Max
# package from the two Windows builds.
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=$(nproc)
wine_run=$PWD/cmake/wine-run.sh
common=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBOUNCE_WERROR=ON -DBOUNCE_BENCH=OFF)

stop_wine() {
  "$wine_run" win64 build/win64/wine --stop || true
  "$wine_run" win32 build/win32/wine --stop || true
}
trap stop_wine EXIT
# Under load the emulator now and then crashes a program as it exits, after its test passed: a
# failed test runs once more, and a real fault fails again.
wine_ctest() {
  ctest --test-dir "$1" --output-on-failure -j "$jobs" --timeout "$limit" && return 0
  echo "cross: running the failed tests of $1 once more"
  ctest --test-dir "$1" --output-on-failure --rerun-failed --timeout "$limit"
}

echo "== cross: builds"
# The native build is the first leg's (tools/test.sh), configured the same way; only the renderer
# and the plug-in are needed here.
cmake -S . -B build/native -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBOUNCE_WERROR=ON
cmake --build build/native -j "$jobs" --target bounce bounce-render
cmake -S . -B build/linux32 "${common[@]}" -DCMAKE_TOOLCHAIN_FILE=cmake/linux-i686.cmake
cmake --build build/linux32 -j "$jobs"
cmake -S . -B build/win64 "${common[@]}" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
cmake --build build/win64 -j "$jobs"
cmake -S . -B build/win32 "${common[@]}" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake
cmake --build build/win32 -j "$jobs"
# The Pd render check compares with the native renderer: this one reads no WAV files without
# arm64's libsndfile, and the scores below show that both render the same bits.
cmake -S . -B build/aarch64 "${common[@]}" -DCMAKE_TOOLCHAIN_FILE=cmake/linux-aarch64.cmake \
  -DBOUNCE_PD_ROOT="$PWD/build/pd-arm64" -DBOUNCE_PD_RENDERER="$PWD/build/native/bin/bounce-render"
cmake --build build/aarch64 -j "$jobs"

echo "== cross: what each build made"
for f in build/linux32/bin/bounce.so build/linux32/bin/bounce-render; do
  grep -q 'file format elf32-i386' <<<"$(objdump -f "$f")" || { echo "$f is not i386" >&2; exit 1; }
done
for f in build/aarch64/bin/bounce.so build/aarch64/bin/bounce-render build/aarch64/pd/bounce~.pd_linux; do
  grep -q 'file format elf64-littleaarch64' <<<"$(aarch64-linux-gnu-objdump -f "$f")" ||
    { echo "$f is not aarch64" >&2; exit 1; }
done
# The NEON kernel is in, and no multiply-add was fused: the bits are those of separate roundings.
grep -q 'wavefront_neon_ptr' <<<"$(aarch64-linux-gnu-nm -C build/aarch64/bin/bounce.so)" ||
  { echo "build/aarch64/bin/bounce.so has no NEON kernel" >&2; exit 1; }
if grep -Eq $'\t(fmadd|fmsub|fnmadd|fnmsub|fmla|fmls)\t' <<<"$(aarch64-linux-gnu-objdump -d build/aarch64/bin/bounce.so)"; then
  echo "build/aarch64/bin/bounce.so fuses multiply-adds" >&2
  exit 1
fi
for spec in win64:x86_64:bounce.mxe64 win32:i686:bounce.mxe; do
  IFS=: read -r build arch file <<<"$spec"
  dump=$("$arch-w64-mingw32-objdump" -p "build/$build/bin/$file")
  exports=$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$dump" |
            sed -n 's/^\s*\[ *[0-9]*\] //p' | tr '\n' ' ')
  if [ "$exports" != "main " ]; then
    echo "$file exports: $exports(must be main alone)" >&2
    exit 1
  fi
  # Only system DLLs and the host's two: no compiler runtime has to travel with the plug-in.
  imports=$(grep -o 'DLL Name: .*' <<<"$dump" | cut -d' ' -f3 | LC_ALL=C sort | tr '\n' ' ')
  if [ "$imports" != "KERNEL32.dll MaxAPI.dll MaxAudio.dll msvcrt.dll " ]; then
    echo "$file imports: $imports" >&2
    exit 1
  fi
  echo "$file: exports main; imports $imports"
  for f in build/$build/bin/*.exe build/$build/bin/*.dll; do
    if grep -Eiq 'DLL Name: lib(stdc\+\+|gcc|winpthread)' <<<"$("$arch-w64-mingw32-objdump" -p "$f")"; then
      echo "$f needs a compiler runtime DLL" >&2
      exit 1
    fi
  done
done

# A test that hangs fails after this many seconds instead of holding the leg.
limit=300
echo "== cross: unit tests, Linux i686"
ctest --test-dir build/linux32 --output-on-failure -j "$jobs" --timeout "$limit"
echo "== cross: unit tests and the Pd external, Linux aarch64 under qemu-user"
ctest --test-dir build/aarch64 --output-on-failure -j "$jobs" --timeout "$limit"
echo "== cross: unit tests, Windows x64 under wine"
"$wine_run" win64 build/win64/wine --start
wine_ctest build/win64
echo "== cross: unit tests, Windows x86 under wine"
"$wine_run" win32 build/win32/wine --start
wine_ctest build/win32

echo "== cross: the scores of tests/cross on every build"
python3 tests/cross/cross_check.py --out build/cross --jobs "$jobs" \
  --build "linux-x86_64=build/native/bin/bounce-render" \
  --build "linux-i686=build/linux32/bin/bounce-render" \
  --build "linux-aarch64=qemu-aarch64 -L /usr/aarch64-linux-gnu build/aarch64/bin/bounce-render" \
  --build "windows-x64=$wine_run win64 build/win64/wine build/win64/bin/bounce-render.exe" \
  --build "windows-x86=$wine_run win32 build/win32/wine build/win32/bin/bounce-render.exe"

echo "== cross: the Max package"
cmake --build build/win64 --target max_package
pkg=build/win64/max-package/tovi
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/win64/CMakeCache.txt)
# The manifest, the files, the patchers; the externals stripped, linked to their debug files and
# otherwise the built ones section for section.
python3 tests/package/package_check.py package "$pkg" --version "$version" \
  --debug-dir build/win64/max-package/tovi-debug \
  --built build/win64/bin/bounce.mxe64 build/win32/bin/bounce.mxe
# The packaged externals load and render the bits of the built ones.
mkdir -p build/cross
for pair in win64:bounce.mxe64 win32:bounce.mxe; do
  IFS=: read -r build file <<<"$pair"
  render=("$wine_run" "$build" "build/$build/wine" "build/$build/bin/bounce-render.exe"
          tests/cross/dense.score)
  for kind in built stripped; do
    plugin=build/$build/bin/$file
    [ $kind = stripped ] && plugin=$pkg/externals/$file
    out=build/cross/package-$kind-$file
    # The console lines go to a log, shown when the render fails.
    "${render[@]}" --plugin "$plugin" -o "$out.f64" 2>"$out.log" || { cat "$out.log" >&2; exit 1; }
  done
  cmp "build/cross/package-built-$file.f64" "build/cross/package-stripped-$file.f64"
  echo "$pkg/externals/$file: loads and renders the bits of build/$build/bin/$file"
done
ls -l "$pkg/externals" build/win64/max-package/*.zip
echo "Max package: $pkg"
