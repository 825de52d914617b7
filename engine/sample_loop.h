// The per-block sample loop: every frame, each voice from the lowest up gets its range from the
// outer bounds and its neighbours' balls, its frequency (modulated, capped) and its limited
// gradient; the voice step then moves its ball and gives its sample, which the optional DC
// blocker filters before it is stored.
#pragma once

#include "bounce_record.h"
#include "dc_blocker.h"
#include "double_bits.h"
#include "inlet_layout.h"
#include "lane_double.h"
#include "limiter.h"
#include "memo.h"
#include "relaxed.h"
#include "symmetry.h"
#include "voice_motion.h"

#include <cmath>
#include <cstdint>
#include <limits>

constexpr t_double kMinRangeWidth = 0.0044;
constexpr t_double kMinFrequency = 0.001; // Hz

// Where a block reads and writes. The connection flags hold still during a block. Each voice's
// sources and output sit in a local table that no output store can alias: a stored source is
// read at offset 0 in every frame (step 0), a signal at the frame's offset (step 1).
struct bounce_block_io {
    const t_double *lo_src, *hi_src;
    bool lo_conn, hi_conn;
    t_double srate;
    struct voice_io {
        const t_double *hz;
        long hz_step;
        const t_double *symm; // null: the stored gradient
        t_double *out;
    } voice[kMaxVoices];
};

// One voice's values for one frame, as the step takes them.
struct bounce_voice_frame {
    t_double lo, hi, grad, t;
    t_double input;     // the frequency input as read, before modulation and cap
    t_double modulated; // after modulation, before the cap and the floor
};

// Block setup: the source table, the record's per-block pointers, the memo of t when the rate
// has changed, and the balls into the motion locals.
[[gnu::always_inline]] inline void bounce_block_setup(bounce_state *x, t_double **ins,
                                                      t_double **outs, bounce_block_io &io,
                                                      bounce_motion &m) {
    const t_int n = x->voice_count;
    io.lo_conn = load_relaxed(x->bound_lo_conn) != 0;
    io.hi_conn = load_relaxed(x->bound_hi_conn) != 0;
    io.lo_src = io.lo_conn ? ins[kLowerBoundInlet] : &x->bound_lo;
    io.hi_src = io.hi_conn ? ins[kUpperBoundInlet] : &x->bound_hi;
    for (t_int v = 0; v < n; ++v) {
        const bool hz_conn = load_relaxed(x->hz_conn[v]) != 0;
        x->hz[v] = hz_conn ? ins[frequency_inlet(v)] : &x->hzFloat[v];
        x->symm[v] = load_relaxed(x->symm_conn[v]) ? ins[symmetry_inlet(n, v)] : nullptr;
        x->out[v] = outs[v];
        io.voice[v] = {x->hz[v], hz_conn ? 1 : 0, x->symm[v], outs[v]};
    }
    io.srate = load_relaxed(x->srate);
    if (double_bits(io.srate) != double_bits(x->memo_srate)) {
        for (t_int v = 0; v < n; ++v)
            forget(x->memo[v].t);
        x->memo_srate = io.srate;
    }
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
}

// The frame's outer range: the bounds from their sources, an inverted or too narrow range raised.
// A stored upper bound keeps the raise.
struct bounce_outer_range {
    t_double lo, hi;
};
[[gnu::always_inline]] inline bounce_outer_range
bounce_frame_range(bounce_state *x, const bounce_block_io &io, long frame) {
    t_double hi = load_relaxed(io.hi_src[io.hi_conn ? frame : 0]);
    const t_double lo = load_relaxed(io.lo_src[io.lo_conn ? frame : 0]);
    if (lo > hi - kMinRangeWidth) [[unlikely]] {
        hi = static_cast<t_double>(x->voice_count + 1) * kMinRangeWidth + lo;
        // An infinite raise is kept for this frame only, so it cannot outlive a bad bound.
        if (!io.hi_conn && std::isfinite(hi)) store_relaxed(x->bound_hi, hi);
    }
    return {lo, hi};
}

