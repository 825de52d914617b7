// The sample loop along the wavefront: the same block as bounce_perform64, to the bit, for the
// patches that need none of its per-frame generality (no modulation matrix), stepped by a
// compiled kernel (wavefront_kernel.h) without branches on the turns. Moving bound and symmetry
// signals take kernels that read them per frame; the outer range of each frame is made here,
// once a block, as the plain loop makes it.
//
// The block's stored values are read once at its start: a message that lands while a block runs
// takes effect at the next block instead of the next frame. The rare voice-frames (a range at
// its least width, a capped or floored frequency, a limited gradient, a ball beyond its bound)
// go to the plain per-voice code below; mode 1's corner polynomials are computed in the step
// for every lane and kept where it turned; the DC blocker filters each voice's block at the end.
// Anything the kernel's premises do not cover (non-finite or very large values, an unusual
// gradient or shape) leaves the block to bounce_perform64.
#include "wavefront_loop.h"
#include "bounce_record.h"
#include "double_bits.h"
#include "inlet_layout.h"
#include "lane_double.h"
#include "memo.h"
#include "motion_formulas.h"
#include "ptr_corner.h"
#include "ptr_step.h"
#include "relaxed.h"
#include "sample_loop.h"
#include "shaper_step.h"
#include "symmetry.h"
#include "voice_motion.h"
#include "wavefront_job.h"
#include "wavefront_kernels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>

static_assert(sizeof(wavefront_cache) <= kWavefrontCacheBytes &&
              alignof(wavefront_cache) <= alignof(bounce_state));

