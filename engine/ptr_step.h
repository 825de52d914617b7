// The voice step of mode 1: move the ball of voice v by one frame and return the raw triangle,
// except on the frame whose one-frame window holds a corner, where the window's mean of the ideal
// path (a polynomial transition region) is returned instead. The turn is detected half a frame
// early. Same input assumptions as the shaper step; t is half a frame in slope units.
#pragma once

#include "bounce_record.h"
#include "lane_double.h"
#include "made_nan.h"
#include "motion_formulas.h"
#include "ptr_corner.h"
#include "voice_motion.h"

#include <cmath>

inline t_double ptr_correctmax(t_double p, t_double a, t_double b, t_double t, t_double pmin,
                               t_double pmax);
inline t_double ptr_correctmin(t_double p, t_double a, t_double b, t_double t, t_double pmin,
                               t_double pmax);

[[gnu::always_inline]] inline t_double bounce_ptr_voicecalc(bounce_state *x, bounce_motion &mo,
                                                            t_int v, t_double lo, t_double hi,
                                                            t_double grad, t_double t) {
    t_double ball = mo.ball[v];
    t_int direction = mo.direction[v];
    t_double output;
    // A fold kept at the last turn is where this step starts, unless a neighbour has turned the
    // ball round since; either way it is used once.
    if (mo.fold_dir[v] != 0) {
        if (mo.fold_dir[v] == direction) ball = mo.fold[v];
        mo.fold_dir[v] = 0;
    }

    // Both slopes are at hand, so the move itself needs no branch on the direction.
    bounce_voice_memo &memo = x->memo[v];
    const bool rising = direction == 1;
    const t_double b = falling_slope(memo, grad);
    const t_double slope = rising ? grad : b;
    const t_double start = ball;
    const t_double p = motion_move<lane_double>(slope, t) + start;
    output = p;
    ball = p;
    // A ball that a bound has already passed (it moved, or the ball started outside) has no
    // corner in this frame's window: the transition polynomial, far from its window, would put out
    // a spike many ranges high. That frame puts out where the ball lands instead.
    bool beyond_bound = false;
    bool turned = false;
    if (rising) {
        if (ptr_turns_up<lane_double>(p, hi, motion_half<lane_double>(grad, t))) {
            beyond_bound = start > hi;
            // Infinite slopes or bounds can make a NaN corner.
            if (!beyond_bound)
                output = made_nan_as_x86(ptr_correctmax(p, grad, b, t, lo, hi), p, grad, b, t, hi);
            // Still short of hi this lands above it; the clamp then puts the ball on hi.
            const t_double b_over_grad = recall(
                memo.turn_up, grad, [b](t_double g) { return made_nan_as_x86(b / g, b, g); });
            ball = motion_fold<lane_double>(p, hi, b_over_grad);
            direction = -1;
            turned = !beyond_bound;
            redirect_voice_above(mo, v);
        }
    } else if (ptr_turns_down<lane_double>(p, lo, motion_half<lane_double>(b, t))) {
        beyond_bound = start < lo;
        if (!beyond_bound)
            output = made_nan_as_x86(ptr_correctmin(p, grad, b, t, lo, hi), p, grad, b, t, lo);
        ball = motion_fold<lane_double>(p, lo, fold_up_ratio(memo, grad, b));
        direction = 1;
        turned = !beyond_bound;
        redirect_voice_below(mo, v);
    }
    // An early turn folds the ball back past the bound it turned at, and the clamp puts it on the
    // bound: the ball would leave the bound as if it had turned at this frame's instant, and every
    // corner would fall on the frame grid, which quantises the pitch. The unclamped fold is exactly
    // where the next step must start for the corner to stay where it fell, so it is kept.
    if (turned && (direction == 1 ? ball < lo : ball > hi) && std::isfinite(ball)) {
        mo.fold[v] = ball;
        mo.fold_dir[v] = direction;
    }
    // Otherwise the output was taken before the clamp and stays unclamped.
    clamp_ball(ball, direction, lo, hi);
    if (beyond_bound) output = ball;

    mo.ball[v] = ball;
    mo.direction[v] = direction;
    return output;
}

// The mean over one frame (s - t .. s + t) of the path that rises at slope a to pmax and falls at
// slope b after it, s being the time since the unfolded path crossed pmax.
inline t_double ptr_correctmax(t_double p, t_double a, t_double b, t_double t, t_double,
                               t_double pmax) {
    const auto parts = ptr_corner_parts_at<lane_double>(a, b - a, a + b, t);
    return ptr_corner_at<lane_double>(parts, b - a, a - b, true, p, pmax);
}

// The same at the lower bound: the path falls at slope b to pmin and rises at slope a after it.
inline t_double ptr_correctmin(t_double p, t_double a, t_double b, t_double t, t_double pmin,
                               t_double) {
    const auto parts = ptr_corner_parts_at<lane_double>(b, a - b, a + b, t);
    return ptr_corner_at<lane_double>(parts, a - b, b - a, false, p, pmin);
}
