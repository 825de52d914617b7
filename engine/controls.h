// What the control messages do to the record, once a binding has read their arguments: each
// validates or clamps its values and stores them. Any binding (Max, Pd) calls these, so every host
// gets the same effects. They run on a control thread while the audio thread may be rendering:
// every shared field is written whole with a relaxed store.
#pragma once

#include "bounce_record.h"
#include "relaxed.h"
#include "sample_loop.h"

#include <cmath>

constexpr t_double kMinShapeAmount = 0.05000000074505806; // 0.05 in single precision, widened
constexpr t_double kMaxFmDepth = 40.0;
constexpr t_double kFmOnThreshold = 0.0001;
constexpr t_double kMinFmaxMessage = 0.001;   // Hz
constexpr t_double kMaxFmaxMessage = 15000.0; // Hz

// A float at inlet k: a bound (0, 1), a voice's frequency (2 .. n+1) or symmetry (n+2 .. 2n+1).
// Any other inlet changes nothing.
template <class H> void bounce_store_float(t_bounce<H> *x, t_int k, t_double f) {
    const t_int n = x->voice_count;
    if (k == 0) {
        store_relaxed(x->bound_lo, f);
    } else if (k == 1) {
        store_relaxed(x->bound_hi, f);
    } else if (k >= 2 && k <= n + 1) {
        store_relaxed(x->hzFloat[k - 2], std::fabs(f));
    } else if (k >= n + 2 && k <= 2 * n + 1) {
        const t_int v = k - n - 2;
        t_double s = f;
        if (s < kMinSymmetry) s = kMinSymmetry;
        if (s > kMaxSymmetry) s = kMaxSymmetry;
        const t_double grad = 1 / s;
        const t_double gradb = -grad / (grad - 1);
        // Two control threads may both be storing a symmetry, so even the fields the audio
        // thread never reads are stored atomically.
        store_relaxed(x->aOverb[v], grad / gradb);
        store_relaxed(x->bOvera[v], gradb / grad);
        store_relaxed(x->grad[v], grad);
        store_relaxed(x->gradb[v], gradb);
    }
}

// The DC-blocker flag of voice i (from 0), kept to its low 8 bits; voices past n are ignored.
template <class H> void bounce_store_dc(t_bounce<H> *x, t_int i, t_int flag) {
    if (i >= 0 && i < x->voice_count) store_relaxed(x->dcblock_on[i], static_cast<t_bool>(flag));
}

// fm_on stays set while some entry is worth applying.
template <class H> void bounce_recompute_fm_on(t_bounce<H> *x) {
    const t_int n = x->voice_count;
    for (t_int i = 0; i < n; ++i) {
        for (t_int j = 0; j < n; ++j) {
            if (std::fabs(load_relaxed(x->fm[i][j])) > kFmOnThreshold) {
                store_relaxed(x->fm_on, t_bool{1});
                return;
            }
        }
    }
    store_relaxed(x->fm_on, t_bool{0});
}

// Voice `in` modulates the frequency of voice `out` (both from 1) by `val`, at most 40. Returns
// false, leaving the matrix as it was, when a voice number is out of range.
template <class H> bool bounce_store_fm(t_bounce<H> *x, t_int in, t_int out, t_double val) {
    const t_int n = x->voice_count;
    const bool valid = in >= 1 && in <= n && out >= 1 && out <= n;
    if (valid) {
        store_relaxed(x->fm[in - 1][out - 1], val < kMaxFmDepth ? val : kMaxFmDepth);
        // The entry is in place before the flag that makes the loop read it.
        if (val != 0) {
            store_relaxed(x->fm_on, t_bool{1});
            return true;
        }
    }
    bounce_recompute_fm_on(x);
    return valid;
}

// Clears the matrix row by row, then the flag.
template <class H> void bounce_clear_fm(t_bounce<H> *x) {
    const t_int n = x->voice_count;
    for (t_int i = 0; i < n; ++i) {
        for (t_int j = 0; j < n; ++j)
            store_relaxed(x->fm[i][j], 0.0);
    }
    store_relaxed(x->fm_on, t_bool{0});
}

// The shaping amount of voice v (from 1): its sign kept, its magnitude held to 0.05 .. 1.
template <class H> void bounce_store_shape(t_bounce<H> *x, t_int v, t_double amt) {
    // Compared before any arithmetic: a voice number near the integer limits must not overflow.
    if (v < 1 || v > x->voice_count) return;
    if (amt >= 0) {
        if (amt < kMinShapeAmount) amt = kMinShapeAmount;
        if (amt > 1) amt = 1;
    } else {
        if (amt > -kMinShapeAmount) amt = -kMinShapeAmount;
        if (amt < -1) amt = -1;
    }
    store_relaxed(x->shape[v - 1], amt);
}

// The bounce-frequency ceiling in Hz, 0.001 to 15000; fmax holds half of it. Other values are
// ignored.
template <class H> void bounce_store_fmax(t_bounce<H> *x, t_double value) {
    if (value >= kMinFmaxMessage && value <= kMaxFmaxMessage) store_relaxed(x->fmax, value * 0.5);
}