namespace {

// The cache in the record's room for it.
wavefront_cache &cache_of(bounce_state *x) {
    return *std::launder(reinterpret_cast<wavefront_cache *>(x->wavefront));
}

// Up to four voices, two to a parity, fill an SSE2 vector as well as a 256-bit one half-empty;
// from five the 256-bit kernel steps one vector a parity where SSE2 steps two or three.
constexpr t_int kWavefrontWideVoices = 5;
// Bounds, balls and folds within this magnitude keep every rounding error far below the least
// width, which the kernel's exact selections rely on.
constexpr t_double kWavefrontMaxMagnitude = 65536.0;
// For a gradient a > 2 the limiter passes a exactly when width / (4t) rounds to a or more. A
// product a * 4t * m <= width with m = 1 + 2^-50 implies that: three roundings of a relative
// 2^-53 each cannot undo eight.
constexpr t_double kTightLimiterMargin = 1.0 + 0x1p-50;
// Any width at or above this is clear of the least-width rule (0.0044) for bounds of modest
// magnitude: the margin, 4.4e-9, far exceeds the rounding of hi - 0.0044 and of hi - lo.
constexpr t_double kWavefrontLeastWidth = kMinRangeWidth * 1.000001;
constexpr t_double kWavefrontMaxGradient = 1.0e6;
constexpr t_double kWavefrontMaxFrequency = 1.0e30;  // Hz
constexpr t_double kWavefrontMaxRate = 1.0e280;      // keeps 4t a normal number
constexpr t_double kWavefrontPaddingFrequency = 1.0; // of a lane without a voice: never rare
// The gradient the rows of a voice with a moving symmetry are made for; its kernel never reads
// them.
constexpr t_double kMovingSymmetryRowGradient = 2.0;

// One voice-frame through the plain code: the loop's per-voice body and the mode's voice step.
void wavefront_rare_step(void *context, const wavefront_job &job, wavefront_rare_io &io) {
    bounce_state *x = static_cast<bounce_state *>(context);
    const t_int v = io.v;
    const wavefront_voice_constants &vc = job.cache->voice[v];
    const t_double this_lo = io.lo;
    t_double this_hi = io.hi;
    if (this_lo >= this_hi - kMinRangeWidth) this_hi = this_lo + kMinRangeWidth;
    const t_double width = this_hi - this_lo;
    const t_double *hz = job.voice[v].hz;
    // With the matrix on, the kernel made the modulated frequency as the plain loop makes it.
    t_double f0 = job.fm ? io.f0_in : hz ? load_relaxed(hz[io.frame]) : vc.f0;
    const t_double cap = job.fmax * width;
    if (f0 > cap) {
        f0 = cap;
    } else if (!(f0 >= kMinFrequency)) {
        f0 = kMinFrequency;
    }
    bounce_voice_memo &memo = x->memo[v];
    const t_double srate = job.srate;
    const t_double t = recall(memo.t, f0, [srate](t_double f) { return f / srate; });
    const t_double grad = bounce_alimit_remembered(memo, io.grad_in, width, t);

    // The neighbours' directions start at 0, so a redirect shows.
    bounce_motion m;
    m.count = job.n;
    m.ball[v] = io.ball;
    m.direction[v] = io.direction;
    m.fold[v] = io.fold;
    m.fold_dir[v] = io.fold_dir;
    if (v > 0) m.direction[v - 1] = 0;
    if (v + 1 < job.n) m.direction[v + 1] = 0;
    // Mode 0 shapes by the block's copy of the amount, as the kernel does.
    io.sample = job.mode == 0
                    ? do_shaping_by(x, v, bounce_shaper_move(x, m, v, this_lo, this_hi, grad, t),
                                    this_lo, this_hi, job.cache->shape[v])
                    : bounce_ptr_voicecalc(x, m, v, this_lo, this_hi, grad, t);
    io.ball = m.ball[v];
    io.direction = m.direction[v];
    io.fold = m.fold[v];
    io.fold_dir = m.fold_dir[v];
    io.redirect_up = v + 1 < job.n && m.direction[v + 1] == 1;
    io.redirect_down = v > 0 && m.direction[v - 1] == -1;
}

// The least width w at which fmax * w reaches f0, so that the cap acts exactly where the width
// is below it; -inf where no width caps (f0 not above 0).
t_double wavefront_cap_width(t_double fmax, t_double f0) {
    if (!(f0 > 0.0)) return -std::numeric_limits<t_double>::infinity();
    t_double w = f0 / fmax;
    // The quotient is within a rounding of the answer: step down while still enough, then up.
    while (w > 0.0 && fmax * std::nextafter(w, 0.0) >= f0)
        w = std::nextafter(w, 0.0);
    while (!(fmax * w >= f0))
        w = std::nextafter(w, std::numeric_limits<t_double>::infinity());
    return w;
}

bool wavefront_same(t_double a, t_double b) {
    return double_bits(a) == double_bits(b);
}

bool wavefront_modest(t_double a) {
    return bounce_fabs(a) <= kWavefrontMaxMagnitude;
}

t_double wavefront_mask(bool on) {
    return bits_double(on ? ~std::uint64_t{0} : std::uint64_t{0});
}

// The constants of one voice, from its stored values. The divisions go through the voice's
// memos, as the plain loop's do.
void wavefront_voice_setup(bounce_state *x, wavefront_cache &c, int v, bool signal, t_double f0s,
                           t_double a, t_double shape) {
    wavefront_voice_constants &vc = c.voice[v];
    bounce_voice_memo &memo = x->memo[v];
    const t_double srate = c.srate;
    vc.f0 = f0s;
    vc.grad = a;
    const t_double f0 = f0s >= kMinFrequency ? f0s : kMinFrequency;
    vc.t = signal ? 0.0 : recall(memo.t, f0, [srate](t_double f) { return f / srate; });
    const t_double b = vc.b = falling_slope(memo, a);
    if (a > kLeastUpperGradient) {
        vc.limit_k = a;
        vc.limit_margin = kTightLimiterMargin;
    } else if (a == kLeastUpperGradient) {
        // The limiter returns 2 whatever the width; a move still must not exceed it.
        vc.limit_k = 1.0;
        vc.limit_margin = kLimiterMargin;
    } else {
        vc.limit_k = recall(memo.limit_k, a, [](t_double g) { return g / (g - 1.0); });
        vc.limit_margin = kLimiterMargin;
    }
    vc.least_width = kWavefrontLeastWidth;
    vc.cap_width = -std::numeric_limits<t_double>::infinity();
    if (!signal) {
        const t_double limit_width =
            limiter_threshold<lane_double>(vc.limit_k, vc.t * 4.0, vc.limit_margin);
        if (limit_width > vc.least_width) vc.least_width = limit_width;
        vc.cap_width = wavefront_cap_width(c.fmax, f0s);
    }
    vc.ratio_up = c.mode == 0
                      ? recall(memo.rise_ratio, a, [](t_double g) { return -1.0 / (g - 1.0); })
                      : recall(memo.turn_up, a, [b](t_double g) { return b / g; });
    vc.ratio_dn = fold_up_ratio(memo, a, b);
    vc.up_denom = vc.up_a2 = vc.up_at = vc.up_c1 = 0.0;
    vc.dn_denom = vc.dn_b2 = vc.dn_bt = vc.dn_c1 = 0.0;
    if (c.mode == 1 && !signal) {
        const auto up = ptr_corner_parts_at<lane_double>(a, b - a, a + b, vc.t);
        const auto dn = ptr_corner_parts_at<lane_double>(b, a - b, a + b, vc.t);
        vc.up_denom = up.denom;
        vc.up_a2 = up.sq;
        vc.up_at = up.off;
        vc.up_c1 = up.c1;
        vc.dn_denom = dn.denom;
        vc.dn_b2 = dn.sq;
        vc.dn_bt = dn.off;
        vc.dn_c1 = dn.c1;
    }
    vc.table = x->sin;
    vc.shaped = 0;
    vc.maxph = vc.norm = 1.0;
    // As do_shaping reads the amount, remembered the same way.
    if (c.mode == 0 && (shape >= kMinShapedAmount || shape <= -kMinShapedAmount)) {
        bounce_shape_memo &sm = memo.shape;
        if (!wavefront_same(sm.amount, shape)) {
            const t_int maxph = static_cast<t_int>(bounce_fabs(shape) * 2048.0 - 1.0);
            sm.amount = shape;
            sm.negative = shape < 0;
            sm.maxph = static_cast<t_double>(maxph);
            sm.norm = (sm.negative ? x->sinh : x->sin)[maxph];
        }
        vc.shaped = 1;
        vc.table = sm.negative ? x->sinh : x->sin;
        vc.maxph = sm.maxph;
        vc.norm = sm.norm;
    }
}

// The cache's rows at the first 32-byte boundary of their storage, wherever the record lies.
t_double *wavefront_rows_of(wavefront_cache &c) {
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(c.row_storage);
    const std::uintptr_t pad = (kWavefrontRowAlign - at % kWavefrontRowAlign) % kWavefrontRowAlign;
    return reinterpret_cast<t_double *>(c.row_storage + pad);
}

// The kernels' rows, by group and slot, from the voices' constants.
void wavefront_rows(wavefront_cache &c) {
    t_double *rows = wavefront_rows_of(c);
    const t_double inf = std::numeric_limits<t_double>::infinity();
    const int lanes = wavefront_group_lanes(c.groups);
    for (int p = 0; p < c.groups; ++p) {
        for (int k = 0; k < lanes; ++k) {
            const int v = p + c.groups * k;
            const bool valid = v < c.n;
            const wavefront_voice_constants &vc = c.voice[valid ? v : 0];
            t_double r[wf_fields];
            r[wf_lo] = valid ? c.lo : inf;
            r[wf_hi] = valid ? c.hi : inf;
            // The plain step's rule, asked for the voice below; a lane without a voice keeps
            // its bit (its ball never turns, whatever its direction).
            r[wf_nottop] = wavefront_mask(!valid || redirects_above(v - 1, c.n));
            r[wf_voice] = valid ? static_cast<t_double>(v) : inf;
            r[wf_g2t] = motion_move<lane_double>(vc.grad, vc.t);
            r[wf_b2t] = motion_move<lane_double>(vc.b, vc.t);
            r[wf_gt] = motion_half<lane_double>(vc.grad, vc.t);
            r[wf_bt] = motion_half<lane_double>(vc.b, vc.t);
            r[wf_least] = vc.least_width;
            r[wf_cap] = vc.cap_width;
            r[wf_f0] = valid ? vc.f0 : kWavefrontPaddingFrequency;
            r[wf_rup] = vc.ratio_up;
            r[wf_rdn] = vc.ratio_dn;
            r[wf_grad] = vc.grad;
            r[wf_b] = vc.b;
            r[wf_lk4] = vc.limit_k * 4.0;
            r[wf_margin] = vc.limit_margin;
            r[wf_maxph] = valid ? vc.maxph : 1.0;
            r[wf_norm] = valid ? vc.norm : 1.0;
            r[wf_shaped] = wavefront_mask(valid && vc.shaped);
            r[wf_amb] = vc.grad - vc.b;
            r[wf_bma] = vc.b - vc.grad;
            r[wf_up_at] = vc.up_at;
            r[wf_up_c1] = vc.up_c1;
            r[wf_up_denom] = vc.up_denom;
            r[wf_up_a2] = vc.up_a2;
            r[wf_dn_bt] = vc.dn_bt;
            r[wf_dn_c1] = vc.dn_c1;
            r[wf_dn_denom] = vc.dn_denom;
            r[wf_dn_b2] = vc.dn_b2;
            r[wf_apb] = vc.grad + vc.b;
            r[wf_pad] = wavefront_mask(!valid);
            for (int f = 0; f < wf_fields; ++f)
                rows[f * kWavefrontRowLanes + p * lanes + k] = r[f];
            c.table[p * lanes + k] = vc.table;
        }
    }
}

// What a block reads of the stored values, once, at its start.
struct wavefront_block_values {
    t_int n;
    t_double srate, fmax;
    t_double lo, hi, stored_hi; // the outer range of frame 0, raised as the plain loop raises it
    t_double stored_lo;         // the stored lower bound
    t_double f0[kWavefrontMaxVoices], grad[kWavefrontMaxVoices], shape[kWavefrontMaxVoices];
    bool signal[kWavefrontMaxVoices];      // a frequency signal
    bool symm_conn[kWavefrontMaxVoices];   // a symmetry signal
    bool symm_moving[kWavefrontMaxVoices]; // one that moves within the block
    bool lo_conn, hi_conn;                 // bound signals
    bool bounds_moving;                    // one of them moves within the block
};

// The patches the fast loop renders, by what is switched on and what is connected: a known mode,
// three voices or more, no exact contacts. A bound signal that holds one value over a block is
// taken as that value stored (wavefront_read); one that moves, and a symmetry signal, go to the
// kernels that read them per frame; the modulation matrix where its kernel can order the balls it
// reads (wavefront_read_matrix) and neither a symmetry nor a bound moves. A stored
// field that changes what a block renders joins this gate (when no kernel takes it) or the cache
// key (wavefront_block_values and wavefront_cache) when one does.
bool wavefront_gate(const bounce_state *x, long frames) {
    const t_int n = x->voice_count;
    if (n < wavefront_least_voices(x->mode) || n > kWavefrontMaxVoices || frames < 1) return false;
    if (x->mode != 0 && x->mode != 1) return false;
    // Exact contacts (mode 1) are the plain loop's alone.
    return !(x->mode == 1 && load_relaxed(x->exact));
}

// The matrix of the block, its nonzero depths compacted, and the fewest groups that order the
// balls it reads: one more than the most voices any entry comes from above its target.
int wavefront_read_matrix(const bounce_state *x, wavefront_matrix &fm) {
    const t_int n = x->voice_count;
    int order = 1;
    for (t_int v = 0; v < n; ++v) {
        int count = 0;
        for (t_int i = 0; i < n; ++i) {
            const t_double depth = load_relaxed(x->fm[i][v]);
            if (depth == 0) continue;
            if (i - v + 1 > order) order = static_cast<int>(i - v + 1);
            fm.from[v][count] = static_cast<int>(i);
            fm.depth[v][count] = depth;
            ++count;
        }
        fm.count[v] = count;
    }
    return order;
}

// The groups for a matrix of this order, or 0 where no kernel takes it: the block's own where
// they suffice, three with 256-bit vectors, else from five groups of two-lane vectors (wide then
// off) up to as many as the lanes of the rows hold, never more than the voices.
int wavefront_matrix_groups(int order, int n, int groups, bool &wide) {
    if (order <= groups) return groups;
    if (wide && order == 3) return 3;
    const int many = order > kWavefrontLeastManyGroups ? order : kWavefrontLeastManyGroups;
    if (many > kWavefrontMaxGroups || many > n) return 0;
    wide = false;
    return many;
}

// A connected signal's value for the whole block, when every sample of the block has the same
// bits (a constant such as a Pd sig~ gives): the block then renders as with that value stored.
// Eight samples to a test, their differences from the first gathered without a branch: a signal
// that moves shows it within its first eight.
bool wavefront_held(const t_double *in, long frames, t_double &value) {
    constexpr long kRun = 8;
    const std::uint64_t first = double_bits(load_relaxed(in[0]));
    long f = 1;
    for (; f + kRun <= frames; f += kRun) {
        std::uint64_t differ = 0;
#pragma GCC unroll 8
        for (long k = 0; k < kRun; ++k)
            differ |= double_bits(load_relaxed(in[f + k])) ^ first;
        if (differ) return false;
    }
    for (; f < frames; ++f)
        if (double_bits(load_relaxed(in[f])) != first) return false;
    value = bits_double(first);
    return true;
}

// The stored values of the block, and the values that its bound and symmetry signals hold, or
// false where they leave the kernels' premises. The range of each frame of moving bounds is
// checked as it is made (wavefront_bound_frames_of).
bool wavefront_read(const bounce_state *x, t_double **ins, long frames, wavefront_block_values &b) {
    const t_int n = b.n = x->voice_count;
    b.srate = load_relaxed(x->srate);
    b.fmax = load_relaxed(x->fmax);
    if (!(b.srate > 0.0 && b.srate <= kWavefrontMaxRate) ||
        !(b.fmax > 0.0 && b.fmax <= kWavefrontMaxFrequency))
        return false;
    // Later frames read a raised stored upper bound back, or raise a held signal's value alike,
    // and get the same range.
    b.lo_conn = load_relaxed(x->bound_lo_conn) != 0;
    b.hi_conn = load_relaxed(x->bound_hi_conn) != 0;
    b.stored_lo = b.lo = load_relaxed(x->bound_lo);
    b.stored_hi = b.hi = load_relaxed(x->bound_hi);
    b.bounds_moving = (b.lo_conn && !wavefront_held(ins[kLowerBoundInlet], frames, b.lo)) ||
                      (b.hi_conn && !wavefront_held(ins[kUpperBoundInlet], frames, b.hi));
    if (b.bounds_moving) {
        // The kernels that read the bounds per frame use no stored range: one fixed key keeps
        // the cache.
        b.lo = b.hi = 0.0;
    } else {
        if (b.lo > b.hi - kMinRangeWidth)
            b.hi = static_cast<t_double>(n + 1) * kMinRangeWidth + b.lo;
        if (!wavefront_modest(b.lo) || !wavefront_modest(b.hi)) return false;
    }
    // The kernels' waveshaper relies on the tables' first entry being 0, as sin and sinh are.
    if (x->mode == 0 && (x->sin[0] != 0.0 || x->sinh[0] != 0.0)) return false;
    for (t_int v = 0; v < n; ++v) {
        b.signal[v] = load_relaxed(x->hz_conn[v]) != 0;
        b.f0[v] = b.signal[v] ? kMinFrequency : load_relaxed(x->hzFloat[v]);
        // A symmetry signal that holds its value is as that value stored; one that moves gives
        // the kernel its gradients frame by frame, and its rows are made for an ordinary one.
        b.symm_conn[v] = load_relaxed(x->symm_conn[v]) != 0;
        t_double symmetry = 0.0;
        b.symm_moving[v] =
            b.symm_conn[v] && !wavefront_held(ins[symmetry_inlet(n, v)], frames, symmetry);
        b.grad[v] = b.symm_moving[v] ? kMovingSymmetryRowGradient
                    : b.symm_conn[v] ? symmetry_gradient<lane_double>(symmetry)
                                     : load_relaxed(x->grad[v]);
        b.shape[v] = x->mode == 0 ? load_relaxed(x->shape[v]) : 0.0;
        // A frequency above this would be capped on every frame; a NaN or one below the floor
        // runs at the floor, unless the rare cap wins.
        if (b.f0[v] > kWavefrontMaxFrequency) return false;
        if (!(b.grad[v] >= kLeastFastGradient && b.grad[v] <= kWavefrontMaxGradient)) return false;
        if ((b.shape[v] >= kMinShapedAmount || b.shape[v] <= -kMinShapedAmount) &&
            !(bounce_fabs(b.shape[v]) <= 1.0))
            return false;
    }
    // Fewer voices with moving bounds and nothing else read per frame run faster in the plain
    // loop, which reads them at the cost of stored ones.
    if (b.bounds_moving && n < kWavefrontLeastVoicesBounds) {
        bool per_frame = false;
        for (t_int v = 0; v < n; ++v)
            per_frame = per_frame || b.signal[v] || b.symm_moving[v];
        if (!per_frame) return false;
    }
    return true;
}

// Each frame's outer range for the kernels that read it, as bounce_frame_range makes it: each
// bound from its signal or its stored value, an inverted or too narrow range raised, and the
// raise of a stored upper bound read back by the later frames (stored_hi, the value it leaves).
// False where a frame's range leaves the kernels' premises (non-finite or very large bounds).
bool wavefront_bound_frames_of(t_double **ins, long frames, const wavefront_block_values &b,
                               wavefront_bound_frames &bf, t_double &stored_hi) {
    const t_double *const lo_in = b.lo_conn ? ins[kLowerBoundInlet] : nullptr;
    const t_double *const hi_in = b.hi_conn ? ins[kUpperBoundInlet] : nullptr;
    const t_double raise = static_cast<t_double>(b.n + 1) * kMinRangeWidth;
    t_double *const lo_at = bf.lo + kWavefrontBoundEdge + (frames - 1);
    t_double *const hi_at = bf.hi + kWavefrontBoundEdge + (frames - 1);
    stored_hi = b.stored_hi;
    for (long f = 0; f < frames; ++f) {
        const t_double lo = lo_in ? load_relaxed(lo_in[f]) : b.stored_lo;
        t_double hi = hi_in ? load_relaxed(hi_in[f]) : stored_hi;
        if (lo > hi - kMinRangeWidth) {
            hi = raise + lo;
            if (!hi_in) stored_hi = hi; // finite: a bound that is not is refused below
        }
        if (!wavefront_modest(lo) || !wavefront_modest(hi)) return false;
        lo_at[-f] = lo;
        hi_at[-f] = hi;
    }
    // The edge steps' lanes outside the block read copies of its first and last frames.
    for (long e = 1; e <= kWavefrontBoundEdge; ++e) {
        lo_at[e] = lo_at[0];
        hi_at[e] = hi_at[0];
        lo_at[-(frames - 1) - e] = lo_at[-(frames - 1)];
        hi_at[-(frames - 1) - e] = hi_at[-(frames - 1)];
    }
    return true;
}

// The voices' motion state and vectors for the job, or false where a state leaves the premises.
bool wavefront_load_voices(const bounce_state *x, t_double **ins, t_double **outs,
                           const wavefront_block_values &b, wavefront_job &job) {
    job.hz_signals = job.symm_signals = job.asymmetric = false;
    for (t_int v = 0; v < b.n; ++v) {
        wavefront_voice &wv = job.voice[v];
        wv.ball = x->ball_loc[v];
        wv.direction = x->direction[v];
        wv.fold = x->ptr_fold[v];
        wv.fold_dir = x->ptr_fold_dir[v];
        if (!wavefront_modest(wv.ball) || (wv.direction != 1 && wv.direction != -1)) return false;
        if (wv.fold_dir != 0 && (wv.fold_dir != 1 && wv.fold_dir != -1)) return false;
        if (wv.fold_dir != 0 && !wavefront_modest(wv.fold)) return false;
        wv.hz = b.signal[v] ? ins[frequency_inlet(v)] : nullptr;
        wv.symm = b.symm_moving[v] ? ins[symmetry_inlet(b.n, v)] : nullptr;
        wv.out = outs[v];
        job.hz_signals = job.hz_signals || b.signal[v];
        job.symm_signals = job.symm_signals || b.symm_moving[v];
        job.asymmetric = job.asymmetric || b.grad[v] != kLeastUpperGradient;
    }
    return true;
}

// Whether the cache holds the constants of these values, to the bit.
bool wavefront_fresh(const wavefront_cache &c, const bounce_state *x,
                     const wavefront_block_values &b, int groups) {
    bool fresh = c.valid && c.n == b.n && c.groups == groups && c.mode == x->mode &&
                 wavefront_same(c.lo, b.lo) && wavefront_same(c.hi, b.hi) &&
                 wavefront_same(c.fmax, b.fmax) && wavefront_same(c.srate, b.srate);
    for (t_int v = 0; fresh && v < b.n; ++v)
        fresh = c.signal[v] == b.signal[v] && wavefront_same(c.f0[v], b.f0[v]) &&
                wavefront_same(c.grad[v], b.grad[v]) && wavefront_same(c.shape[v], b.shape[v]);
    return fresh;
}

// The cache's constants and rows from the block's values.
void wavefront_refresh(bounce_state *x, wavefront_cache &c, const wavefront_block_values &b,
                       int groups) {
    c.n = static_cast<int>(b.n);
    c.groups = groups;
    c.mode = static_cast<int>(x->mode);
    c.lo = b.lo;
    c.hi = b.hi;
    c.fmax = b.fmax;
    c.srate = b.srate;
    for (t_int v = 0; v < b.n; ++v) {
        c.signal[v] = b.signal[v];
        c.f0[v] = b.f0[v];
        c.grad[v] = b.grad[v];
        c.shape[v] = b.shape[v];
        wavefront_voice_setup(x, c, static_cast<int>(v), b.signal[v], b.f0[v], b.grad[v],
                              b.shape[v]);
    }
    wavefront_rows(c);
    c.valid = true;
}

// After the kernel: each voice's DC blocker over its block, the motion state back into the
// record, and a frequency signal's last value kept.
void wavefront_finish(bounce_state *x, const wavefront_job &job, t_double **outs, long frames) {
    const t_int n = job.n;
    for (t_int v = 0; v < n; ++v) {
        const wavefront_voice &wv = job.voice[v];
        if (load_relaxed(x->dcblock_on[v])) {
            t_double *out = outs[v];
            t_double in_state = x->dc_prev_in[v], out_state = x->dc_prev_out[v];
            for (long f = 0; f < frames; ++f)
                out[f] = bounce_dcblock(out[f], &in_state, &out_state, kDcBlockerGain);
            x->dc_prev_in[v] = in_state;
            x->dc_prev_out[v] = out_state;
        }
        x->ball_loc[v] = wv.ball;
        x->direction[v] = wv.direction;
        x->ptr_fold[v] = wv.fold;
        x->ptr_fold_dir[v] = wv.fold_dir;
        if (wv.hz) store_relaxed(x->hzFloat[v], load_relaxed(wv.hz[frames - 1]));
    }
    x->curr_v = n;
}

} // namespace

