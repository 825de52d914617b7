// The per-block sample loop: every frame, each voice from the lowest up gets its range from the
// outer bounds and its neighbours' balls, its frequency (modulated, capped) and its limited
// gradient, and then the voice step moves its ball and writes its sample; the optional DC
// blocker filters that sample in place.
//
// The voice step, voicemode(x, motion, v, lo, hi, grad, t), moves the ball of voice v by one frame
// and returns the voice's sample; it is a template parameter, so each mode's loop calls (and
// inlines) its step directly. Inputs and outputs must not share memory: outputs are written while
// later voices' inputs are still unread.
//
// Given a render(x, v, pos, lo, hi) as well, the step only moves the ball and returns where it
// lands; the loop then renders each voice's samples for a run of frames after their motion, in
// the same order per voice and from the same values, so the output is the same to the bit. With
// few voices this lets the renders of several frames overlap, where in line each waits for the
// last.
#pragma once

#include "bounce_record.h"
#include "double_bits.h"
#include "memo.h"
#include "relaxed.h"
#include "voice_motion.h"
#include <limits>

#include <cfloat>
#include <cmath>
#include <cstdint>

constexpr t_double kMinRangeWidth = 0.0044;
constexpr t_double kMinFrequency = 0.001; // Hz
constexpr t_double kMinSymmetry = 0.001;
constexpr t_double kMaxSymmetry = 0.999;
constexpr t_double kGradientAtMinSymmetry = 1000.0;
constexpr t_double kGradientAtMaxSymmetry = 1.001001001001001; // 1 / 0.999 in double
constexpr t_double kLeastUpperGradient = 2.0;
constexpr t_double kDcBlockerGain = 0.998;
// Relative margin of the limiter's division-free test; far above double rounding (1.1e-16).
constexpr t_double kLimiterMargin = 1.000001;
constexpr t_double kLeastFastGradient = 1.0009;

template <class H>
t_double bounce_fmcalc(t_bounce<H> *x, const bounce_motion &m, t_int curr_voice, t_double input);
inline t_double bounce_alimit(t_double a, t_double width, t_double t);
inline t_double bounce_alimit_remembered(bounce_voice_memo &memo, t_double a, t_double width,
                                         t_double t);
inline t_double bounce_dcblock(t_double input, t_double *lastinput, t_double *lastoutput,
                               t_double gain);

