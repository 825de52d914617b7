# Windows x64 (bounce.mxe64), cross-compiled with mingw-w64:
#   cmake -S . -B build/win64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(BOUNCE_MINGW_TRIPLE x86_64-w64-mingw32)
set(BOUNCE_WINE_ARCH win64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
