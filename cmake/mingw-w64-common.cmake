# Shared part of the Windows toolchains: mingw-w64 from Debian, the -posix compilers (they have
# std::thread). Expects BOUNCE_MINGW_TRIPLE and BOUNCE_WINE_ARCH.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${BOUNCE_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${BOUNCE_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${BOUNCE_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${BOUNCE_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config must not hand the build the host's Linux libraries (libsndfile).
set(ENV{PKG_CONFIG_LIBDIR} /usr/${BOUNCE_MINGW_TRIPLE}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# libgcc, libstdc++ and winpthread go into every DLL and program, so that no compiler runtime
# DLL has to travel with the plug-in. Only system DLLs and our own are imported.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -static)
set(CMAKE_MODULE_LINKER_FLAGS_INIT -static)

# Programs built here run under wine, in a prefix inside the build tree.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh ${BOUNCE_WINE_ARCH} ${CMAKE_BINARY_DIR}/wine)
endif()
# Test lists are read when ctest runs, not while building: a wine started by the build would
# hold the build's output pipes open.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
