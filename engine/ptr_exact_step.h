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

// The step in full: every frame that is not a plain straight one.
[[gnu::noinline]] inline t_double exact_step_general(bounce_state *x, bounce_motion &mo,
                                                     exact_motion &em, t_int v,
                                                     const exact_voice_input in) {
    const t_int n = mo.count;
    bounce_voice_memo &memo = x->memo[v];
    const t_double grad = in.grad;
    const t_double b = falling_slope(memo, grad);
    const t_double f0 = in.f0;
    const t_double srate = in.srate;
    const t_double fmax = in.fmax;
    // The move per frame of each direction is (slope + slope) x t, t being f0 / srate, or
    // fmax x width / srate while the cap binds.
    const t_double t_free = recall(memo.t, f0, [srate](t_double f) { return f / srate; });
    const t_double cap_per_width = fmax / srate;

    // The kept fold of the plain step is of no use here: the ball starts where it stands.
    mo.fold_dir[v] = 0;
    t_double pos = mo.ball[v];
    int dir = mo.direction[v] == 1 ? 1 : -1;

    const t_double outer_lo = in.outer_lo, outer_hi = in.outer_hi;
    const exact_path *below = v > 0 ? &em.path[v - 1] : nullptr;
    const bool has_above = v + 1 < n;
    t_double above0 = has_above ? mo.ball[v + 1] : outer_hi;
    t_double above_vel =
        has_above ? (mo.direction[v + 1] == 1 ? em.rise[v + 1] : em.fall[v + 1]) : 0.0;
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
    const t_double *sent = em.sent[v];
    const int sent_count = em.sent_count[v];
    int next_sent = 0;

    path.count = 0;

    // A ball that starts outside its range (a neighbour was clamped onto it) starts on the bound.
    if (pos < lower_at(0.0)) pos = lower_at(0.0);
    if (pos > upper_at(0.0)) pos = upper_at(0.0);
    if (!std::isfinite(pos)) pos = outer_lo;

    t_double s = 0.0;
    t_double t_end = t_free; // t at the end of the last stretch
    t_double vel_end = 0.0, acc_end = 0.0;
    // Runs the ball from s to `until` in time order, its knots into `knots`. In the frame
    // (`frame`) it takes the turns sent up from below, sends turns up and turns the ball below;
    // after it, everything is foreseen and nothing is sent.
    const auto run = [&](t_double until, exact_path & knots, bool frame)
        __attribute__((always_inline)) {
        for (int stretch = 0; s < until && stretch < kExactMaxStretches; ++stretch) {
            // A turn sent up from below at or before this time.
            if (frame && next_sent < sent_count && sent[next_sent] <= s) {
                dir = 1;
                ++next_sent;
                continue;
            }
            // The stretch ends at the next knot below, the next turn sent, or the end; the
            // ceiling and the floor are smooth along it.
            t_double end = until;
            if (below) {
                while (seg + 1 < below->count && below->k[seg + 1].s <= s)
                    ++seg;
                if (seg + 1 < below->count && below->k[seg + 1].s < end) end = below->k[seg + 1].s;
            }
            if (frame && next_sent < sent_count && sent[next_sent] < end) end = sent[next_sent];
            // The ceiling along the stretch: the ball above, straight, until it reaches the outer
            // upper bound, where the stretch ends; the floor: the ball below's parabola, or the
            // outer lower bound.
            t_double hi_s = outer_hi, hi_v = 0.0;
            if (has_above) {
                const t_double q = above0 + above_vel * s;
                if (q < outer_hi) {
                    hi_s = q;
                    hi_v = above_vel;
                    if (above_vel > 0.0 && q + above_vel * (end - s) > outer_hi)
                        end = s + (outer_hi - q) / above_vel;
                } else if (above_vel < 0.0 && q + above_vel * (end - s) < outer_hi) {
                    end = s + (outer_hi - q) / above_vel;
                }
            }
            t_double lo_s = outer_lo, lo_v = 0.0, lo_a = 0.0;
            if (below) {
                const t_double p = exact_path_at(*below, seg, s);
                if (p > outer_lo) {
                    lo_s = p;
                    lo_v = exact_speed_at(*below, seg, s);
                    lo_a = below->k[seg].acc;
                }
            }
            const t_double len0 = end - s;
            // The cap binds where fmax x width falls below f0. The width is taken straight along
            // the stretch (the chord of a capped ball below); where it crosses the cap's width or
            // the least width, the stretch ends.
            const t_double slope2 = dir == 1 ? grad + grad : b + b;
            t_double vel = slope2 * t_free, acc = 0.0;
            const t_double w_a = hi_s - lo_s;
            const t_double w_rate = hi_v - lo_v - lo_a * 0.5 * len0;
            t_double w_b = w_a + w_rate * len0;
            t_end = t_free;
            if (f0 > fmax * (w_a > kExactLeastWidth ? w_a : kExactLeastWidth) ||
                f0 > fmax * (w_b > kExactLeastWidth ? w_b : kExactLeastWidth)) [[unlikely]] {
                const t_double w_cap = f0 / fmax;
                for (const t_double edge : {w_cap, kExactLeastWidth}) {
                    if ((w_a < edge) != (w_b < edge) && w_rate != 0.0) {
                        const t_double c = s + (edge - w_a) / w_rate;
                        // A crossing at the stretch's very start is the one that began it.
                        if (c > s + kExactLeastStretch && c < end) {
                            end = c;
                            w_b = edge;
                        }
                    }
                }
                const t_double w_mid = (w_a + w_b) * 0.5;
                if (w_mid < kExactLeastWidth) {
                    vel = slope2 * (kExactLeastWidth * cap_per_width);
                    t_end = kExactLeastWidth * cap_per_width;
                } else if (w_mid < w_cap) {
                    vel = slope2 * (w_a * cap_per_width);
                    acc = slope2 * (w_rate * cap_per_width);
                    t_end = w_b * cap_per_width;
                }
            }
            exact_knot(knots, s, pos, vel, acc);
            const t_double len = end - s;
            // Meeting the bound ahead, the ceiling while rising, the floor while falling: the gap
            // is a parabola along the stretch.
            t_double g0, g1, g2;
            if (dir == 1) {
                g0 = hi_s - pos;
                g1 = hi_v - vel;
                g2 = -acc * 0.5;
            } else {
                g0 = pos - lo_s;
                g1 = vel - lo_v;
                g2 = (acc - lo_a) * 0.5;
            }
            const t_double d = exact_closing(g0, g1, g2, len);
            if (d >= 0.0) {
                const t_double at = s + d;
                pos = pos + (vel + acc * 0.5 * d) * d;
                if (dir == 1) {
                    dir = -1;
                    // The ball above, not the outer bound, was met: it turns up at the same time,
                    // and is foreseen rising from there. The plain steps spare the top voice this,
                    // but at a fine rate it turns all the same: the ball below, turning early, is
                    // clamped onto where the top ball stood, which the top ball's move passes.
                    if (has_above && above0 + above_vel * at < outer_hi) {
                        if (frame && em.sent_count[v + 1] < kExactMaxSent)
                            em.sent[v + 1][em.sent_count[v + 1]++] = at;
                        if (above_vel < 0.0) {
                            above0 = above0 + (above_vel - em.rise[v + 1]) * at;
                            above_vel = em.rise[v + 1];
                        }
                    }
                } else {
                    dir = 1;
                    // The ball below was met while it rose, and has not turned at this ball (it
                    // sent no turn still to come): it should have turned down then, but has
                    // stepped already. It turns now, as in the plain steps.
                    if (frame && below && next_sent == sent_count &&
                        exact_path_at(*below, seg, at) > outer_lo &&
                        exact_speed_at(*below, seg, at) > 0.0 && below->end_vel > 0.0)
                        mo.direction[v - 1] = -1;
                }
                s = at;
                continue;
            }
            pos = pos + (vel + acc * 0.5 * len) * len;
            vel_end = vel + acc * len;
            acc_end = acc;
            s = end;
        }
    };
    run(1.0, path, true);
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
    const t_double rise_end = (grad + grad) * t_end, fall_end = (b + b) * t_end;
    // A turn at the very end of the frame, or a clamp, leaves the speed of the new direction.
    if ((dir == 1) != (vel_end > 0.0) || s < 1.0) {
        vel_end = dir == 1 ? rise_end : fall_end;
        acc_end = 0.0;
    }
    path.end_vel = vel_end;
    path.end_acc = acc_end;
    if (path.count == 0) exact_knot(path, 0.0, pos, vel_end, 0.0);
    const t_double out_pos = pos;
    const int out_dir = dir;
    const t_double vel_ref = vel_end;

    // The window's mean: the end position, and the motion in the frame's second half and in the
    // next half frame relative to the speed at the instant. The next half frame is foreseen:
    // the ball below goes on from where it ended as it moved there, the ball above as foreseen.
    t_double out = pos;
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
    mo.ball[v] = out_pos;
    mo.direction[v] = out_dir;
    em.rise[v] = rise_end;
    em.fall[v] = fall_end;

    // A straight next half frame (no cap, a straight ball below, no neighbour at the outer bounds)
    // holds at most the turn where the ball meets its bound ahead, in closed form.
    const t_double hi_1 = has_above ? above0 + above_vel : outer_hi;
    const t_double hi_b = has_above ? above0 + above_vel * 1.5 : outer_hi;
    const t_double lo_b = below ? lo_end + below->end_vel * 0.5 : outer_lo;
    const t_double w_1 = hi_1 - lo_end, w_b = hi_b - lo_b;
    if (acc_end == 0.0 &&
        (!below || (below->end_acc == 0.0 && lo_end > outer_lo && lo_b > outer_lo)) &&
        hi_1 <= outer_hi && hi_b <= outer_hi && w_1 > kExactLeastWidth && w_b > kExactLeastWidth &&
        f0 <= fmax * w_1 && f0 <= fmax * w_b) [[likely]] {
        const t_double gap_a = out_dir == 1 ? hi_1 - out_pos : out_pos - lo_end;
        const t_double gap_b =
            out_dir == 1 ? hi_b - (out_pos + vel_ref * 0.5) : out_pos + vel_ref * 0.5 - lo_b;
        if (gap_b < 0.0) {
            const t_double d = gap_a > 0.0 ? 0.5 * (gap_a / (gap_a - gap_b)) : 0.0;
            out += exact_window_part((out_dir == 1 ? fall_end : rise_end) - vel_ref, 0.0, 1.0 + d,
                                     1.5, 1.0);
        }
        return out;
    }
    // Else the next half frame is solved as the frame was.
    exact_path ahead, below_ahead;
    ahead.count = 0;
    if (below) {
        below_ahead.count = 1;
        below_ahead.k[0] = {1.0, lo_end, below->end_vel, below->end_acc};
        below = &below_ahead;
        seg = 0;
    }
    s = 1.0;
    run(1.5, ahead, false);
    for (int i = 0; i < ahead.count; ++i) {
        const t_double e = i + 1 < ahead.count ? ahead.k[i + 1].s : 1.5;
        const t_double dv = ahead.k[i].vel - vel_ref;
        if (e > ahead.k[i].s && (dv != 0.0 || ahead.k[i].acc != 0.0))
            out += exact_window_part(dv, ahead.k[i].acc, ahead.k[i].s, e, 1.0);
    }
    return out;
    mo.ball[v] = out_pos;
    mo.direction[v] = out_dir;
    em.rise[v] = rise_end;
    em.fall[v] = fall_end;
    return out;
}