// The frequency input of voice v, modulated by the balls: |sum * input|, the sum being 1 plus
// every nonzero depth times its ball. Balls below v count with this frame's positions, the others
// with the previous frame's. For frames with the matrix on.
[[gnu::always_inline]] inline t_double bounce_fmcalc(bounce_state *x, const bounce_motion &m,
                                                     t_int v, t_double input) {
    t_double sum = 1.0;
    for (t_int i = 0; i < x->voice_count; ++i) {
        const t_double depth = load_relaxed(x->fm[i][v]);
        // A NaN depth counts as nonzero.
        if (depth != 0) sum = sum + depth * m.ball[i];
    }
    return bounce_fabs(sum * input);
}

// Voice v's range, frequency per frame and gradient for this frame. Its floor is this_lo; its
// ceiling the outer upper bound or the ball above (from the previous frame), if lower.
[[gnu::always_inline]] inline bounce_voice_frame
bounce_derive_voice(bounce_state *x, const bounce_motion &m, const bounce_block_io &io, t_int v,
                    long frame, t_double outer_hi, t_double this_lo, t_double fmax, bool fm_on) {
    const bounce_block_io::voice_io &vio = io.voice[v];
    t_double this_hi = outer_hi;
    if (m.ball[v + 1] < this_hi) this_hi = m.ball[v + 1];
    if (this_lo >= this_hi - kMinRangeWidth) [[unlikely]] {
        this_hi = this_lo + kMinRangeWidth;
    }
    const t_double width = this_hi - this_lo;

    const t_double input = load_relaxed(vio.hz[frame * vio.hz_step]);
    const t_double modulated = fm_on ? bounce_fmcalc(x, m, v, input) : input;
    t_double f0 = modulated;
    const t_double cap = fmax * width;
    // The cap is tested first, so a cap below the floor wins; NaN goes to the floor.
    if (f0 > cap) [[unlikely]] {
        f0 = cap;
    } else if (!(f0 >= kMinFrequency)) [[unlikely]] {
        f0 = kMinFrequency;
    }
    bounce_voice_memo &memo = x->memo[v];
    const t_double srate = io.srate;
    const t_double t = recall(memo.t, f0, [srate](t_double f) { return f / srate; });

    t_double a;
    if (vio.symm) {
        a = symmetry_gradient<lane_double>(vio.symm[frame]);
    } else {
        a = load_relaxed(x->grad[v]);
    }
    return {this_lo, this_hi, bounce_alimit_remembered(memo, a, width, t), t, input, modulated};
}

// The sample store: the DC blocker, then the output vector. A message switches the blocker at
// the next sample.
[[gnu::always_inline]] inline void bounce_store_sample(bounce_state *x, const bounce_block_io &io,
                                                       t_int v, long frame, t_double sample) {
    if (load_relaxed(x->dcblock_on[v])) {
        sample = bounce_dcblock(sample, &x->dc_prev_in[v], &x->dc_prev_out[v], kDcBlockerGain);
    }
    io.voice[v].out[frame] = sample;
}

// The store-back: the balls from the motion locals into the record.
[[gnu::always_inline]] inline void bounce_store_back(bounce_state *x, const bounce_motion &m) {
    const t_int n = m.count;
    x->curr_v = n;
    for (t_int v = 0; v < n; ++v) {
        x->ball_loc[v] = m.ball[v];
        x->direction[v] = m.direction[v];
        x->ptr_fold[v] = m.fold[v];
        x->ptr_fold_dir[v] = m.fold_dir[v];
    }
}

// Below this many voices the shaper renders its samples after their motion: with few voices
// little other work hides the chain from a ball to its shaped sample (two dependent divisions).
// From about eight voices the extra pass costs more than it saves (measured: docs/performance.md).
constexpr t_int kShaperInlineVoices = 8;

// A deferred render works through runs of this many frames: 32 x 10 staged frames, 7.5 KiB of
// stack.
constexpr long kRenderRun = 32;

