# 32-bit x86 Linux with the host compilers (g++-12-multilib):
#   cmake -S . -B build/linux32 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/linux-i686.cmake
# The top level adds -msse2 -mfpmath=sse for every 32-bit build.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_C_FLAGS_INIT -m32)
set(CMAKE_CXX_FLAGS_INIT -m32)
set(CMAKE_EXE_LINKER_FLAGS_INIT -m32)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -m32)
set(CMAKE_MODULE_LINKER_FLAGS_INIT -m32)
# Debian's g++-multilib puts the kernel's x86 headers at /usr/include/asm, and so conflicts with
# the ARM cross compiler; tools/install_deps.sh installs g++-12-multilib alone, and the build
# finds the same headers through a link of its own.
if(NOT EXISTS /usr/include/asm AND EXISTS /usr/include/x86_64-linux-gnu/asm)
  set(bounce_i686_include ${CMAKE_BINARY_DIR}/i686-include)
  file(MAKE_DIRECTORY ${bounce_i686_include})
  if(NOT EXISTS ${bounce_i686_include}/asm)
    file(CREATE_LINK /usr/include/x86_64-linux-gnu/asm ${bounce_i686_include}/asm SYMBOLIC)
  endif()
  string(APPEND CMAKE_C_FLAGS_INIT " -isystem ${bounce_i686_include}")
  string(APPEND CMAKE_CXX_FLAGS_INIT " -isystem ${bounce_i686_include}")
endif()
# Only i386 packages (libsndfile1-dev:i386 where installed; else the renderer writes .f64).
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/i386-linux-gnu/pkgconfig:/usr/lib32/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
# No 32-bit Pd is here to load a 32-bit bounce~, so the Pd port stays out of this build.
set(PD_INCLUDE_DIR "" CACHE PATH "m_pd.h for the Pd port (left out of 32-bit builds)")
