// Creation and release of an instance's engine state: defaults and clamps, the arrays, the
// tables, the first ball layout, and the sample rate.
#include "bounce_engine.h"
#include "lookup_tables.h"
#include "memo.h"
#include "relaxed.h"
#include "wavefront_loop.h"

#include <cstring>
#include <limits>

namespace {

constexpr t_double kDefaultFmax = 7500.0;
constexpr t_double kDefaultFrequency = 100.0;
constexpr t_double kDefaultGradient = 2.0;
// 0.1 in single precision, widened to double.
constexpr t_double kDefaultShape = 0.10000000149011612;
constexpr t_double kFirstBall = -0.9956;
constexpr t_double kBallSpacing = 0.0044;
constexpr t_double kDefaultSampleRate = 44100.0; // Hz, while the host has given no usable rate

bounce_creation clamped(bounce_creation c) {
    if (c.mode < 0) c.mode = 0;
    if (c.mode > 1) c.mode = 1;
    if (c.voice_count > kMaxVoices) c.voice_count = kMaxVoices;
    if (c.voice_count < 1) c.voice_count = 1;
    return c;
}

// Fills both tables; shape 0 is the only table set there is.
void setup_lktables(bounce_state *x, t_int shape) {
    if (shape != 0) return;
    std::memcpy(x->sin, bounce_sin_values, sizeof bounce_sin_values);
    std::memcpy(x->sinh, bounce_sinh_values, sizeof bounce_sinh_values);
}

template <class T> bool take(T *&field, std::size_t count, const bounce_allocator &a) {
    field = static_cast<T *>(a.getbytes(a.context, count * sizeof(T)));
    return field != nullptr;
}

template <class T> void give_back(T *&field, std::size_t count, const bounce_allocator &a) {
    if (field) a.freebytes(a.context, field, count * sizeof(T));
    field = nullptr;
}

// Allocates the arrays, fills the tables and lays out the voices. On an allocation failure it
// frees what it took and returns false. The voice count must be clamped already. Not inlined: with
// the clamped count in view GCC 12 turns the rows' small fills into rep stos, and creation measured
// 10 % slower.
[[gnu::noinline]] bool bounce_alloc_voices(bounce_state *x, const bounce_allocator &a) {
    const std::size_t n = static_cast<std::size_t>(x->voice_count);
    // Start from no arrays, whatever the record held, so that a failure frees only what was
    // taken here.
    x->hz = x->symm = x->out = x->fm = nullptr;
    x->hzFloat = x->grad = x->gradb = x->aOverb = x->bOvera = x->ball_loc = nullptr;
    x->shape = x->sin = x->sinh = x->dc_prev_in = x->dc_prev_out = nullptr;
    x->direction = x->hz_conn = x->symm_conn = nullptr;
    x->dcblock_on = nullptr;
    bool ok = take(x->hz, n, a) && take(x->symm, n, a) && take(x->out, n, a) &&
              take(x->hzFloat, n, a) && take(x->grad, n, a) && take(x->gradb, n, a) &&
              take(x->aOverb, n, a) && take(x->bOvera, n, a) && take(x->ball_loc, n, a) &&
              take(x->direction, n, a) && take(x->hz_conn, n, a) && take(x->symm_conn, n, a) &&
              take(x->dcblock_on, n, a) && take(x->dc_prev_in, n, a) &&
              take(x->dc_prev_out, n, a) && take(x->fm, n, a);
    // No rows yet: release must not follow the row table's fresh contents.
    if (ok) std::memset(x->fm, 0, n * sizeof *x->fm);
    ok = ok && take(x->shape, n, a) && take(x->sin, kTableSize, a) && take(x->sinh, kTableSize, a);
    if (!ok) {
        bounce_release(x, a);
        return false;
    }

    setup_lktables(x, 0);
    for (bounce_voice_memo &m : x->memo)
        forget_all(m);
    x->memo_srate = std::numeric_limits<t_double>::signaling_NaN();
    // The fast loop starts with no constants of a last block, on its fastest kernel.
    wavefront_forget(x);
    x->wavefront_sse2_only = 0;
    x->wavefront_no_avx512 = 0;
    for (t_int v = 0; v < kMaxVoices; ++v) {
        x->ptr_fold[v] = 0.0;
        x->ptr_fold_dir[v] = 0;
        x->exact_rise[v] = x->exact_fall[v] = 0.0;
    }
    x->exact = 0;
    x->ball_loc[0] = kFirstBall;
    x->direction[0] = 1;
    for (std::size_t v = 0; v < n; ++v) {
        if (!take(x->fm[v], n, a)) {
            bounce_release(x, a);
            return false;
        }
        x->shape[v] = kDefaultShape;
        x->grad[v] = kDefaultGradient;
        x->hzFloat[v] = kDefaultFrequency;
        if (v >= 1) x->ball_loc[v] = x->ball_loc[v - 1] + kBallSpacing;
        x->direction[v] = (v % 2 == 0) ? 1 : -1;
        x->dcblock_on[v] = 0;
        x->dc_prev_in[v] = 0.0;
        x->dc_prev_out[v] = 0.0;
        // No signal until the first DSP start says otherwise.
        x->hz_conn[v] = 0;
        x->symm_conn[v] = 0;
        for (std::size_t i = 0; i < n; ++i)
            x->fm[v][i] = 0.0;
    }
    return true;
}

} // namespace

