// The gradient limiter: a voice's gradient held so that one frame's move stays within half its
// range. bounce_alimit is the defined arithmetic; bounce_alimit_remembered gives the same bits and
// divides only near a limit.
#pragma once

#include "bounce_types.h"
#include "lane_double.h"
#include "made_nan.h"
#include "memo.h"
#include "motion_formulas.h"

#include <cmath>

constexpr t_double kLeastUpperGradient = 2.0;
// Relative margin of the limiter's division-free test; far above double rounding (1.1e-16).
constexpr t_double kLimiterMargin = 1.000001;
constexpr t_double kLeastFastGradient = 1.0009;

// The gradient a, limited so that a frame's move stays within half the range of width `width`
// at t cycles per frame. A NaN gradient falls to the lower limit.
inline t_double bounce_alimit(t_double a, t_double width, t_double t) {
    t_double upper = width / (t * 4.0);
    if (!(upper >= kLeastUpperGradient)) upper = kLeastUpperGradient;
    const t_double lower = made_nan_as_x86(upper / (upper - 1.0), upper); // NaN at infinity
    if (a > upper) return upper;
    if (a < lower || std::isnan(a)) return lower;
    return a;
}

// bounce_alimit over a lane type L (lane_double.h, or a kernel's vectors) where its gradient is a
// number and its upper limit finite (a finite width, t > 0): there its arithmetic is these
// operations alone.
template <class L>
[[gnu::always_inline]] inline typename L::vd
bounce_alimit_lanes(typename L::vd a, typename L::vd width, typename L::vd t) {
    const typename L::vd least = L::set1(kLeastUpperGradient);
    typename L::vd upper = L::div(width, L::mul(t, L::set1(4.0)));
    upper = L::blend(L::nge(upper, least), least, upper);
    const typename L::vd lower = L::div(upper, L::sub(upper, L::set1(1.0)));
    return L::blend(L::lt(upper, a), upper, L::blend(L::lt(a, lower), lower, a));
}

// The limiter, deciding without a division wherever the decision is clear:
// - a gradient a >= 2 passes when a * t * 4 lies clearly below width: the true quotient
//   width / (t * 4) then exceeds a, so the rounded upper limit is at least a, and the lower limit
//   upper / (upper - 1) is at most 2;
// - a gradient from 1.0009 to 2 (symmetry above one half) passes when the upper limit clearly
//   exceeds K = a / (a - 1), the upper limit whose lower limit is a, since the lower limit falls
//   as the upper one grows. K is remembered per voice. Nearer 1 the lower limit is too flat in
//   the upper one for the margin to decide;
// - a quotient clearly below 2 makes both limits 2, and so the result.
// The margin covers the rounding of every product here many times over.
inline t_double bounce_alimit_remembered(bounce_voice_memo &memo, t_double a, t_double width,
                                         t_double t) {
    const t_double q = t * 4.0;
    if (q > 0.0) {
        if (a >= kLeastUpperGradient) {
            if (limiter_threshold<lane_double>(a, q, kLimiterMargin) <= width) [[likely]] {
                return a;
            }
        } else if (a >= kLeastFastGradient) {
            const t_double k = recall(memo.limit_k, a, [](t_double g) { return g / (g - 1.0); });
            if (limiter_threshold<lane_double>(k, q, kLimiterMargin) <= width) return a;
        }
        if (width * kLimiterMargin < kLeastUpperGradient * q) return kLeastUpperGradient;
    }
    return bounce_alimit(a, width, t);
}
