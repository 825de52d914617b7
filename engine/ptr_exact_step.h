// The voice step of mode 1 with exact contacts, for chains of two or more voices. Each ball's path
// over the frame is solved in time order against the path of the ball below (already stepped this
// frame, known exactly) and the ball above (not yet stepped, so foreseen: it goes straight on from
// where it stood at the last instant, at the move per frame of its last step, and turns up where
// this ball sends it up; its other turns in this frame are not foreseen). A ball turns at the
// time and place it meets a neighbour or a bound, and a ball met from below turns up at the time
// the ball below met it. While the frequency cap binds, the speed follows the range's width,
// which is straight along each stretch, so the path there is a parabola, solved in closed form.
// The output is the mean of the path over the frame's window, half a frame either side of its
// instant; the half after the instant is foreseen the same way.
#pragma once

#include "bounce_record.h"
#include "exact_pair.h"
#include "memo.h"
#include "voice_motion.h"

#include <cmath>
#include <initializer_list>

// Knots of one ball's path over a frame: its turns and the ends of its capped stretches.
constexpr int kExactMaxKnots = 32;
// Knots of a ball below that the straight frame tests one by one; more go to the full step.
constexpr int kExactBentKnots = 4;
// Turns that the ball below sends up to one ball in one frame.
constexpr int kExactMaxSent = 8;
// Stretches one step may take, far more than a frame needs: a ball squeezed to a standstill
// between its neighbours ends its frame where it stands.
constexpr int kExactMaxStretches = 64;
constexpr t_double kExactLeastWidth = 0.0044; // the sample loop's least range width
// A stretch shorter than this (in frames) ends at no crossing of the width: it is rounding.
constexpr t_double kExactLeastStretch = 1e-12;

// A ball's path over one frame, piecewise parabolic: from frame time s of knot i (0 at the last
// frame's instant, 1 at this one's) it stands at y, moving by vel per frame, which grows by acc
// per frame. The first knot is at 0.
struct exact_knot_at {
    t_double s, y, vel, acc;
};
struct exact_path {
    int count;
    t_double end_vel; // the move per frame it goes on with after the frame, and its growth
    t_double end_acc;
    exact_knot_at k[kExactMaxKnots];
};

