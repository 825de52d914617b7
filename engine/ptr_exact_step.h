// The voice step of mode 1 with exact contacts, for chains of two or more voices. Each ball's path
// over the frame is solved in time order against the path of the ball below (already stepped this
// frame, known exactly) and the ball above (not yet stepped, foreseen: it goes straight on at the
// move per frame of its last step, from where it stands). A ball turns at the time and place it
// meets a neighbour or a bound, and a ball met from below turns up at the time the lower ball met
// it. The output is the mean of the path over the frame's window, half a frame either side of its
// instant: the end position plus a term for every change of speed in the window, the part after
// the instant foreseen the same way. While the frequency cap binds, the speed follows the range's
// width, and the path is integrated in steps of an eighth of a frame at the mid-step width.
#pragma once

#include "bounce_record.h"
#include "memo.h"
#include "voice_motion.h"

#include <cmath>

// Knots of one ball's path over a frame: turns, and the steps of a capped stretch.
constexpr int kExactMaxKnots = 40;
// Turns that the ball below sends up to one ball in one frame.
constexpr int kExactMaxSent = 8;
// Steps per frame of a stretch whose speed the cap makes follow the width.
constexpr t_double kExactCapSteps = 8.0;
// Stretches one step may take: far more than any frame needs; a ball squeezed to a standstill
// between its neighbours ends its frame there.
constexpr int kExactMaxStretches = 96;

// A ball's path over one frame, piecewise straight: from frame time s[i] (0 at the last frame's
// instant, 1 at this one's) it stands at y[i] and moves by vel[i] per frame.
struct exact_path {
    int count;
    t_double s[kExactMaxKnots];
    t_double y[kExactMaxKnots];
    t_double vel[kExactMaxKnots];
    t_double end_vel; // the move per frame it goes on with after the frame
};

// What the voices of one frame tell each other, and what each keeps for the next frame.
struct exact_motion {
    exact_path path[kMaxVoices];
    // The frame times at which the ball below met each ball from below and sent it up.
    int sent_count[kMaxVoices];
    t_double sent[kMaxVoices][kExactMaxSent];
    // Each ball's rising and falling move per frame at the end of its last step.
    t_double rise[kMaxVoices];
    t_double fall[kMaxVoices];
};

// One voice's values for one frame beside the loop's: the outer range, the frequency before the
// cap (modulated and floored), the cap per unit width, the rate, and the limited gradient.
struct exact_voice_input {
    t_double outer_lo, outer_hi;
    t_double f0, fmax, srate, grad;
};

// The part of the window mean that a change of speed by dv at distance d (frames, below one half)
// from the window's centre adds to the centre's position.
inline t_double exact_corner(t_double dv, t_double d) {
    const t_double r = 0.5 - d;
    return dv * (r * r * 0.5);
}

inline t_double exact_path_at(const exact_path &p, int i, t_double s) {
    return p.y[i] + p.vel[i] * (s - p.s[i]);
}

inline void exact_knot(exact_path &p, t_double s, t_double y, t_double vel) {
    if (p.count > 0 && p.vel[p.count - 1] == vel) return;
    if (p.count == kExactMaxKnots) return; // the rest of the frame keeps the last speed
    p.s[p.count] = s;
    p.y[p.count] = y;
    p.vel[p.count] = vel;
    ++p.count;
}