void wavefront_forget(bounce_state *x) {
    new (x->wavefront) wavefront_cache;
    cache_of(x).valid = false;
}

namespace {

// Whether a block may read a signal per frame in the kernels: a bound or a symmetry signal.
bool wavefront_reads_frames(const bounce_state *x) {
    if (load_relaxed(x->bound_lo_conn) || load_relaxed(x->bound_hi_conn)) return true;
    const t_int n = x->voice_count;
    for (t_int v = 0; v < n && v < kMaxVoices; ++v)
        if (load_relaxed(x->symm_conn[v])) return true;
    return false;
}

// A long block in parts, for the frames' bounds on the stack. A part that the kernels do not
// take leaves the rest of the block to the plain loop, which continues from the state the parts
// before it left, as it would have.
[[gnu::noinline]] bool wavefront_block_in_parts(bounce_state *x, t_double **ins, t_double **outs,
                                                long frames) {
    const t_int n = x->voice_count;
    const t_int inlets = inlet_count(n);
    t_double *part_ins[inlet_count(kMaxVoices)];
    t_double *part_outs[kMaxVoices];
    for (long start = 0; start < frames; start += kWavefrontBoundFrames) {
        for (t_int i = 0; i < inlets; ++i)
            part_ins[i] = ins[i] ? ins[i] + start : nullptr;
        for (t_int v = 0; v < n; ++v)
            part_outs[v] = outs[v] + start;
        const long left = frames - start;
        if (!bounce_wavefront_block(x, part_ins, part_outs,
                                    std::min(left, kWavefrontBoundFrames))) {
            if (start == 0) return false;
            bounce_render_block_plain(x, part_ins, part_outs, left);
            return true;
        }
    }
    return true;
}

} // namespace