// ins: 2n+2 vectors in inlet order (only connected ones are read); outs: n vectors.
template <auto voicemode, auto render = nullptr, class H>
void bounce_perform64(t_bounce<H> *x, t_double **ins, t_double **outs, long sampleframes) {
    constexpr bool deferred = render != nullptr;
    const t_int n = x->voice_count;
    const bool lo_conn = load_relaxed(x->bound_lo_conn) != 0;
    const bool hi_conn = load_relaxed(x->bound_hi_conn) != 0;
    const t_double *lo_src = lo_conn ? ins[0] : &x->bound_lo;
    const t_double *hi_src = hi_conn ? ins[1] : &x->bound_hi;
    // The connection flags hold still during a block. Each voice's sources and output, in a local
    // table that no output store can alias: a stored source is read at offset 0 in every frame
    // (step 0), a signal at the frame's offset (step 1).
    struct voice_io {
        const t_double *hz;
        long hz_step;
        const t_double *symm;
        t_double *out;
    } io[kMaxVoices];
    for (t_int v = 0; v < n; ++v) {
        const bool hz_conn = load_relaxed(x->hz_conn[v]) != 0;
        x->hz[v] = hz_conn ? ins[v + 2] : &x->hzFloat[v];
        x->symm[v] = load_relaxed(x->symm_conn[v]) ? ins[n + 2 + v] : nullptr;
        x->out[v] = outs[v];
        io[v] = {x->hz[v], hz_conn ? 1 : 0, x->symm[v], outs[v]};
    }
    const t_double srate = load_relaxed(x->srate);
    if (double_bits(srate) != double_bits(x->memo_srate)) {
        for (t_int v = 0; v < n; ++v)
            forget(x->memo[v].t);
        x->memo_srate = srate;
    }
    bounce_motion m;
    for (t_int v = 0; v < n; ++v) {
        // A ball that a non-finite bound left non-finite restarts at 0, so that the first frame
        // with finite inputs again moves a finite ball (the clamp then puts it into range).
        m.ball[v] = std::isfinite(x->ball_loc[v]) ? x->ball_loc[v] : 0.0;
        m.direction[v] = x->direction[v];
        m.fold[v] = x->ptr_fold[v];
        m.fold_dir[v] = x->ptr_fold_dir[v];
    }
    m.ball[n] = std::numeric_limits<t_double>::infinity();
    m.count = n;
    t_double *const ball_loc = m.ball;

    // The DC blocker, then the store; a message switches the blocker at the next sample.
    const auto put_sample = [x, &io](t_int v, long frame, t_double sample) {
        if (load_relaxed(x->dcblock_on[v])) {
            sample = bounce_dcblock(sample, &x->dc_prev_in[v], &x->dc_prev_out[v], kDcBlockerGain);
        }
        io[v].out[frame] = sample;
    };
    // A deferred render works through runs of kRenderRun frames; an inline one takes the block.
    constexpr long kRenderRun = 32; // 32 x 10 staged frames: 7.5 KiB of stack
    struct staged_frame {
        t_double pos, lo, hi;
    } staged[deferred ? kRenderRun : 1][kMaxVoices];
    const long run = deferred ? kRenderRun : sampleframes;

    for (long start = 0; start < sampleframes; start += run) {
        const long end = sampleframes - start < run ? sampleframes : start + run;
        for (long frame = start; frame < end; ++frame) {
            t_double outer_hi = load_relaxed(hi_src[hi_conn ? frame : 0]);
            t_double this_lo = load_relaxed(lo_src[lo_conn ? frame : 0]);
            // The outer lower bound as every voice's floor sees it in this frame.
            const t_double lo_now = this_lo;
            // Raise an inverted or too narrow outer range; a stored bound keeps the raise.
            if (this_lo > outer_hi - kMinRangeWidth) [[unlikely]] {
                outer_hi = static_cast<t_double>(n + 1) * kMinRangeWidth + this_lo;
                // An infinite raise is kept for this frame only, so it cannot outlive a bad bound.
                if (!hi_conn && std::isfinite(outer_hi)) store_relaxed(x->bound_hi, outer_hi);
            }
            // A message changes these for the next frame.
            const t_double fmax = load_relaxed(x->fmax);
            const bool fm_on = load_relaxed(x->fm_on) != 0;

            for (t_int v = 0; v < n; ++v) {
                t_double this_hi = outer_hi;
                // The ball above, from the previous frame, is this voice's ceiling.
                if (ball_loc[v + 1] < this_hi) this_hi = ball_loc[v + 1];
                if (this_lo >= this_hi - kMinRangeWidth) [[unlikely]] {
                    this_hi = this_lo + kMinRangeWidth;
                }
                const t_double width = this_hi - this_lo;

                const t_double input = load_relaxed(io[v].hz[frame * io[v].hz_step]);
                t_double f0 = fm_on ? bounce_fmcalc(x, m, v, input) : input;
                const t_double cap = fmax * width;
                // The cap is tested first, so a cap below the floor wins; NaN goes to the floor.
                if (f0 > cap) [[unlikely]] {
                    f0 = cap;
                } else if (!(f0 >= kMinFrequency)) [[unlikely]] {
                    f0 = kMinFrequency;
                }
                bounce_voice_memo &memo = x->memo[v];
                const t_double t = recall(memo.t, f0, [srate](t_double f) { return f / srate; });

                t_double a;
                if (io[v].symm) {
                    const t_double symm_l = io[v].symm[frame];
                    if (symm_l < kMinSymmetry) {
                        a = kGradientAtMinSymmetry;
                    } else if (symm_l > kMaxSymmetry) {
                        a = kGradientAtMaxSymmetry;
                    } else {
                        a = 1 / symm_l;
                    }
                } else {
                    a = load_relaxed(x->grad[v]);
                }
                const t_double grad = bounce_alimit_remembered(memo, a, width, t);

                const t_double sample = voicemode(x, m, v, this_lo, this_hi, grad, t);
                if constexpr (deferred) {
                    staged[frame - start][v] = {sample, this_lo, this_hi};
                } else {
                    put_sample(v, frame, sample);
                }

                // The floor of the voice above: this ball, or the outer lower bound if higher.
                const t_double ball = ball_loc[v];
                this_lo = ball < lo_now ? lo_now : ball;
                // Keep the stored frequency current, so a voice goes on at its last signal value.
                if (io[v].hz_step) store_relaxed(x->hzFloat[v], input);
            }
        }
        if constexpr (deferred) {
            for (t_int v = 0; v < n; ++v) {
                for (long frame = start; frame < end; ++frame) {
                    const staged_frame &f = staged[frame - start][v];
                    put_sample(v, frame, render(x, v, f.pos, f.lo, f.hi));
                }
            }
        }
    }
    x->curr_v = n;
    for (t_int v = 0; v < n; ++v) {
        x->ball_loc[v] = m.ball[v];
        x->direction[v] = m.direction[v];
        x->ptr_fold[v] = m.fold[v];
        x->ptr_fold_dir[v] = m.fold_dir[v];
    }
}

