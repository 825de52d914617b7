// Where the sample loop may leave each ball after a block, and what counts as a bad sample. No
// test framework here: the fuzzer uses it too.
#pragma once

#include "bounce_engine.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>

namespace robustness {

constexpr double kLeastWidth = 0.0044; // the loop's least range width

// The outer range of a block's last frame as the loop sees it: the signal where the inlet is
// connected, else the stored bound, with an inverted or too narrow range raised as the loop does.
inline void last_frame_range(const bounce_state *x, const double *lo_signal,
                             const double *hi_signal, long frames, double *lo, double *hi) {
    *lo = x->bound_lo_conn ? lo_signal[frames - 1] : x->bound_lo;
    *hi = x->bound_hi_conn ? hi_signal[frames - 1] : x->bound_hi;
    if (*lo > *hi - kLeastWidth) *hi = static_cast<double>(x->voice_count + 1) * kLeastWidth + *lo;
}

// Every ball inside the range the loop gave its voice in the last frame: from the ball below (or
// the outer lower bound, if higher) up to the outer upper bound or the ball above, and at least
// 0.0044 wide, so crowded balls may stack past the upper bound. The ball above is known only as it
// is now, not as it was during the frame, so the check takes the outer upper bound (or the least
// width) as the ceiling. The loop's own arithmetic gives these bounds exactly: no slack. Empty
// when every ball is inside, else what is wrong.
inline std::string balls_outside(const bounce_state *x, double lo, double hi) {
    const int n = static_cast<int>(x->voice_count);
    double floor = lo;
    for (int v = 0; v < n; ++v) {
        const double ball = x->ball_loc[v];
        const double ceiling = std::max(hi, floor + kLeastWidth);
        if (!(ball >= floor && ball <= ceiling)) {
            char what[160];
            std::snprintf(what, sizeof what, "ball %d at %.17g outside [%.17g, %.17g]", v + 1, ball,
                          floor, ceiling);
            return what;
        }
        floor = ball < lo ? lo : ball;
    }
    return {};
}

inline bool is_subnormal(double v) {
    return v != 0.0 && std::fabs(v) < DBL_MIN;
}

} // namespace robustness
