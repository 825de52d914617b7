# 32-bit x86 Linux with the host compilers (g++-multilib):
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
# Only i386 packages (libsndfile1-dev:i386 where installed; else the renderer writes .f64).
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/i386-linux-gnu/pkgconfig:/usr/lib32/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
# No 32-bit Pd is here to load a 32-bit bounce~, so the Pd port stays out of this build.
set(PD_INCLUDE_DIR "" CACHE PATH "m_pd.h for the Pd port (left out of 32-bit builds)")