// Moves the ball of voice v (of two or more) by one frame and returns its sample.
inline t_double bounce_ptr_exact_step(bounce_state *x, bounce_motion &mo, exact_motion &em, t_int v,
                                      const exact_voice_input &in) {
    const t_int n = mo.count;
    bounce_voice_memo &memo = x->memo[v];
    const t_double grad = in.grad;
    const t_double b = falling_slope(memo, grad);
    const t_double f0 = in.f0;
    const t_double srate = in.srate;
    const t_double fmax = in.fmax;
    const t_double t_free = recall(memo.t, f0, [srate](t_double f) { return f / srate; });
    const t_double rise_free = (grad + grad) * t_free;
    const t_double fall_free = (b + b) * t_free;

    // The kept fold of the plain step is of no use here: the ball starts where it stands.
    mo.fold_dir[v] = 0;
    t_double pos = mo.ball[v];
    int dir = mo.direction[v] == 1 ? 1 : -1;

    // The ball below, as stepped this frame, or the outer lower bound.
    const exact_path *below = v > 0 ? &em.path[v - 1] : nullptr;
    const t_double outer_lo = in.outer_lo, outer_hi = in.outer_hi;
    // The ball above, foreseen: from where it stood at the last instant at the move of its last
    // step in its present direction; its own turns in this frame are not foreseen.
    const bool has_above = v + 1 < n;
    const t_double above0 = has_above ? mo.ball[v + 1] : outer_hi;
    const t_double above_vel =
        has_above ? (mo.direction[v + 1] == 1 ? em.rise[v + 1] : em.fall[v + 1]) : 0.0;
    // Only a ball below the second-highest sends the ball above up, as in the plain steps.
    const bool sends_up = v < n - 2;
    const auto upper_at = [&](t_double s) {
        const t_double q = above0 + above_vel * s;
        return q < outer_hi ? q : outer_hi;
    };
    int seg = 0;
    const auto lower_at = [&](t_double s) {
        if (!below) return outer_lo;
        const t_double p = exact_path_at(*below, seg, s);
        return p > outer_lo ? p : outer_lo;
    };

    exact_path &path = em.path[v];
    path.count = 0;
    const t_double *sent = em.sent[v];
    const int sent_count = em.sent_count[v];
    int next_sent = 0;

    // A ball that starts outside its range (a neighbour was clamped onto it) starts on the bound.
    if (pos < lower_at(0.0)) pos = lower_at(0.0);
    if (pos > upper_at(0.0)) pos = upper_at(0.0);
    if (!std::isfinite(pos)) pos = outer_lo;

    t_double s = 0.0;
    t_double rise = rise_free, fall = fall_free;
    for (int stretch = 0; s < 1.0; ++stretch) {
        if (stretch == kExactMaxStretches) {
            s = 1.0;
            break;
        }
        // A turn sent up from below at or before this time.
        if (next_sent < sent_count && sent[next_sent] <= s) {
            if (dir != 1) {
                dir = 1;
                exact_knot(path, s, pos, rise);
            }
            ++next_sent;
            continue;
        }
        // The stretch ends at the next knot below, the next turn sent, or the frame's end.
        t_double end = 1.0;
        if (below) {
            while (seg + 1 < below->count && below->s[seg + 1] <= s)
                ++seg;
            if (seg + 1 < below->count && below->s[seg + 1] < end) end = below->s[seg + 1];
        }
        if (next_sent < sent_count && sent[next_sent] < end) end = sent[next_sent];
        // Where the ball above reaches the outer upper bound the ceiling stops moving.
        if (has_above && above_vel != 0.0) {
            const bool under_a = above0 + above_vel * s < outer_hi;
            const bool under_b = above0 + above_vel * end < outer_hi;
            if (under_a != under_b) {
                const t_double c = (outer_hi - above0) / above_vel;
                if (c > s && c < end) end = c;
            }
        }
        // The cap binds where fmax x width falls below the frequency; the width is straight
        // along the stretch, so it is least at an end.
        const auto width_at = [&](t_double at) {
            const t_double w = upper_at(at) - lower_at(at);
            return w > kMinRangeWidth ? w : kMinRangeWidth;
        };
        rise = rise_free;
        fall = fall_free;
        if (f0 > fmax * width_at(s) || f0 > fmax * width_at(end)) {
            const t_double step_end = std::floor(s * kExactCapSteps + 1.0) / kExactCapSteps;
            if (step_end < end) end = step_end;
            const t_double w = width_at((s + end) * 0.5);
            if (f0 > fmax * w) {
                const t_double t = fmax * w / srate;
                rise = (grad + grad) * t;
                fall = (b + b) * t;
            }
        }
        const t_double vel = dir == 1 ? rise : fall;
        exact_knot(path, s, pos, vel);
        const t_double pos_end = pos + vel * (end - s);
        // Meeting the bound ahead: the ceiling while rising, the floor while falling. The gap is
        // straight along the stretch; where it closes, the ball turns.
        const t_double gap_a = dir == 1 ? upper_at(s) - pos : pos - lower_at(s);
        const t_double gap_b = dir == 1 ? upper_at(end) - pos_end : pos_end - lower_at(end);
        if (gap_b < 0.0) {
            const t_double at = gap_a > 0.0 ? s + (end - s) * (gap_a / (gap_a - gap_b)) : s;
            pos = pos + vel * (at - s);
            if (dir == 1) {
                dir = -1;
                // The ball above, not the outer bound, was met: it turns up at the same time.
                if (has_above && sends_up && above0 + above_vel * at < outer_hi &&
                    em.sent_count[v + 1] < kExactMaxSent)
                    em.sent[v + 1][em.sent_count[v + 1]++] = at;
            } else {
                dir = 1;
                // The ball below was met while it rose: it should have turned down then, but has
                // stepped already. It turns now, as in the plain steps.
                if (below && exact_path_at(*below, seg, at) > outer_lo && below->vel[seg] > 0.0 &&
                    below->end_vel > 0.0)
                    mo.direction[v - 1] = -1;
            }
            s = at;
            continue;
        }
        pos = pos_end;
        s = end;
    }
    em.sent_count[v] = 0;

    // Into the range it ends the frame in, as in the plain steps.
    const t_double lo_end = below && mo.ball[v - 1] > outer_lo ? mo.ball[v - 1] : outer_lo;
    if (pos > outer_hi) {
        pos = outer_hi;
        dir = -1;
    }
    if (!(pos >= lo_end)) {
        pos = lo_end;
        dir = 1;
    }
    path.end_vel = dir == 1 ? rise : fall;
    if (path.count == 0) exact_knot(path, 0.0, pos, path.end_vel);

    // The window mean: the end position, the changes of speed in the frame's second half, and a
    // turn foreseen in the next half frame, with the neighbours going straight on.
    t_double out = pos;
    for (int i = 1; i < path.count; ++i) {
        if (path.s[i] > 0.5) out += exact_corner(path.vel[i] - path.vel[i - 1], 1.0 - path.s[i]);
    }
    const t_double vel = path.end_vel;
    t_double gap_a, gap_b;
    if (dir == 1) {
        gap_a = upper_at(1.0) - pos;
        gap_b = upper_at(1.5) - (pos + vel * 0.5);
    } else {
        t_double lo_a = outer_lo, lo_b = outer_lo;
        if (below) {
            lo_a = lo_end;
            const t_double p = lo_end + below->end_vel * 0.5;
            lo_b = p > outer_lo ? p : outer_lo;
        }
        gap_a = pos - lo_a;
        gap_b = pos + vel * 0.5 - lo_b;
    }
    if (gap_b < 0.0) {
        const t_double d = gap_a > 0.0 ? 0.5 * (gap_a / (gap_a - gap_b)) : 0.0;
        out += exact_corner((dir == 1 ? fall : rise) - vel, d);
    }

    mo.ball[v] = pos;
    mo.direction[v] = dir;
    em.rise[v] = rise;
    em.fall[v] = fall;
    return out;
}