// Moves the ball of voice v (of two or more) by one frame and returns its sample.
[[gnu::always_inline]] inline t_double bounce_ptr_exact_step(bounce_state *x, bounce_motion &mo,
                                                             exact_motion &em, t_int v,
                                                             const exact_voice_input &in) {
    // Most frames: no turn sent, a ball below that went straight, and up to the window's end no
    // cap, no bound met and no neighbour at the outer bounds. The ball goes straight on.
    const exact_path *below = v > 0 ? &em.path[v - 1] : nullptr;
    {
        bounce_voice_memo &memo = x->memo[v];
        const t_double grad = in.grad;
        const t_double srate = in.srate;
        const t_double t_free = recall(memo.t, in.f0, [srate](t_double f) { return f / srate; });
        const t_double rise = (grad + grad) * t_free;
        const t_double fall = (falling_slope(memo, grad) * 2.0) * t_free;
        const t_double pos = mo.ball[v];
        const bool rising = mo.direction[v] == 1;
        const t_double vel = rising ? rise : fall;
        const bool has_above = v + 1 < mo.count;
        const t_double hi_a = has_above ? mo.ball[v + 1] : in.outer_hi;
        const t_double hi_v =
            has_above ? (mo.direction[v + 1] == 1 ? em.rise[v + 1] : em.fall[v + 1]) : 0.0;
        // A path always has its first knot, at 0.
        const t_double lo_a = below ? below->k[0].y : in.outer_lo;
        const t_double lo_v = below ? below->k[0].vel : 0.0;
        const bool straight_below = !below || ((below->count == 1) & (below->k[0].acc == 0.0));
        const t_double lo_b = lo_a + lo_v * 1.5;
        const t_double hi_b = hi_a + hi_v * 1.5;
        const t_double end = pos + vel;
        const t_double ahead = pos + vel * 1.5;
        const t_double gap_1 = rising ? hi_a + hi_v - end : end - (lo_a + lo_v);
        const t_double gap_b = rising ? hi_b - ahead : ahead - lo_b;
        // One branch for all the tests: each alone is unpredictable enough to cost more. The
        // range's edges, its width and the cap are tested at the frame's start and at the
        // window's end together.
        const exact_pair lo = exact_pair::of(lo_a, lo_b), hi = exact_pair::of(hi_a, hi_b);
        const exact_pair w = hi - lo;
        const exact_pair pairs_hold = (exact_pair::both(in.outer_lo) <= lo) &
                                      (hi <= exact_pair::both(in.outer_hi)) &
                                      (exact_pair::of(lo_a, pos) <= exact_pair::of(pos, hi_a)) &
                                      (exact_pair::both(kExactLeastWidth) < w) &
                                      (exact_pair::both(in.f0) <= exact_pair::both(in.fmax) * w);
        const bool straight =
            (em.sent_count[v] == 0) & straight_below & (gap_1 > 0.0) & pairs_hold.all();
        if (straight) [[likely]] {
            exact_path &path = em.path[v];
            path.count = 1;
            path.k[0] = {0.0, pos, vel, 0.0};
            path.end_vel = vel;
            path.end_acc = 0.0;
            mo.ball[v] = end;
            em.rise[v] = rise;
            em.fall[v] = fall;
            // A turn foreseen in the next half frame: its corner's part of the window's mean.
            if (gap_b <= 0.0) [[unlikely]] {
                const t_double d = 0.5 * (gap_1 / (gap_1 - gap_b));
                const t_double r = 0.5 - d;
                return end + ((rising ? fall : rise) - vel) * (r * r * 0.5);
            }
            return end;
        }
        // A ball below that turned in the frame, on straight stretches, and this ball meeting
        // nothing, or only the turn the ball below sent up: the gap and the width are least at a
        // knot below or at an end.
        if (below && below->count > 1 && below->count <= kExactBentKnots && em.sent_count[v] <= 1 &&
            below->end_acc == 0.0) {
            // A falling ball sent up turns at that time; a rising one goes on.
            const bool turns = em.sent_count[v] == 1 && !rising;
            const t_double at = turns ? em.sent[v][0] : 1.0;
            const t_double turn_y = pos + vel * at;
            const t_double vel_1 = turns ? rise : vel;
            const bool rising_1 = rising || turns;
            const t_double end_1 = turn_y + vel_1 * (1.0 - at);
            const t_double ahead_1 = end_1 + vel_1 * 0.5;
            const t_double lo_1 = mo.ball[v - 1];
            const t_double lo_e = lo_1 + below->end_vel * 0.5;
            const t_double hi_1 = hi_a + hi_v;
            const t_double w_1 = hi_1 - lo_1, w_e = hi_b - lo_e;
            const t_double gap_end = rising_1 ? hi_1 - end_1 : end_1 - lo_1;
            const t_double gap_ahead = rising_1 ? hi_b - ahead_1 : ahead_1 - lo_e;
            bool quiet = (at >= 0.0) & (at <= 1.0) & (hi_a <= in.outer_hi) & (hi_b <= in.outer_hi) &
                         (pos <= hi_a) & (lo_1 >= in.outer_lo) & (lo_e >= in.outer_lo) &
                         (gap_end > 0.0) & (w_1 > kExactLeastWidth) & (w_e > kExactLeastWidth) &
                         (in.f0 <= in.fmax * w_1) & (in.f0 <= in.fmax * w_e);
            // Falling, the ball must stay clear of the ball below up to its turn (where the two
            // meet, so a knot there is not tested).
            const t_double clear_until = turns ? at * (1.0 - 1e-9) : 1.0;
            for (int i = 0; i < below->count; ++i) {
                const exact_knot_at &k = below->k[i];
                const t_double w = hi_a + hi_v * k.s - k.y;
                const bool falling_here = !rising && k.s < clear_until;
                quiet = quiet & (k.acc == 0.0) & (k.y >= in.outer_lo) & (w > kExactLeastWidth) &
                        (in.f0 <= in.fmax * w) & (!falling_here | (pos + vel * k.s - k.y > 0.0));
            }
            if (quiet) {
                exact_path &path = em.path[v];
                path.count = turns ? 2 : 1;
                path.k[0] = {0.0, pos, vel, 0.0};
                path.k[1] = {at, turn_y, vel_1, 0.0};
                path.end_vel = vel_1;
                path.end_acc = 0.0;
                mo.ball[v] = end_1;
                mo.direction[v] = rising_1 ? 1 : -1;
                em.rise[v] = rise;
                em.fall[v] = fall;
                em.sent_count[v] = 0;
                t_double out = end_1;
                // The turn's corner where it lies in the frame's second half.
                if (turns && at > 0.5) {
                    const t_double r = at - 0.5;
                    out += (rise - fall) * (r * r * 0.5);
                }
                // A turn foreseen in the next half frame.
                if (gap_ahead <= 0.0) {
                    const t_double d = 0.5 * (gap_end / (gap_end - gap_ahead));
                    const t_double r = 0.5 - d;
                    out += ((rising_1 ? fall : rise) - vel_1) * (r * r * 0.5);
                }
                return out;
            }
        }
    }
    return exact_step_general(x, mo, em, v, in);
}
