// What the wavefront loop (wavefront_loop.h) hands its compiled kernels: one block's voices,
// their constants and motion state, and the plain per-voice code for the rare voice-frames. A
// plain record of values and pointers, so that a kernel built for another instruction set sees
// no engine template and no inline function of the engine.
//
// The kernels step voice v of frame f at step s = 2f + v. Voice v at frame f needs only voice
// v-1 at frame f and voices v, v+1 at frame f-1, so at each step the voices of one parity are
// independent and are stepped together, several to a vector.
#pragma once

#include "bounce_types.h"

constexpr int kWavefrontMaxVoices = 10;

// One voice for one block. The stored parameters are read once per block.
struct wavefront_voice {
    const t_double *hz; // the frequency signal, or null: f0 holds for the block
    t_double f0;        // stored frequency as stored (the cap compares it)
    t_double t;         // f0 / srate, f0 raised to the floor, for a stored frequency
    t_double grad;      // the gradient, which the limiter passes wherever the width allows
    t_double b;         // the falling slope -grad / (grad - 1)
    t_double ratio_up;  // how an overshoot of the upper bound folds back down
    t_double ratio_dn;  // how an undershoot of the lower bound folds back up
    // A width below least_width is rare: the cap or the limiter may act there, or a move may
    // exceed the width. With a frequency signal the loop tests each frame instead: the cap
    // directly, and limit_k * 4t * limit_margin <= width for the limiter.
    t_double least_width;
    t_double limit_k, limit_margin;
    // Mode 1 with a stored frequency: the parts of each corner polynomial that depend only on
    // the voice (see wavefront_corner_samples).
    t_double up_denom, up_a2, up_at, up_c1;
    t_double dn_denom, dn_b2, dn_bt, dn_c1;
    // Mode 0: the waveshaper, or none (shaped == 0).
    const t_double *table;
    t_double maxph, norm;
    int shaped;
    t_double *out;
    // Motion state, in at the block's start and out at its end.
    t_double ball, fold;
    t_int direction, fold_dir;
};

// One rare voice-frame handed to the plain code: the range before the least-width rule, the state
// before the step; back come the state after it, the sample, and the neighbours it redirects.
struct wavefront_rare_io {
    int v;
    long frame;
    t_double lo, hi;
    t_double ball, fold;
    t_int direction, fold_dir;
    t_double sample;
    bool redirect_up, redirect_down;
};

// A corner found by a kernel in mode 1: its sample was stored as the raw position p, and the
// transition polynomial replaces it once the corner's bound is known.
struct wavefront_corner {
    int v;
    long frame;
    t_double bound;
};

struct wavefront_job {
    int n;   // 2 .. 10 voices
    int mode;
    long frames;
    bool hz_signals; // some voice has a frequency signal
    t_double lo, hi; // the outer bounds of every frame of the block
    t_double fmax, srate;
    wavefront_voice voice[kWavefrontMaxVoices];
    void (*rare)(void *context, const wavefront_job &job, wavefront_rare_io &io);
    // Corners all at the upper bound (rising) or all at the lower one.
    void (*corners)(const wavefront_job &job, const wavefront_corner *list, int count,
                    bool rising);
    void *context;
};

// The kernels: SSE2 on every x86 build, 256-bit where wavefront_avx_available() says so.
void wavefront_run_sse2(wavefront_job &job);
void wavefront_run_avx(wavefront_job &job);
bool wavefront_avx_available();
