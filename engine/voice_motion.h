// The parts of a ball's motion that both voice steps share: redirecting a neighbour at a turn and
// the final clamp into the voice's range.
#pragma once

#include "bounce_record.h"
#include "made_nan.h"
#include "memo.h"

// Every voice's ball and direction while a block runs, copied from the record at its start and
// back at its end: in locals that no output store can alias, the compiler keeps them close.
struct bounce_motion {
    t_double ball[kMaxVoices + 1]; // ball[count] is +inf: the top voice has no ball above
    t_int direction[kMaxVoices];
    t_double fold[kMaxVoices]; // the record's ptr_fold and ptr_fold_dir
    t_int fold_dir[kMaxVoices];
    t_int count;
};

// Whether a turn of voice v at its upper bound sends the voice above upwards: unless that is the
// top voice, so the second-highest voice never redirects it. The plain step and the fast loop's
// rows both ask this.
template <class I> constexpr bool redirects_above(I v, I count) {
    return v < count - 2;
}

// A turn at the upper bound sends the voice above upwards.
inline void redirect_voice_above(bounce_motion &m, t_int v) {
    if (redirects_above(v, m.count)) m.direction[v + 1] = 1;
}

// A turn at the lower bound sends the voice below downwards.
inline void redirect_voice_below(bounce_motion &m, t_int v) {
    if (v > 0) m.direction[v - 1] = -1;
}

// Puts a ball that is beyond a bound on that bound, heading back into the range; a ball exactly
// on a bound stays. A NaN ball fails the lower test and lands on the lower bound, so a bad value
// never lingers in the motion state.
inline void clamp_ball(t_double &ball, t_int &direction, t_double lo, t_double hi) {
    if (ball > hi) [[unlikely]] {
        ball = hi;
        direction = -1;
    } else if (!(ball >= lo)) [[unlikely]] {
        ball = lo;
        direction = 1;
    }
}

// The falling slope b = -grad / (grad - 1) of a rising slope grad (> 1), remembered per voice.
inline t_double falling_slope(bounce_voice_memo &memo, t_double grad) {
    return recall(memo.fall, grad, [](t_double g) { return made_nan_as_x86((-g) / (g - 1.0), g); });
}

// grad / b: how an undershoot below the lower bound folds back up, remembered per voice.
inline t_double fold_up_ratio(bounce_voice_memo &memo, t_double grad, t_double b) {
    return recall(memo.turn_down, grad, [b](t_double g) { return made_nan_as_x86(g / b, g, b); });
}