bounce_creation bounce_clamp_creation(const bounce_creation_args &args) {
    return clamped({args.voice_count.value_or(1), args.bound_lo.value_or(-1.0),
                    args.bound_hi.value_or(1.0), args.mode.value_or(0)});
}

bool bounce_create(bounce_state *x, const bounce_creation &c, t_double srate,
                   const bounce_allocator &a) {
    const bounce_creation k = clamped(c);
    // Every field gets a value here or from its first writer (the arrays below, the connection
    // arrays at DSP start, the memos); no rate yet, so an unusable one gives the default.
    x->srate = 0.0;
    x->slx4 = 0.0;
    x->bound_lo_conn = x->bound_hi_conn = 0;
    x->curr_v = 0;
    x->fmax = kDefaultFmax;
    x->voice_count = k.voice_count;
    x->bound_lo = k.bound_lo;
    x->bound_hi = k.bound_hi;
    x->mode = k.mode;
    if (!bounce_alloc_voices(x, a)) return false;
    bounce_set_srate(x, srate);
    x->fm_on = 0;
    return true;
}

// Frees in the release order of the record's design. Absent arrays are skipped, so a failed
// creation cleans up through the same path.
void bounce_release(bounce_state *x, const bounce_allocator &a) {
    const std::size_t n = static_cast<std::size_t>(x->voice_count);
    give_back(x->hz, n, a);
    give_back(x->out, n, a);
    give_back(x->symm, n, a);
    give_back(x->hzFloat, n, a);
    give_back(x->grad, n, a);
    give_back(x->gradb, n, a);
    give_back(x->aOverb, n, a);
    give_back(x->bOvera, n, a);
    give_back(x->ball_loc, n, a);
    give_back(x->shape, n, a);
    give_back(x->direction, n, a);
    give_back(x->hz_conn, n, a);
    give_back(x->symm_conn, n, a);
    give_back(x->dcblock_on, n, a);
    give_back(x->dc_prev_in, n, a);
    give_back(x->dc_prev_out, n, a);
    give_back(x->sin, kTableSize, a);
    give_back(x->sinh, kTableSize, a);
    if (x->fm) {
        for (std::size_t v = 0; v < n; ++v)
            give_back(x->fm[v], n, a);
    }
    give_back(x->fm, n, a);
}

t_int bounce_voice_count(const bounce_state *x) {
    return x->voice_count;
}

t_int bounce_mode(const bounce_state *x) {
    return x->mode;
}

t_double bounce_srate(const bounce_state *x) {
    return load_relaxed(x->srate);
}

// A rate that is not a positive finite number (a host may report 0 before its audio is set up)
// is no rate: the previous one stays, or the default at creation. With it every frequency would
// be infinite or undefined per frame.
void bounce_set_srate(bounce_state *x, t_double srate) {
    if (!(srate > 0.0 && srate <= std::numeric_limits<t_double>::max())) {
        if (load_relaxed(x->srate) > 0.0) return;
        srate = kDefaultSampleRate;
    }
    store_relaxed(x->srate, srate);
    store_relaxed(x->slx4, 4.0 / srate);
}