// What the deferred render needs of one voice-frame: where the ball landed and its range.
struct bounce_staged_frame {
    t_double pos, lo, hi;
};

// The deferred render: each voice's samples of a run of frames, after their motion, in the same
// order per voice and from the same values as in line, so the output is the same to the bit. With
// few voices the renders of several frames then overlap, where in line each waits for the last.
template <auto render>
[[gnu::always_inline]] inline void
bounce_render_staged(bounce_state *x, const bounce_block_io &io,
                     const bounce_staged_frame (&staged)[kRenderRun][kMaxVoices], t_int n,
                     long start, long end) {
    for (t_int v = 0; v < n; ++v) {
        for (long frame = start; frame < end; ++frame) {
            const bounce_staged_frame &f = staged[frame - start][v];
            bounce_store_sample(x, io, v, frame, render(x, v, f.pos, f.lo, f.hi));
        }
    }
}

// The block in the plain loop alone, with the mode's voice step; bounce_render_block takes the
// wavefront where it can, to the same bits. For tests and benchmarks that compare the two.
void bounce_render_block_plain(bounce_state *x, t_double **ins, t_double **outs, long frames);

// The loop. The voice step, voicemode(x, motion, v, lo, hi, grad, t), moves the ball of voice v by
// one frame and returns the voice's sample; as a template parameter it is called (and inlined)
// directly. Given a render(x, v, pos, lo, hi) as well, the step only moves the ball and returns
// where it lands, and bounce_render_staged renders the samples.
// ins: 2n+2 vectors in inlet order (only connected ones are read); outs: n vectors. Inputs and
// outputs must not share memory: outputs are written while later voices' inputs are still unread.
template <auto voicemode, auto render = nullptr>
void bounce_perform64(bounce_state *x, t_double **ins, t_double **outs, long sampleframes) {
    constexpr bool deferred = render != nullptr;
    const t_int n = x->voice_count;
    bounce_block_io io;
    bounce_motion m;
    bounce_block_setup(x, ins, outs, io, m);
    // The balls as the steps leave them, read through a pointer, and the inline sample store
    // through a lambda: written plainly, GCC 12 makes the loop up to 6 % longer (one shaped voice
    // at -O3; PTR voices at -O2).
    const t_double *const ball_loc = m.ball;
    const auto put_sample = [x, &io](t_int v, long frame, t_double sample) {
        bounce_store_sample(x, io, v, frame, sample);
    };

    bounce_staged_frame staged[deferred ? kRenderRun : 1][kMaxVoices];
    const long run = deferred ? kRenderRun : sampleframes;
    for (long start = 0; start < sampleframes; start += run) {
        const long end = sampleframes - start < run ? sampleframes : start + run;
        for (long frame = start; frame < end; ++frame) {
            const bounce_outer_range outer = bounce_frame_range(x, io, frame);
            // A message changes these for the next frame.
            const t_double fmax = load_relaxed(x->fmax);
            const bool fm_on = load_relaxed(x->fm_on) != 0;

            t_double this_lo = outer.lo;
            for (t_int v = 0; v < n; ++v) {
                const bounce_voice_frame f =
                    bounce_derive_voice(x, m, io, v, frame, outer.hi, this_lo, fmax, fm_on);
                const t_double sample = voicemode(x, m, v, f.lo, f.hi, f.grad, f.t);
                if constexpr (deferred) {
                    staged[frame - start][v] = {sample, f.lo, f.hi};
                } else {
                    put_sample(v, frame, sample);
                }
                // The floor of the voice above: this ball, or the outer lower bound if higher.
                const t_double ball = ball_loc[v];
                this_lo = ball < outer.lo ? outer.lo : ball;
                // Keep the stored frequency current, so a voice goes on at its last signal value.
                if (io.voice[v].hz_step) store_relaxed(x->hzFloat[v], f.input);
            }
        }
        if constexpr (deferred) bounce_render_staged<render>(x, io, staged, n, start, end);
    }
    bounce_store_back(x, m);
}
