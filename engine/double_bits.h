// The bits of a double and back, for comparisons that tell every value apart (NaNs, signed zeros)
// and for lane masks.
#pragma once

#include <bit>
#include <cstdint>
#include <version>

inline std::uint64_t double_bits(double x) {
#if defined(__cpp_lib_bit_cast)
    return std::bit_cast<std::uint64_t>(x);
#else
    // A standard library without std::bit_cast (the WebAssembly toolchain's): the compiler's
    // builtin, which std::bit_cast is built on where it exists.
    return __builtin_bit_cast(std::uint64_t, x);
#endif
}

inline double bits_double(std::uint64_t bits) {
#if defined(__cpp_lib_bit_cast)
    return std::bit_cast<double>(bits);
#else
    return __builtin_bit_cast(double, bits);
#endif
}

// |x|: x with its sign bit cleared, as one SSE instruction where the build has SSE. mingw-w64's
// fabs for 32-bit x86 is inline x87 code, a round trip through memory on every call (it made the
// shaper's loop a third slower on Windows x86) that also quiets a signalling NaN.
inline double bounce_fabs(double x) {
    return __builtin_fabs(x);
}
