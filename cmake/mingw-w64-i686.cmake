# Windows x86 (bounce.mxe), cross-compiled with mingw-w64:
#   cmake -S . -B build/win32 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake
# The top level adds -msse2 -mfpmath=sse for every 32-bit build.
set(CMAKE_SYSTEM_PROCESSOR X86)
set(BOUNCE_MINGW_TRIPLE i686-w64-mingw32)
set(BOUNCE_WINE_ARCH win32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