// At most kWavefrontBoundFrames frames at a time where the block reads a signal that the kernels
// may read per frame (a bound or a symmetry).
bool bounce_wavefront_block(bounce_state *x, t_double **ins, t_double **outs, long frames) {
    if (frames > kWavefrontBoundFrames && wavefront_reads_frames(x)) [[unlikely]]
        return wavefront_block_in_parts(x, ins, outs, frames);
    if (!wavefront_kernels_available() || !wavefront_gate(x, frames)) return false;
    wavefront_block_values b;
    wavefront_job job;
    if (!wavefront_read(x, ins, frames, b) || !wavefront_load_voices(x, ins, outs, b, job))
        return false;
    // The matrix's kernel reads neither a gradient signal nor moving bounds.
    const bool fm_on = load_relaxed(x->fm_on) != 0;
    if (fm_on && (job.symm_signals || b.bounds_moving)) return false;
    // Fewer voices of stored values in mode 1 run faster in the plain loop.
    if (x->mode == 1 && b.n < kWavefrontLeastVoicesPtrStored && !job.hz_signals &&
        !job.symm_signals && !fm_on)
        return false;
    // The kernels that read the bounds per frame: those of moving bounds and of moving
    // symmetries.
    job.bound_signals = b.bounds_moving;
    wavefront_bound_frames bf;
    t_double stored_hi = b.hi_conn ? b.stored_hi : b.hi;
    if (job.bound_signals || job.symm_signals) {
        if (!wavefront_bound_frames_of(ins, frames, b, bf, stored_hi)) return false;
        job.bound_lo = bf.lo + kWavefrontBoundEdge + (frames - 1);
        job.bound_hi = bf.hi + kWavefrontBoundEdge + (frames - 1);
    }
    bool wide = b.n >= kWavefrontWideVoices && !x->wavefront_sse2_only && wavefront_avx_available();
    int groups = wavefront_groups(static_cast<int>(b.n), wide);
    wavefront_matrix fm;
    if (fm_on) {
        groups = wavefront_matrix_groups(wavefront_read_matrix(x, fm), static_cast<int>(b.n),
                                         groups, wide);
        if (groups == 0) return false;
    }

    // Committed: the block setup of bounce_perform64, then the constants where they changed.
    for (t_int v = 0; v < b.n; ++v) {
        x->hz[v] = b.signal[v] ? ins[frequency_inlet(v)] : &x->hzFloat[v];
        x->symm[v] = b.symm_conn[v] ? ins[symmetry_inlet(b.n, v)] : nullptr;
        x->out[v] = outs[v];
    }
    if (!wavefront_same(b.srate, x->memo_srate)) {
        for (t_int v = 0; v < b.n; ++v)
            forget(x->memo[v].t);
        x->memo_srate = b.srate;
    }
    // A stored upper bound keeps its raise, as in the plain loop.
    if (!b.hi_conn && stored_hi != b.stored_hi) store_relaxed(x->bound_hi, stored_hi);
    wavefront_cache &c = cache_of(x);
    if (!wavefront_fresh(c, x, b, groups)) wavefront_refresh(x, c, b, groups);

    job.n = static_cast<int>(b.n);
    job.groups = groups;
    job.mode = static_cast<int>(x->mode);
    job.frames = frames;
    job.fmax = b.fmax;
    job.srate = b.srate;
    job.fm = fm_on ? &fm : nullptr;
    job.cache = &c;
    job.rows = wavefront_rows_of(c);
    job.rare = &wavefront_rare_step;
    job.context = x;
    // A block held to SSE2 takes SSE2's encodings too.
    wavefront_run(job, wide,
                  !x->wavefront_no_avx512 && !x->wavefront_sse2_only &&
                      wavefront_avx512_available());
    wavefront_finish(x, job, outs, frames);
    return true;
}
