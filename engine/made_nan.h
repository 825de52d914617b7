// The NaN that an invalid operation makes (inf - inf, 0 * inf, inf / inf) has its sign bit set on
// x86 and clear on other processors (AArch64, and WebAssembly engines there); a NaN operand is
// passed on alike. So where no operand of a formula is a NaN, a NaN result was made by it, and
// other processors give it x86's sign: every build then puts out the same bits.
#pragma once

#include "bounce_types.h"
#include "double_bits.h"

#include <cmath>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64) || defined(_M_IX86)
constexpr bool kMadeNaNHasX86Sign = true;
#else
constexpr bool kMadeNaNHasX86Sign = false;
#endif
constexpr std::uint64_t kX86MadeNaN = 0xfff8000000000000u;

// r, the result of a formula of the operands, as x86 gives it.
template <class... T> inline t_double made_nan_as_x86(t_double r, T... operands) {
    if constexpr (kMadeNaNHasX86Sign) {
        ((void)operands, ...);
        return r;
    } else {
        if (!std::isnan(r) || (std::isnan(operands) || ...)) return r;
        return bits_double(kX86MadeNaN);
    }
}
