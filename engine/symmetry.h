// How a voice's symmetry becomes its gradient: a symmetry s in 0.001 .. 0.999 gives 1 / s, and
// the loop (for symmetry signals) and the float setter (for stored values) hold it to that range.
#pragma once

#include "bounce_types.h"

constexpr t_double kMinSymmetry = 0.001;
constexpr t_double kMaxSymmetry = 0.999;
constexpr t_double kGradientAtMinSymmetry = 1000.0;
constexpr t_double kGradientAtMaxSymmetry = 1.001001001001001; // 1 / 0.999 in double

// The gradient input of a symmetry signal's sample, over a lane type L (lane_double.h, or a
// kernel's vectors): held to the symmetry's range, then 1 / s. A NaN passes both tests and gives
// NaN, which the limiter takes to its lower limit.
template <class L>
[[gnu::always_inline]] inline typename L::vd symmetry_gradient(typename L::vd s) {
    return L::blend(L::lt(s, L::set1(kMinSymmetry)), L::set1(kGradientAtMinSymmetry),
                    L::blend(L::lt(L::set1(kMaxSymmetry), s), L::set1(kGradientAtMaxSymmetry),
                             L::div(L::set1(1.0), s)));
}