// The frequency input of voice curr_voice, modulated by the balls: |sum * input|, the sum being 1
// plus every nonzero depth times its ball. Balls below curr_voice count with this frame's
// positions, the others with the previous frame's. For frames with the matrix on.
template <class H>
[[gnu::always_inline]] inline t_double bounce_fmcalc(t_bounce<H> *x, const bounce_motion &m,
                                                     t_int curr_voice, t_double input) {
    t_double sum = 1.0;
    for (t_int i = 0; i < x->voice_count; ++i) {
        const t_double depth = load_relaxed(x->fm[i][curr_voice]);
        // A NaN depth counts as nonzero.
        if (depth != 0) sum = sum + depth * m.ball[i];
    }
    return std::fabs(sum * input);
}

// The gradient a, limited so that a frame's move stays within half the range of width `width`
// at t cycles per frame. A NaN gradient falls to the lower limit.
inline t_double bounce_alimit(t_double a, t_double width, t_double t) {
    t_double upper = width / (t * 4.0);
    if (!(upper >= kLeastUpperGradient)) upper = kLeastUpperGradient;
    const t_double lower = upper / (upper - 1.0);
    if (a > upper) return upper;
    if (a < lower || std::isnan(a)) return lower;
    return a;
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
            if (a * q * kLimiterMargin <= width) [[likely]] {
                return a;
            }
        } else if (a >= kLeastFastGradient) {
            const t_double k = recall(memo.limit_k, a, [](t_double g) { return g / (g - 1.0); });
            if (k * q * kLimiterMargin <= width) return a;
        }
        if (width * kLimiterMargin < kLeastUpperGradient * q) return kLeastUpperGradient;
    }
    return bounce_alimit(a, width, t);
}

// One step of the DC blocker y = gain * y' + (x - x'). A state that is no longer finite restarts
// from 0, and an output that has decayed into subnormal numbers is flushed to 0, as put out and
// as kept: subnormal arithmetic is very slow on many processors, and such values are far below
// audibility.
inline t_double bounce_dcblock(t_double input, t_double *lastinput, t_double *lastoutput,
                               t_double gain) {
    t_double output = gain * *lastoutput + (input - *lastinput);
    if (std::isfinite(output)) {
        if (std::fabs(output) < DBL_MIN && output != 0.0) output = 0.0;
        *lastinput = input;
        *lastoutput = output;
    } else {
        *lastinput = 0.0;
        *lastoutput = 0.0;
    }
    return output;
}
