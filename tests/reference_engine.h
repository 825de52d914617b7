// A plain transcription of the oscillator's defined arithmetic, operation by operation, with the
// engine's robustness rules (NaN to the floors, table bounds, state repair) and none of its
// shortcuts. The engine's optimised loop must match it bit for bit.
#pragma once

#include "bounce_engine.h"

#include <cfloat>
#include <cmath>

namespace reference {

// Renders a chain of bouncing balls, one voice per output, where each ball moves between the ball
// below and the ball above. For every frame, perform settles the outer bounds, then walks the
// voices from the bottom up, limits frequency and slope, and hands over to shaper_step or
// ptr_step. Both steps find their voice through curr_v, share position and direction in
// bounce_state, and may turn a neighbour's direction. Voice order therefore matters, and so does
// the grouping of operands, because regrouping floating-point terms changes the rounding.
inline void clamp(t_double &ball, t_int &dir, t_double lo, t_double hi) {
    if (ball > hi) {
        ball = hi;
        dir = -1;
    } else if (!(ball >= lo)) {
        // NaN fails every comparison, so it lands here too and restarts upward from the floor.
        ball = lo;
        dir = 1;
    }
}

t_double shaping(bounce_state *x, t_double lo, t_double hi) {
    const t_int v = x->curr_v;
    const t_double shape = x->shape[v];
    if (!(shape >= 0.1 || shape <= -0.1)) return x->ball_loc[v];
    const t_double midpoint = (hi - lo) * 0.5 + lo;
    const t_double halfwidth = midpoint - lo;
    const t_double shapesign = shape > 0 ? 1.0 : -1.0;
    // Highest table index for this shape: 1.0 gives 2047, 0.5 gives 1023. Dividing by T[maxph]
    // below makes the curve still meet both bounds exactly.
    const t_int maxph = static_cast<t_int>(std::fabs(shape) * 2048.0 - 1.0);
    const t_double pos = x->ball_loc[v];
    t_double ph = ((pos - midpoint) * static_cast<t_double>(maxph)) / halfwidth;
    const t_double sign = ph < 0 ? -1.0 : (ph > 0 ? 1.0 : 0.0);
    ph = ph * sign;
    // A zero halfwidth gives 0/0 here, and casting NaN to an integer would be undefined.
    if (!std::isfinite(ph)) return pos;
    if (ph > 2047) ph = 2047;
    const t_int intph = static_cast<t_int>(ph);
    const t_double fracph = ph - static_cast<t_double>(intph);
    const t_int upper = intph + 1 > 2047 ? 2047 : intph + 1;
    const t_double *T = shapesign < 0 ? x->sinh : x->sin;
    const t_double shaped = (fracph * T[upper] + (1.0 - fracph) * T[intph]) * sign / T[maxph];
    return midpoint + halfwidth * shaped;
}

void shaper_step(bounce_state *x, t_double lo, t_double hi, t_double grad, t_double t) {
    const t_int v = x->curr_v;
    t_double &ball = x->ball_loc[v];
    t_int &dir = x->direction[v];
    if (dir == 1) {
        ball = (grad + grad) * t + ball;
        if (ball >= hi) {
            // This is b/a for the falling slope b = -a/(a - 1). With grad 3 it is -0.5, so an
            // overshoot of 0.2 lands 0.1 below hi.
            const t_double b_over_a = -1.0 / (grad - 1.0);
            ball = (ball - hi) * b_over_a + hi;
            dir = -1;
            // Hitting the ball above sends it upward, still in this frame since it moves next. The
            // last voice is never pushed. The push downward below takes effect only in the next
            // frame, as that ball has already moved.
            if (v < x->voice_count - 2) x->direction[v + 1] = 1;
        }
    } else {
        const t_double b = (-grad) / (grad - 1.0);
        ball = (b + b) * t + ball;
        if (lo >= ball) {
            ball = (ball - lo) * (grad / b) + lo;
            dir = 1;
            if (v > 0) x->direction[v - 1] = -1;
        }
    }
    clamp(ball, dir, lo, hi);
    *x->out[v] = shaping(x, lo, hi);
}

// Parabola that replaces the corner at the upper bound for p within a*t of it, meeting the rising
// and falling lines in value and slope. With a = 2, b = -2, t = 0.01 and pmax = 1, p = 1 gives
// 0.99.
inline t_double correctmax(t_double p, t_double a, t_double b, t_double t, t_double,
                           t_double pmax) {
    const t_double denom = (a + a) * a * t;
    const t_double atpmax = a * t - pmax;
    const t_double a2 = (b - a) / (denom + denom);
    const t_double a1 = ((a * t) * (a + b) + (a - b) * pmax) / denom;
    const t_double a0 = (atpmax * ((b - a) * atpmax)) / (denom + denom);
    return (a2 * p) * p + a1 * p + a0;
}

// Mirror of correctmax at the lower bound. With a = 2, b = -2, t = 0.01 and pmin = 0, p = 0 gives
// 0.01.
inline t_double correctmin(t_double p, t_double a, t_double b, t_double t, t_double pmin,
                           t_double) {
    const t_double denom = (b + b) * b * t;
    const t_double btpmin = b * t - pmin;
    const t_double b2 = (a - b) / (denom + denom);
    const t_double b1 = ((b * t) * (a + b) + (b - a) * pmin) / denom;
    const t_double b0 = ((btpmin * btpmin) * (a - b)) / (denom + denom);
    return (b2 * p) * p + b1 * p + b0;
}

void ptr_step(bounce_state *x, t_double lo, t_double hi, t_double grad, t_double t) {
    const t_int v = x->curr_v;
    t_double &ball = x->ball_loc[v];
    t_int &dir = x->direction[v];
    // A fold kept at the last turn starts this step if the direction is still the kept one.
    if (x->ptr_fold_dir[v] != 0) {
        // If a neighbour reversed this ball since, the fold no longer fits its path and the
        // clamped position stands. Either way the fold serves one step only.
        if (x->ptr_fold_dir[v] == dir) ball = x->ptr_fold[v];
        x->ptr_fold_dir[v] = 0;
    }
    const t_double start = ball;
    // A turn of a ball that started beyond that bound puts out where the ball lands.
    bool beyond = false;
    bool corner = false;
    if (dir == 1) {
        ball = (grad + grad) * t + ball;
        const t_double p = ball;
        // A step covers 2 * grad * t, so this turns the ball up to half a step before hi. With
        // slopes 2 and -2 and hi = 1, p = 0.99 folds to 1.01, which is above the bound.
        if (p > hi - grad * t) {
            const t_double b = (-grad) / (grad - 1.0);
            *x->out[v] = correctmax(p, grad, b, t, lo, hi);
            ball = (p - hi) * (b / grad) + hi;
            dir = -1;
            if (v < x->voice_count - 2) x->direction[v + 1] = 1;
            beyond = start > hi;
            corner = !beyond;
        } else {
            *x->out[v] = p;
        }
    } else {
        const t_double b = (-grad) / (grad - 1.0);
        ball = (b + b) * t + ball;
        const t_double p = ball;
        if (lo - b * t > p) {
            *x->out[v] = correctmin(p, grad, b, t, lo, hi);
            ball = (grad / b) * (p - lo) + lo;
            dir = 1;
            if (v > 0) x->direction[v - 1] = -1;
            beyond = start < lo;
            corner = !beyond;
        } else {
            *x->out[v] = p;
        }
    }
    // A fold past the bound the ball turned at is kept unclamped for the next step.
    if (corner && ((dir == -1 && ball > hi) || (dir == 1 && ball < lo)) && std::isfinite(ball)) {
        // Saved before clamp cuts it to the bound; continuing from the clamped value would lose
        // that fraction of a step and shift the pitch.
        x->ptr_fold[v] = ball;
        x->ptr_fold_dir[v] = dir;
    }
    clamp(ball, dir, lo, hi);
    // The parabola holds only near the corner and would extrapolate wildly for a ball left outside
    // by a moving bound.
    if (beyond) *x->out[v] = ball;
}

// Voices below v have already moved in this frame, while v and those above still contribute their
// previous positions. With hz 100, a depth of 0.5 and a ball at -1, the result is 50.
t_double fmcalc(bounce_state *x, t_int v) {
    if (!x->fm_on) return *x->hz[v];
    t_double sum = 1.0;
    for (t_int i = 0; i < x->voice_count; ++i) {
        if (x->fm[i][v] != 0) sum = sum + x->fm[i][v] * x->ball_loc[i];
    }
    return std::fabs(sum * *x->hz[v]);
}

inline t_double alimit(t_double a, t_double width, t_double t) {
    // Caps the rise, 2 * a * t per sample, at half the width. The lower limit is the slope whose
    // fall is equally steep: width 2 and t 0.01 give 50 and about 1.02. Keeping upper at 2 or more
    // keeps lower from exceeding it.
    t_double upper = width / (t * 4.0);
    if (!(upper >= 2.0)) upper = 2.0;
    const t_double lower = upper / (upper - 1.0);
    if (a > upper) return upper;
    if (a < lower || std::isnan(a)) return lower;
    return a;
}

inline t_double dcblock(t_double input, t_double *lastinput, t_double *lastoutput, t_double gain) {
    t_double output = gain * *lastoutput + (input - *lastinput);
    if (std::isfinite(output)) {
        // Flushes subnormals, which would otherwise linger in the decaying feedback and can be
        // slow to compute.
        if (std::fabs(output) < DBL_MIN && output != 0.0) output = 0.0;
        *lastinput = input;
        *lastoutput = output;
    } else {
        *lastinput = 0.0;
        *lastoutput = 0.0;
    }
    return output;
}

template <class Step>
void perform(bounce_state *x, t_double **ins, t_double **outs, long sampleframes, Step step) {
    const t_int n = x->voice_count;
    // An unconnected bound points at its single stored field, so the pointer may advance only when
    // connected.
    t_double *lo_src = x->bound_lo_conn ? ins[0] : &x->bound_lo;
    t_double *hi_src = x->bound_hi_conn ? ins[1] : &x->bound_hi;
    for (t_int v = 0; v < n; ++v) {
        x->hz[v] = x->hz_conn[v] ? ins[v + 2] : &x->hzFloat[v];
        if (x->symm_conn[v]) x->symm[v] = ins[n + 2 + v];
        x->out[v] = outs[v];
        if (!std::isfinite(x->ball_loc[v])) x->ball_loc[v] = 0.0;
    }
    for (long f = 0; f < sampleframes; ++f) {
        t_double this_hi = *hi_src;
        t_double this_lo = *lo_src;
        if (this_lo > this_hi - 0.0044) {
            this_hi = static_cast<t_double>(n + 1) * 0.0044 + this_lo;
            // hi_src reads this field, so the widened bound persists into later frames.
            if (!x->bound_hi_conn && std::isfinite(this_hi)) x->bound_hi = this_hi;
        }
        const t_double outer_hi = this_hi;
        x->curr_v = 0;
        while (x->curr_v < n) {
            const t_int v = x->curr_v;
            // The ball above is the ceiling; the top voice keeps the outer bound.
            if (v != n - 1 && x->ball_loc[v + 1] < this_hi) this_hi = x->ball_loc[v + 1];
            if (this_lo >= this_hi - 0.0044) this_hi = this_lo + 0.0044;
            const t_double width = this_hi - this_lo;
            t_double f0 = fmcalc(x, v);
            const t_double cap = x->fmax * width;
            if (f0 > cap) {
                f0 = cap;
            } else if (!(f0 >= 0.001)) {
                // Also catches NaN, which fails both comparisons.
                f0 = 0.001;
            }
            const t_double t = f0 / x->srate;
            t_double a;
            if (x->symm_conn[v]) {
                const t_double s = *x->symm[v];
                // The signal is the rising share of the cycle: 0.25 gives slope 4. The end values
                // avoid dividing by zero and a slope of 1, where grad - 1 vanishes.
                a = s < 0.001 ? 1000.0 : (s > 0.999 ? 1.001001001001001 : 1 / s);
            } else {
                a = x->grad[v];
            }
            const t_double grad = alimit(a, width, t);
            step(x, this_lo, this_hi, grad, t);
            // Taken from the ball, not the output, so shaping and DC blocking never move the next
            // voice's floor.
            const t_double floor = x->ball_loc[v] < *lo_src ? *lo_src : x->ball_loc[v];
            if (x->dcblock_on[v]) {
                *x->out[v] = dcblock(*x->out[v], &x->dc_prev_in[v], &x->dc_prev_out[v], 0.998);
            }
            ++x->curr_v;
            this_hi = outer_hi;
            this_lo = floor;
        }
        for (t_int v = 0; v < n; ++v) {
            // Leaves the last signal value as the frequency used once the inlet is disconnected.
            if (x->hz_conn[v]) x->hzFloat[v] = *x->hz[v];
        }
        if (x->bound_lo_conn) ++lo_src;
        if (x->bound_hi_conn) ++hi_src;
        for (t_int v = 0; v < n; ++v) {
            if (x->hz_conn[v]) ++x->hz[v];
            if (x->symm_conn[v]) ++x->symm[v];
            ++x->out[v];
        }
    }
}

void perform_block(bounce_state *x, t_double **ins, t_double **outs, long frames) {
    if (x->mode == 0) {
        perform(x, ins, outs, frames, shaper_step);
    } else {
        perform(x, ins, outs, frames, ptr_step);
    }
}

} // namespace reference
