// The voice step of mode 0: move the ball of voice v by one frame, then return the ball's
// position through a sine (positive amount) or hyperbolic-sine (negative amount) waveshaper.
// Assumes what the sample loop guarantees for finite inputs: hi - lo >= 0.0044 (give or take
// rounding), grad > 1, t > 0. Non-finite inputs never reach a table index.
#pragma once

#include "bounce_record.h"
#include "double_bits.h"
#include "lane_double.h"
#include "motion_formulas.h"
#include "relaxed.h"
#include "shaper_curve.h"
#include "voice_motion.h"

#include <cmath>
#include <cstdint>

// Amounts of smaller magnitude pass the ball through unshaped.
constexpr t_double kMinShapedAmount = 0.1;
constexpr t_int kLastTableIndex = kTableSize - 1;

inline t_double do_shaping(bounce_state *x, t_int v, t_double pos, t_double lo, t_double hi);
inline t_double do_shaping_by(bounce_state *x, t_int v, t_double pos, t_double lo, t_double hi,
                              t_double shape);

// The motion half of the step: moves the ball of voice v by one frame and returns where it lands.
[[gnu::always_inline]] inline t_double bounce_shaper_move(bounce_state *x, bounce_motion &mo,
                                                          t_int v, t_double lo, t_double hi,
                                                          t_double grad, t_double t) {
    t_double ball = mo.ball[v];
    t_int direction = mo.direction[v];

    if (direction == 1) {
        ball = motion_move<lane_double>(grad, t) + ball;
        // A move that ends exactly on the bound counts as a turn.
        if (shaper_turns_up<lane_double>(ball, hi)) {
            const t_double b_over_a =
                recall(x->memo[v].rise_ratio, grad, [](t_double g) { return -1.0 / (g - 1.0); });
            // The overshoot is run back down at the falling slope.
            ball = motion_fold<lane_double>(ball, hi, b_over_a);
            direction = -1;
            redirect_voice_above(mo, v);
        }
    } else {
        const t_double b = falling_slope(x->memo[v], grad);
        ball = motion_move<lane_double>(b, t) + ball;
        if (shaper_turns_down<lane_double>(ball, lo)) {
            ball = motion_fold<lane_double>(ball, lo, fold_up_ratio(x->memo[v], grad, b));
            direction = 1;
            redirect_voice_below(mo, v);
        }
    }
    clamp_ball(ball, direction, lo, hi);

    mo.ball[v] = ball;
    mo.direction[v] = direction;
    return ball;
}

[[gnu::always_inline]] inline t_double bounce_shaper_voicecalc(bounce_state *x, bounce_motion &mo,
                                                               t_int v, t_double lo, t_double hi,
                                                               t_double grad, t_double t) {
    return do_shaping(x, v, bounce_shaper_move(x, mo, v, lo, hi, grad, t), lo, hi);
}

// The output sample of voice v from its (already moved) ball at pos: odd about the range's
// midpoint, leaving the midpoint and the bounds in place.
[[gnu::always_inline]] inline t_double do_shaping(bounce_state *x, t_int v, t_double pos,
                                                  t_double lo, t_double hi) {
    return do_shaping_by(x, v, pos, lo, hi, load_relaxed(x->shape[v]));
}

// The same with the amount given: a loop that reads its stored values once per block passes the
// block's own copy, so a message landing mid-block cannot reach part of it.
[[gnu::always_inline]] inline t_double do_shaping_by(bounce_state *x, t_int v, t_double pos,
                                                     t_double lo, t_double hi, t_double shape) {
    // A NaN amount fails both tests and is not shaped.
    if (!(shape >= kMinShapedAmount || shape <= -kMinShapedAmount)) return pos;

    bounce_shape_memo &m = x->memo[v].shape;
    if (double_bits(m.amount) != double_bits(shape)) {
        const t_int maxph = static_cast<t_int>(bounce_fabs(shape) * kTableSize - 1.0);
        m.amount = shape;
        m.negative = shape < 0; // the sign of the amount picks the curve
        m.maxph = static_cast<t_double>(maxph);
        m.norm = (m.negative ? x->sinh : x->sin)[maxph];
    }

    const shaper_phase<lane_double> at = shaper_phase_at<lane_double>(pos, lo, hi, m.maxph);
    const t_double midpoint = at.mid, halfwidth = at.half;
    t_double ph = bounce_fabs(at.ph);
    // A phase that is not a number (a degenerate range, a non-finite bound) is no index.
    if (!std::isfinite(ph)) return pos;
    ph = shaper_reach<lane_double>(ph, kLastTableIndex);

    const t_int intph = static_cast<t_int>(ph);
    const t_double fracph = ph - static_cast<t_double>(intph);
    // At the last entry the upper neighbour's weight is zero or a rounding residue: reuse it.
    const t_int next = intph < kLastTableIndex ? intph + 1 : kLastTableIndex;
    const t_double *table = m.negative ? x->sinh : x->sin;
    const t_double shaped = shaper_curve<lane_double>(fracph, table[intph], table[next], m.norm);
    return shaper_output<lane_double>(midpoint, halfwidth, shaped, at.ph);
}