// What the voices of one frame tell each other, and what each keeps for the next frame.
struct exact_motion {
    exact_path path[kMaxVoices];
    // The frame times at which the ball below met each ball and sent it up.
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

inline t_double exact_path_at(const exact_path &p, int i, t_double s) {
    const t_double d = s - p.k[i].s;
    return p.k[i].y + (p.k[i].vel + p.k[i].acc * 0.5 * d) * d;
}

inline t_double exact_speed_at(const exact_path &p, int i, t_double s) {
    return p.k[i].vel + p.k[i].acc * (s - p.k[i].s);
}

inline void exact_knot(exact_path &p, t_double s, t_double y, t_double vel, t_double acc) {
    if (p.count > 0 && acc == 0.0 && p.k[p.count - 1].acc == 0.0 && p.k[p.count - 1].vel == vel)
        return;
    if (p.count == kExactMaxKnots) return; // the rest of the frame keeps the last motion
    p.k[p.count].s = s;
    p.k[p.count].y = y;
    p.k[p.count].vel = vel;
    p.k[p.count].acc = acc;
    ++p.count;
}

// The least d in [0, len] at which the gap g0 + g1 d + g2 d^2 closes (falls below 0, or reaches it
// while closing), or a negative number when it stays open.
inline t_double exact_closing(t_double g0, t_double g1, t_double g2, t_double len) {
    if (!(g0 > 0.0)) return g0 < 0.0 || g1 < 0.0 || (g1 == 0.0 && g2 < 0.0) ? 0.0 : -1.0;
    if (g2 == 0.0) {
        const t_double g_end = g0 + g1 * len;
        return g_end < 0.0 ? len * (g0 / (g0 - g_end)) : -1.0;
    }
    // The root nearest 0, in the form that loses no digits when g2 is small.
    const t_double disc = g1 * g1 - 4.0 * g2 * g0;
    if (disc < 0.0) return -1.0;
    const t_double den = std::sqrt(disc) - g1;
    if (!(den > 0.0)) return -1.0;
    const t_double d = (g0 + g0) / den;
    return d <= len ? d : -1.0;
}

// The part of the window's mean that the motion from a to b adds to the position at the window's
// centre c: with the speed (relative to the speed at the centre) dv at a, growing by acc, it is
// the integral of the speed times the distance to the window's near edge, taken negative before
// the centre. From a to b lies on one side of c.
inline t_double exact_window_part(t_double dv, t_double acc, t_double a, t_double b, t_double c) {
    const t_double len = b - a;
    if (a < c) {
        const t_double p = a - (c - 0.5);
        return -(dv * (p * len + len * len * 0.5) +
                 acc * (p * len * len * 0.5 + len * len * len / 3.0));
    }
    const t_double p = c + 0.5 - a;
    return dv * (p * len - len * len * 0.5) + acc * (p * len * len * 0.5 - len * len * len / 3.0);
}

// One ball's run through the frame in time order: its values for the frame, where it stands and
// which way it moves, the time reached, and the neighbours it is solved against.
struct exact_run {
    t_double grad, b; // the rising and the falling slope
    t_double f0, fmax, t_free, cap_per_width;
    t_double outer_lo, outer_hi;
    // The ball below's path (none for the lowest voice) and its knot reached.
    const exact_path *below;
    int seg;
    // The ball above, foreseen straight from above0 at above_vel per frame.
    bool has_above;
    t_double above0, above_vel;
    // The turns the ball below sent up to this ball in the frame, and the next one to take.
    const t_double *sent;
    int sent_count, next_sent;
    t_double pos;
    int dir;
    t_double s;
    t_double t_end; // t at the end of the last stretch
    t_double vel_end, acc_end;
};

// One stretch of the run: where it ends, and the ceiling and the floor at its start with their
// moves per frame (and the floor's growth), smooth along it.
struct exact_stretch {
    t_double end;
    t_double hi_s, hi_v;
    t_double lo_s, lo_v, lo_a;
};

// The ball's move per frame at a stretch's start and its growth per frame.
struct exact_speed {
    t_double vel, acc;
    t_double t_end; // t at the stretch's end
};

// Where the frame leaves the ball, what the next half frame starts from, and the moves per frame
// it keeps for the next frame.
struct exact_frame_end {
    t_double pos;
    int dir;
    t_double vel_ref; // the speed at the instant, which the window's parts are taken against
    t_double lo_end;  // the floor at the instant
    t_double rise_end, fall_end;
};

// The ceiling at frame time s: the ball above, foreseen straight, at most the outer upper bound
// (which it is where no ball is above).
inline t_double exact_ceiling_at(const exact_run &r, t_double s) {
    const t_double q = r.above0 + r.above_vel * s;
    return q < r.outer_hi ? q : r.outer_hi;
}

// The floor at frame time s: the ball below on its knot reached, at least the outer lower bound.
inline t_double exact_floor_at(const exact_run &r, t_double s) {
    if (!r.below) return r.outer_lo;
    const t_double p = exact_path_at(*r.below, r.seg, s);
    return p > r.outer_lo ? p : r.outer_lo;
}

// The ball's values for the frame and its neighbours at the frame's start. A ball that starts
// outside its range (a neighbour was clamped onto it) starts on the bound.
[[gnu::always_inline]] inline exact_run exact_run_start(bounce_state *x, bounce_motion &mo,
                                                        exact_motion &em, t_int v,
                                                        const exact_voice_input &in) {
    exact_run r;
    bounce_voice_memo &memo = x->memo[v];
    r.grad = in.grad;
    r.b = falling_slope(memo, r.grad);
    r.f0 = in.f0;
    r.fmax = in.fmax;
    const t_double srate = in.srate;
    // The move per frame of each direction is (slope + slope) x t, t being f0 / srate, or
    // fmax x width / srate while the cap binds.
    r.t_free = recall(memo.t, r.f0, [srate](t_double f) { return f / srate; });
    r.cap_per_width = r.fmax / srate;

    // The kept fold of the plain step is of no use here: the ball starts where it stands.
    mo.fold_dir[v] = 0;
    r.pos = mo.ball[v];
    r.dir = mo.direction[v] == 1 ? 1 : -1;

    r.outer_lo = in.outer_lo;
    r.outer_hi = in.outer_hi;
    r.below = v > 0 ? &em.path[v - 1] : nullptr;
    r.seg = 0;
    r.has_above = v + 1 < mo.count;
    r.above0 = r.has_above ? mo.ball[v + 1] : r.outer_hi;
    r.above_vel = r.has_above ? (mo.direction[v + 1] == 1 ? em.rise[v + 1] : em.fall[v + 1]) : 0.0;
    r.sent = em.sent[v];
    r.sent_count = em.sent_count[v];
    r.next_sent = 0;

    if (r.pos < exact_floor_at(r, 0.0)) r.pos = exact_floor_at(r, 0.0);
    if (r.pos > exact_ceiling_at(r, 0.0)) r.pos = exact_ceiling_at(r, 0.0);
    if (!std::isfinite(r.pos)) r.pos = r.outer_lo;
    r.s = 0.0;
    r.t_end = r.t_free;
    r.vel_end = 0.0;
    r.acc_end = 0.0;
    return r;
}

// The stretch from the run's time on: it ends at the next knot below, the next turn sent (in the
// frame), the ceiling reaching the outer upper bound, or `until`.
[[gnu::always_inline]] inline exact_stretch exact_stretch_from(exact_run &r, t_double until,
                                                               bool frame) {
    exact_stretch st;
    st.end = until;
    const t_double s = r.s;
    if (r.below) {
        while (r.seg + 1 < r.below->count && r.below->k[r.seg + 1].s <= s)
            ++r.seg;
        if (r.seg + 1 < r.below->count && r.below->k[r.seg + 1].s < st.end)
            st.end = r.below->k[r.seg + 1].s;
    }
    if (frame && r.next_sent < r.sent_count && r.sent[r.next_sent] < st.end)
        st.end = r.sent[r.next_sent];
    // The ceiling: the ball above, straight, until it reaches the outer upper bound, where the
    // stretch ends; the floor: the ball below's parabola, or the outer lower bound.
    st.hi_s = r.outer_hi;
    st.hi_v = 0.0;
    if (r.has_above) {
        const t_double q = r.above0 + r.above_vel * s;
        if (q < r.outer_hi) {
            st.hi_s = q;
            st.hi_v = r.above_vel;
            if (r.above_vel > 0.0 && q + r.above_vel * (st.end - s) > r.outer_hi)
                st.end = s + (r.outer_hi - q) / r.above_vel;
        } else if (r.above_vel < 0.0 && q + r.above_vel * (st.end - s) < r.outer_hi) {
            st.end = s + (r.outer_hi - q) / r.above_vel;
        }
    }
    st.lo_s = r.outer_lo;
    st.lo_v = 0.0;
    st.lo_a = 0.0;
    if (r.below) {
        const t_double p = exact_path_at(*r.below, r.seg, s);
        if (p > r.outer_lo) {
            st.lo_s = p;
            st.lo_v = exact_speed_at(*r.below, r.seg, s);
            st.lo_a = r.below->k[r.seg].acc;
        }
    }
    return st;
}

// The ball's speed along the stretch, and t at its end. The cap binds where fmax x width falls
// below f0. The width is taken straight along the stretch (the chord of a capped ball below);
// where it crosses the cap's width or the least width, the stretch ends.
[[gnu::always_inline]] inline exact_speed exact_stretch_speed(const exact_run &r,
                                                              exact_stretch &st) {
    const t_double len0 = st.end - r.s;
    const t_double slope2 = r.dir == 1 ? r.grad + r.grad : r.b + r.b;
    exact_speed sp{slope2 * r.t_free, 0.0, r.t_free};
    const t_double w_a = st.hi_s - st.lo_s;
    const t_double w_rate = st.hi_v - st.lo_v - st.lo_a * 0.5 * len0;
    t_double w_b = w_a + w_rate * len0;
    const t_double f0 = r.f0, fmax = r.fmax;
    if (f0 > fmax * (w_a > kExactLeastWidth ? w_a : kExactLeastWidth) ||
        f0 > fmax * (w_b > kExactLeastWidth ? w_b : kExactLeastWidth)) [[unlikely]] {
        const t_double w_cap = f0 / fmax;
        for (const t_double edge : {w_cap, kExactLeastWidth}) {
            if ((w_a < edge) != (w_b < edge) && w_rate != 0.0) {
                const t_double c = r.s + (edge - w_a) / w_rate;
                // A crossing at the stretch's very start is the one that began it.
                if (c > r.s + kExactLeastStretch && c < st.end) {
                    st.end = c;
                    w_b = edge;
                }
            }
        }
        const t_double w_mid = (w_a + w_b) * 0.5;
        if (w_mid < kExactLeastWidth) {
            sp.vel = slope2 * (kExactLeastWidth * r.cap_per_width);
            sp.t_end = kExactLeastWidth * r.cap_per_width;
        } else if (w_mid < w_cap) {
            sp.vel = slope2 * (w_a * r.cap_per_width);
            sp.acc = slope2 * (w_rate * r.cap_per_width);
            sp.t_end = w_b * r.cap_per_width;
        }
    }
    return sp;
}

// How far into the stretch (of length len) the ball meets the bound ahead, the ceiling while
// rising, the floor while falling, or a negative number: the gap is a parabola along it.
inline t_double exact_meeting(const exact_run &r, const exact_stretch &st, const exact_speed &sp,
                              t_double len) {
    t_double g0, g1, g2;
    if (r.dir == 1) {
        g0 = st.hi_s - r.pos;
        g1 = st.hi_v - sp.vel;
        g2 = -sp.acc * 0.5;
    } else {
        g0 = r.pos - st.lo_s;
        g1 = sp.vel - st.lo_v;
        g2 = (sp.acc - st.lo_a) * 0.5;
    }
    return exact_closing(g0, g1, g2, len);
}

// The ball turns where it met the bound ahead, at frame time `at`, and tells its neighbours.
[[gnu::always_inline]] inline void exact_turn(exact_run &r, bounce_motion &mo, exact_motion &em,
                                              t_int v, t_double at, bool frame) {
    if (r.dir == 1) {
        r.dir = -1;
        // The ball above, not the outer bound, was met: it turns up at the same time, and is
        // foreseen rising from there. The plain steps spare the top voice this, but at a fine
        // rate it turns all the same: the ball below, turning early, is clamped onto where the
        // top ball stood, which the top ball's move passes.
        if (r.has_above && r.above0 + r.above_vel * at < r.outer_hi) {
            if (frame && em.sent_count[v + 1] < kExactMaxSent)
                em.sent[v + 1][em.sent_count[v + 1]++] = at;
            if (r.above_vel < 0.0) {
                r.above0 = r.above0 + (r.above_vel - em.rise[v + 1]) * at;
                r.above_vel = em.rise[v + 1];
            }
        }
        return;
    }
    r.dir = 1;
    // The ball below was met while it rose, and has not turned at this ball (it sent no turn
    // still to come): it should have turned down then, but has stepped already. It turns now, as
    // in the plain steps.
    if (frame && r.below && r.next_sent == r.sent_count &&
        exact_path_at(*r.below, r.seg, at) > r.outer_lo &&
        exact_speed_at(*r.below, r.seg, at) > 0.0 && r.below->end_vel > 0.0)
        mo.direction[v - 1] = -1;
}

// Runs the ball from the run's time to `until` in time order, its knots into `knots`. In the
// frame (`frame`) it takes the turns sent up from below, sends turns up and turns the ball below;
// after it, everything is foreseen and nothing is sent.
[[gnu::always_inline]] inline void exact_run_until(exact_run &r, bounce_motion &mo,
                                                   exact_motion &em, t_int v, t_double until,
                                                   exact_path &knots, bool frame) {
    for (int stretch = 0; r.s < until && stretch < kExactMaxStretches; ++stretch) {
        // A turn sent up from below at or before this time.
        if (frame && r.next_sent < r.sent_count && r.sent[r.next_sent] <= r.s) {
            r.dir = 1;
            ++r.next_sent;
            continue;
        }
        exact_stretch st = exact_stretch_from(r, until, frame);
        const exact_speed sp = exact_stretch_speed(r, st);
        r.t_end = sp.t_end;
        exact_knot(knots, r.s, r.pos, sp.vel, sp.acc);
        const t_double len = st.end - r.s;
        const t_double d = exact_meeting(r, st, sp, len);
        if (d >= 0.0) {
            const t_double at = r.s + d;
            r.pos = r.pos + (sp.vel + sp.acc * 0.5 * d) * d;
            exact_turn(r, mo, em, v, at, frame);
            r.s = at;
            continue;
        }
        r.pos = r.pos + (sp.vel + sp.acc * 0.5 * len) * len;
        r.vel_end = sp.vel + sp.acc * len;
        r.acc_end = sp.acc;
        r.s = st.end;
    }
}

// Puts the ball into the range it ends the frame in, as in the plain steps, and ends its path
// with the speed it goes on with.
[[gnu::always_inline]] inline exact_frame_end exact_end_frame(exact_run &r, const bounce_motion &mo,
                                                              t_int v, exact_path &path) {
    exact_frame_end fe;
    fe.lo_end = r.below && mo.ball[v - 1] > r.outer_lo ? mo.ball[v - 1] : r.outer_lo;
    if (r.pos > r.outer_hi) {
        r.pos = r.outer_hi;
        r.dir = -1;
    }
    if (!(r.pos >= fe.lo_end)) {
        r.pos = fe.lo_end;
        r.dir = 1;
    }
    fe.rise_end = (r.grad + r.grad) * r.t_end;
    fe.fall_end = (r.b + r.b) * r.t_end;
    // A turn at the very end of the frame, or a clamp, leaves the speed of the new direction.
    if ((r.dir == 1) != (r.vel_end > 0.0) || r.s < 1.0) {
        r.vel_end = r.dir == 1 ? fe.rise_end : fe.fall_end;
        r.acc_end = 0.0;
    }
    path.end_vel = r.vel_end;
    path.end_acc = r.acc_end;
    if (path.count == 0) exact_knot(path, 0.0, r.pos, r.vel_end, 0.0);
    fe.pos = r.pos;
    fe.dir = r.dir;
    fe.vel_ref = r.vel_end;
    return fe;
}

// The window's mean up to the instant's end: `out` (the end position) with the motion in the
// frame's second half relative to the speed at the instant.
inline t_double exact_second_half(const exact_path &path, t_double vel_ref, t_double out) {
    for (int i = path.count - 1; i >= 0; --i) {
        const t_double a = path.k[i].s > 0.5 ? path.k[i].s : 0.5;
        const t_double e = i + 1 < path.count ? path.k[i + 1].s : 1.0;
        if (e > a) {
            const t_double dv = exact_speed_at(path, i, a) - vel_ref;
            if (dv != 0.0 || path.k[i].acc != 0.0)
                out += exact_window_part(dv, path.k[i].acc, a, e, 1.0);
        }
        if (path.k[i].s <= 0.5) break;
    }
    return out;
}

// A straight next half frame (no cap, a straight ball below, no neighbour at the outer bounds)
// holds at most the turn where the ball meets its bound ahead, in closed form: adds its part to
// `out`, or returns false where the next half frame is not straight.
[[gnu::always_inline]] inline bool exact_ahead_straight(const exact_run &r,
                                                        const exact_frame_end &fe, t_double &out) {
    const t_double hi_1 = r.has_above ? r.above0 + r.above_vel : r.outer_hi;
    const t_double hi_b = r.has_above ? r.above0 + r.above_vel * 1.5 : r.outer_hi;
    const t_double lo_b = r.below ? fe.lo_end + r.below->end_vel * 0.5 : r.outer_lo;
    const t_double w_1 = hi_1 - fe.lo_end, w_b = hi_b - lo_b;
    if (!(r.acc_end == 0.0 &&
          (!r.below || (r.below->end_acc == 0.0 && fe.lo_end > r.outer_lo && lo_b > r.outer_lo)) &&
          hi_1 <= r.outer_hi && hi_b <= r.outer_hi && w_1 > kExactLeastWidth &&
          w_b > kExactLeastWidth && r.f0 <= r.fmax * w_1 && r.f0 <= r.fmax * w_b)) [[unlikely]]
        return false;
    const t_double gap_a = fe.dir == 1 ? hi_1 - fe.pos : fe.pos - fe.lo_end;
    const t_double gap_b =
        fe.dir == 1 ? hi_b - (fe.pos + fe.vel_ref * 0.5) : fe.pos + fe.vel_ref * 0.5 - lo_b;
    if (gap_b < 0.0) {
        const t_double d = gap_a > 0.0 ? 0.5 * (gap_a / (gap_a - gap_b)) : 0.0;
        out += exact_window_part((fe.dir == 1 ? fe.fall_end : fe.rise_end) - fe.vel_ref, 0.0,
                                 1.0 + d, 1.5, 1.0);
    }
    return true;
}

// The next half frame solved as the frame was: the ball below goes on from where it ended as it
// moved there, the ball above as foreseen. Returns `out` with its part of the window's mean.
[[gnu::always_inline]] inline t_double exact_ahead_solved(exact_run &r, bounce_motion &mo,
                                                          exact_motion &em, t_int v,
                                                          const exact_frame_end &fe, t_double out) {
    exact_path ahead, below_ahead;
    ahead.count = 0;
    if (r.below) {
        below_ahead.count = 1;
        below_ahead.k[0] = {1.0, fe.lo_end, r.below->end_vel, r.below->end_acc};
        r.below = &below_ahead;
        r.seg = 0;
    }
    r.s = 1.0;
    exact_run_until(r, mo, em, v, 1.5, ahead, false);
    for (int i = 0; i < ahead.count; ++i) {
        const t_double e = i + 1 < ahead.count ? ahead.k[i + 1].s : 1.5;
        const t_double dv = ahead.k[i].vel - fe.vel_ref;
        if (e > ahead.k[i].s && (dv != 0.0 || ahead.k[i].acc != 0.0))
            out += exact_window_part(dv, ahead.k[i].acc, ahead.k[i].s, e, 1.0);
    }
    return out;
}

// The step in full: every frame that is not a plain straight one. The output is the window's
// mean: the end position, and the motion in the frame's second half and in the next half frame
// relative to the speed at the instant. Flattened, so that its steps compile as one body and
// the stretch loop keeps its values in registers.
[[gnu::noinline, gnu::flatten]] inline t_double exact_step_general(bounce_state *x,
                                                                   bounce_motion &mo,
                                                                   exact_motion &em, t_int v,
                                                                   const exact_voice_input in) {
    exact_run r = exact_run_start(x, mo, em, v, in);
    exact_path &path = em.path[v];
    path.count = 0;
    exact_run_until(r, mo, em, v, 1.0, path, true);
    em.sent_count[v] = 0;
    const exact_frame_end fe = exact_end_frame(r, mo, v, path);
    t_double out = exact_second_half(path, fe.vel_ref, fe.pos);
    mo.ball[v] = fe.pos;
    mo.direction[v] = fe.dir;
    em.rise[v] = fe.rise_end;
    em.fall[v] = fe.fall_end;
    if (exact_ahead_straight(r, fe, out)) [[likely]]
        return out;
    return exact_ahead_solved(r, mo, em, v, fe, out);
}

// A ball's frame as the quick tests see it: its moves per frame, where it stands and which way it
// moves, the ball above foreseen straight to the window's end, and the ball below's path.
struct exact_quick {
    const exact_path *below;
    t_double rise, fall, pos, vel;
    bool rising;
    t_double hi_a, hi_v, hi_b; // the ceiling at the frame's start, its move, at the window's end
};

[[gnu::always_inline]] inline exact_quick exact_quick_of(bounce_state *x, const bounce_motion &mo,
                                                         exact_motion &em, t_int v,
                                                         const exact_voice_input &in) {
    exact_quick q;
    q.below = v > 0 ? &em.path[v - 1] : nullptr;
    bounce_voice_memo &memo = x->memo[v];
    const t_double grad = in.grad;
    const t_double srate = in.srate;
    const t_double t_free = recall(memo.t, in.f0, [srate](t_double f) { return f / srate; });
    q.rise = (grad + grad) * t_free;
    q.fall = (falling_slope(memo, grad) * 2.0) * t_free;
    q.pos = mo.ball[v];
    q.rising = mo.direction[v] == 1;
    q.vel = q.rising ? q.rise : q.fall;
    const bool has_above = v + 1 < mo.count;
    q.hi_a = has_above ? mo.ball[v + 1] : in.outer_hi;
    q.hi_v = has_above ? (mo.direction[v + 1] == 1 ? em.rise[v + 1] : em.fall[v + 1]) : 0.0;
    q.hi_b = q.hi_a + q.hi_v * 1.5;
    return q;
}

// Most frames: no turn sent, a ball below that went straight, and up to the window's end no cap,
// no bound met and no neighbour at the outer bounds. The ball goes straight on: its sample into
// `out`, or false where the frame is not such a one.
[[gnu::always_inline]] inline bool exact_straight_frame(const exact_quick &q, bounce_motion &mo,
                                                        exact_motion &em, t_int v,
                                                        const exact_voice_input &in,
                                                        t_double &out) {
    const exact_path *below = q.below;
    // A path always has its first knot, at 0.
    const t_double lo_a = below ? below->k[0].y : in.outer_lo;
    const t_double lo_v = below ? below->k[0].vel : 0.0;
    const bool straight_below = !below || ((below->count == 1) & (below->k[0].acc == 0.0));
    const t_double lo_b = lo_a + lo_v * 1.5;
    const t_double end = q.pos + q.vel;
    const t_double ahead = q.pos + q.vel * 1.5;
    const t_double gap_1 = q.rising ? q.hi_a + q.hi_v - end : end - (lo_a + lo_v);
    const t_double gap_b = q.rising ? q.hi_b - ahead : ahead - lo_b;
    // One branch for all the tests: each alone is unpredictable enough to cost more. The range's
    // edges, its width and the cap are tested at the frame's start and at the window's end
    // together.
    const exact_pair lo = exact_pair::of(lo_a, lo_b), hi = exact_pair::of(q.hi_a, q.hi_b);
    const exact_pair w = hi - lo;
    const exact_pair pairs_hold = (exact_pair::both(in.outer_lo) <= lo) &
                                  (hi <= exact_pair::both(in.outer_hi)) &
                                  (exact_pair::of(lo_a, q.pos) <= exact_pair::of(q.pos, q.hi_a)) &
                                  (exact_pair::both(kExactLeastWidth) < w) &
                                  (exact_pair::both(in.f0) <= exact_pair::both(in.fmax) * w);
    const bool straight =
        (em.sent_count[v] == 0) & straight_below & (gap_1 > 0.0) & pairs_hold.all();
    if (!straight) [[unlikely]]
        return false;
    exact_path &path = em.path[v];
    path.count = 1;
    path.k[0] = {0.0, q.pos, q.vel, 0.0};
    path.end_vel = q.vel;
    path.end_acc = 0.0;
    mo.ball[v] = end;
    em.rise[v] = q.rise;
    em.fall[v] = q.fall;
    out = end;
    // A turn foreseen in the next half frame: its corner's part of the window's mean.
    if (gap_b <= 0.0) [[unlikely]] {
        const t_double d = 0.5 * (gap_1 / (gap_1 - gap_b));
        const t_double r = 0.5 - d;
        out = end + ((q.rising ? q.fall : q.rise) - q.vel) * (r * r * 0.5);
    }
    return true;
}

// A ball below that turned in the frame, on straight stretches, and this ball meeting nothing, or
// only the turn the ball below sent up: the gap and the width are least at a knot below or at an
// end. Its sample into `out`, or false where the frame is not such a one.
[[gnu::always_inline]] inline bool exact_bent_below_frame(const exact_quick &q, bounce_motion &mo,
                                                          exact_motion &em, t_int v,
                                                          const exact_voice_input &in,
                                                          t_double &out) {
    const exact_path *below = q.below;
    if (!(below && below->count > 1 && below->count <= kExactBentKnots && em.sent_count[v] <= 1 &&
          below->end_acc == 0.0))
        return false;
    // A falling ball sent up turns at that time; a rising one goes on.
    const bool turns = em.sent_count[v] == 1 && !q.rising;
    const t_double at = turns ? em.sent[v][0] : 1.0;
    const t_double turn_y = q.pos + q.vel * at;
    const t_double vel_1 = turns ? q.rise : q.vel;
    const bool rising_1 = q.rising || turns;
    const t_double end_1 = turn_y + vel_1 * (1.0 - at);
    const t_double ahead_1 = end_1 + vel_1 * 0.5;
    const t_double lo_1 = mo.ball[v - 1];
    const t_double lo_e = lo_1 + below->end_vel * 0.5;
    const t_double hi_1 = q.hi_a + q.hi_v;
    const t_double w_1 = hi_1 - lo_1, w_e = q.hi_b - lo_e;
    const t_double gap_end = rising_1 ? hi_1 - end_1 : end_1 - lo_1;
    const t_double gap_ahead = rising_1 ? q.hi_b - ahead_1 : ahead_1 - lo_e;
    bool quiet = (at >= 0.0) & (at <= 1.0) & (q.hi_a <= in.outer_hi) & (q.hi_b <= in.outer_hi) &
                 (q.pos <= q.hi_a) & (lo_1 >= in.outer_lo) & (lo_e >= in.outer_lo) &
                 (gap_end > 0.0) & (w_1 > kExactLeastWidth) & (w_e > kExactLeastWidth) &
                 (in.f0 <= in.fmax * w_1) & (in.f0 <= in.fmax * w_e);
    // Falling, the ball must stay clear of the ball below up to its turn (where the two meet, so
    // a knot there is not tested).
    const t_double clear_until = turns ? at * (1.0 - 1e-9) : 1.0;
    for (int i = 0; i < below->count; ++i) {
        const exact_knot_at &k = below->k[i];
        const t_double w = q.hi_a + q.hi_v * k.s - k.y;
        const bool falling_here = !q.rising && k.s < clear_until;
        quiet = quiet & (k.acc == 0.0) & (k.y >= in.outer_lo) & (w > kExactLeastWidth) &
                (in.f0 <= in.fmax * w) & (!falling_here | (q.pos + q.vel * k.s - k.y > 0.0));
    }
    if (!quiet) return false;
    exact_path &path = em.path[v];
    path.count = turns ? 2 : 1;
    path.k[0] = {0.0, q.pos, q.vel, 0.0};
    path.k[1] = {at, turn_y, vel_1, 0.0};
    path.end_vel = vel_1;
    path.end_acc = 0.0;
    mo.ball[v] = end_1;
    mo.direction[v] = rising_1 ? 1 : -1;
    em.rise[v] = q.rise;
    em.fall[v] = q.fall;
    em.sent_count[v] = 0;
    out = end_1;
    // The turn's corner where it lies in the frame's second half.
    if (turns && at > 0.5) {
        const t_double r = at - 0.5;
        out += (q.rise - q.fall) * (r * r * 0.5);
    }
    // A turn foreseen in the next half frame.
    if (gap_ahead <= 0.0) {
        const t_double d = 0.5 * (gap_end / (gap_end - gap_ahead));
        const t_double r = 0.5 - d;
        out += ((rising_1 ? q.fall : q.rise) - vel_1) * (r * r * 0.5);
    }
    return true;
}

// Moves the ball of voice v (of two or more) by one frame and returns its sample: the quick
// tests first, then the step in full.
[[gnu::always_inline]] inline t_double bounce_ptr_exact_step(bounce_state *x, bounce_motion &mo,
                                                             exact_motion &em, t_int v,
                                                             const exact_voice_input &in) {
    const exact_quick q = exact_quick_of(x, mo, em, v, in);
    t_double out;
    if (exact_straight_frame(q, mo, em, v, in, out)) [[likely]]
        return out;
    if (exact_bent_below_frame(q, mo, em, v, in, out)) return out;
    return exact_step_general(x, mo, em, v, in);
}
