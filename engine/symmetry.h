// How a voice's symmetry becomes its gradient: a symmetry s in 0.001 .. 0.999 gives 1 / s, and
// the loop (for symmetry signals) and the float setter (for stored values) hold it to that range.
#pragma once

#include "bounce_types.h"

constexpr t_double kMinSymmetry = 0.001;
constexpr t_double kMaxSymmetry = 0.999;
constexpr t_double kGradientAtMinSymmetry = 1000.0;
constexpr t_double kGradientAtMaxSymmetry = 1.001001001001001; // 1 / 0.999 in double

// The gradient input of a symmetry signal's sample: held to the symmetry's range, then 1 / s. A
// NaN passes both tests and gives NaN, which the limiter takes to its lower limit.
inline t_double symmetry_gradient(t_double s) {
    if (s < kMinSymmetry) return kGradientAtMinSymmetry;
    if (s > kMaxSymmetry) return kGradientAtMaxSymmetry;
    return 1 / s;
}
