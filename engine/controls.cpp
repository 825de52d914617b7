// What the control messages do to the record once a binding has read their arguments: each setter
// validates or clamps its values and stores them, so every host gets the same effects. In Max they
// run on a control thread while the audio thread may render; in Pd on its one scheduler thread, the
// float setter from perform itself. Every shared field is written whole with a relaxed store.
#include "bounce_engine.h"
#include "double_bits.h"
#include "relaxed.h"
#include "symmetry.h"

#include <cmath>

namespace {

constexpr t_double kMinShapeAmount = 0.05000000074505806; // 0.05 in single precision, widened
constexpr t_double kMaxFmDepth = 40.0;
constexpr t_double kFmOnThreshold = 0.0001;
constexpr t_double kMinFmaxMessage = 0.001;   // Hz
constexpr t_double kMaxFmaxMessage = 15000.0; // Hz

// fm_on stays set while some entry is worth applying.
void bounce_recompute_fm_on(bounce_state *x) {
    const t_int n = x->voice_count;
    for (t_int i = 0; i < n; ++i) {
        for (t_int j = 0; j < n; ++j) {
            if (bounce_fabs(load_relaxed(x->fm[i][j])) > kFmOnThreshold) {
                store_relaxed(x->fm_on, t_bool{1});
                return;
            }
        }
    }
    store_relaxed(x->fm_on, t_bool{0});
}

} // namespace

void bounce_store_float(bounce_state *x, t_int k, t_double f) {
    const t_int n = x->voice_count;
    const bounce_inlet_role inlet = bounce_inlet_of(n, k);
    switch (inlet.kind) {
    case bounce_inlet_kind::lower_bound:
        store_relaxed(x->bound_lo, f);
        break;
    case bounce_inlet_kind::upper_bound:
        store_relaxed(x->bound_hi, f);
        break;
    case bounce_inlet_kind::frequency:
        store_relaxed(x->hzFloat[inlet.voice], bounce_fabs(f));
        break;
    case bounce_inlet_kind::symmetry: {
        if (inlet.voice >= n) break;
        const t_int v = inlet.voice;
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
        break;
    }
    case bounce_inlet_kind::none:
        break;
    }
}

void bounce_store_dc(bounce_state *x, t_int i, t_int flag) {
    if (i >= 0 && i < x->voice_count) store_relaxed(x->dcblock_on[i], static_cast<t_bool>(flag));
}

bool bounce_store_fm(bounce_state *x, t_int in, t_int out, t_double val) {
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

void bounce_clear_fm(bounce_state *x) {
    const t_int n = x->voice_count;
    for (t_int i = 0; i < n; ++i) {
        for (t_int j = 0; j < n; ++j)
            store_relaxed(x->fm[i][j], 0.0);
    }
    store_relaxed(x->fm_on, t_bool{0});
}

void bounce_store_shape(bounce_state *x, t_int v, t_double amt) {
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

// fmax holds half the ceiling sent: no voice then bounces faster than the value sent, in Hz.
void bounce_store_fmax(bounce_state *x, t_double value) {
    if (value >= kMinFmaxMessage && value <= kMaxFmaxMessage) store_relaxed(x->fmax, value * 0.5);
}

void bounce_store_exact(bounce_state *x, t_double on) {
    store_relaxed(x->exact, t_bool{std::isfinite(on) && on != 0});
}

t_double bounce_get_fmax(const bounce_state *x) {
    return load_relaxed(x->fmax);
}
